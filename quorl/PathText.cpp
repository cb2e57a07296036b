/*
 * Converts between UTF-8 path bytes and one-byte Windows character codes. Both directions share
 * one table for codes 0x80 to 0x9F and take the other codes as equal to their Unicode values.
 * Reading goes through one strict UTF-8 decoder, whose answer of 0 makes the callers fall back to
 * a single byte.
 */
#include "quorl/PathText.h"

#include "quorl/CodePageTables.h"

namespace {

char32_t WindowsToUnicode(uint32_t c) {
  // A zero in the table marks a code without a character, which AppendWindowsCharacter then
  // refuses.
  if (c >= 0x80 && c < 0xA0) return kWindows80To9F[c - 0x80];
  return c;
}

uint8_t UnicodeToWindows(char32_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return uint8_t(u);
  for (uint32_t i = 0; i < 32; ++i)
    if (kWindows80To9F[i] != 0 && kWindows80To9F[i] == u) return uint8_t(0x80 + i);
  return '?';
}

// The length of the well-formed UTF-8 character at `at` and its code; 0 when there is none.
size_t DecodeAt(const std::string& s, size_t at, char32_t& code) {
  const auto byte = [&](size_t i) { return uint8_t(s[i]); };
  const uint8_t lead = byte(at);
  size_t length = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u;
  } else {
    return 0;
  }
  // Callers keep `at` below the size, so the subtraction cannot wrap; a sequence cut short by the
  // end is malformed.
  if (s.size() - at < length) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 0xE9.
    code = (code << 6) | (byte(at + k) & 0x3Fu);
  }
  // Overlong forms, surrogates and codes past U+10FFFF are no characters.
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

}  // namespace

bool AppendWindowsCharacter(std::string& path, uint32_t c) {
  // Code 0 also ends up as 0 here, so it is refused and a path never gains a NUL byte.
  const char32_t u = c < 256 ? WindowsToUnicode(c) : 0;
  if (u == 0) return false;
  if (u < 0x80) {
    path.push_back(char(u));
  } else if (u < 0x800) {
    path.push_back(char(0xC0 | (u >> 6)));
    path.push_back(char(0x80 | (u & 0x3F)));
  } else {
    path.push_back(char(0xE0 | (u >> 12)));
    path.push_back(char(0x80 | ((u >> 6) & 0x3F)));
    path.push_back(char(0x80 | (u & 0x3F)));
  }
  return true;
}

size_t LastCharacterStart(const std::string& path) {
  if (path.empty()) return 0;
  // Back over at most three continuation bytes to a lead byte whose character ends the path.
  for (size_t back = 1; back <= 4 && back <= path.size(); ++back) {
    const size_t at = path.size() - back;
    char32_t code = 0;
    // The character must reach exactly to the end. For 'a' followed by a stray 0x80, 'a' has
    // length 1 at distance 2, so the stray byte counts as the last character.
    if (DecodeAt(path, at, code) == back) return at;
    if ((uint8_t(path[at]) & 0xC0) != 0x80) break;
  }
  return path.size() - 1;
}

std::string PathForDisplay(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (size_t at = 0; at < path.size();) {
    char32_t code = 0;
    const size_t length = DecodeAt(path, at, code);
    if (length == 0) {
      out.push_back(path[at]);
      ++at;
      continue;
    }
    out.push_back(char(UnicodeToWindows(code)));
    at += length;
  }
  return out;
}

std::string WindowsTextAsPath(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Without the cast to uint8_t below, a signed char such as 0xE9 would widen to a huge code and
  // come out as '?'.
  for (const char c : text)
    if (!AppendWindowsCharacter(out, uint8_t(c))) out.push_back('?');
  return out;
}
