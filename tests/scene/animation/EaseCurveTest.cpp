/*
 * Checks the ease curve, a list of points that bends time within a track span. A fraction x of the
 * span goes through Map to MapTime, which finds the segment around x, prepares it and returns a
 * time in seconds. That prepared segment stays behind in the curve, and SegmentIsCurved,
 * ControlPoint and InverseMap read it, so the tests call Map or SetSegment first. Points come
 * either from the editing calls, which must drop a stale segment, or straight from Build. The
 * out-of-memory test uses a failure switch in CMemPool that outlives a single curve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "quorl/CMemPool.h"
#include "scene/animation/CEaseCurve.h"

namespace {

// A track span for the mapping: start 2 s, 10 s long.
constexpr double kStart = 2.0, kDuration = 10.0, kEnd = 12.0;

// MapTime overwrites its last argument with the mapped time, so x is taken by value and returned.
// On an unbent curve 0.3 becomes 2 + 10 * 0.3 = 5 s. The call also changes the curve, leaving the
// segment around x prepared.
double Map(CEaseCurve& curve, double x) {
  curve.MapTime(kStart, kEnd, kDuration, x);
  return x;
}

struct PointSpec {
  double x, y;
  int32_t flags;
};

// Appends to the point array directly instead of through SetPoint, so a test can choose flags and
// place two points at one x. The caller must list the points in x order. Coordinates are narrowed
// to float, which is why some expectations use 0.3f or float(y). A failed ASSERT only leaves this
// helper; the calling test goes on.
void Build(CEaseCurve& curve, const std::vector<PointSpec>& points) {
  for (const PointSpec& p : points) {
    const CEasePoint point{float(p.x), float(p.y), p.flags};
    ASSERT_TRUE(curve.Points().Append(&point, 1));
  }
  // The direct appends bypass the curve's editing calls, so a segment prepared earlier has to be
  // dropped by hand.
  curve.ForgetSegment();
}

class EaseCurveTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(curve.Reset(), 0); }
  // The failure switch is static, so it would carry over into the next test. Doing this here
  // covers tests that stop at a failed ASSERT and the last test, which ends with the switch still
  // on.
  void TearDown() override { CMemPool::StopFailing(); }
  CEaseCurve curve;
};

TEST_F(EaseCurveTest, ResetCurveMapsTimeToItself) {
  ASSERT_EQ(curve.Count(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(curve.Point(i).flags, CEasePoint::kSmooth);
  for (double x : {0.0, 0.3, 0.5, 0.75, 1.0}) EXPECT_NEAR(Map(curve, x), kStart + kDuration * x, 1e-6) << x;
  EXPECT_NEAR(Map(curve, 0.3), 5.0, 1e-6);
  EXPECT_FALSE(curve.SegmentIsCurved()) << "two points never make a cubic";
}

TEST_F(EaseCurveTest, SetPointAddsASmoothPointOrChangesTheOneAtThatX) {
  ASSERT_EQ(curve.SetPoint(0.5, 0.8), 0);
  ASSERT_EQ(curve.Count(), 3);
  EXPECT_FLOAT_EQ(curve.Point(1).x, 0.5f);
  EXPECT_EQ(curve.Point(1).flags, CEasePoint::kSmooth);
  EXPECT_NEAR(Map(curve, 0.5), kStart + 0.8 * kDuration, 1e-6);

  // An x only 1e-11 away counts as the same point: y changes and the count stays 3.
  ASSERT_EQ(curve.SetPoint(0.5 + 1e-11, 0.6), 0);
  EXPECT_EQ(curve.Count(), 3);
  EXPECT_FLOAT_EQ(curve.Point(1).y, 0.6f);

  ASSERT_EQ(curve.SetPoint(1.5, 1.0), 0);  // beyond the last point: appended
  ASSERT_EQ(curve.Count(), 4);
  EXPECT_FLOAT_EQ(curve.Point(3).x, 1.5f);
  // This one belongs between existing points, so x must still rise strictly afterwards.
  ASSERT_EQ(curve.SetPoint(0.25, 0.1), 0);
  for (int i = 1; i < curve.Count(); ++i) EXPECT_LT(curve.Point(i - 1).x, curve.Point(i).x);
}

TEST_F(EaseCurveTest, FindPointAnswersTheExactOrPrecedingPoint) {
  ASSERT_EQ(curve.SetPoint(0.5, 0.5), 0);
  // The points lie at 0, 0.5 and 1. A distance of 5e-11 is still an exact hit, 5e-9 is not and
  // gives the preceding point. Left of the first point there is none, hence -1; right of the last
  // the answer is the last index, not exact.
  struct Case {
    double x;
    int32_t index;
    bool exact;
  } cases[] = {
      {0.7, 1, false},   {0.5 + 5e-11, 1, true}, {0.5 + 5e-9, 1, false}, {0.0, 0, true},
      {-0.1, -1, false}, {1.0, 2, true},         {1.5, 2, false},        {0.2, 0, false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected answer, so a call that forgets to write it fails.
    bool exact = !c.exact;
    EXPECT_EQ(curve.FindPoint(c.x, exact), c.index) << c.x;
    EXPECT_EQ(exact, c.exact) << c.x;
  }
  CEaseCurve empty;
  bool exact = true;
  EXPECT_EQ(empty.FindPoint(0.5, exact), -1);
  EXPECT_FALSE(exact);
}

TEST_F(EaseCurveTest, MovePointKeepsXOrderAndNeverPassesTheFirstPoint) {
  // Each row moves one point of 0, 0.5, 0.7, 1 and gives its index afterwards. Point 1 sent to 2.0
  // passes two others and becomes 3; point 3 sent to 0.1 becomes 1. Sent to -1.0, point 1 keeps
  // index 1, because index 0 stays with the first point.
  struct Case {
    int32_t from;
    double x;
    int32_t to;
  } cases[] = {{1, -1.0, 1}, {1, 2.0, 3}, {3, 0.1, 1}, {1, 0.6, 1}, {2, 0.9, 2}, {2, 1.1, 3}};
  for (const Case& c : cases) {
    CEaseCurve moved;
    Build(moved, {{0, 0, 2}, {0.5, 0.5, 2}, {0.7, 0.6, 2}, {1, 1, 2}});
    const CEasePoint before = moved.Point(c.from);
    // Passed by reference: the old index goes in, the new one comes out.
    int32_t index = c.from;
    EXPECT_EQ(moved.MovePoint(index, c.x, 0.42), 0);
    EXPECT_EQ(index, c.to) << c.from << " to " << c.x;
    EXPECT_FLOAT_EQ(moved.Point(index).x, float(c.x));
    EXPECT_FLOAT_EQ(moved.Point(index).y, 0.42f);
    EXPECT_EQ(moved.Point(index).flags, before.flags);
    EXPECT_EQ(moved.Count(), 4);
    // Starts at 2 because a point moved to -1.0 stays at index 1 with an x below that of point 0.
    for (int i = 2; i < moved.Count(); ++i) EXPECT_LE(moved.Point(i - 1).x, moved.Point(i).x);
  }
}

TEST_F(EaseCurveTest, EditingAPointIsSeenByTheNextMapping) {
  ASSERT_EQ(curve.SetPoint(0.5, 0.8), 0);
  // One x on either side of the middle point, since an edit there changes both neighbouring
  // segments.
  for (double x : {0.25, 0.75}) {
    Map(curve, x);  // prepares the segment on that side
    ASSERT_EQ(curve.SetPoint(0.5, 0.2), 0);
    CEaseCurve fresh;
    Build(fresh, {{0, 0, 2}, {0.5, 0.2, 2}, {1, 1, 2}});
    // A curve built anew from the same points has no earlier segment to reuse, so equal results
    // show that the edit was taken up.
    EXPECT_DOUBLE_EQ(Map(curve, x), Map(fresh, x)) << x;
    int32_t index = 1;
    ASSERT_EQ(curve.MovePoint(index, 0.6, 0.3), 0);
    CEaseCurve moved;
    Build(moved, {{0, 0, 2}, {0.6, 0.3, 2}, {1, 1, 2}});
    EXPECT_DOUBLE_EQ(Map(curve, x), Map(moved, x)) << x;
    ASSERT_EQ(curve.Reset(), 0);
    EXPECT_NEAR(Map(curve, x), kStart + kDuration * x, 1e-6) << x;
    // Restores the middle point that Reset removed, for the next round.
    ASSERT_EQ(curve.SetPoint(0.5, 0.8), 0);
  }
}

TEST_F(EaseCurveTest, TwoPointsNeverPrepareACubic) {
  for (int32_t f0 : {0, 2}) {
    for (int32_t f1 : {0, 2}) {
      CEaseCurve two;
      Build(two, {{0, 0, f0}, {1, 0.5, f1}});
      two.SetSegment(0);
      EXPECT_FALSE(two.SegmentIsCurved());
      // The line from (0, 0) to (1, 0.5) gives 0.25 at x = 0.5, whatever the flags.
      EXPECT_NEAR(Map(two, 0.5), kStart + 0.25 * kDuration, 1e-6);
    }
  }
}

TEST_F(EaseCurveTest, CurvedSegmentsMeetAtTheirPointsAndStayInRange) {
  const std::vector<std::vector<PointSpec>> curves = {
      {{0, 0, 2}, {0.5, 0.8, 2}, {1, 1, 2}},
      {{0, 0, 2}, {0.3, 0.1, 0}, {0.6, 0.9, 2}, {1, 1, 2}},
      {{0, 0, 2}, {0.25, 0.6, 2}, {0.5, 0.2, 2}, {0.75, 0.9, 0}, {1, 1, 2}},
  };
  for (const auto& spec : curves) {
    CEaseCurve c;
    Build(c, spec);
    for (size_t i = 1; i + 1 < spec.size(); ++i) {
      const double x = spec[i].x;
      // The curve stores y as float, so the expected time is computed from the same rounded value.
      const double y = kStart + kDuration * float(spec[i].y);
      // The step of 1e-7 is larger than the float rounding of the stored x, about 2.4e-8 for 0.6,
      // so each call lands on the intended side of the point.
      EXPECT_NEAR(Map(c, x - 1e-7), y, 1e-4) << "left of point " << i;
      EXPECT_NEAR(Map(c, x + 1e-7), y, 1e-4) << "right of point " << i;
    }
    // Samples the whole span in steps of 0.01, because a smooth curve could overshoot between its
    // points and leave the track.
    for (int k = 0; k <= 100; ++k) {
      const double t = Map(c, k / 100.0);
      EXPECT_GE(t, kStart - 1e-9);
      EXPECT_LE(t, kEnd + 1e-9);
    }
  }
}

TEST_F(EaseCurveTest, SegmentsFromACornerPointAreStraight) {
  CEaseCurve c;
  Build(c, {{0, 0, 2}, {0.5, 0.8, 0}, {1, 1, 2}});
  // Halfway between y 0.8 and y 1 is 0.9, thus 11 s.
  EXPECT_NEAR(Map(c, 0.75), kStart + 0.9 * kDuration, 1e-6);  // segment 1 starts at a corner
  EXPECT_FALSE(c.SegmentIsCurved());
  EXPECT_FLOAT_EQ(c.ControlPoint(1).y, c.ControlPoint(0).y);  // handles lie on the ends
  EXPECT_FLOAT_EQ(c.ControlPoint(2).y, c.ControlPoint(3).y);
  // Segment 0 starts at a smooth point and is curved although it ends at the corner: the flag of
  // the starting point decides here.
  Map(c, 0.25);
  EXPECT_TRUE(c.SegmentIsCurved());
}

TEST_F(EaseCurveTest, TimesOutsideTheMovedEndPointsTakeTheirValues) {
  CEaseCurve c;
  Build(c, {{0.2, 0.3, 2}, {0.5, 0.5, 2}, {0.8, 0.6, 2}});
  // Left of the first point its y holds: 2 + 10 * 0.3 = 5 s.
  EXPECT_NEAR(Map(c, 0.0), kStart + kDuration * 0.3f, 1e-6);
  EXPECT_NEAR(Map(c, 0.1), kStart + kDuration * 0.3f, 1e-6);
  EXPECT_NEAR(Map(c, 0.9), kStart + kDuration * 0.6f, 1e-6);
  EXPECT_NEAR(Map(c, 1.0), kStart + kDuration * 0.6f, 1e-6);
  // Needs the stored float exactly; plain 0.8 differs from it by about 1.2e-8. The result is 12 s,
  // not the 8 s that y = 0.6 would give.
  EXPECT_NEAR(Map(c, double(0.8f)), kEnd, 1e-9) << "on the last point: the track's end";

  CEaseCurve empty;
  // Without points time passes unchanged: 2 + 10 * 0.4 = 6 s.
  EXPECT_NEAR(Map(empty, 0.4), kStart + 4.0, 1e-9);
}

TEST_F(EaseCurveTest, CoincidentPointsGiveNoNaN) {
  CEaseCurve c;
  // Two points at x = 0.5 form a segment of zero width, where a division by the width would give
  // NaN. The samples hit 0.5 exactly at k = 10.
  Build(c, {{0, 0, 2}, {0.5, 0.5, 2}, {0.5, 0.5, 2}, {1, 1, 2}});
  for (int k = 0; k <= 20; ++k) EXPECT_FALSE(std::isnan(Map(c, k / 20.0))) << k;
  CEaseCurve corner;
  Build(corner, {{0, 0, 0}, {0.5, 0.2, 0}, {0.5, 0.7, 0}, {1, 1, 0}});
  for (int k = 0; k <= 20; ++k) EXPECT_FALSE(std::isnan(Map(corner, k / 20.0))) << k;
}

TEST_F(EaseCurveTest, InverseMapOfACurvedSegmentUndoesMapTime) {
  CEaseCurve c;
  Build(c, {{0, 0, 2}, {0.5, 0.8, 2}, {1, 1, 2}});
  for (double x : {0.1, 0.3, 0.45, 0.6, 0.9}) {
    const double mapped = Map(c, x);
    // InverseMap takes the mapped value as a fraction of the span, not in seconds.
    const double v = (mapped - kStart) / kDuration;
    CEaseTime out[CEaseCurve::kMaxInverse];
    // Works on the segment that Map has just prepared, so the two calls must stay in this order.
    const int32_t n = c.InverseMap(kStart, kDuration, v, out);
    ASSERT_GE(n, 1) << x;
    bool found = false;
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(out[i].mapped, mapped, 1e-4);
      // A cubic can reach one value at several times. All answers must map to that value, but only
      // one has to be the time we started from.
      found = found || std::fabs(out[i].time - (kStart + kDuration * x)) < 1e-3;
    }
    EXPECT_TRUE(found) << x;
  }
}

TEST_F(EaseCurveTest, InverseMapOfStraightSegments) {
  // Expected entries are pairs of time and mapped time. For 0.6 the line gives x = (0.6 - 0.25) /
  // 0.5 = 0.7, so 9 s maps to 8 s. For 0.25 the same line reaches x = 0, so the pair is 2 s and
  // 4.5 s.
  struct Case {
    std::vector<PointSpec> points;
    double value;
    std::vector<CEaseTime> expected;
  } cases[] = {
      // rising line y = 0.5 x + 0.25 between (0.5, 0.5) and (1, 0.75)
      {{{0, 0, 0}, {0.5, 0.5, 0}, {1, 0.75, 0}}, 0.6, {{kStart + 7.0, kStart + 6.0}}},
      // a value below the segment is clamped to its start
      {{{0, 0, 0}, {0.5, 0.5, 0}, {1, 0.75, 0}}, 0.25, {{kStart + 0.0, kStart + 2.5}}},
      // flat segment: its start
      {{{0, 0, 0}, {0.5, 0.5, 0}, {1, 0.5, 0}}, 0.5, {{kStart + 5.0, kStart + 5.0}}},
      // vertical segment: both ends
      {{{0, 0, 0}, {0.5, 0.2, 0}, {0.5, 0.9, 0}, {1, 1, 0}},
       0.5,
       {{kStart + 5.0, kStart + 2.0}, {kStart + 5.0, kStart + 9.0}}},
  };
  for (const Case& c : cases) {
    CEaseCurve e;
    Build(e, c.points);
    // Only the selected segment is searched, so the choice of segment 1 decides the answers.
    e.SetSegment(1);
    CEaseTime out[CEaseCurve::kMaxInverse];
    const int32_t n = e.InverseMap(kStart, kDuration, c.value, out);
    ASSERT_EQ(n, int32_t(c.expected.size()));
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(out[i].time, c.expected[i].time, 1e-5) << i;
      EXPECT_NEAR(out[i].mapped, c.expected[i].mapped, 1e-5) << i;
    }
  }
}

TEST_F(EaseCurveTest, CopyIntoAppendsOrMakesANewCurve) {
  ASSERT_EQ(curve.SetPoint(0.4, 0.7), 0);
  // A null target makes CopyInto create the curve, which the caller then owns and deletes.
  CEaseCurve* copy = nullptr;
  ASSERT_EQ(curve.CopyInto(&copy), 0);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(copy->Point(i).x, curve.Point(i).x);
    EXPECT_EQ(copy->Point(i).y, curve.Point(i).y);
    EXPECT_EQ(copy->Point(i).flags, curve.Point(i).flags);
  }
  ASSERT_EQ(curve.CopyInto(&copy), 0);
  EXPECT_EQ(copy->Count(), 6) << "points are appended to an existing target";
  delete copy;
}

TEST_F(EaseCurveTest, OutOfMemoryIsReportedAndLeavesNoHalfCopy) {
  CEaseCurve* copy = nullptr;
  // With 0 the very next allocation fails; the calls under test report that as 9.
  CMemPool::FailAllocationsAfter(0);
  EXPECT_EQ(curve.CopyInto(&copy), 9);
  EXPECT_EQ(copy, nullptr);
  CMemPool::StopFailing();

  CEaseCurve full;
  Build(full, {{0, 0, 2}, {1, 1, 2}});
  // Fill the first growth step so that the next point needs memory.
  for (int i = 1; full.Count() < int32_t(CEaseCurve::kGrowthStep); ++i)
    ASSERT_EQ(full.SetPoint(i / 100.0, 0.5), 0);
  CMemPool::FailAllocationsAfter(0);
  // No point lies at 0.995, so this must insert rather than change one, and the failed insert must
  // leave the count alone.
  EXPECT_EQ(full.SetPoint(0.995, 0.5), 9);
  EXPECT_EQ(full.Count(), int32_t(CEaseCurve::kGrowthStep));
  CMemPool::StopFailing();
  // Allocated before failures are switched on. CopyInto deletes it on failure and clears the
  // pointer, so the test must not delete it again.
  CEaseCurve* target = new CEaseCurve;
  ASSERT_NE(target, nullptr);
  CMemPool::FailAllocationsAfter(0);
  EXPECT_EQ(full.CopyInto(&target), 9);
  EXPECT_EQ(target, nullptr) << "a target that cannot grow is deleted";
  CMemPool::StopFailing();

  CEaseCurve fresh;
  CMemPool::FailAllocationsAfter(0);
  EXPECT_EQ(fresh.Reset(), 9);
}

}  // namespace
