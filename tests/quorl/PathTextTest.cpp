// Paths between the file system's UTF-8 and the interface's Windows character set.
#include <gtest/gtest.h>

#include <string>

#include "quorl/PathText.h"

// Valid UTF-8 becomes one byte per character, or '?' where the set has none, while malformed bytes
// pass through unchanged and count singly. The last character's start is a byte offset into the
// original path: cutting "Fj\xC3\xA4" at 2 removes both bytes of the letter.
TEST(PathText, PathsShowInTheWindowsSetAndLoseWholeCharacters) {
  struct Case {
    const char* what;
    std::string path, shown;
    size_t last;  // where the last character begins
  } const cases[] = {
      {"ASCII", "/a/b.tn3", "/a/b.tn3", 7},
      {"a Latin-1 letter in UTF-8", "Fj\xC3\xA4ll", "Fj\xE4ll", 5},
      {"ending in a two-byte letter", "Fj\xC3\xA4", "Fj\xE4", 2},
      {"the euro sign, three bytes", "\xE2\x82\xAC", "\x80", 0},
      {"a letter the set lacks", "\xCE\xA9", "?", 0},
      {"four bytes", "x\xF0\x9F\x8C\x84", "x?", 1},
      {"an older 8-bit name", "Fj\xE4ll", "Fj\xE4ll", 4},
      {"a lone continuation byte", "a\x80", "a\x80", 1},
      {"cut UTF-8", "a\xE2\x82", "a\xE2\x82", 2},
      {"overlong", "\xC0\xAF", "\xC0\xAF", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PathForDisplay(c.path), c.shown);
    EXPECT_EQ(LastCharacterStart(c.path), c.last);
  }
  EXPECT_EQ(LastCharacterStart(""), 0u);
}

// The number is a code of the Windows set, not of Unicode: 0x80 appends the euro sign's three
// bytes. 0x81 has no character and 0x100 is beyond one byte, so both return false and leave the
// path alone.
TEST(PathText, WindowsCharactersAppendAsUtf8) {
  struct Case {
    uint32_t c;
    std::string utf8;
    bool appended;
  } const cases[] = {{'a', "a", true},         {0xE4, "\xC3\xA4", true}, {0x80, "\xE2\x82\xAC", true},
                     {0x9F, "\xC5\xB8", true}, {0x81, "", false},        {0x100, "", false}};
  for (const Case& c : cases) {
    std::string path = "/";
    EXPECT_EQ(AppendWindowsCharacter(path, c.c), c.appended) << c.c;
    EXPECT_EQ(path, "/" + c.utf8) << c.c;
  }
}

TEST(PathText, InterfaceTextBecomesUtf8ForPaths) {
  // The literals are split before "ar" because a hex escape would otherwise take the 'a' as
  // another digit.
  EXPECT_EQ(WindowsTextAsPath("Sk\xE4rg\xE5rd \xF6"
                              "ar"),
            "Sk\xC3\xA4rg\xC3\xA5rd \xC3\xB6"
            "ar");
  EXPECT_EQ(WindowsTextAsPath("\x80 x"), "\xE2\x82\xAC x");
  EXPECT_EQ(WindowsTextAsPath("a\x81"), "a?") << "a code without a character";
  EXPECT_EQ(PathForDisplay(WindowsTextAsPath("Fj\xE4ll")), "Fj\xE4ll");
}
