#include <gtest/gtest.h>

#include "quorl/QuorlCheck.h"

namespace {

// Called only where checks are built in: elsewhere the condition is never evaluated.
[[maybe_unused]] int Counted(int& calls, int value) {
  ++calls;
  return value;
}

// A check that holds says nothing and lets the program go on; its condition runs once when checks
// are built in and never when they are not, so a check never changes what a release build does.
TEST(Check, HoldingConditionIsSilentAndEvaluatedOnlyWithChecks) {
  const int keys = 3;
  for (int index : {0, 1, 2}) {
    int calls = 0;
    TN_CHECK(Counted(calls, index) >= 0 && index < keys);
    EXPECT_EQ(calls, kTnChecksOn ? 1 : 0) << "index " << index;
  }
}

// Built with checks, a broken precondition stops the program and names the file, line and condition.
TEST(CheckDeathTest, BrokenConditionStopsWithWhereAndWhat) {
  if (!kTnChecksOn) GTEST_SKIP() << "built without TARNVALE_CHECKS";
  const int keys = 3;
  const int index = 3;
  EXPECT_DEATH(TN_CHECK(index < keys), "CheckTest\\.cpp:[0-9]+: check failed: index < keys");
}

}  // namespace
