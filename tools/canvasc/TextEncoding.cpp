#include "TextEncoding.h"

#include <cstdint>

namespace {
// Unicode of the upper halves, 0x80 first; 0 marks a code without a character.
constexpr char16_t kWindows[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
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

// Next code point of UTF-8 text; false at the end or on a malformed sequence (cp = 0xFFFD).
bool NextCodePoint(const std::string& s, size_t& i, char32_t& cp) {
  if (i >= s.size()) return false;
  const uint8_t c = uint8_t(s[i]);
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra < 0 || (extra > 0 && i + size_t(extra) >= s.size())) {
    ++i;
    cp = 0xFFFD;
    return true;
  }
  cp = extra == 0 ? c : (c & (0x3F >> extra));
  for (int k = 1; k <= extra; ++k) {
    const uint8_t t = uint8_t(s[i + size_t(k)]);
    if ((t & 0xC0) != 0x80) {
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
  return Encode(in, out, bad, kWindows, true);
}

bool Utf8ToMacRoman(const std::string& in, std::string& out, std::string& bad) {
  return Encode(in, out, bad, kMacRoman, false);
}

bool WindowsToUtf8(const std::string& in, std::string& out) {
  out.clear();
  for (unsigned char c : in) {
    char32_t cp = c;
    if (c >= 0x80 && c < 0xA0) cp = kWindows[c - 0x80];
    if (cp == 0 && c != 0) return false;
    if (cp < 0x80) {
      out.push_back(char(cp));
    } else if (cp < 0x800) {
      out.push_back(char(0xC0 | (cp >> 6)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(char(0xE0 | (cp >> 12)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    }
  }
  return true;
}
