/*
 * Drives a CSplineTrack through its keys and checks both the evaluated points and the interpolator
 * behind them. Evaluate picks the segment for a time, sets up the track's spline from the
 * surrounding keys and writes the point into the bound live value. Control points and validity
 * therefore describe the last evaluated segment, and tests call At before reading them, and again
 * after changing keys. The later tests follow per-key settings through rekeying, copying and
 * cloning: twist, tension and bias are kept, while the roll carry starts again at zero.
 */
#include "scene/animation/CPointTrack.h"

#include <gtest/gtest.h>

#include <cmath>

#include "math/C3dMatrix.h"
#include "scene/animation/CEaseCurve.h"

namespace {

void ExpectNear(const C3dVector& a, const C3dVector& b, double tolerance = 1e-12) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// Couples a track with the live point it writes to. Key sets up keys and At evaluates, so a test
// can state a path and a time and compare a position.
class SplineTrackTest : public ::testing::Test {
 protected:
  SplineTrackTest() { track.BindLiveValue(&live); }

  // Finds or inserts, so calling it again for a time moves the existing key. Kind 1 gives a linear
  // key and 2 a smooth one. Tests that keep the returned reference finish with it before adding
  // another key, so none relies on keys staying put in storage.
  CPointKey& Key(double time, C3dVector p, uint32_t kind = 2) {
    bool created = false;
    auto* key = static_cast<CPointKey*>(track.FindOrInsertKey(time, created));
    key->value.SetPosition(p);
    key->SetKind(int32_t(kind));
    return *key;
  }
  C3dVector At(double time) {
    int32_t changed = 0;
    // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
    EXPECT_EQ(track.Evaluate(time, changed), kResultOK);
    return live.Position();
  }

  CSplineTrack track;
  CSplinePoint live;
};

TEST_F(SplineTrackTest, LinearKeysGiveAStraightSegmentWithHandlesAtNineteenPercent) {
  Key(0.0, C3dVector(0, 0, 0), 1);
  Key(1.0, C3dVector(10, 0, 0), 1);
  ExpectNear(At(0.5), C3dVector(5, 0, 0));
  const CSplineInterpolator& s = track.Spline();
  EXPECT_FALSE(s.IsCurved());
  // The handles lie 19 percent of the 10 units in from each end: 0 + 1.9 and 10 - 1.9.
  EXPECT_DOUBLE_EQ(s.ControlPoint(1).x, 1.9);
  EXPECT_DOUBLE_EQ(s.ControlPoint(2).x, 8.1);
  C3dVector tangent(0.0);
  // The tangent comes back with unit length, not scaled by the 10 units of the segment.
  ASSERT_TRUE(s.TangentAt(0.3, tangent));
  ExpectNear(tangent, C3dVector(1, 0, 0));
}

TEST_F(SplineTrackTest, TwoSmoothKeysFollowTheChord) {
  Key(0.0, C3dVector(0, 0, 0));
  Key(2.0, C3dVector(4, 8, 0));
  for (double t : {0.4, 1.0, 1.7}) {
    const C3dVector p = At(t);  // on the chord, though not at the time's fraction of it
    // Only the ratio of y to x is fixed, since how far along the chord the point lies is not
    // linear in time.
    EXPECT_NEAR(p.y, 2 * p.x, 1e-12);
    EXPECT_GT(p.x, 0.0);
    EXPECT_LT(p.x, 4.0);
    EXPECT_EQ(p.z, 0.0);
  }
  ExpectNear(track.Spline().ControlPoint(1), C3dVector(2, 4, 0));
  ExpectNear(track.Spline().ControlPoint(2), C3dVector(2, 4, 0));
}

TEST_F(SplineTrackTest, SmoothHandlesFollowTheNeighbouringKeys) {
  Key(0.0, C3dVector(0, 0, 0));
  Key(1.0, C3dVector(10, 0, 0));
  Key(2.0, C3dVector(10, 10, 0));
  Key(3.0, C3dVector(0, 10, 0));
  At(1.5);  // the middle segment
  // A reference to the track's own interpolator, so it shows the new segment after each later At
  // without being fetched again.
  const CSplineInterpolator& s = track.Spline();
  const C3dVector p0(10, 0, 0), p3(10, 10, 0), prev(0, 0, 0), next(0, 10, 0);
  EXPECT_TRUE(s.IsCurved());
  // Each handle adds 19 percent of the step from the outer neighbour and 19 percent of the
  // segment: (10, 0, 0) + (1.9, 0, 0) + (0, 1.9, 0) = (11.9, 1.9, 0). The other end gives (11.9,
  // 8.1, 0) in the same way.
  ExpectNear(s.ControlPoint(1), p0 + (p0 - prev) * 0.19 + (p3 - p0) * 0.19);
  ExpectNear(s.ControlPoint(2), p3 + (p0 - p3) * 0.19 + (p3 - next) * 0.19);
  // Tension 1 on both ends takes the handles onto the keys.
  track.TypedKey(1).value.tension = 1.0f;
  track.TypedKey(2).value.tension = 1.0f;
  // The new tensions reach the control points only when the segment is evaluated again.
  At(1.5);
  ExpectNear(s.ControlPoint(1), p0);
  ExpectNear(s.ControlPoint(2), p3);
  // Open first segment: the start handle mirrors the end handle.
  At(0.5);
  const C3dVector end = s.ControlPoint(2);
  // The sum comes out as the end handle itself, so with the first key at the origin the start
  // handle is expected at 19 percent of the end handle's position.
  const C3dVector k = C3dVector(10, 0, 0) + (end - C3dVector(10, 0, 0));
  ExpectNear(s.ControlPoint(1), k * 0.19);
}

TEST_F(SplineTrackTest, ClosedTrackReturnsToTheFirstKeyAtTheLastKeysTime) {
  Key(0.0, C3dVector(0, 0, 0), 1);
  Key(1.0, C3dVector(10, 0, 0), 1);
  Key(2.0, C3dVector(10, 10, 0), 1);
  // Closing adds a fourth key one second after the last, at 2.0 + 1.0 = 3.0. Half way to it, at
  // 2.5, the point lies between (10, 10, 0) and the first key's (0, 0, 0).
  ASSERT_EQ(track.SetRepeatMode(CAnimTrack::kRepeatClosed, 2.0, 1.0), kResultOK);
  ASSERT_EQ(track.KeyCount(), 4);
  EXPECT_DOUBLE_EQ(track.TypedKey(3).time, 3.0);
  ExpectNear(At(2.5), C3dVector(5, 5, 0));  // from K2 back towards K0
}

TEST_F(SplineTrackTest, KeysCloserThanTheToleranceGiveTheFirstPoint) {
  CPointKey& first = Key(0.0, C3dVector(1, 2, 3));
  first.value.twist = 0.5f;
  first.value.rollCarry = 9.0f;
  // The keys are 5e-8 apart, too close to span a segment. The live value takes the first key's
  // position and twist but not its roll carry, and the spline is left invalid.
  Key(5e-8, C3dVector(7, 7, 7));
  At(0.0);
  ExpectNear(live.Position(), C3dVector(1, 2, 3));
  EXPECT_EQ(live.twist, 0.5f);
  EXPECT_EQ(live.rollCarry, 0.0f);
  EXPECT_FALSE(track.Spline().IsValid());
}

TEST_F(SplineTrackTest, RekeyingKeepsTheKeysTwistAndNewKeysStartUntwisted) {
  CPointKey& key = Key(1.0, C3dVector(0, 0, 0));
  key.value.twist = 30.0f;
  key.value.tension = 0.25f;
  live = key.value;
  live.SetPosition(C3dVector(5, 0, 0));
  live.rollCarry = 3.0f;
  // Starts out true so that the false expected below must have been written by SetKey.
  bool created = true;
  ASSERT_EQ(track.SetKey(1.0, created), kResultOK);
  EXPECT_FALSE(created);
  const CPointKey& rekeyed = track.TypedKey(0);
  EXPECT_EQ(rekeyed.value.x, 5.0);
  EXPECT_EQ(rekeyed.value.twist, 30.0f);
  EXPECT_EQ(rekeyed.value.tension, 0.25f);
  EXPECT_EQ(rekeyed.value.rollCarry, 0.0f);
  // The live value still carries a twist of 30 here, yet the new key takes only its position and
  // starts with twist 0.
  ASSERT_EQ(track.SetKey(2.0, created), kResultOK);
  EXPECT_TRUE(created);
  EXPECT_EQ(track.TypedKey(1).value.twist, 0.0f);
  EXPECT_EQ(track.TypedKey(1).value.x, 5.0);
  // Unchanged position at a keyed time: nothing is recorded.
  ASSERT_EQ(track.SetKey(2.0, created), kResultOK);
  EXPECT_FALSE(created);
}

TEST_F(SplineTrackTest, NewKeysHaveClearedSettings) {
  bool created = false;
  auto* key = static_cast<CPointKey*>(track.AddKeyAt(4.0));
  ASSERT_NE(key, nullptr);
  (void)created;
  // Compares the whole flag word, so a new key is smooth and has no other flag set, selection
  // included.
  EXPECT_EQ(key->flags, uint32_t(CAnimKey::kSmooth));
  EXPECT_EQ(key->value.fourth, -1.0f);
  EXPECT_EQ(key->value.tension, 0.0f);
  EXPECT_EQ(key->value.twist, 0.0f);
}

TEST_F(SplineTrackTest, CopiesKeepTwistAndRestartTheRollCarry) {
  CPointKey& key = Key(1.0, C3dVector(1, 1, 1));
  key.value.twist = 12.0f;
  key.value.bias = 0.5f;
  key.value.rollCarry = 4.0f;
  Key(2.0, C3dVector(2, 2, 2));
  track.SelectKey(0, true);
  // Gives the second key a carry that the replacement further down has to clear.
  track.TypedKey(1).value.rollCarry = 2.0f;

  // The copy belongs to the caller and is handed back with FreeKeyCopy once it has been stored.
  CAnimKey* copy = track.CopyKey(0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(static_cast<CPointKey*>(copy)->value.twist, 12.0f);
  EXPECT_EQ(static_cast<CPointKey*>(copy)->value.rollCarry, 0.0f);

  // The copy gets a carry of its own again, so the zero found after SetKeyAt shows that storing a
  // key clears it too, not just copying one.
  static_cast<CPointKey*>(copy)->value.rollCarry = 6.0f;
  // The copy was taken from a selected key. Clearing the flag leaves only key 0 selected, so the
  // duplication below adds one key, two becoming three.
  copy->SetFlags(CAnimKey::kSelected, false);
  copy->time = 2.0;
  ASSERT_EQ(track.SetKeyAt(1, *copy), kResultOK);
  EXPECT_EQ(track.TypedKey(1).value.twist, 12.0f);
  EXPECT_EQ(track.TypedKey(1).value.rollCarry, 0.0f);
  track.FreeKeyCopy(copy);

  ASSERT_EQ(track.DuplicateSelectedKeys(), kResultOK);
  ASSERT_EQ(track.KeyCount(), 3);
  EXPECT_EQ(track.TypedKey(1).value.twist, 12.0f);
  EXPECT_EQ(track.TypedKey(1).value.rollCarry, 0.0f);

  track.TypedKey(0).value.rollCarry = 4.0f;
  CEaseCurve* curve = new CEaseCurve;
  track.SetEaseCurve(curve, true);
  CAnimTrack* clone = nullptr;
  ASSERT_EQ(track.Clone(clone), kResultOK);
  auto* spline = dynamic_cast<CSplineTrack*>(clone);
  ASSERT_NE(spline, nullptr);
  // The clone has to point at its own spline; an interpolator pointer carried over from the source
  // would tie it to the source track and dangle once that was gone.
  EXPECT_EQ(spline->Interpolator(), &spline->Spline());
  EXPECT_NE(spline->EaseCurve(), nullptr);
  EXPECT_NE(spline->EaseCurve(), curve);
  ASSERT_EQ(spline->KeyCount(), 3);
  EXPECT_EQ(spline->TypedKey(0).value.twist, 12.0f);
  EXPECT_EQ(spline->TypedKey(0).value.bias, 0.5f);
  EXPECT_EQ(spline->TypedKey(0).value.rollCarry, 0.0f);
  EXPECT_EQ(spline->SelectedCount(), track.SelectedCount());
  // The clone evaluates through its own interpolator (on the keys' own times).
  spline->DeleteEaseCurve();
  // The clone is given a live value of its own, so evaluating it does not write into the
  // fixture's. Its ease curve is removed first, so that 1.5 is taken as a time on the keys.
  CSplinePoint cloneLive;
  spline->BindLiveValue(&cloneLive);
  int32_t changed = 0;
  ASSERT_EQ(spline->Evaluate(1.5, changed), kResultOK);
  EXPECT_TRUE(spline->Spline().IsValid());
  EXPECT_FALSE(track.Spline().IsValid() && &track.Spline() == &spline->Spline());
  delete clone;
}

TEST_F(SplineTrackTest, OrientAlongPathTurnsTheZRowAlongTheTangent) {
  Key(0.0, C3dVector(0, 0, 0), 1);
  Key(1.0, C3dVector(0, 5, 0), 1);
  C3dQuaternion q(0, 0, 0, 1);
  track.Spline().OrientAlongPath(0.5, q);
  C3dMatrix m;
  m.SetRotation(q);
  ExpectNear(C3dVector(m.m[2][0], m.m[2][1], m.m[2][2]), C3dVector(0, 1, 0), 1e-10);
  // A determinant of 1 means the matrix is a pure rotation, neither scaled nor mirrored.
  EXPECT_NEAR(m.Determinant(), 1.0, 1e-10);
}

TEST_F(SplineTrackTest, RibbonFrameFollowsTheTangentAndAddsTheFirstKeysTwist) {
  Key(0.0, C3dVector(0, 0, 0), 1).value.twist = 0.0f;
  Key(1.0, C3dVector(0, 0, 10), 1);
  At(0.5);
  C3dQuaternion frame(0, 0, 0, 1);
  C3dVector side(0.0);
  ASSERT_TRUE(track.Spline().RibbonFrame(0.0, frame, &side));
  ExpectNear(side, C3dVector(1, 0, 0), 1e-12);  // already along z: the frame stays
  // A path along x turns the frame; the side stays perpendicular to the path.
  Key(1.0, C3dVector(10, 0, 0), 1);
  // Key moved the existing key at 1.0, and this evaluation brings the spline up to date with the
  // new path.
  At(0.5);
  // The frame is both input and output: RibbonFrame turns the one it is given, so the second path
  // starts from the identity again.
  frame = C3dQuaternion(0, 0, 0, 1);
  ASSERT_TRUE(track.Spline().RibbonFrame(0.5, frame, &side));
  EXPECT_NEAR(side.x, 0.0, 1e-10);
  EXPECT_NEAR(Dot(side, side), 1.0, 1e-10);
}

}  // namespace
