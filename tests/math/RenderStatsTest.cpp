// Render statistics: reset, the split of a duration and its time text.
#include <gtest/gtest.h>

#include <cstring>

#include "math/CRenderStats.h"

namespace {

// The text grows with the duration: minutes and seconds have two digits, hours appear from 3600 s
// and days from 86400 s. The leading hour or day is not padded, but hours after a day are. The
// largest 32-bit value is 49710 days plus 23295 s, which is 06:28:15.
TEST(RenderStats, TimeTextOfDurations) {
  const struct {
    uint32_t seconds;
    const char* text;
  } cases[] = {
      {0, "00:00"},
      {9, "00:09"},
      {65, "01:05"},
      {600, "10:00"},
      {3599, "59:59"},
      {3600, "1:00:00"},
      {3725, "1:02:05"},
      {36000, "10:00:00"},
      {86399, "23:59:59"},
      {86400, "1:00:00:00"},
      {90061, "1:01:01:01"},
      {86400 * 3 + 36000, "3:10:00:00"},
      {4294967295u, "49710:06:28:15"},
  };
  for (const auto& c : cases) {
    CRenderStats stats;
    stats.Finish(c.seconds);
    // Must start as a valid empty string, because the text is appended to what is there.
    char text[32] = "";
    stats.AppendTimeText(text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.seconds << " s";
  }
}

TEST(RenderStats, FinishSplitsIntoDaysHoursMinutesSeconds) {
  CRenderStats stats;
  stats.Finish(2 * 86400 + 5 * 3600 + 7 * 60 + 9);
  EXPECT_EQ(stats.days, 2u);
  EXPECT_EQ(stats.hours, 5u);
  EXPECT_EQ(stats.minutes, 7u);
  EXPECT_EQ(stats.seconds, 9u);
}

TEST(RenderStats, TheTimeTextIsAppendedAndNeverOverrunsTheBuffer) {
  CRenderStats stats;
  stats.Finish(3725);
  char text[32] = "Render time: ";
  stats.AppendTimeText(text, sizeof text);
  EXPECT_STREQ(text, "Render time: 1:02:05");

  // Six bytes hold five characters and the terminator: "ab" leaves room for three characters of
  // "1:02:05".
  char small[6] = "ab";
  stats.AppendTimeText(small, sizeof small);
  EXPECT_STREQ(small, "ab1:0") << "cut to the buffer, still terminated";

  // The search for the end of the existing text has to stop at the given size.
  char full[4] = {'x', 'y', 'z', 'w'};  // no terminator at all: left alone
  stats.AppendTimeText(full, sizeof full);
  EXPECT_EQ(std::memcmp(full, "xyzw", 4), 0);
}

TEST(RenderStats, ResetClearsEveryField) {
  CRenderStats stats;
  stats.pixelsRendered = 1;
  stats.pixelsAntialiased = 2;
  stats.primaryRays = 3;
  stats.shadowRays = 4;
  stats.firstHitHits = 5;
  stats.firstHitMisses = 6;
  // 100000 s is 1 day, 3 h, 46 min and 40 s, so all four time parts are non-zero before the reset.
  stats.Finish(100000);
  stats.Reset();
  const uint64_t fields[] = {stats.pixelsRendered, stats.pixelsAntialiased,
                             stats.primaryRays,    stats.shadowRays,
                             stats.firstHitHits,   stats.firstHitMisses,
                             stats.days,           stats.hours,
                             stats.minutes,        stats.seconds};
  for (uint64_t f : fields) EXPECT_EQ(f, 0u);
}

}  // namespace

// The render report shows a render under a minute with its tenths of a second: a quick render
// no longer reads "00:00".
TEST(RenderStats, TheReportShowsTenthsUnderAMinute) {
  // Tenths are cut off and not rounded (59.99 gives 59.9) and vanish from 60 s on. Negative input
  // counts as 0, and 1e12 is limited to 4000000000 s, which fits in 32 bits and reads 46296 days,
  // 07:06:40.
  struct Case {
    double seconds;
    const char* text;
  } const cases[] = {{0.0, "00:00.0"}, {0.34, "00:00.3"},   {3.46, "00:03.4"}, {59.99, "00:59.9"},
                     {60.5, "01:00"},  {3725.9, "1:02:05"}, {-2.0, "00:00.0"}, {1e12, "46296:07:06:40"}};
  for (const Case& c : cases) {
    CRenderStats stats;
    stats.FinishWithTenths(c.seconds);
    char text[64] = "";
    stats.AppendReportTimeText(text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.seconds;
  }
}
