// Long terrain operations stop when the user cancels through the progress display, answer 24 and
// leave the grid (and its side) as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "math/Random.h"
#include "quorl/CAppl.h"
#include "quorl/CProgress.h"
#include "quorl/QuorlResults.h"
#include "terrain/C3dHeightField.h"
#include "terrain/TerrainErosion.h"
#include "terrain/TerrainGenerators.h"
#include "tests/terrain/HeightMapTestSupport.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace {

// A display whose user presses cancel at the given progress event (counted from 1).
struct Canceller {
  int32_t at = 0;
  int32_t seen = 0;
  static void Receive(void* who, int32_t event, const CProgressRecord&) {
    auto* self = static_cast<Canceller*>(who);
    if (event == CProgress::kEventProgress && ++self->seen == self->at) CProgress::RequestCancel();
  }
  explicit Canceller(int32_t when) : at(when) { CProgress::SubscribeToTLCF(this, &Receive); }
  ~Canceller() { CProgress::RemoveFromTLCF(this); }
};

using Operation = std::function<int32_t(uint16_t*, int32_t&)>;

struct Case {
  const char* name;
  int32_t side;
  Operation run;
};

TEST(TerrainCancel, CancelledOperationsLeaveTheGridAsItWas) {
  const Case cases[] = {
      {"erosion", 64,
       [](uint16_t* g, int32_t& n) { return ErodeTerrain(g, n, nullptr, 640, 200, 0, 65535); }},
      {"eroded fractal", 64, [](uint16_t* g, int32_t& n) { return ErodedFractalTerrain(g, n, 0, 65535); }},
      {"fractal", 128, [](uint16_t* g, int32_t& n) { return FractalTerrain(g, n); }},
  };
  // A smooth cone, down which erosion paths run far enough to carve.
  auto cone = [](int32_t n) {
    return terraintest::MapOf(n, [n](int32_t x, int32_t z) {
      return std::max(0, 60000 - 900 * (std::abs(x - n / 2) + std::abs(z - n / 2)) * 64 / n);
    });
  };
  for (const Case& c : cases) {
    const std::vector<uint16_t> start = cone(c.side);
    for (int32_t at : {1, 2}) {
      std::vector<uint16_t> grid = start;
      int32_t side = c.side;
      Canceller user(at);
      QSrand(5);
      EXPECT_EQ(c.run(grid.data(), side), kResultCancelled) << c.name << " at " << at;
      EXPECT_EQ(side, c.side) << c.name;
      EXPECT_TRUE(grid == start) << c.name << " at " << at;
      EXPECT_GE(user.seen, at) << c.name;
    }
    // Uncancelled, the same operation changes the grid: the cancel, not the operation, kept it.
    std::vector<uint16_t> grid = start;
    int32_t side = c.side;
    QSrand(5);
    EXPECT_EQ(c.run(grid.data(), side), kResultOK) << c.name;
    EXPECT_FALSE(grid == start) << c.name;
  }
}

TEST(TerrainCancel, CancelledGrowthKeepsTheSeedAndTheSideWord) {
  CAppl appl;
  auto field = terraintest::MakeField();
  const int32_t n = 128;
  std::vector<uint16_t> start(size_t(n) * n, 0);
  for (int32_t k = 0; k < 64; ++k) start[size_t(k)] = uint16_t(k * 1000);
  terraintest::GiveMap(*field, n, start);
  int32_t side = 8;
  Canceller user(2);
  EXPECT_EQ(field->GrowFractal(side, n), kResultCancelled);
  EXPECT_EQ(side, 8);
  EXPECT_EQ(field->HeightMap().GridSize(), n);
  EXPECT_TRUE(terraintest::MapSamples(*field) == start);
}

}  // namespace
