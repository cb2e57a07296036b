// Dragging key markers in the time room: the step of a pixel, the proportional stretch of the
// selected keys and the order of the selected-key records.
#include <gtest/gtest.h>

#include <vector>

#include "timeroom/CKeyDragMath.h"
#include "timeroom/CTimeRoom.h"

namespace {

std::vector<SelectedKeyRecord> RecordsAt(const std::vector<double>& times) {
  std::vector<SelectedKeyRecord> records;
  for (double t : times) records.push_back({0, int32_t(records.size()) + 1, t, nullptr});
  return records;
}

std::vector<double> TimesOf(const std::vector<SelectedKeyRecord>& records) {
  std::vector<double> times;
  for (const SelectedKeyRecord& r : records) times.push_back(r.time);
  return times;
}

TEST(KeyMarkerDragMath, APixelStepMovesClockSecondsTimesTheTimeScale) {
  struct Case {
    int32_t dx;
    double secondsPerPixel, timeScale, want;
  };
  const Case cases[] = {
      {10, 0.01, 1.0, 0.1}, {10, 0.01, 2.5, 0.25}, {-3, 0.02, 1.0, -0.06}, {0, 0.01, 3.0, 0.0}};
  for (const Case& c : cases)
    EXPECT_NEAR(CKeyDragMath::TrackStep(c.dx, c.secondsPerPixel, c.timeScale), c.want, 1e-12) << c.dx;
}

TEST(KeyMarkerDragMath, ProportionalStretchKeepsTheOuterKeys) {
  struct Case {
    std::vector<double> times;
    size_t pressed;
    double step;
    std::vector<double> want;
  };
  const Case cases[] = {
      // The pressed middle key moves; the others stretch between the outer keys and it.
      {{0.0, 1.0, 2.0, 4.0}, 2, 1.0, {0.0, 1.5, 3.0, 4.0}},
      {{1.0, 2.0, 3.0, 5.0}, 1, -0.5, {1.0, 1.5, 2.6666666667, 5.0}},
      // The pressed first key moves alone before it; the keys after it stretch towards the last.
      {{1.0, 2.0, 3.0}, 0, 0.5, {1.5, 2.25, 3.0}},
      // The pressed last key: the earlier keys stretch from the first key.
      {{0.0, 1.0, 2.0}, 2, 2.0, {0.0, 2.0, 4.0}},
      // A key sharing the pressed key's first time has no span to stretch in and stays.
      {{1.0, 1.0, 3.0}, 1, 1.0, {1.0, 2.0, 3.0}},
      // Never below 0.
      {{0.5, 1.0, 2.0}, 1, -5.0, {0.5, 0.0, 2.0}},
  };
  for (const Case& c : cases) {
    auto records = RecordsAt(c.times);
    CKeyDragMath::Stretch(records, c.pressed, c.step);
    const std::vector<double> got = TimesOf(records);
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], c.want[i], 1e-9) << "record " << i << " pressed " << c.pressed;
  }
}

TEST(KeyMarkerDragMath, RecordsSortByTimeWithinTheTolerance) {
  struct Case {
    double a, b;
    int want;
  };
  const Case cases[] = {{1.0, 2.0, -1}, {2.0, 1.0, 1}, {1.0, 1.00005, 0}, {1.0, 1.0002, -1}};
  for (const Case& c : cases) {
    const SelectedKeyRecord a{0, 1, c.a, nullptr}, b{0, 1, c.b, nullptr};
    EXPECT_EQ(CKeyDragMath::CompareKeyRecordTimes(a, b), c.want) << c.a << " vs " << c.b;
  }
  auto records = RecordsAt({3.0, 1.0, 1.00001, 0.5});
  CKeyDragMath::SortByTime(records);
  EXPECT_EQ(TimesOf(records), (std::vector<double>{0.5, 1.0, 1.00001, 3.0}));
  EXPECT_EQ(records[1].ordinal, 2) << "equal times keep their order";
}

}  // namespace
