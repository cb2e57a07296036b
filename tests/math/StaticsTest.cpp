// The exported statics that CMath and COstrumMath both carry, each over its own tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>

#include "math/CMath.h"
#include "math/COstrumMath.h"

namespace {

template <typename M>
class Statics : public testing::Test {};
using MathClasses = testing::Types<CMath, COstrumMath>;
TYPED_TEST_SUITE(Statics, MathClasses);

TYPED_TEST(Statics, HighWordsOfProducts) {
  using M = TypeParam;
  struct Signed {
    int32_t a, b, high;
  };
  const Signed s[] = {
      {-1, 1, -1},        {1, 1, 0},          {0x10000, 0x10000, 1},  {INT32_MIN, INT32_MIN, 0x40000000},
      {INT32_MIN, 1, -1}, {0x7FFFFFFF, 2, 0}, {-0x10000, 0x10000, -1}};
  for (const Signed& c : s) EXPECT_EQ(M::mulhw_(c.a, c.b), c.high) << c.a << "*" << c.b;
  struct Unsigned {
    uint32_t a, b, high;
  };
  const Unsigned u[] = {{0xFFFFFFFFu, 2, 1},
                        {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFEu},
                        {0x80000000u, 0x80000000u, 0x40000000u},
                        {0xFFFF, 0xFFFF, 0}};
  for (const Unsigned& c : u) EXPECT_EQ(M::mulhwu_(c.a, c.b), c.high) << c.a << "*" << c.b;
}

TYPED_TEST(Statics, SplitIntoWholeAndFraction) {
  using M = TypeParam;
  struct Case {
    double x;
    int32_t n;
    double f;
  };
  const Case cases[] = {
      {2.5, 2, 0.5}, {-2.5, -3, 0.5}, {-2.0, -3, 1.0},  // a negative whole number keeps a fraction of 1
      {0.0, 0, 0.0}, {3.0, 3, 0.0},   {-0.25, -1, 0.75}, {1e20, INT32_MAX, 1e20 - INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    double f = -1;
    float ff = -1;
    int32_t n = 99, nf = 99;
    M::split1_(c.x, f, n);
    M::split1_(c.x, ff, nf);
    EXPECT_EQ(n, c.n);
    EXPECT_EQ(nf, c.n);
    EXPECT_DOUBLE_EQ(f, c.f);
    EXPECT_FLOAT_EQ(ff, float(c.f));
  }
  double fx, fy;
  float gx, gy;
  int32_t nx, ny, mx, my;
  M::split2_(7.25, -0.5, fx, fy, nx, ny);
  M::split2_(7.25, -0.5, gx, gy, mx, my);
  EXPECT_EQ(nx, 7);
  EXPECT_EQ(ny, -1);
  EXPECT_EQ(fx, 0.25);
  EXPECT_EQ(fy, 0.5);
  EXPECT_EQ(mx, 7);
  EXPECT_EQ(my, -1);
  EXPECT_EQ(gx, 0.25f);
  EXPECT_EQ(gy, 0.5f);
}

// The hashes of a few lattice points, worked out once from each library's byte table and checked
// by hand: for (1, 2, 3) in the framework's table, uiun[1] = 242, uiun[(2 + 242) & 255] =
// uiun[244] = 35, uiun[(3 + 35) & 255] = uiun[38] = 159. Each row: the one-, two- and
// three-coordinate hashes, then the indices the two- and three-coordinate lookups read last (244
// and 38 above), where the float tables are read too.
constexpr uint32_t kLattice[][3] = {
    {0, 0, 0}, {1, 2, 3}, {255, 256, 257}, {0xFFFFFFFFu, 77, 1000000}, {12, 200, 99}};
template <typename M>
struct KnownHashes;
template <>
struct KnownHashes<CMath> {
  static constexpr uint32_t values[5][5] = {{142, 16, 93, 142, 16},
                                            {242, 35, 159, 244, 38},
                                            {202, 221, 251, 202, 222},
                                            {202, 132, 104, 23, 196},
                                            {7, 141, 233, 207, 240}};
};
template <>
struct KnownHashes<COstrumMath> {
  static constexpr uint32_t values[5][5] = {{205, 16, 28, 205, 16},
                                            {153, 225, 129, 155, 228},
                                            {135, 40, 76, 135, 41},
                                            {135, 37, 10, 212, 101},
                                            {90, 4, 86, 34, 103}};
};

TYPED_TEST(Statics, NoiseFoldsCoordinatesThroughItsOwnTable) {
  using M = TypeParam;
  for (int k = 0; k < 5; ++k) {
    const uint32_t a = kLattice[k][0], b = kLattice[k][1], c = kLattice[k][2];
    const uint32_t* known = KnownHashes<M>::values[k];
    SCOPED_TRACE(k);
    EXPECT_EQ(M::uiunoise_(a), known[0]);
    EXPECT_EQ(M::uiunoise_(a, b), known[1]);
    EXPECT_EQ(M::uiunoise_(a, b, c), known[2]);
    const uint32_t middle = known[3], last = known[4];
    EXPECT_EQ(M::urunoise_(a, b), M::urun()[middle]);
    EXPECT_EQ(M::urgnoise_(a, b), M::urgn()[middle]);
    EXPECT_EQ(M::urunoise_(a, b, c), M::urun()[last]);
    EXPECT_EQ(M::urgnoise_(a, b, c), M::urgn()[last]);
    EXPECT_EQ(M::srgnoise_(a, b, c), M::srgn()[last]);
    // The one-coordinate lookups read the tables at the coordinate's low byte.
    EXPECT_EQ(M::urunoise_(a), M::urun()[a & 255]);
    EXPECT_EQ(M::srgnoise_(a), M::srgn()[a & 255]);
    // Only the low eight bits of each coordinate matter.
    EXPECT_EQ(M::uiunoise_(a + 512, b + 256, c - 256), known[2]);
  }
}

TYPED_TEST(Statics, StepsAndPulses) {
  using M = TypeParam;
  struct Pulse {
    float x, expected;
  };
  for (const Pulse& c :
       {Pulse{0.99f, 0}, Pulse{1.0f, 1}, Pulse{1.5f, 1}, Pulse{1.999f, 1}, Pulse{2.0f, 0}, Pulse{5, 0}})
    EXPECT_EQ(M::pulse_(c.x, 1, 2, 0, 1), c.expected) << c.x;
  EXPECT_EQ(M::step_(2.0f, 2.0f, -1.0f, 3.0f), 3.0f);
  EXPECT_EQ(M::step_(1.9f, 2.0f, -1.0f, 3.0f), -1.0f);
  struct BStep {
    float x, a, b, lo, hi, expected;
  };
  const BStep b[] = {
      {5, 0, 10, 0, 1, 0.5f},    {-1, 0, 10, 0, 1, 0},
      {20, 0, 10, 0, 1, 1},      {5, 0, 10, 0.6f, 1, 0.6f},  // the fraction is compared with lo itself
      {9, 0, 10, 0, 0.8f, 0.8f},
  };
  for (const BStep& c : b) EXPECT_FLOAT_EQ(M::bstep_(c.x, c.a, c.b, c.lo, c.hi), c.expected) << c.x;
  struct Smooth {
    float x, expected;
  };
  for (const Smooth& c :
       {Smooth{-1, 0}, Smooth{2, 0}, Smooth{3, 0.15625f}, Smooth{4, 0.5f}, Smooth{6, 1}, Smooth{9, 1}})
    EXPECT_FLOAT_EQ(M::smoothstep_(c.x, 2, 6), c.expected) << c.x;
  EXPECT_GT(M::smoothstep_(5.999f, 2, 6), 0.9999f);
  EXPECT_LT(M::smoothstep_(5.999f, 2, 6), 1.0f);
}

TYPED_TEST(Statics, ShapingCurves) {
  using M = TypeParam;
  EXPECT_DOUBLE_EQ(M::gamma_(0.25, 2.0), 0.5);
  EXPECT_DOUBLE_EQ(M::gammai_(0.5, 2.0), 0.25);
  for (double t : {0.1, 0.3, 0.5, 0.77, 0.95}) {
    SCOPED_TRACE(t);
    EXPECT_NEAR(M::bias_(t, 0.5), t, 1e-15);  // bias 0.5 is t up to the last bits
    for (double g : {0.1, 0.5, 0.9}) {
      EXPECT_NEAR(M::gain_(0.5, g), 0.5, 1e-15);
      EXPECT_NEAR(M::gain_(t, g) + M::gain_(1 - t, g), 1.0, 1e-12);  // symmetric about 0.5
    }
    EXPECT_NEAR(M::gain_(t, 0.5), t, 1e-15);
  }
  // The exponent is −log2(b) shortened by 3·2⁻⁵³: bias 0.25 lands just above t², not on it.
  EXPECT_GT(M::bias_(0.5, 0.25), 0.25);
  EXPECT_NEAR(M::bias_(0.5, 0.25), 0.25, 1e-15);
  EXPECT_GT(M::bias_(0.5, 0.8), 0.5);  // b > 0.5 pushes values up
  // gain(1/4, g) = ½·(½)^(−log2(1 − g)) = ½·(1 − g): 0.4 for g = 0.2, 0.1 for g = 0.8.
  EXPECT_NEAR(M::gain_(0.25, 0.2), 0.4, 1e-15);
  EXPECT_NEAR(M::gain_(0.25, 0.8), 0.1, 1e-15);
  EXPECT_NEAR(M::gain_(0.75, 0.8), 0.9, 1e-15);
}

TYPED_TEST(Statics, Sinc) {
  using M = TypeParam;
  EXPECT_EQ(M::sinc_(0.0), 1.0);  // the limit, not 0/0
  EXPECT_EQ(M::sinc_(0.0f), 1.0f);
  EXPECT_EQ(M::sinc_(0.0, 7.0), 1.0);
  EXPECT_NEAR(M::sinc_(0.5), 2.0 / 3.141592653589793, 1e-15);
  EXPECT_NEAR(M::sinc_(1.0), 0.0, 1e-15);
  EXPECT_NEAR(M::sinc_(-2.5), M::sinc_(2.5), 1e-15);
  EXPECT_DOUBLE_EQ(M::sinc_(0.25, 2.0), M::sinc_(0.5));
  EXPECT_NEAR(M::sinc_(0.5f), float(2.0 / 3.141592653589793), 1e-6f);
  EXPECT_FLOAT_EQ(M::sinc_(0.25f, 2.0f), M::sinc_(0.5f));
}

TEST(Tables, FrameworkNoiseTablesHaveTheirShape) {
  const uint8_t* h = CMath::uiun();
  EXPECT_EQ(std::set<uint8_t>(h, h + 256).size(), 256u);  // a permutation
  for (int i = 0; i < 256; ++i) {
    EXPECT_GE(CMath::urun()[i], 0.0f);
    EXPECT_LT(CMath::urun()[i], 1.0f);
    EXPECT_GE(CMath::urgn()[i], 0.0f);
    EXPECT_LT(CMath::urgn()[i], 1.0f);
    EXPECT_GE(CMath::srgn()[i], -1.0f);
    EXPECT_LT(CMath::srgn()[i], 1.0f);
  }
  // The two libraries keep tables of their own.
  EXPECT_NE(CMath::uiun(), COstrumMath::uiun());
}

}  // namespace
