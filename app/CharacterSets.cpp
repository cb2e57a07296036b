#include "app/CharacterSets.h"

#include <array>
#include <cstring>

namespace {
// Unicode of the upper halves; 0 marks a code without a character.
constexpr char16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x00A4, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};
// 0x80-0x9F of the Windows set; 0xA0-0xFF are Latin-1.
constexpr char16_t kWindows80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t WindowsUnicode(int b) { return b < 0xA0 ? kWindows80[b - 0x80] : char16_t(b); }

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
      macToWin[size_t(b - 128)] = uint8_t(b);
      winToMac[size_t(b - 128)] = uint8_t(b);
      for (int w = 128; w < 256; ++w)
        if (WindowsUnicode(w) != 0 && WindowsUnicode(w) == kMacRoman[b - 128])
          macToWin[size_t(b - 128)] = uint8_t(w);
      for (int m = 128; m < 256; ++m)
        if (WindowsUnicode(b) != 0 && WindowsUnicode(b) == kMacRoman[m - 128])
          winToMac[size_t(b - 128)] = uint8_t(m);
    }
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
  for (; src[i]; ++i) {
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
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::string WindowsToMac(const std::string& text) {
  std::string out(text.size(), '\0');
  WindowsToMacText(out.data(), text.c_str());
  out.resize(std::strlen(out.c_str()));
  return out;
}

const uint8_t* MacToWindowsTable() { return TheTables().macToWin.data(); }
const uint8_t* WindowsToMacTable() { return TheTables().winToMac.data(); }
void SetKanjiInterface(bool on) { gKanji = on; }
bool KanjiInterface() { return gKanji; }
