// The terrain editor's 3D preview: the plate's placement, the flat and relief drawing, colours
// from the table and the colour map, drop shadows, wide pictures and seeded golden pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "math/Random.h"
#include "terrain/CTerrainPreview.h"
#include "terrain/TerrainGenerators.h"

namespace {

constexpr uint32_t kBackground = 0x00FFFFFFu;
constexpr double kHalfPi = 1.5707963267948966;

struct Picture {
  int32_t w, h;
  std::vector<uint32_t> pixels;
  Picture(int32_t width, int32_t height)
      : w(width), h(height), pixels(size_t(width) * size_t(height), kBackground) {}
  uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(x) + size_t(y) * size_t(w)]; }
  bool Draw(CTerrainPreview& p, const std::vector<uint16_t>& grid, int32_t n, int32_t low = 0,
            int32_t high = 65535, bool shadows = false) {
    return p.Draw(pixels.data(), w, 0, 0, h, w, grid.data(), n, low, high, shadows);
  }
  uint32_t Checksum() const {
    uint32_t c = 2166136261u;
    for (uint32_t p : pixels)
      for (int s = 0; s < 32; s += 8) c = (c ^ (p >> s & 255)) * 16777619u;
    return c;
  }
};

uint32_t Grey(int32_t g) { return uint32_t(g) * 0x010101u; }

std::vector<uint16_t> Constant(int32_t n, uint16_t h) { return std::vector<uint16_t>(size_t(n) * n, h); }

// A screen point of the plate (yaw 0) worked out from the viewing geometry by hand: the plate
// tilted by the pitch, pushed 4 W away, projected with focal length 5 L.
struct Screen {
  double x, y;
};
Screen Project(int32_t W, int32_t H, double pitch, double X, double Z) {
  const double L = W * 0.5;
  const double y = -Z * std::sin(pitch), z = Z * std::cos(pitch) + 4.0 * W;
  const double s = 5.0 * L / z;
  return {s * X + W / 2, s * y + H / 2};
}

TEST(TerrainPreview, SlopeFollowsThePitchAndNotTheYaw) {
  struct Case {
    double yaw, pitch;
  } cases[] = {{0.0, 0.2}, {0.7, 0.2}, {-2.0, 0.2}, {0.0, 0.9}, {1.1, 1.3}, {0.0, kHalfPi}};
  std::vector<uint16_t> grid = Constant(8, 0);
  for (const Case& c : cases) {
    CTerrainPreview p;
    p.yaw = c.yaw;
    p.pitch = c.pitch;
    Picture pic(64, 48);
    ASSERT_TRUE(pic.Draw(p, grid, 8));
    const double expected = std::cos(c.pitch) * 1.5 * 0.5 * 65536.0;
    EXPECT_NEAR(p.Slope(), expected, 1.0) << c.yaw << " " << c.pitch;
  }
}

TEST(TerrainPreview, RefusesEmptyTargetsAndGrids) {
  CTerrainPreview p;
  std::vector<uint16_t> grid = Constant(8, 1000);
  std::vector<uint32_t> px(100, kBackground);
  EXPECT_FALSE(p.Draw(nullptr, 10, 0, 0, 10, 10, grid.data(), 8, 0, 65535, false));
  EXPECT_FALSE(p.Draw(px.data(), 10, 0, 0, 10, 10, nullptr, 8, 0, 65535, false));
  EXPECT_FALSE(p.Draw(px.data(), 10, 0, 0, 10, 10, grid.data(), 0, 0, 65535, false));
  EXPECT_FALSE(p.Draw(px.data(), 10, 5, 0, 5, 10, grid.data(), 8, 0, 65535, false));
  EXPECT_FALSE(p.Draw(px.data(), 10, 0, 3, 10, 3, grid.data(), 8, 0, 65535, false));
  EXPECT_FALSE(p.Draw(px.data(), 5, 0, 0, 10, 10, grid.data(), 8, 0, 65535, false));
  for (uint32_t v : px) EXPECT_EQ(v, kBackground);
}

// Seen from straight above the plate is a square whose quadrants show the grid's quadrants in
// their table colours; the near rows of the grid are at the bottom of the picture.
TEST(TerrainPreview, TopViewDrawsTheFlatGridAndDropShadows) {
  const int32_t W = 200, H = 160, n = 8;
  std::vector<uint16_t> grid(size_t(n) * n);
  const uint16_t quadrant[2][2] = {{0x1000, 0x5000}, {0xA000, 0xFFFF}};  // [far][right]
  for (int32_t z = 0; z < n; ++z)
    for (int32_t x = 0; x < n; ++x) grid[size_t(x + z * n)] = quadrant[z >= n / 2][x >= n / 2];
  CTerrainPreview p;
  p.pitch = kHalfPi;
  Picture pic(W, H);
  ASSERT_TRUE(pic.Draw(p, grid, n));
  ASSERT_EQ(p.Slope(), 0);

  const Screen nearLeft = Project(W, H, kHalfPi, -0.25 * W, -0.25 * W);
  const Screen farRight = Project(W, H, kHalfPi, 0.25 * W, 0.25 * W);
  ASSERT_GT(nearLeft.y, farRight.y);
  auto colourOf = [](uint16_t h) {
    const int32_t k = 255 - (h >> 8);
    return Grey(std::max(k, 1));  // table entry 255 - max(k, high cap 1) holds grey max(k, 1)
  };
  EXPECT_EQ(pic.At(int32_t(nearLeft.x), int32_t(nearLeft.y)), colourOf(quadrant[0][0]));
  EXPECT_EQ(pic.At(int32_t(farRight.x), int32_t(nearLeft.y)), colourOf(quadrant[0][1]));
  EXPECT_EQ(pic.At(int32_t(nearLeft.x), int32_t(farRight.y)), colourOf(quadrant[1][0]));
  EXPECT_EQ(pic.At(int32_t(farRight.x), int32_t(farRight.y)), colourOf(quadrant[1][1]))
      << "the highest sample is capped at the high height";

  // The two shadow plates lie 15 down, and 5 right and 10 down; where both fall the background is
  // darkened twice (255 -> 205 -> 164).
  const Screen bottom = Project(W, H, kHalfPi, 0.0, -0.5 * W);
  const int32_t edge = int32_t(bottom.y);
  EXPECT_EQ(pic.At(W / 2, edge + 5), Grey(164));
  EXPECT_EQ(pic.At(W / 2, edge + 13), Grey(205));
  const Screen right = Project(W, H, kHalfPi, 0.5 * W, 0.0);
  EXPECT_EQ(pic.At(int32_t(right.x) + 3, H / 2), Grey(205));
  EXPECT_EQ(pic.At(2, 2), kBackground);
  EXPECT_EQ(pic.At(W - 3, H - 3), kBackground);
}

// A level terrain stands above the plate as a block lifted by slope x M / 2^17 rows, lit evenly.
TEST(TerrainPreview, ReliefRaisesTheTerrainByItsHeight) {
  const int32_t W = 240, H = 200, n = 32;
  for (uint16_t h : {uint16_t(0x8000), uint16_t(0xC0FF)}) {
    CTerrainPreview p;
    Picture pic(W, H);
    ASSERT_TRUE(pic.Draw(p, Constant(n, h), n));
    const int32_t slope = int32_t(std::cos(0.2) * 1.5 * 0.5 * 65536.0);
    ASSERT_NEAR(p.Slope(), slope, 1);
    const int32_t M = h >> 8;
    const int32_t lift = int32_t((int64_t(p.Slope()) * M) >> 17);
    const uint32_t colour = Grey(std::min(255, (255 * M) >> 8));

    const Screen farEdge = Project(W, H, 0.2, 0.0, 0.5 * W);
    const Screen nearEdge = Project(W, H, 0.2, 0.0, -0.5 * W);
    const int32_t top = int32_t(std::lround(farEdge.y)) - lift;
    const int32_t bottom = int32_t(std::lround(nearEdge.y)) + 1;
    ASSERT_GT(top, 3);
    ASSERT_LT(bottom, H - 20);
    EXPECT_EQ(pic.At(W / 2, top + 2), colour) << h;
    EXPECT_EQ(pic.At(W / 2, (top + bottom) / 2), colour) << h;
    EXPECT_EQ(pic.At(W / 2, bottom - 2), colour) << h;
    EXPECT_EQ(pic.At(W / 2, top - 3), kBackground) << h;
    EXPECT_NE(pic.At(W / 2, bottom + 3), colour) << h;
  }
}

TEST(TerrainPreview, ColoursComeFromTheTableOrTheColourMap) {
  const int32_t W = 240, H = 200, n = 16;
  const std::vector<uint16_t> grid = Constant(n, 0x8000);
  const int32_t M = 0x80;
  // Lit evenly (brightness 255): t = c x 255 >> 8, then t x 255 >> 8.
  auto lit = [](uint32_t c) {
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) out |= uint32_t((((int32_t(c >> s & 255) * 255) >> 8) * 255) >> 8) << s;
    return out;
  };
  {
    CTerrainPreview p;
    p.SetColor(M, 0x00C86432u);
    EXPECT_TRUE(p.UsesColors());
    Picture pic(W, H);
    ASSERT_TRUE(pic.Draw(p, grid, n));
    EXPECT_EQ(lit(0x00C86432u), 0x00C66230u);
    EXPECT_EQ(pic.At(W / 2, H / 2), 0x00C66230u);
  }
  {
    // Map quadrants: the map's top rows colour the far grid rows.
    std::vector<uint32_t> map(size_t(n) * n);
    const uint32_t colours[2][2] = {{0x00FF0000u, 0x0000FF00u}, {0x000000FFu, 0x00808080u}};  // [top][right]
    for (int32_t r = 0; r < n; ++r)
      for (int32_t c = 0; c < n; ++c) map[size_t(c + r * n)] = colours[r < n / 2][c >= n / 2];
    CTerrainPreview p;
    ASSERT_TRUE(p.SetColorMap(map.data(), n));
    Picture pic(W, H);
    ASSERT_TRUE(pic.Draw(p, grid, n));
    const int32_t lift = int32_t((int64_t(p.Slope()) * M) >> 17);
    const Screen nearLeft = Project(W, H, 0.2, -0.25 * W, -0.25 * W);
    const Screen farRight = Project(W, H, 0.2, 0.25 * W, 0.25 * W);
    EXPECT_EQ(pic.At(int32_t(nearLeft.x), int32_t(nearLeft.y) - lift), lit(colours[0][0]));
    EXPECT_EQ(pic.At(int32_t(farRight.x), int32_t(nearLeft.y) - lift), lit(colours[0][1]));
    EXPECT_EQ(pic.At(int32_t(nearLeft.x), int32_t(farRight.y) - lift), lit(colours[1][0]));
    EXPECT_EQ(pic.At(int32_t(farRight.x), int32_t(farRight.y) - lift), lit(colours[1][1]));

    // A colour set later drops the map: the table colours the relief again.
    p.SetColor(M, 0x00C86432u);
    Picture again(W, H);
    ASSERT_TRUE(again.Draw(p, grid, n));
    EXPECT_EQ(again.At(int32_t(nearLeft.x), int32_t(nearLeft.y) - lift), 0x00C66230u);
  }
}

TEST(TerrainPreview, TerrainBelowTheLowHeightLeavesThePictureAlone) {
  for (bool shadows : {false, true}) {
    CTerrainPreview p;
    Picture pic(160, 120);
    ASSERT_TRUE(pic.Draw(p, Constant(16, 0x4000), 16, 0xFFFF, 65535, shadows));
    for (uint32_t v : pic.pixels) ASSERT_EQ(v, kBackground);
  }
}

// The column buffers grow with the picture: a wide picture is drawn across its whole width, and a
// narrow one drawn afterwards is the same as from a fresh preview.
TEST(TerrainPreview, WidePicturesAndReusedBuffers) {
  const int32_t n = 32;
  const std::vector<uint16_t> grid = Constant(n, 0x8000);
  const uint32_t colour = Grey((255 * 0x80) >> 8);
  CTerrainPreview wide;
  Picture big(2048, 1200);
  ASSERT_TRUE(big.Draw(wide, grid, n, 0, 65535, true));
  for (int32_t x : {500, 1024, 1100, 1500, 1600}) EXPECT_EQ(big.At(x, 600), colour) << x;

  Picture narrow(300, 220), fresh(300, 220);
  ASSERT_TRUE(narrow.Draw(wide, grid, n, 0, 65535, true));
  CTerrainPreview other;
  ASSERT_TRUE(fresh.Draw(other, grid, n, 0, 65535, true));
  EXPECT_EQ(narrow.pixels, fresh.pixels);
}

// The area's pitch may exceed its width: pixels beyond the width are never touched.
TEST(TerrainPreview, DrawsOnlyInsideTheArea) {
  const int32_t pitch = 180, W = 150, H = 120;
  std::vector<uint32_t> px(size_t(pitch) * (H + 1), kBackground);
  CTerrainPreview p;
  std::vector<uint16_t> grid = Constant(16, 0xFFFF);
  ASSERT_TRUE(p.Draw(px.data(), pitch, 10, 20, 10 + H, 20 + W, grid.data(), 16, 0, 65535, true));
  bool drawn = false;
  for (int32_t y = 0; y <= H; ++y) {
    for (int32_t x = 0; x < pitch; ++x) {
      const uint32_t v = px[size_t(x + y * pitch)];
      if (x >= W || y >= H) {
        ASSERT_EQ(v, kBackground) << x << "," << y;
      } else {
        drawn = drawn || v != kBackground;
      }
    }
  }
  EXPECT_TRUE(drawn);
}

// Any side draws, odd ones and sides larger than the picture included, reading only the grid.
TEST(TerrainPreview, DrawsGridsOfAnySide) {
  for (int32_t n : {1, 2, 7, 100, 333, 1023}) {
    std::vector<uint16_t> grid(size_t(n) * n);
    for (size_t k = 0; k < grid.size(); ++k) grid[k] = uint16_t(k * 7919u);
    for (bool shadows : {false, true}) {
      CTerrainPreview p;
      p.yaw = 0.3;
      Picture pic(180, 140);
      ASSERT_TRUE(pic.Draw(p, grid, n, 0, 65535, shadows));
      EXPECT_NE(pic.At(90, 70), kBackground) << n;
    }
  }
}

// Seeded fractal terrains drawn every way: the pictures must not change unnoticed.
TEST(TerrainPreview, GoldenPicturesOfASeededTerrain) {
  int32_t side = 64;
  std::vector<uint16_t> grid(size_t(side) * side, 0);
  QSrand(1234);
  ASSERT_EQ(FractalTerrain(grid.data(), side), 0);
  ASSERT_EQ(side, 64);
  std::vector<uint32_t> map(size_t(side) * side);
  for (size_t k = 0; k < map.size(); ++k) map[k] = uint32_t(k * 2654435761u) & 0xFFFFFFu;

  struct Case {
    double yaw, pitch;
    bool shadows, colourMap;
    int32_t low, high;
    uint32_t expected;
  } cases[] = {
      {0.0, 0.2, false, false, 0, 65535, 3133373027u},
      {0.6, 0.4, true, false, 0, 65535, 644366577u},
      {2.5, 0.3, true, true, 0x2000, 0xE000, 1084773573u},
      {-1.0, kHalfPi, false, false, 0x1000, 0xF000, 365177525u},
  };
  for (const Case& c : cases) {
    CTerrainPreview p;
    p.yaw = c.yaw;
    p.pitch = c.pitch;
    if (c.colourMap) {
      ASSERT_TRUE(p.SetColorMap(map.data(), side));
    }
    Picture pic(256, 192);
    ASSERT_TRUE(pic.Draw(p, grid, side, c.low, c.high, c.shadows));
    EXPECT_EQ(pic.Checksum(), c.expected) << c.yaw << " " << c.pitch;
  }
}

}  // namespace
