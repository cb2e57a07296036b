// Pictures of height maps: grey picture import, the 8-bit sampled grid, the grid drawn into a
// 32-bit picture, and the gradient colours of a terrain.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "quorl/CAppl.h"
#include "quorl/CImVector.h"
#include "quorl/CImage.h"
#include "quorl/CSpoolGrid.h"
#include "terrain/HeightMapPictures.h"
#include "terrain/HeightMapTestSupport.h"
#include "terrain/TerrainTestSupport.h"

using namespace terraintest;

namespace {

// Checks how height maps and pictures turn into each other. ImportImage replaces a field's map
// with the grey levels of a picture. DrawToGrid and DrawPreview go the other way, into a grid of
// one byte per cell: the first keeps the row order, the second puts the last map row on top.
// CopyGridToImage then paints such a grid into a 32-bit picture. The grids are made from the
// application's spool system and are held while their rows are touched. Expected values are mostly
// recomputed here from the sample vector, with the same truncations.
class HeightMapPictures : public ::testing::Test {
 protected:
  CSpoolSys* System() { return CAppl::Appl()->SpoolSystem(); }
  // The cells of a held grid, row after row.
  static std::vector<uint8_t> Cells(CSpoolGrid& grid) {
    std::vector<uint8_t> out;
    // The row pointers are used only under this hold; the cells are copied out, so the result
    // outlives it.
    CHolder hold(&grid);
    for (uint32_t y = 0; y < grid.Height(); ++y)
      out.insert(out.end(), grid.Row(y), grid.Row(y) + grid.Width());
    return out;
  }
  // Built before and destroyed after each test body, so the grids made in a test go before the
  // application does.
  CAppl appl;
};

// The three channels are averaged with truncation. The expected samples fit grey * 256 - 1, with
// black staying at 0: 255 gives 65279, 60 gives 15359, and (255 + 255 + 254) / 3 = 254 gives
// 65023. The fourth argument of 0 in the last case does not darken the result.
TEST_F(HeightMapPictures, ImportImageTakesGreyLevelsWithTheTopRowLast) {
  const struct {
    CImVector pixel;
    uint16_t sample;
  } greys[] = {
      {CImVector(255, 255, 255), 65279},  // white stops short of 65535
      {CImVector(0, 0, 0), 0},
      {CImVector(30, 60, 91), 15359},  // (30 + 60 + 91) / 3 = 60
      {CImVector(255, 255, 254, 0), 65023},
  };
  for (const auto& g : greys) {
    auto field = MakeField();
    // The old map has side 128, so the import has to change the side as well as the samples.
    GiveMap(*field, 128, MakeTerrain(128, 1));
    CImage picture(64, 64);
    picture.SetIVs(g.pixel.v);
    for (int32_t x = 0; x < 64; ++x) picture.SetPixel(x, 0, CImVector(0, 0, 0).v);  // the top row black
    ASSERT_EQ(field->ImportImage(picture), 0);
    EXPECT_EQ(field->Side(), 64);
    const std::vector<uint16_t> s = MapSamples(*field);
    // Grid row 0 is the picture's bottom row, and row 62 below is picture row 1, just under the
    // black one.
    EXPECT_EQ(s[0], g.sample);
    EXPECT_EQ(s[64 * 62 + 17], g.sample);
    EXPECT_EQ(s[64 * 63 + 5], 0) << "the picture's top row is the last grid row";
    // Half the new side plus a margin of 0.01: 64 / 2 + 0.01.
    EXPECT_DOUBLE_EQ(field->GetLocalBounds().max.x, 32.01);
    // The scale must follow the side: 64 samples at 1/64 each span 1.0.
    EXPECT_DOUBLE_EQ(field->Transform().OriginParams().scale.x * 64, 1.0) << "the world size stays";
    EXPECT_FALSE(field->GridIsStale());
  }
}

TEST_F(HeightMapPictures, ImportImageRefusesPicturesThatAreNotSquare) {
  auto field = MakeField();
  const std::vector<uint16_t> map = MakeTerrain(32, 2);
  GiveMap(*field, 32, map);
  // Remembered so that a refusal can be shown to keep the very same block, not just equal samples.
  CSpoolMem* block = field->HeightMap().Block();
  const struct {
    int32_t w, h, result;
  } cases[] = {{32, 33, 2}, {32, 64, 2}, {64, 32, 2}, {0, 0, 16}, {1, 1, 16}};
  for (const auto& c : cases) {
    CImage picture;
    picture.Create(c.w, c.h);
    // White differs from the terrain samples, so even a partial write would show in the comparison
    // below.
    picture.SetIVs(0xFFFFFFFFu);
    EXPECT_EQ(field->ImportImage(picture), c.result) << c.w << " x " << c.h;
    EXPECT_EQ(field->HeightMap().Block(), block);
    EXPECT_EQ(MapSamples(*field), map);
  }
  // A map shared with a copy is not written through: the import takes a block of its own.
  auto sharer = MakeField();
  ASSERT_EQ(field->CopyTo(sharer.get()), 0);
  CImage white(32, 32);
  white.SetIVs(0xFFFFFFFFu);
  // The side is again 32, so the new samples would fit the shared block exactly; writing them in
  // place would change the sharer too.
  ASSERT_EQ(field->ImportImage(white), 0);
  EXPECT_EQ(MapSamples(*sharer), map);
  EXPECT_EQ(MapSamples(*field), std::vector<uint16_t>(32 * 32, 65279));
}

TEST_F(HeightMapPictures, DrawToGridSamplesTheNearestHeight) {
  auto field = MakeField();
  const int32_t n = 4;
  const std::vector<uint16_t> map = {0,     257,   514,   65535, 1000, 2000, 3000, 4000,
                                     65535, 65534, 32768, 128,   255,  256,  511,  512};
  GiveMap(*field, n, map);
  // Scales 0..65535 to 0..255 with truncation: 257 gives 1, 256 gives 0 and 65534 gives 254. The
  // samples above sit on both sides of such steps.
  auto grey = [&](int32_t x, int32_t z) { return uint8_t(map[size_t(x + z * n)] * 255u / 65535u); };
  // Equal, doubled, halved and uneven sizes. In the 5 x 7 grid, column 4 reads map column 4 * 4 /
  // 5 = 3 and row 6 reads map row 6 * 4 / 7 = 3.
  const struct { uint32_t w, h; } sizes[] = {{4, 4}, {8, 8}, {2, 2}, {8, 3}, {5, 7}};
  for (const auto& size : sizes) {
    CSpoolGrid grid(CSgCreation(System(), 1, size.w, size.h));
    ASSERT_EQ(field->DrawToGrid(grid), 0);
    const std::vector<uint8_t> cells = Cells(grid);
    for (uint32_t i = 0; i < size.h; ++i) {
      for (uint32_t j = 0; j < size.w; ++j) {
        EXPECT_EQ(cells[j + i * size.w], grey(int32_t(j * n / size.w), int32_t(i * n / size.h)))
            << size.w << "x" << size.h << " at " << j << "," << i;
      }
    }
  }
  CSpoolGrid wide(CSgCreation(System(), 2, 4, 4));
  EXPECT_EQ(field->DrawToGrid(wide), 16) << "only grids of one byte per cell";
  auto empty = MakeField();
  CSpoolGrid grid(CSgCreation(System(), 1, 4, 4));
  EXPECT_EQ(empty->DrawToGrid(grid), 6) << "no map";
}

// The width alone picks the method. With n >= w whole samples are skipped: 64 into 16 steps by 63
// / 15 = 4, so the last column reads sample 60, not 63. A narrower map is blended on both axes,
// even where the grid has fewer rows than the map, as in 3 into 8 x 2.
TEST_F(HeightMapPictures, DrawPreviewShowsTheLastRowOnTopAndStepsOrBlends) {
  auto field = MakeField();
  struct Case {
    int32_t n;
    uint32_t w, h;
  } cases[] = {{256, 256, 256}, {1024, 256, 256}, {64, 16, 8}, {5, 9, 9}, {2, 4, 16}, {3, 8, 2}};
  for (const Case& c : cases) {
    // Columns and rows climb at different rates, so swapped axes or unflipped rows would show. On
    // the large maps the values wrap at 65536.
    const std::vector<uint16_t> map =
        MapOf(c.n, [](int32_t x, int32_t z) { return 97 * x + 251 * z + (x * z) % 13; });
    GiveMap(*field, c.n, map);
    CSpoolGrid grid(CSgCreation(System(), 1, c.w, c.h));
    ASSERT_TRUE(field->DrawPreview(grid)) << c.n;
    const std::vector<uint8_t> cells = Cells(grid);
    auto at = [&](int32_t x, int32_t z) { return int32_t(map[size_t(x + z * c.n)]); };
    const int32_t w = int32_t(c.w), h = int32_t(c.h);
    for (int32_t k = 0; k < h; ++k) {
      for (int32_t j = 0; j < w; ++j) {
        int32_t expected;
        if (c.n >= w) {
          expected = at(j * ((c.n - 1) / (w - 1)), c.n - 1 - k * ((c.n - 1) / (h - 1))) >> 8;
        } else {
          // 8.8 fixed point, each axis by its own size; rows counted from the top of the map.
          const int32_t sx = ((c.n << 8) - 256) / (w - 1), sy = ((c.n << 8) - 256) / (h - 1);
          const int32_t cx = (j * sx) >> 8, fx = (j * sx) & 255, cy = (k * sy) >> 8, fy = (k * sy) & 255;
          // The clamps matter at the far edges: 5 into 9 gives sx = 128, so column 8 lands on
          // sample 4 with no right neighbour. Rows run toward 0, where zp - 1 would be negative.
          const int32_t x1 = std::min(cx + 1, c.n - 1), zp = c.n - 1 - cy, zq = std::max(zp - 1, 0);
          const int32_t top = at(cx, zp) + (((at(x1, zp) - at(cx, zp)) * fx) >> 8);
          // The differences can be negative, and the shift rounds them downward: (-251 * 128) >> 8
          // is -126, not -125. A division would be off by one here.
          const int32_t bottom = at(cx, zq) + (((at(x1, zq) - at(cx, zq)) * fx) >> 8);
          expected = (top + (((bottom - top) * fy) >> 8)) >> 8;
        }
        ASSERT_EQ(cells[size_t(j) + size_t(k) * c.w], expected)
            << c.n << " into " << w << "x" << h << " at " << j << "," << k;
      }
    }
  }
  // A 256 map into a 256 grid is the map upside down; a 1024 map shows every fourth sample.
  GiveMap(*field, 1024, MakeTerrain(1024, 3));
  CSpoolGrid grid(CSgCreation(System(), 1, 256, 256));
  ASSERT_TRUE(field->DrawPreview(grid));
  const std::vector<uint16_t> big = MapSamples(*field);
  // Column 1 reads sample 4, and row 2 lies 2 * 4 = 8 rows below the map's last row, 1023.
  EXPECT_EQ(Cells(grid)[1 + 2 * 256], big[4 + (1023 - 8) * 1024] >> 8);
  auto empty = MakeField();
  EXPECT_FALSE(empty->DrawPreview(grid));
}

TEST_F(HeightMapPictures, CopyGridToImageDrawsGreyAndResamplesToThePicture) {
  CSpoolGrid grid(CSgCreation(System(), 1, 64, 64));
  {
    // The inner scope ends the hold before the grid is drawn.
    CHolder hold(&grid, true);
    for (uint32_t y = 0; y < 64; ++y)
      for (uint32_t x = 0; x < 64; ++x) grid.Row(y)[x] = x < 32 ? 40 : 200;
  }
  // Enlarged fourfold, by an uneven factor, and shrunk.
  for (const int32_t side : {256, 100, 16}) {
    CImage picture(side, side);
    ASSERT_EQ(CopyGridToImage(grid, picture), 1);
    // Both probes lie at the outer columns, far from the step between 40 and 200, so blending
    // there cannot disturb them.
    const CImVector left(picture.Pixel(0, side / 2)), right(picture.Pixel(side - 1, 3));
    EXPECT_EQ(left.Red(), 40) << side;
    EXPECT_EQ(left.Green(), 40);
    EXPECT_EQ(left.Blue(), 40);
    EXPECT_EQ(right.Red(), 200) << side;
  }
  // The active area alone fills the picture.
  grid.SetActiveArea(CiRect{0, 40, 64, 64});
  CImage picture(32, 32);
  ASSERT_EQ(CopyGridToImage(grid, picture), 1);
  // Picture column 0 now falls on grid column 40, in the bright half; the whole grid would give 40
  // here.
  EXPECT_EQ(CImVector(picture.Pixel(0, 0)).Red(), 200);
  CImage none;
  EXPECT_EQ(CopyGridToImage(grid, none), 16);
}

TEST_F(HeightMapPictures, GradientColourBlendsNeighbouringEntries) {
  auto field = MakeField();
  // The channels run along different ramps, so a mixed-up channel shows. The top byte goes from
  // 0x80 to 0xFF without overflowing.
  uint32_t colours[256];
  for (uint32_t i = 0; i < 256; ++i)
    colours[i] = (0x80u + i / 2) << 24 | i << 16 | (255 - i) << 8 | (i * 7 & 255);
  EXPECT_EQ(field->GradientColor(0.5), 0u) << "no gradient";
  // The 42 is a marker: a failing GetGradient must leave the caller's table alone.
  uint32_t untouched[256] = {42};
  EXPECT_EQ(field->GetGradient(untouched), 6);
  EXPECT_EQ(untouched[0], 42u);
  EXPECT_EQ(field->SetGradient(nullptr), 16);
  EXPECT_EQ(field->GetGradient(nullptr), 16);
  ASSERT_EQ(field->SetGradient(colours), 0);
  uint32_t back[256] = {};
  ASSERT_EQ(field->GetGradient(back), 0);
  EXPECT_EQ(std::vector<uint32_t>(back, back + 256), std::vector<uint32_t>(colours, colours + 256));

  // Blends the lower three bytes by f / 256 and takes the top byte from the first entry unblended.
  // For entries 100 and 101 with f = 127, the middle byte goes from 155 to 154, because (-1 * 127)
  // >> 8 is -1.
  auto blend = [&](int32_t i, int32_t j, int32_t f) {
    const uint32_t a = colours[i], b = colours[j];
    uint32_t out = a & 0xFF000000u;
    for (int s = 0; s < 24; s += 8) {
      const int32_t ca = (a >> s) & 255, cb = (b >> s) & 255;
      out |= uint32_t((ca + (((cb - ca) * f) >> 8)) & 255) << s;
    }
    return out;
  };
  const struct {
    double h;
    int32_t shift;
    uint32_t expected;
  } cases[] = {
      {1.0, 0, colours[255]},  // the top entry, unblended
      {0.0, 0, colours[0]},
      {100.5 / 255.0, 0, blend(100, 101, 127)},  // half way: f = trunc(0.5 x 255)
      {10.25 / 255.0, 0, blend(10, 11, 63)},
      {10.25 / 255.0, 250, blend(4, 5, 63)},  // the shift wraps round the table
      {254.75 / 255.0, 1, colours[255]},      // the last entry has no next one
  };
  for (const auto& c : cases) {
    field->SetGradShift(c.shift);
    EXPECT_EQ(field->GradientColor(c.h), c.expected) << c.h << " shift " << c.shift;
  }
}

}  // namespace
