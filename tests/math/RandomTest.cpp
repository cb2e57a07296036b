#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "math/CMath.h"
#include "math/Random.h"

namespace {

// The first draws from fixed seeds, worked out once from the generator's definition and the
// framework's table (noise32[0] = 0xA2A332AD, noise32[32] = 0x437572E9, so the first draw from
// the zero seed is their XOR, 0xE1D64044), with the seed words after the fifth draw.
TEST(RandomSeed, SequencesFollowTheSeedWords) {
  const struct {
    CRndSeed start;
    uint32_t draws[5];
    CRndSeed after;
  } cases[] = {
      {{0, 0, 0},
       {0xE1D64044u, 0x65C4B3EAu, 0x43BFE534u, 0x206B1532u, 0x277251A9u},
       {0x277251A9u, 5, 0xD338403Du}},
      {{1, 2, 3},
       {0xAB834C98u, 0xDB4204DBu, 0xBF2F4FF9u, 0x2E2F89D2u, 0x1278399Bu},
       {0x1278399Bu, 7, 0x869C64DCu}},
      // Both counters wrap round 2^32.
      {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFF0u},
       {0x0DA5FABAu, 0xB5361FCEu, 0x55A30B79u, 0xE1FBAF1Du, 0xE13BB62Cu},
       {0xE13BB62Cu, 4, 0xDBB68B3Au}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start.value);
    CRndSeed s = c.start, again = c.start;
    for (uint32_t expected : c.draws) {
      EXPECT_EQ(CMath::randomu_(s), expected);
      // Equal seeds, equal sequences; the signed draw gives the same bits.
      EXPECT_EQ(uint32_t(CMath::random_(again)), expected);
    }
    EXPECT_EQ(s.value, c.after.value);
    EXPECT_EQ(s.counter, c.after.counter);
    EXPECT_EQ(s.accumulator, c.after.accumulator);
  }
}

TEST(RandomSeed, EveryFunctionMakesExactlyOneDraw) {
  const CRndSeed start{0x1234, 5, 6};
  CRndSeed ref = start;
  const uint32_t v = CMath::randomu_(ref);
  const float rs = CMath::rscale();
  auto check = [&](auto&& call, auto expected) {
    CRndSeed s = start;
    EXPECT_EQ(call(s), expected);
    EXPECT_EQ(s.value, ref.value);
    EXPECT_EQ(s.counter, ref.counter);
    EXPECT_EQ(s.accumulator, ref.accumulator);
  };
  check([](CRndSeed& s) { return CMath::random_(s); }, int32_t(v));
  check([](CRndSeed& s) { return CMath::randomr_(s); }, rs * float(int32_t(v)));
  check([](CRndSeed& s) { return CMath::randomlr_(s); }, double(rs) * double(v));
  check([](CRndSeed& s) { return CMath::dice_(6, s); }, v % 6);
  check([](CRndSeed& s) { return CMath::dice_(0, s); }, 0u);
  check([](CRndSeed& s) { return CMath::uniform_(10.0, s); }, double(rs) * double(v) * 10.0);
  check([](CRndSeed& s) { return CMath::uniform_(-2.0, 3.0, s); }, -2.0 + double(rs) * 5.0 * double(v));
  check([](CRndSeed& s) { return CMath::cointoss_(1.0f, s); }, uint8_t(1));
  check([](CRndSeed& s) { return CMath::cointoss_(-1.0f, s); }, uint8_t(0));
}

TEST(RandomSeed, ScaledDrawsStayInRange) {
  const float rs = CMath::rscale();
  // The extreme draw: float(0xFFFFFFFF) rounds up to 2³², and the product must still stay below 1.
  EXPECT_LT(float(0xFFFFFFFFu) * rs, 1.0f);
  EXPECT_LT(double(0xFFFFFFFFu) * double(rs), 1.0);
  EXPECT_GT(float(0xFFFFFFFFu) * rs, 0.99999f);
  EXPECT_GE(float(int32_t(INT32_MIN)) * rs, -0.5f);
  CRndSeed s{42, 0, 0};
  int heads = 0;
  for (int i = 0; i < 2000; ++i) {
    const double u = CMath::uniform_(3.0, 4.0, s);
    EXPECT_GE(u, 3.0);
    EXPECT_LT(u, 4.0);
    const float r = CMath::randomr_(s);
    EXPECT_GE(r, -0.5f);
    EXPECT_LT(r, 0.5f);
    EXPECT_LT(CMath::dice_(7, s), 7u);
    heads += CMath::cointoss_(0.0f, s);  // signed draws: about half are below 0
  }
  EXPECT_GT(heads, 850);
  EXPECT_LT(heads, 1150);
}

TEST(SystemRand, FifteenBitSequence) {
  // The values this generator is known for, from seed 1.
  const int fromOne[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  QSrand(1);
  for (int v : fromOne) EXPECT_EQ(QRand(), v);
  // Reseeding restarts the sequence; values stay within 15 bits.
  QSrand(2026);
  std::vector<int> first;
  for (int i = 0; i < 100; ++i) {
    first.push_back(QRand());
    EXPECT_GE(first.back(), 0);
    EXPECT_LE(first.back(), QRAND_MAX);
  }
  QSrand(2026);
  for (int v : first) EXPECT_EQ(QRand(), v);
  QSrand(1);
}

}  // namespace
