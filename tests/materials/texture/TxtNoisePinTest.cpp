#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <vector>

#include "materials/texture/TxtEvaluate.h"
#include "materials/texture/TxtOctaves.h"
#include "materials/texture/TxtPatterns.h"
#include "materials/texture/TxtPrepare.h"
#include "TxtTestRecords.h"

// The noises' values pinned bit for bit, as the straightforward lattice code computed them:
// the evaluation is tuned for speed, and a tuned form must give exactly the same numbers, or
// every stored texture would change its look.

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Point {
  double x, y, z;
};

// Fractions, negatives, lattice points, the 8-bit wrap of the table, far points whose octaves
// leave the 32-bit lattice, and points that are not numbers.
const Point kPoints[] = {{0.3, 1.7, -2.1},
                         {-0.5, 0.25, 0.75},
                         {12.999, -7.001, 3.5},
                         {255.5, 256.5, -256.5},
                         {1e5 + 0.37, -2.5e4 - 0.61, 7e3 + 0.2},
                         {-3.3e7, 4.1e7, 0.5},
                         {5, -3, 2},
                         {2147483647.5, -2147483648.5, 1.25},
                         {3e9, 0.5, -0.5},
                         {kNaN, 0.5, 0.5},
                         {0.5, kInf, -kInf}};
constexpr int kPointCount = int(sizeof(kPoints) / sizeof(kPoints[0]));

constexpr uint64_t kSeed = 0xCBF29CE484222325ull;

uint64_t Fold(uint64_t h, double v) {
  // Any NaN counts as one value: only its being NaN is pinned, not its payload.
  const uint64_t bits = std::isnan(v) ? 0x7FF8000000000000ull : std::bit_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) {
    h ^= (bits >> (8 * i)) & 255;
    h *= 0x100000001B3ull;
  }
  return h;
}

uint64_t Fold(uint64_t h, const TxtPoint& p) { return Fold(Fold(Fold(h, p.x), p.y), p.z); }

// One octave mode over one value noise: every dims, counts 0, 1, 6 and 9, every point; the
// result and where the mode leaves the point.
uint64_t OctaveChecksum(int mode, TxtPatternFn f) {
  uint64_t h = kSeed;
  for (int32_t d = 0; d < 3; ++d)
    for (int32_t n : {0, 1, 6, 9})
      for (const Point& q : kPoints) {
        TxtPoint p{q.x, q.y, q.z};
        h = Fold(h, TxtOctaveByIndex(uint32_t(mode) + 1)(f, p, d, n));
        h = Fold(h, p);
      }
  return h;
}

// One pattern kind and dims as a phase: the sum modes and two others, three counts, a strong
// and a weak strength, through a skewed matrix, at every point.
uint64_t PhaseChecksum(int32_t kind, int32_t dims) {
  uint64_t h = kSeed;
  for (int32_t mode : {0, 1, 2, 3, 5})
    for (int32_t n : {0, 2, 6})
      for (double strength : {10.0, 0.0277}) {
        CTxtNoiseState s;
        const double m[9] = {1, 0.25, 0, -0.5, 1, 0.125, 0, 0.3, 2};
        for (int i = 0; i < 9; ++i) s.matrix[i] = m[i];
        SetupTxtNoise(NoiseCode(kind, dims, mode, n), s);
        for (const Point& q : kPoints) {
          TxtPoint p{q.x, q.y, q.z};
          ApplyTxtPhase(s, p, strength);
          h = Fold(h, p);
        }
      }
  return h;
}

// A turbulent texture: smooth value noise over six octaves at a point displaced by six-octave
// noise of strength 10, through a three-colour ramp; for bump also with its gradient.
CTxtData Turbulent(bool forBump) {
  CTxtData d;
  d.componentCount = 1;
  d.outputFlags = kTxtColor | (forBump ? uint32_t(kTxtBump) : 0u);
  CTxtComponent& c = d.components[0];
  c.outputFlags = kTxtColor | kTxtValue | (forBump ? uint32_t(kTxtBump) : 0u);
  const int32_t code = NoiseCode(6, 2, 0, 6);
  c.noise = CTxtNoiseParams{code, 0.0f, 0.0f, {64.0f, 64.0f, 64.0f}};
  c.phase = CTxtPhaseParams{code, 100.0f, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}};
  c.colorMap = CTxtColorMap{6, kTxtColorModeRgb, 0x334D1A, 0x99804D, 0xFFFFFF};
  PrepareTxtData(d, forBump);
  return d;
}

uint64_t TurbulentChecksum(bool forBump) {
  CTxtData d = Turbulent(forBump);
  CTxtContext ctx;
  uint64_t h = kSeed;
  for (int j = 0; j < 40; ++j)
    for (int i = 0; i < 40; ++i) {
      EvaluateTxtData(-3 + 0.15 * i + 0.0013 * j, 0.2 + 0.011 * j, -3 + 0.15 * j, d, ctx);
      h = Fold(h, ctx.result.value);
      h = Fold(h, double(ctx.result.color));
      for (double g : ctx.result.gradient) h = Fold(h, g);
    }
  return h;
}

TEST(TxtNoiseValues, ValueNoisesKeepTheirExactValues) {
  // Per point: the linear noise in 1, 2 and 3 dimensions, then the smooth one.
  const double expected[kPointCount][6] = {
      {0x1.477aade114477p-1, 0x1.a9f19fb42f105p-2, 0x1.616476e57d0a5p-1, 0x1.49abf9ccbe687p-1,
       0x1.f975dd36e24f5p-2, 0x1.735774500f236p-1},
      {0x1.9494949494949p-1, 0x1.6dadadadadadbp-1, 0x1.23b3b3b3b3b3bp-1, 0x1.9494949494949p-1,
       0x1.7c44444444444p-1, 0x1.3f4c8c8c8c8c9p-1},
      {0x1.552d3d9fedc0cp-2, 0x1.f943345c523aap-2, 0x1.662fb5d89ced3p-1, 0x1.555536900f654p-2,
       0x1.f9f96d896b95p-2, 0x1.66663c62ec503p-1},
      {0x1.f1f1f1f1f1f1fp-2, 0x1.4cccccccccccdp-1, 0x1.fb7b7b7b7b7b8p-2, 0x1.f1f1f1f1f1f1fp-2,
       0x1.4cccccccccccdp-1, 0x1.fb7b7b7b7b7b8p-2},
      {0x1.0d8d8d8d8c8c9p-1, 0x1.2b026865f501ap-1, 0x1.1392e09e97aafp-1, 0x1.0a82c1035ce54p-1,
       0x1.3d1ac974c5c59p-1, 0x1.2089ce9c20d69p-1},
      {0x1.4343434343434p-1, 0x1.3939393939394p-2, 0x1.dfdfdfdfdfdfep-2, 0x1.4343434343434p-1,
       0x1.3939393939394p-2, 0x1.dfdfdfdfdfdfep-2},
      {0x1.b7b7b7b7b7b7bp-1, 0x1.7b7b7b7b7b7b8p-1, 0x1.5555555555555p-1, 0x1.b7b7b7b7b7b7bp-1,
       0x1.7b7b7b7b7b7b8p-1, 0x1.5555555555555p-1},
      {0x1.9494949494949p-1, 0x1.e262626262626p-1, 0x1.84a4a4a4a4a4ap-1, 0x1.9494949494949p-1,
       0x1.f1f1f1f1f1f1fp-2, 0x1.6282828282828p-2},
      {0x1.4f4f4f4f4f4f5p-1, 0x1.6161616161616p-2, 0x1.0c0c0c0c0c0c1p-1, 0x1.4f4f4f4f4f4f5p-1,
       0x1.6161616161616p-2, 0x1.0c0c0c0c0c0c1p-1},
      {0x1.4f4f4f4f4f4f5p-1, 0x1.6161616161616p-2, 0x1.0f8f8f8f8f8f9p-1, 0x1.4f4f4f4f4f4f5p-1,
       0x1.6161616161616p-2, 0x1.0f8f8f8f8f8f9p-1},
      {0x1.4242424242424p-1, 0x1.4242424242424p-1, 0x1.1b1b1b1b1b1b2p-1, 0x1.4242424242424p-1,
       0x1.4242424242424p-1, 0x1.1b1b1b1b1b1b2p-1},
  };
  for (int i = 0; i < kPointCount; ++i) {
    const Point& q = kPoints[i];
    for (int32_t d = 0; d < 3; ++d) {
      EXPECT_EQ(ValueNoise(q.x, q.y, q.z, d), expected[i][d]) << "point " << i << ", dims " << d;
      EXPECT_EQ(SmoothValueNoise(q.x, q.y, q.z, d), expected[i][3 + d]) << "point " << i << ", dims " << d;
    }
  }
}

TEST(TxtNoiseValues, OctaveModesKeepTheirExactValues) {
  // Per octave mode: over the linear noise, then over the smooth one.
  const uint64_t expected[kTxtOctaveModes][2] = {
      {6158147343388316477ull, 2212783902255823618ull},   {11970898958932983327ull, 12034879537877747383ull},
      {5911999191454480643ull, 16936881395760631318ull},  {9515164394206880071ull, 3436877258618623191ull},
      {15834701588796101868ull, 15080139230601862564ull}, {10271417525215559762ull, 17611163876864585412ull},
      {665845074545530737ull, 15399799239275517018ull},   {1636284488481940722ull, 1962433879022381713ull},
      {17152165123507641210ull, 10650108105843785700ull}, {1816375722910676385ull, 2989277210132114519ull},
      {124440688699444851ull, 18222739902630695461ull},   {728411870189063242ull, 3243949189265935692ull},
      {9563532750664570536ull, 11205506139946635055ull},
  };
  for (int mode = 0; mode < int(kTxtOctaveModes); ++mode) {
    EXPECT_EQ(OctaveChecksum(mode, ValueNoise), expected[mode][0]) << "mode " << mode;
    EXPECT_EQ(OctaveChecksum(mode, SmoothValueNoise), expected[mode][1]) << "mode " << mode;
  }
}

TEST(TxtNoiseValues, PhasesKeepTheirExactDisplacements) {
  // Per pattern kind 5, 6 and 9: dims 0, 1 and 2.
  const int32_t kinds[3] = {5, 6, 9};
  const uint64_t expected[3][3] = {
      {14864722606966130082ull, 4523127238942695630ull, 8358787838062912928ull},
      {6673236024476155782ull, 7149743832236354406ull, 11494890437242882262ull},
      {79276134887021864ull, 2575902229220663328ull, 13996300972027617880ull},
  };
  for (int k = 0; k < 3; ++k)
    for (int32_t d = 0; d < 3; ++d)
      EXPECT_EQ(PhaseChecksum(kinds[k], d), expected[k][d]) << "kind " << kinds[k] << ", dims " << d;
}

TEST(TxtNoiseValues, TurbulentTextureKeepsItsExactLook) {
  const struct {
    double value;
    uint32_t color;
  } expected[kPointCount] = {
      {0x1.50ae7ef41fefp-1, 0xB9A885},  {0x1.fc2933661d018p-2, 0x987F4C}, {0x1.3fd34add91d32p-1, 0xB29F79},
      {0x1.c8427c14337f4p-2, 0x8D7A47}, {0x1.b2c32400f0f4bp-2, 0x897845}, {0x1.d97c7224958acp-2, 0x917C49},
      {0x1.3e9fcd551745bp-1, 0xB19F78}, {0x1.e2bc9458b436bp-2, 0x937D4A}, {0x1.127adbb2f1997p-1, 0xA08959},
      {0x1.adadadadadadcp-1, 0xDED6C5}, {0x1.adadadadadadcp-1, 0xDED6C5},
  };
  CTxtData d = Turbulent(false);
  CTxtContext ctx;
  for (int i = 0; i < kPointCount; ++i) {
    EvaluateTxtData(kPoints[i].x, kPoints[i].y, kPoints[i].z, d, ctx);
    EXPECT_EQ(ctx.result.value, expected[i].value) << "point " << i;
    EXPECT_EQ(ctx.result.color, expected[i].color) << "point " << i;
  }
  // A dense patch of the surface, with and without the gradient.
  EXPECT_EQ(TurbulentChecksum(false), 9876050523578954397ull);
  EXPECT_EQ(TurbulentChecksum(true), 2865805057118392925ull);
}

TEST(TxtNoiseValues, KeptCellsNeverChangeAValue) {
  // One context shared by two textures (linear and smooth noise, the second with its gradient)
  // in a jumping order, against a fresh context for every sample: the same bits.
  CTxtData smooth = Turbulent(true);
  CTxtData linear = Turbulent(false);
  linear.components[0].noise.code = NoiseCode(5, 2, 1, 9);
  linear.components[0].phase.code = NoiseCode(5, 2, 2, 3);
  PrepareTxtData(linear, false);
  CTxtContext shared;
  for (int s = 0; s < 200; ++s) {
    const int i = (s * 37) % 200;
    const double x = -2 + 0.021 * i, y = 0.5 + 0.003 * (i % 7), z = 1 - 0.013 * (i % 23);
    for (CTxtData* d : {&smooth, &linear}) {
      CTxtContext fresh;
      EvaluateTxtData(x, y, z, *d, fresh);
      const CTxtResult alone = fresh.result;
      EvaluateTxtData(x, y, z, *d, shared);
      EXPECT_EQ(std::bit_cast<uint64_t>(shared.result.value), std::bit_cast<uint64_t>(alone.value)) << s;
      EXPECT_EQ(shared.result.color, alone.color) << s;
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(std::bit_cast<uint64_t>(shared.result.gradient[k]),
                  std::bit_cast<uint64_t>(alone.gradient[k]))
            << s;
    }
  }
}

}  // namespace

namespace {

// One kept cell reading the points in the order given, against the plain cell.
template <double (*Weight)(double)>
void ExpectKeptCellsMatch(const std::vector<Point>& points) {
  txt::LatticeCorners kept;  // new: it holds the cell at the origin before any sample
  for (size_t n = 0; n < points.size(); ++n) {
    const Point& p = points[n];
    const txt::LatticeAxis x = txt::SplitAxis<Weight>(p.x), y = txt::SplitAxis<Weight>(p.y),
                           z = txt::SplitAxis<Weight>(p.z);
    const double plain = txt::LatticeCell3(x, y, z);
    // Twice: once where the cell may have changed, once from the kept corners alone.
    for (int twice = 0; twice < 2; ++twice)
      EXPECT_EQ(std::bit_cast<uint64_t>(txt::CachedCell3(x, y, z, kept)), std::bit_cast<uint64_t>(plain))
          << "sample " << n << " (" << p.x << ", " << p.y << ", " << p.z << ")";
  }
}

}  // namespace

TEST(TxtNoiseValues, KeptCornersGiveThePlainCellInAnyOrder) {
  // A new kept cell first meets points of the origin's cell (its key matches without a gather),
  // then every pinned point forwards and backwards, so each cell follows a different one.
  std::vector<Point> order = {{0.25, 0.5, 0.75}, {0.9, 0.1, 0.4}};
  order.insert(order.end(), std::begin(kPoints), std::end(kPoints));
  order.insert(order.end(), std::rbegin(kPoints), std::rend(kPoints));
  ExpectKeptCellsMatch<txt::Smooth>(order);
  ExpectKeptCellsMatch<txt::LinearWeight>(order);
}

TEST(TxtNoiseValues, LatticeSplitIsTheFloorAndTheFractionOverIt) {
  // The split finds the lower point from the truncation; it must give exactly the floor and the
  // fraction over it: tiny negatives whose fraction rounds up to 1 (then 0), signed zeros,
  // subnormals, the ends of the 32-bit lattice, and points that are not numbers.
  const double values[] = {0.0,
                           -0.0,
                           0.25,
                           -0.25,
                           -1.0,
                           -1.5,
                           7.0,
                           12345.678,
                           -12345.678,
                           0.9999999999999999,
                           -0.9999999999999999,
                           -1e-17,
                           -1e-300,
                           4.9e-324,
                           -4.9e-324,
                           1e6 + 1e-10,
                           -1e6 - 1e-10,
                           2147483647.5,
                           -2147483647.5,
                           -2147483648.0,
                           -2147483648.5,
                           2147483648.0,
                           1e300,
                           kInf,
                           -kInf,
                           kNaN};
  for (double t : values) {
    const txt::LatticeAxis linear = txt::SplitAxis<txt::LinearWeight>(t);
    const int32_t floor = t >= -2147483648.0 && t < 2147483648.0 ? txt::FloorInt(t) : INT32_MIN;
    EXPECT_EQ(linear.i0, floor) << t;
    EXPECT_EQ(linear.i1, txt::Add(floor, 1)) << t;
    EXPECT_EQ(std::bit_cast<uint64_t>(linear.w), std::bit_cast<uint64_t>(txt::Fraction(t, floor))) << t;
    const txt::LatticeAxis smooth = txt::SplitAxis<txt::Smooth>(t);
    EXPECT_EQ(std::bit_cast<uint64_t>(smooth.w),
              std::bit_cast<uint64_t>(txt::Smooth(txt::Fraction(t, floor))))
        << t;
  }
}
