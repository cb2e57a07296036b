// Numbers put into format texts read from resource files, which never reach printf as formats.
#include <gtest/gtest.h>

#include "app/FormatNumbers.h"

TEST(FormatNumbers, EachIntegerConversionTakesTheNextNumberAndNothingElseIsConverted) {
  struct Case {
    const char* format;
    std::initializer_list<int64_t> numbers;
    const char* expected;
  };
  const Case cases[] = {
      {"%ld%% complete (row:%ld, col:%ld)", {42, 3, 7}, "42% complete (row:3, col:7)"},
      {"Frame %ld", {12}, "Frame 12"},
      {"%05d|%-3i|%u", {7, 4, 9}, "00007|4  |9"},
      // Conversions beyond the numbers, and any that is not an integer, stay text.
      {"%d and %d", {1}, "1 and %d"},
      {"%s %n %x %d", {5}, "%s %n %x 5"},
      {"100%", {1}, "100%"},
      {"", {1}, ""},
      {nullptr, {1}, ""},  // a list entry that is missing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format ? c.format : "(none)");
    EXPECT_EQ(FormatNumbers(c.format, c.numbers), c.expected);
  }
}
