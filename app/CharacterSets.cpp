/*
 * Translates the upper 128 byte values between Mac Roman and Windows text, for C strings and for
 * std::string. Both tables are built together on first use, by matching Unicode values and then
 * laying fixed exceptions over the result. The conversions end in Convert, which reads the shared
 * Kanji switch on each call, so the switch affects later conversions without rebuilding anything.
 */
#include "app/CharacterSets.h"

#include <array>
#include <cstring>

#include "quorl/CodePageTables.h"

namespace {

// Needs b from 128 to 255. Bytes below 0xA0 go through the table, so 0x85 reads entry 5; from 0xA0
// up a Windows byte equals its Unicode value.
char16_t WindowsUnicode(int b) { return b < 0xA0 ? kWindows80To9F[b - 0x80] : char16_t(b); }

struct Pair {
  uint8_t from, to;
};
// Bytes without a shared character: kept as they are, or given a look-alike.
constexpr uint8_t kMacKept[] = {173, 176, 178, 179, 183, 184, 185, 186, 189, 197,
                                202, 219, 222, 223, 240, 249, 250, 253, 254, 255};
constexpr Pair kMacMoved[] = {{182, 240}, {195, 183}, {198, 208}, {215, 164},
                              {218, 166}, {245, 185}, {251, 186}};
constexpr uint8_t kWinKept[] = {128, 129, 138, 141, 142, 143, 144, 154, 157, 158, 160,
                                178, 179, 188, 189, 190, 215, 221, 222, 253, 254};
constexpr Pair kWinMoved[] = {{164, 215}, {166, 218}, {173, 208}, {183, 195},
                              {185, 245}, {208, 198}, {240, 182}};

struct Tables {
  std::array<uint8_t, 128> macToWin{}, winToMac{};
  Tables() {
    for (int b = 128; b < 256; ++b) {
      // Identity is the default, so a byte with neither a match nor an exception passes through
      // unchanged.
      macToWin[size_t(b - 128)] = uint8_t(b);
      winToMac[size_t(b - 128)] = uint8_t(b);
      for (int w = 128; w < 256; ++w)
        if (WindowsUnicode(w) != 0 && WindowsUnicode(w) == kMacRomanUpperHalf[b - 128])
          macToWin[size_t(b - 128)] = uint8_t(w);
      for (int m = 128; m < 256; ++m)
        if (WindowsUnicode(b) != 0 && WindowsUnicode(b) == kMacRomanUpperHalf[m - 128])
          winToMac[size_t(b - 128)] = uint8_t(m);
    }
    // The exceptions must follow the matching loops because they overwrite their results: Mac 182
    // ends as 240, and kWinMoved takes 240 back to 182.
    for (uint8_t b : kMacKept) macToWin[size_t(b - 128)] = b;
    for (const Pair& p : kMacMoved) macToWin[size_t(p.from - 128)] = p.to;
    for (uint8_t b : kWinKept) winToMac[size_t(b - 128)] = b;
    for (const Pair& p : kWinMoved) winToMac[size_t(p.from - 128)] = p.to;
  }
};

const Tables& TheTables() {
  static const Tables t;
  return t;
}

bool gKanji = false;

void Convert(char* dst, const char* src, const std::array<uint8_t, 128>& table) {
  size_t i = 0;
  // Reading each byte before writing the same index is what allows one buffer for both. The
  // destination needs room for the source length plus the final zero.
  for (; src[i]; ++i) {
    // Where char is signed, an upper byte would be negative and index outside the table without
    // this cast.
    const uint8_t b = uint8_t(src[i]);
    dst[i] = char(b < 128 || gKanji ? b : table[size_t(b - 128)]);
  }
  dst[i] = 0;
}
}  // namespace

void MacToWindowsText(char* destination, const char* source) {
  if (!source || !destination) return;
  Convert(destination, source, TheTables().macToWin);
}
void MacToWindowsString(char* destination, const char* source) { MacToWindowsText(destination, source); }
void WindowsToMacText(char* destination, const char* source) {
  if (!source || !destination) return;
  Convert(destination, source, TheTables().winToMac);
}
void WindowsToMacString(char* destination, const char* source) { WindowsToMacText(destination, source); }

std::string MacToWindows(const std::string& text) {
  std::string out(text.size(), '\0');
  MacToWindowsText(out.data(), text.c_str());
  // Convert stops at the first zero byte, so the length is cut to match: "ab", a zero and "cd"
  // come back as "ab".
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::string WindowsToMac(const std::string& text) {
  std::string out(text.size(), '\0');
  WindowsToMacText(out.data(), text.c_str());
  out.resize(std::strlen(out.c_str()));
  return out;
}

// The raw tables ignore the Kanji switch; a caller that indexes them has to check KanjiInterface
// itself.
const uint8_t* MacToWindowsTable() { return TheTables().macToWin.data(); }
const uint8_t* WindowsToMacTable() { return TheTables().winToMac.data(); }
void SetKanjiInterface(bool on) { gKanji = on; }
bool KanjiInterface() { return gKanji; }
