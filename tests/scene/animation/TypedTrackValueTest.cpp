// The value rules of the typed tracks: when two values count as one, so that recording the live
// value at a key's time creates nothing, updates the key or makes a new one.
#include <gtest/gtest.h>

#include "scene/animation/CColorTrack.h"
#include "scene/animation/COrientTrack.h"
#include "scene/animation/CScalarTracks.h"
#include "scene/animation/CVectorTrack.h"

namespace {

// Records `first` as a key at 1 s, then records `second` at the same time, and reports whether
// the key's value changed. Both values count as equal exactly when the value did not change.
template <class Track, class Value>
bool SecondValueCountsAsEqual(const Value& first, const Value& second, Value* stored = nullptr) {
  Track track;
  Value live = first;
  // The track keeps the address, so assigning to live below is enough to change the value it sees.
  track.BindLiveValue(&live);
  bool created = false;
  EXPECT_EQ(track.SetKey(1.0, created), 0);
  EXPECT_TRUE(created);
  EXPECT_TRUE(track.ValueIsKeyed(1.0));
  live = second;
  // Must be asked before the second SetKey, which stores an unequal value in the key and would
  // make the answer true in either case.
  const bool keyed = track.ValueIsKeyed(1.0);
  EXPECT_EQ(track.SetKey(1.0, created), 0);
  EXPECT_FALSE(created) << "a key at the same time is reused";
  EXPECT_EQ(track.KeyCount(), 1);
  if (stored) *stored = track.TypedKey(0).value;
  // KeysEqual must agree with the rule the key recording used.
  auto key = track.TypedKey(0);
  key.value = first;
  key.time = 2.0;
  EXPECT_EQ(track.InsertKey(key), 0);
  EXPECT_EQ(track.KeysEqual(0, 1), keyed);
  return keyed;
}

// The offsets lie on both sides of the tolerance: 1e-12 passes for x and z, 1e-9 fails for y. The
// same 1e-12 already makes w different.
TEST(TypedTrackValues, OrientationKeysCompareXyzLooselyAndWAndSpinsExactly) {
  const C3dQuaternion q(0.1, 0.2, 0.3, 0.9, 0.0f);
  struct Case {
    const char* what;
    C3dQuaternion other;
    bool equal;
  };
  const Case cases[] = {
      {"same", q, true},
      {"x differs by 1e-12", C3dQuaternion(0.1 + 1e-12, 0.2, 0.3, 0.9, 0.0f), true},
      {"z differs by 1e-12", C3dQuaternion(0.1, 0.2, 0.3 - 1e-12, 0.9, 0.0f), true},
      {"y differs by 1e-9", C3dQuaternion(0.1, 0.2 + 1e-9, 0.3, 0.9, 0.0f), false},
      {"w differs by 1e-12", C3dQuaternion(0.1, 0.2, 0.3, 0.9 + 1e-12, 0.0f), false},
      {"one more spin", C3dQuaternion(0.1, 0.2, 0.3, 0.9, 1.0f), false},
  };
  for (const Case& c : cases) {
    C3dQuaternion stored;
    EXPECT_EQ(SecondValueCountsAsEqual<COrientTrack>(q, c.other, &stored), c.equal) << c.what;
    if (!c.equal) {
      EXPECT_EQ(stored.w, c.other.w) << c.what;
      EXPECT_EQ(stored.spins, c.other.spins) << c.what << ": the spin count is part of the key";
    }
  }
}

TEST(TypedTrackValues, VectorKeysCompareEachComponentWithin1e10) {
  const C3dVector v(1.0, 2.0, 3.0);
  const struct {
    C3dVector other;
    bool equal;
  } cases[] = {
      {C3dVector(1.0 + 5e-11, 2.0, 3.0), true},
      {C3dVector(1.0, 2.0, 3.0 - 5e-11), true},
      {C3dVector(1.0, 2.0 + 1e-9, 3.0), false},
      {C3dVector(1.0, 2.0, 4.0), false},
  };
  for (const auto& c : cases) {
    C3dVector stored;
    EXPECT_EQ(SecondValueCountsAsEqual<CVectorTrack>(v, c.other, &stored), c.equal);
    // The comparison is exact on purpose: after a change of 5e-11 the key must still hold 3.0
    // itself, which shows that an equal value is not written.
    EXPECT_EQ(stored.z, c.equal ? v.z : c.other.z);
  }
}

// Near 0.75 neighbouring floats are about 6e-8 apart, so offsets of 5e-7 and 4e-6 survive rounding
// and really test the limit.
TEST(TypedTrackValues, ColourKeysCompareEachComponentWithin1e6) {
  const CRGBColor c(0.25f, 0.5f, 0.75f);
  const struct {
    CRGBColor other;
    bool equal;
  } cases[] = {
      {CRGBColor(0.25f + 5e-7f, 0.5f, 0.75f), true},
      {CRGBColor(0.25f, 0.5f - 5e-7f, 0.75f + 5e-7f), true},
      {CRGBColor(0.25f, 0.5f, 0.75f + 4e-6f), false},
      {CRGBColor(1.0f, 0.5f, 0.75f), false},
  };
  for (const auto& k : cases) {
    CRGBColor stored;
    EXPECT_EQ(SecondValueCountsAsEqual<CColorTrack>(c, k.other, &stored), k.equal);
    EXPECT_EQ(stored.b, k.equal ? c.b : k.other.b) << "an equal colour leaves the key's value alone";
  }
}

// The unequal values are as close as the types nearly allow: nextafter gives the very next float,
// and 1e-15 is about two steps of a double at 2.0. The int32_t casts fix the template's value type
// to the one the track binds.
TEST(TypedTrackValues, ScalarKeysCompareExactly) {
  EXPECT_TRUE(SecondValueCountsAsEqual<CFloatTrack>(1.5f, 1.5f));
  EXPECT_FALSE(SecondValueCountsAsEqual<CFloatTrack>(1.5f, std::nextafter(1.5f, 2.0f)));
  EXPECT_TRUE(SecondValueCountsAsEqual<CIntTrack>(int32_t(7), int32_t(7)));
  EXPECT_FALSE(SecondValueCountsAsEqual<CIntTrack>(int32_t(7), int32_t(8)));
  EXPECT_TRUE(SecondValueCountsAsEqual<CDoubleTrack>(2.0, 2.0));
  EXPECT_FALSE(SecondValueCountsAsEqual<CDoubleTrack>(2.0, 2.0 + 1e-15));
}

// The time of 3 s lies past the single key at 1 s, so its value is held. The spin count must
// arrive with the four components, and changed reports that the live value was altered.
TEST(TypedTrackValues, EvaluateWithoutInterpolatorCopiesTheWholeOrientation) {
  COrientTrack track;
  C3dQuaternion live(0, 0, 0, 1, 0.0f);
  track.BindLiveValue(&live);
  COrientKey key;
  key.time = 1.0;
  key.value = C3dQuaternion(0.5, 0.5, 0.5, 0.5, 2.0f);
  ASSERT_EQ(track.InsertKey(key), 0);
  int32_t changed = 0;
  ASSERT_EQ(track.Evaluate(3.0, changed), 0);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(live.w, 0.5);
  EXPECT_EQ(live.spins, 2.0f);
}

}  // namespace
