/*
 * Converts texts between UTF-8 and two sets of one byte per character. Both encoders share Encode,
 * which takes code points from NextCodePoint and searches a table of upper codes, stopping at the
 * first character without a code. WindowsToUtf8 goes the other way by indexing its table directly.
 */
#include "TextEncoding.h"

#include <cstdint>

#include "quorl/CodePageTables.h"

namespace {

// Next code point of UTF-8 text; false at the end or on a malformed sequence (cp = 0xFFFD).
bool NextCodePoint(const std::string& s, size_t& i, char32_t& cp) {
  if (i >= s.size()) return false;
  const uint8_t c = uint8_t(s[i]);
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  // A stray or cut-off sequence uses up one byte and yields 0xFFFD with a true result, so the loop
  // in Encode still moves on.
  if (extra < 0 || (extra > 0 && i + size_t(extra) >= s.size())) {
    ++i;
    cp = 0xFFFD;
    return true;
  }
  // The mask keeps the payload bits of the lead byte: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
  cp = extra == 0 ? c : (c & (0x3F >> extra));
  for (int k = 1; k <= extra; ++k) {
    const uint8_t t = uint8_t(s[i + size_t(k)]);
    if ((t & 0xC0) != 0x80) {
      // Stops at the byte that broke the sequence, so it is read again as a possible lead byte.
      i += size_t(k);
      cp = 0xFFFD;
      return true;
    }
    cp = (cp << 6) | (t & 0x3F);
  }
  i += size_t(extra) + 1;
  return true;
}

template <size_t N>
bool Encode(const std::string& in, std::string& out, std::string& bad, const char16_t (&upper)[N],
            bool latin1Rest) {
  out.clear();
  size_t i = 0;
  char32_t cp = 0;
  while (NextCodePoint(in, i, cp)) {
    if (cp < 0x80) {
      out.push_back(char(cp));
      continue;
    }
    int code = -1;
    // Entry k stands for byte 0x80 + k, and a zero entry marks a code without a character.
    for (size_t k = 0; k < N; ++k)
      if (upper[k] != 0 && upper[k] == cp) code = int(0x80 + k);
    if (code < 0 && latin1Rest && cp >= 0xA0 && cp <= 0xFF) code = int(cp);
    if (code < 0) {
      bad = "U+" + std::to_string(uint32_t(cp));
      return false;
    }
    out.push_back(char(code));
  }
  return true;
}
}  // namespace

bool Utf8ToWindows(const std::string& in, std::string& out, std::string& bad) {
  return Encode(in, out, bad, kWindows80To9F, true);
}

bool Utf8ToMacRoman(const std::string& in, std::string& out, std::string& bad) {
  return Encode(in, out, bad, kMacRomanUpperHalf, false);
}

bool WindowsToUtf8(const std::string& in, std::string& out) {
  out.clear();
  for (unsigned char c : in) {
    char32_t cp = c;
    if (c >= 0x80 && c < 0xA0) cp = kWindows80To9F[c - 0x80];
    if (cp == 0 && c != 0) return false;
    if (cp < 0x80) {
      out.push_back(char(cp));
    } else if (cp < 0x800) {
      out.push_back(char(0xC0 | (cp >> 6)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
      // Three bytes are enough, as table entries have 16 bits: U+20AC becomes E2 82 AC.
      out.push_back(char(0xE0 | (cp >> 12)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    }
  }
  return true;
}
