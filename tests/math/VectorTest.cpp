#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "math/C3Vector.h"
#include "math/C3dVector.h"
#include "tests/math/MathExpect.h"

namespace {

uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

TEST(Vector, ConstructFillAndCopy) {
  const C3dVector v(1.5, -2.0, 3.25);
  EXPECT_EQ(v.x, 1.5);
  EXPECT_EQ(v.y, -2.0);
  EXPECT_EQ(v.z, 3.25);
  ExpectVecNear(C3dVector(-7.0), C3dVector(-7.0, -7.0, -7.0), 0.0);
  C3dVector f(0.0, 0.0, 0.0);
  ExpectVecNear(f.Fill(4.0), C3dVector(4.0, 4.0, 4.0), 0.0);
  C3dVector out(0.0);
  EXPECT_EQ(&v.CopyTo(out), &out);
  ExpectVecNear(out, v, 0.0);
}

TEST(Vector, Arithmetic) {
  const C3dVector a(1.0, 2.0, 3.0), b(-4.0, 0.5, 2.0);
  ExpectVecNear(a * 2.0, C3dVector(2.0, 4.0, 6.0), 0.0);
  ExpectVecNear(-a, C3dVector(-1.0, -2.0, -3.0), 0.0);
  ExpectVecNear(a + b, C3dVector(-3.0, 2.5, 5.0), 0.0);
  ExpectVecNear(a - b, C3dVector(5.0, 1.5, 1.0), 0.0);
  EXPECT_EQ(Dot(a, b), -4.0 + 1.0 + 6.0);
  ExpectVecNear(Cross(C3dVector(1.0, 0.0, 0.0), C3dVector(0.0, 1.0, 0.0)), C3dVector(0.0, 0.0, 1.0), 0.0);
  const C3dVector c = Cross(a, b);
  EXPECT_NEAR(Dot(c, a), 0.0, kTol);
  EXPECT_NEAR(Dot(c, b), 0.0, kTol);
}

TEST(Vector, DivisionDividesEachComponent) {
  // 3/5 and 3·(1/5) differ in the last bit: the operator must divide.
  const double s = 5.0;
  ASSERT_NE(3.0 / s, 3.0 * (1.0 / s));
  const C3dVector q = C3dVector(3.0, 3.0, 3.0) / s;
  EXPECT_EQ(q.x, 3.0 / s);
  EXPECT_EQ(q.z, 3.0 / s);
  // By zero: infinities of the component's sign, NaN for 0/0.
  const C3dVector z = C3dVector(1.0, -2.0, 0.0) / 0.0;
  EXPECT_TRUE(std::isinf(z.x) && z.x > 0);
  EXPECT_TRUE(std::isinf(z.y) && z.y < 0);
  EXPECT_TRUE(std::isnan(z.z));
}

TEST(Vector, LengthSqSumsInExtendedPrecision) {
  EXPECT_EQ(C3dVector(1.0, 2.0, 2.0).LengthSq(), 9.0);
  // Each small square is under half an ulp of 1: summed one by one in doubles both vanish,
  // together they round the total up.
  const double y = std::sqrt(3.0 * std::ldexp(1.0, -55));
  ASSERT_EQ(1.0 + y * y + y * y, 1.0);
  EXPECT_EQ(C3dVector(1.0, y, y).LengthSq(), std::nextafter(1.0, 2.0));
}

TEST(Vector, ByteFlipReversesEachComponent) {
  C3dVector v(1.0, -2.5, 1e-300);
  const C3dVector before = v;
  v.ByteFlip();
  EXPECT_EQ(Bits(v.x), 0x000000000000F03Full);  // 1.0 is 3FF0 0000 0000 0000
  EXPECT_EQ(Bits(v.y), __builtin_bswap64(Bits(-2.5)));
  EXPECT_EQ(Bits(v.z), __builtin_bswap64(Bits(1e-300)));
  v.ByteFlip();
  EXPECT_EQ(Bits(v.x), Bits(before.x));
  EXPECT_EQ(Bits(v.y), Bits(before.y));
  EXPECT_EQ(Bits(v.z), Bits(before.z));
}

TEST(Vector, FloatCross) {
  struct Case {
    C3Vector a, b, expected;
  };
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{2, 3, 4}, {2, 3, 4}, {0, 0, 0}},
      {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
  };
  for (const Case& c : cases) {
    const C3Vector r = C3Vector::Cross(c.a, c.b);
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.z, c.expected.z);
  }
  // Formed in extended precision: e·e − (1 + 2⁻²²) is 2⁻⁴⁶, which float products round away.
  const float e = 1.0f + 0x1p-23f, f = 1.0f + 0x1p-22f;
  const C3Vector r = C3Vector::Cross(C3Vector(0, e, 1), C3Vector(0, f, e));
  EXPECT_EQ(r.x, 0x1p-46f);
  ASSERT_EQ(e * e - f, 0.0f);  // what a float-only cross product would give
}

}  // namespace
