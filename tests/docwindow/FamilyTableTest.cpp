// The process-wide family table: its initial names and colours, numbers outside 0-24, and the
// editor's changes.
#include <gtest/gtest.h>

#include <string>

#include "docwindow/CFamilyTable.h"

namespace {

TEST(FamilyTable, InitialNamesAndColours) {
  const CFamilyTable table;
  const struct {
    int32_t n;
    uint32_t colour;
    const char* name;
  } cases[] = {
      {0, 0x555555, "Default family"},
      {1, 0x1FFDF4, "Family 2"},
      {2, 0xD91FFF, "Family 3"},
      {4, 0xFCFCFC, "Family 5"},
      {13, 0x5FB94A, "Family 14"},
      {16, 0x000BF4, "Family 17"},
      {23, 0x361500, "Family 24"},
      {24, 0x361500, "Family 25"},
      // Outside the table: family 0's colour and the default name with n + 1.
      {25, 0x555555, "Family 26"},
      {-1, 0x555555, "Family 0"},
      {-7, 0x555555, "Family -6"},
      {1000, 0x555555, "Family 1001"},
  };
  for (const auto& c : cases) {
    // The family number goes into the failure message, since the checks in the loop are the same
    // for each row.
    SCOPED_TRACE(c.n);
    EXPECT_EQ(table.Color(c.n), c.colour);
    EXPECT_EQ(table.Name(c.n), c.name);
  }
}

TEST(FamilyTable, ChangesStayInRangeAndNamesKeep31Characters) {
  CFamilyTable table;
  table.SetColor(5, 0x123456);
  // Writes to 25 and -1 must change nothing. Family 0 is checked as well because reads outside the
  // table take its colour, so a write that landed there would show up everywhere outside 0-24.
  table.SetColor(25, 0xABCDEF);
  table.SetColor(-1, 0xABCDEF);
  EXPECT_EQ(table.Color(5), 0x123456u);
  EXPECT_EQ(table.Color(25), 0x555555u) << "still family 0's";
  EXPECT_EQ(table.Color(0), 0x555555u);

  const std::string forty(40, 'n');
  table.SetName(3, forty);
  EXPECT_EQ(table.Name(3), forty.substr(0, 31));
  // The name for 30 is still built from the number, 30 + 1 = 31, so the text given here was not
  // kept.
  table.SetName(30, "ignored");
  EXPECT_EQ(table.Name(30), "Family 31");

  // Reset has to undo both kinds of change made above, the colour of 5 and the name of 3.
  table.Reset();
  EXPECT_EQ(table.Color(5), 0xDCA2D0u);
  EXPECT_EQ(table.Name(3), "Family 4");
}

TEST(FamilyTable, SharedTableIsOneForTheProcess) {
  // This table outlives the test, so it is read here and not changed; an edit would carry over to
  // later tests in the same process.
  CFamilyTable& shared = CFamilyTable::Shared();
  EXPECT_EQ(&shared, &CFamilyTable::Shared());
  EXPECT_EQ(shared.Color(16), 0x000BF4u);
}

}  // namespace
