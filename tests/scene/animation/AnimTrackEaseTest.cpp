// Tracks with a velocity curve: evaluation and key recording through the curve, and the
// neighbouring key times, which are then document times at which the mapped time meets a key.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

#include "scene/animation/CEaseCurve.h"
#include "scene/animation/CLinearLerps.h"
#include "scene/animation/CScalarTracks.h"

namespace {

// The track keeps the address of `live`, so a copied fixture would still write to the old object;
// build it in place. With `bend` false the curve stays as Reset leaves it, mapping each time to
// itself.
struct EasedTrack {
  EasedTrack(std::initializer_list<std::pair<double, double>> keys, bool bend) {
    track.BindLiveValue(&live);
    track.SetInterpolator(CDoubleLerp::Shared(), false);
    for (auto [t, v] : keys) {
      bool created;
      static_cast<CDoubleKey*>(track.FindOrInsertKey(t, created))->value = v;
    }
    auto* curve = new CEaseCurve;
    EXPECT_EQ(curve->Reset(), 0);
    if (bend) {
      EXPECT_EQ(curve->SetPoint(0.5, 0.8), 0);
    }
    // Passing true gives the curve to the track, so nothing here deletes it; the shared
    // interpolator above goes in with false.
    track.SetEaseCurve(curve, true);
  }
  double At(double t) {
    int32_t changed;
    EXPECT_EQ(track.Evaluate(t, changed), 0);
    return live;
  }
  // The track time that the curve maps a document time to.
  double Mapped(double t) {
    // MapTime takes the position within the track as a fraction from 0 to 1 and replaces it with a
    // track time. With keys at 0 and 10 and the bend, t = 5 goes in as 0.5 and comes out as about
    // 8. The division needs keys at two different times.
    double u = std::clamp((t - track.StartTime()) / track.Duration(), 0.0, 1.0);
    track.EaseCurve()->MapTime(track, u);
    return u;
  }
  CDoubleTrack track;
  double live = 0.0;
};

TEST(AnimTrackEase, EvaluationAndKeysGoThroughTheCurve) {
  EasedTrack identity({{0, 0}, {10, 100}}, false);
  EXPECT_NEAR(identity.At(3.0), 30.0, 1e-9);
  EasedTrack bent({{0, 0}, {10, 100}}, true);
  EXPECT_NEAR(bent.At(5.0), 80.0, 1e-4) << "x = 0.5 maps to start + 0.8 x duration";
  EXPECT_NEAR(bent.At(0.0), 0.0, 1e-9);
  EXPECT_NEAR(bent.At(10.0), 100.0, 1e-9);

  // Set after the At calls, because each of them overwrites `live`; the last one left it at 100.
  bent.live = 55.0;
  bool created = false;
  ASSERT_EQ(bent.track.SetKey(5.0, created), 0);
  EXPECT_TRUE(created);
  ASSERT_EQ(bent.track.KeyCount(), 3);
  EXPECT_NEAR(bent.track.Key(1)->time, 8.0, 1e-4) << "the key lands where the curve maps the time";
  // The raw key at 5 sorts before the one at 8, so index 1 now names the new key.
  ASSERT_EQ(bent.track.SetKeyRaw(5.0, created), 0);
  EXPECT_NEAR(bent.track.Key(1)->time, 5.0, 1e-12) << "the raw key ignores the curve";
}

TEST(AnimTrackEase, IdentityCurveFindsTheSameNeighboursAsNoCurve) {
  // 2.00005 is near enough to the key at 2 to count as on it, and 6.0 has no later key, so the two
  // tracks must also agree on the answer for "none".
  const double times[] = {0.5, 1.0, 2.0, 2.00005, 3.0, 5.9, 6.0};
  for (double t : times) {
    EasedTrack eased({{0, 0}, {2, 1}, {4, 2}, {6, 3}}, false);
    EasedTrack plain({{0, 0}, {2, 1}, {4, 2}, {6, 3}}, false);
    plain.track.DeleteEaseCurve();
    EXPECT_NEAR(eased.track.NextKeyTime(t), plain.track.NextKeyTime(t), 1e-6) << "next from " << t;
    EXPECT_NEAR(eased.track.PrevKeyTime(t), plain.track.PrevKeyTime(t), 1e-6) << "prev from " << t;
  }
}

TEST(AnimTrackEase, BentCurveStepsToTimesThatMapOntoKeys) {
  const double keyTimes[] = {0, 4, 10};
  auto mapsOntoAKey = [&](EasedTrack& f, double t) {
    const double m = f.Mapped(t);
    for (double k : keyTimes)
      if (std::fabs(m - k) < 1e-3) return true;
    return false;
  };
  const double starts[] = {0.5, 2.0, 3.0, 6.0, 9.0};
  for (double t : starts) {
    EasedTrack f({{0, 0}, {4, 1}, {10, 2}}, true);
    const double next = f.track.NextKeyTime(t);
    ASSERT_LT(next, CAnimTrack::kNoNextKeyTime) << "from " << t;
    EXPECT_GT(next, t);
    EXPECT_TRUE(mapsOntoAKey(f, next)) << "next from " << t << " = " << next << " maps to " << f.Mapped(next);
    const double prev = f.track.PrevKeyTime(t);
    EXPECT_LT(prev, t);
    EXPECT_TRUE(mapsOntoAKey(f, prev)) << "prev from " << t << " = " << prev << " maps to " << f.Mapped(prev);
  }
  // The 4 s key is met where the curve reaches 0.4, well before 4 s of document time.
  EasedTrack f({{0, 0}, {4, 1}, {10, 2}}, true);
  const double next = f.track.NextKeyTime(0.5);
  EXPECT_LT(next, 4.0);
  // mapsOntoAKey would accept the keys at 0 and 10 as well; this pins the step to the middle key.
  EXPECT_NEAR(f.Mapped(next), 4.0, 1e-3);
}

TEST(AnimTrackEase, CloneOwnsACopyOfTheCurve) {
  EasedTrack f({{0, 0}, {10, 100}}, true);
  CAnimTrack* out = nullptr;
  ASSERT_EQ(f.track.Clone(out), 0);
  ASSERT_NE(out->EaseCurve(), nullptr);
  // Each track owns its curve, so one shared between them would be deleted twice.
  EXPECT_NE(out->EaseCurve(), f.track.EaseCurve());
  EXPECT_TRUE(out->OwnsEaseCurve());
  EXPECT_EQ(out->EaseCurve()->Count(), 3);
  double copyValue = 0;
  static_cast<CDoubleTrack*>(out)->BindLiveValue(&copyValue);
  int32_t changed;
  out->Evaluate(5.0, changed);
  EXPECT_NEAR(copyValue, f.At(5.0), 1e-12);
  delete out;
}

}  // namespace
