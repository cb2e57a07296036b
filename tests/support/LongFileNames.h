#pragma once
// File names at or near the 255 bytes a Linux file system takes for one name: plain ASCII, and
// runs of two-, three- and four-byte UTF-8 characters behind a lead of 0 to 3 bytes, so that every
// place a shortened name could be cut falls inside a character for one of them.
#include <string>
#include <vector>

struct LongFileName {
  std::string what;
  std::string name;
};

// The longest name of `lead`, then `repeated` as often as it fits, then `ending`, within `bytes`.
inline std::string FillFileName(const std::string& lead, const std::string& repeated,
                                const std::string& ending, size_t bytes = 255) {
  std::string name = lead;
  while (name.size() + repeated.size() + ending.size() <= bytes) name += repeated;
  return name + ending;
}

inline std::vector<LongFileName> LongFileNames(const std::string& ending) {
  std::vector<LongFileName> names = {
      {"250 ASCII bytes", FillFileName("", "n", ending, 250)},
      {"255 ASCII bytes", FillFileName("", "n", ending)},
      {"two-byte characters", FillFileName("", "\xC3\xA9", ending)},         // é
      {"three-byte characters", FillFileName("a", "\xE6\xB0\xB4", ending)},  // 水
  };
  for (const std::string lead : {"", "a", "ab", "abc"})
    names.push_back({"four-byte characters after " + std::to_string(lead.size()) + " bytes",
                     FillFileName(lead, "\xF0\x9F\x8F\x94", ending)});  // a mountain
  return names;
}

// True when `text` is whole UTF-8: no character cut or malformed.
inline bool IsWholeUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}
