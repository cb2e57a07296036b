/*
 * Checks the interpolators that blend two keys linearly, for integers, floats, doubles, vectors
 * and colours. Each test fills a CInterpArgs with pointers to a left and a right key and a time,
 * and the shared interpolator writes into an untyped output, so key type, output type and
 * interpolator must match. A missing right key, or one less than 1e-4 away in time, gives the left
 * value. Outputs mostly start with a value no case expects, so an unwritten result shows.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "math/C3dVector.h"
#include "math/CRGBColor.h"
#include "scene/animation/CAnimKey.h"
#include "scene/animation/CLinearLerps.h"

namespace {

// V is deduced from the argument, so callers cast to the exact type: a plain 1.0 would make a
// double key where a float key is needed.
template <class V>
CValueKey<V> MakeKey(double time, V value) {
  CValueKey<V> key;
  key.time = time;
  key.value = value;
  return key;
}

// Left key (t0, a), right key (t1, b), the time asked for and the result.
struct IntCase {
  double t0;
  int32_t a;
  double t1;
  int32_t b;
  double time;
  int32_t expected;
};

TEST(LinearLerp, IntegerStepIsTruncatedTowardZero) {
  // The step is truncated, not the sum: from 10 to 13 at three quarters of the way it is 3 * 0.75
  // = 2.25, cut to 2, giving 12. A right key slightly before the left one also counts as too
  // close. In the last row b - a is 2^32 - 1, more than 32 signed bits hold.
  const IntCase cases[] = {
      {0, 0, 2, 3, 1.0, 1},              // 1.5 truncates to 1
      {0, 0, 2, -3, 1.0, -1},            // -1.5 truncates to -1, not -2
      {1, 10, 3, 13, 2.5, 12},           // 10 + trunc(2.25)
      {1, 10, 3, 7, 2.5, 8},             // 10 + trunc(-2.25)
      {0, 5, 4, 9, 4.0, 9},              // at the right key
      {0, 5, 4, 9, 0.0, 5},              // at the left key
      {0, 7, 0.00005, 100, 0.00004, 7},  // keys closer than 1e-4 give the left value
      {0, 7, -0.00005, 100, 0.0, 7},
      {0, std::numeric_limits<int32_t>::min(), 1, std::numeric_limits<int32_t>::max(), 1.0,
       std::numeric_limits<int32_t>::max()},  // the full range does not overflow
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.expected);
    const CIntKey k0 = MakeKey(c.t0, c.a), k1 = MakeKey(c.t1, c.b);
    CInterpArgs args;
    args.k0 = &k0;
    args.k1 = &k1;
    args.time = c.time;
    int32_t out = -12345;
    EXPECT_EQ(CIntLerp::Shared()->Interpolate(&out, args), 0);
    EXPECT_EQ(out, c.expected);
  }
}

struct RealCase {
  double t0, a, t1, b, time, expected;
};

TEST(LinearLerp, FloatAndDoubleBlendLinearlyWithoutClamping) {
  // For example, from -4 at 1 to 4 at 5, time 4 is three quarters of the way: -4 + 8 * 0.75 = 2.
  // The two short rows fix the limit: a gap of 1e-4 blends to 1 + 4 * 0.5 = 3, while 9.9e-5
  // returns the left 1.
  const RealCase cases[] = {
      {0, 0, 2, 3, 1.0, 1.5},       {1, -4, 5, 4, 4.0, 2.0},
      {2, 1, 3, 1, 2.7, 1.0},       {0, 1, 1e-4, 5, 5e-5, 3.0},  // exactly 1e-4 apart blends
      {0, 1, 9.9e-5, 5, 5e-5, 1.0},                              // just closer than 1e-4 does not
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.expected);
    const CDoubleKey d0 = MakeKey(c.t0, c.a), d1 = MakeKey(c.t1, c.b);
    CInterpArgs args;
    args.k0 = &d0;
    args.k1 = &d1;
    args.time = c.time;
    double d = 0;
    EXPECT_EQ(CDoubleLerp::Shared()->Interpolate(&d, args), 0);
    EXPECT_NEAR(d, c.expected, 1e-9);

    const CFloatKey f0 = MakeKey(c.t0, float(c.a)), f1 = MakeKey(c.t1, float(c.b));
    args.k0 = &f0;
    args.k1 = &f1;
    float f = 0;
    EXPECT_EQ(CFloatLerp::Shared()->Interpolate(&f, args), 0);
    // Looser than for double, as the values pass through single precision.
    EXPECT_NEAR(f, c.expected, 1e-5);
  }
}

TEST(LinearLerp, WithoutARightKeyTheLeftValueIsWritten) {
  const CIntKey ik = MakeKey(3.0, int32_t(-9));
  const CFloatKey fk = MakeKey(3.0, 2.5f);
  const CDoubleKey dk = MakeKey(3.0, -0.125);
  // The right key is left unset throughout; only k0 changes between the calls.
  CInterpArgs args;
  args.time = 7.0;  // at or after the last key
  int32_t i = 0;
  float f = 0;
  double d = 0;
  args.k0 = &ik;
  CIntLerp::Shared()->Interpolate(&i, args);
  args.k0 = &fk;
  CFloatLerp::Shared()->Interpolate(&f, args);
  args.k0 = &dk;
  CDoubleLerp::Shared()->Interpolate(&d, args);
  // Exact comparison is fine because the left value is passed on without arithmetic.
  EXPECT_EQ(i, -9);
  EXPECT_EQ(f, 2.5f);
  EXPECT_EQ(d, -0.125);
}

TEST(LinearLerp, SharedInterpolatorsCloneToThemselves) {
  CInterpolator* shared[] = {CIntLerp::Shared(), CFloatLerp::Shared(), CDoubleLerp::Shared(),
                             CFloat3Lerp::Shared(), CDouble3Lerp::Shared()};
  for (CInterpolator* interp : shared) {
    // Starts null, so the pointer comparison shows that Clone wrote the shared instance itself.
    CInterpolator* copy = nullptr;
    EXPECT_EQ(interp->Clone(copy), 0);
    EXPECT_EQ(copy, interp);
    EXPECT_EQ(interp->Kind(), CInterpolator::kLinear);
  }
  EXPECT_EQ(CIntLerp::Shared(), CIntLerp::Shared());
}

}  // namespace

namespace {

TEST(LinearLerp, VectorsBlendPerComponent) {
  // Time 3 is halfway from (0, 3, 4.5) to (4, -5, 6.5), giving (2, -1, 5.5); time 2.5 is a quarter
  // of the way, giving (1, 1, 5).
  struct Case {
    double t1, time;
    C3dVector expected;
  } cases[] = {
      {4.0, 3.0, {2.0, -1.0, 5.5}},
      {4.0, 2.5, {1.0, 1.0, 5.0}},
      {4.0, 2.0, {0.0, 3.0, 4.5}},
      {2.00005, 2.00004, {0.0, 3.0, 4.5}},  // keys closer than 1e-4: the left value
  };
  for (const Case& c : cases) {
    const CValueKey<C3dVector> k0 = MakeKey(2.0, C3dVector(0.0, 3.0, 4.5));
    const CValueKey<C3dVector> k1 = MakeKey(c.t1, C3dVector(4.0, -5.0, 6.5));
    CInterpArgs args;
    args.k0 = &k0;
    args.k1 = &k1;
    args.time = c.time;
    C3dVector out(9, 9, 9);
    EXPECT_EQ(CDouble3Lerp::Shared()->Interpolate(&out, args), 0);
    EXPECT_NEAR(out.x, c.expected.x, 1e-12);
    EXPECT_NEAR(out.y, c.expected.y, 1e-12);
    EXPECT_NEAR(out.z, c.expected.z, 1e-12);
  }
}

}  // namespace

namespace {

TEST(LinearLerp, ColoursBlendPerComponentInDoublePrecision) {
  // At 1.5 a quarter of the two-second gap has passed, so blue falls from 1 towards -1 by 0.5.
  // Negative components are kept, not cut to zero.
  struct Case {
    double time;
    CRGBColor expected;
  } cases[] = {
      {1.0, {0.0f, 0.5f, 1.0f}},
      {1.5, {0.25f, 0.5f, 0.5f}},
      {3.0, {1.0f, 0.5f, -1.0f}},
  };
  const CValueKey<CRGBColor> k0 = MakeKey(1.0, CRGBColor(0.0f, 0.5f, 1.0f));
  const CValueKey<CRGBColor> k1 = MakeKey(3.0, CRGBColor(1.0f, 0.5f, -1.0f));
  for (const Case& c : cases) {
    CInterpArgs args;
    args.k0 = &k0;
    args.k1 = &k1;
    args.time = c.time;
    CRGBColor out(9, 9, 9);
    EXPECT_EQ(CFloat3Lerp::Shared()->Interpolate(&out, args), 0);
    EXPECT_FLOAT_EQ(out.r, c.expected.r);
    EXPECT_FLOAT_EQ(out.g, c.expected.g);
    EXPECT_FLOAT_EQ(out.b, c.expected.b);
  }
  // The second key alone, as at the end of a track: its colour comes back whole.
  CInterpArgs single;
  single.k0 = &k1;
  single.time = 9.0;
  CRGBColor out(9, 9, 9);
  CFloat3Lerp::Shared()->Interpolate(&out, single);
  EXPECT_EQ(out.b, -1.0f);
  EXPECT_EQ(out.r, 1.0f);
}

}  // namespace
