// The 8-bit picture grid: resampling between sizes, its stored header, the palette reaching the
// screen only once committed.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "quorl/CDeviceContext.h"
#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"
#include "quorl/SpoolRecords.h"
#include "terraineditor/CIndexedImageGrid.h"

namespace {

// Wraps the out-parameter call so a grid of a given size can be built in one expression, as in
// `source(GridOf(c.sw, c.sh))`; only the size varies between the tests' grids.
CSgCreation GridOf(uint32_t width, uint32_t height) {
  CSgCreation creation;
  CIndexedImageGrid::MakeGridCreation(creation, nullptr, width, height);
  return creation;
}

// Cell (x, y) = (x * 7 + y * 13) mod 256: neighbours always differ.
void FillPattern(CIndexedImageGrid& grid) {
  // ASSERT_TRUE needs a function returning void, and on failure it leaves this helper only; the
  // calling test carries on.
  ASSERT_TRUE(grid.Hold());
  for (uint32_t y = 0; y < grid.Height(); ++y)
    for (uint32_t x = 0; x < grid.Width(); ++x) grid.Row(y)[x] = uint8_t(x * 7 + y * 13);
  grid.Release(false, false);
}

// Holds and releases the grid for each single read, so callers must have released their own hold
// first, as they all do. The value is copied out before the release because the row pointer
// belongs to the hold. EXPECT is used since ASSERT does not compile in a function that returns a
// value.
uint8_t Cell(CIndexedImageGrid& grid, uint32_t x, uint32_t y) {
  EXPECT_TRUE(grid.Hold());
  const uint8_t value = grid.Row(y)[x];
  grid.Release(false, false);
  return value;
}

struct ResampleCase {
  const char* what;
  uint32_t sw, sh, dw, dh;
  int32_t mode;
  // The source cell a destination cell must equal, for the cells checked.
  uint32_t (*sourceX)(uint32_t x);
  // A plain function pointer, so the lambdas in the table cannot capture the case's sizes; each
  // one has its factor written in.
  uint32_t (*sourceY)(uint32_t y);
};

TEST(IndexedImageGrid, NearestResamplingTakesTheExpectedCells) {
  // Whole-number factors pin down the exact source cell: halving takes cell 10 for cell 5,
  // doubling takes cell 2 for cell 5. The last cell stays inside too: shrinking 96 to 32 maps
  // column 31 to 93.
  const ResampleCase cases[] = {
      {"halving", 256, 256, 128, 128, 0, [](uint32_t x) { return 2 * x; }, [](uint32_t y) { return 2 * y; }},
      {"quartering", 256, 256, 64, 64, 0, [](uint32_t x) { return 4 * x; }, [](uint32_t y) { return 4 * y; }},
      {"doubling", 128, 128, 256, 256, 0, [](uint32_t x) { return x / 2; }, [](uint32_t y) { return y / 2; }},
      {"quadrupling", 32, 32, 128, 128, 0, [](uint32_t x) { return x / 4; },
       [](uint32_t y) { return y / 4; }},
      {"shrink by 3", 96, 60, 32, 20, 0, [](uint32_t x) { return 3 * x; }, [](uint32_t y) { return 3 * y; }},
  };
  for (const ResampleCase& c : cases) {
    SCOPED_TRACE(c.what);
    CIndexedImageGrid source(GridOf(c.sw, c.sh)), dest(GridOf(c.dw, c.dh));
    FillPattern(source);
    ASSERT_TRUE(dest.ResampleFrom(source, c.mode));
    for (uint32_t y = 0; y < c.dh; ++y)
      for (uint32_t x = 0; x < c.dw; ++x)
        ASSERT_EQ(Cell(dest, x, y), Cell(source, c.sourceX(x), c.sourceY(y))) << x << "," << y;
  }
}

// Uneven factors: every destination cell takes a cell of the source, rows and columns never go
// backwards, and the first and last destination columns come from the source's ends.
TEST(IndexedImageGrid, UnevenNearestFactorsStayMonotonicAndInside) {
  struct Case {
    uint32_t sw, sh, dw, dh;
  };
  // Shrinks and enlargements, with different factors for rows and columns. No source side exceeds
  // 256, so each row or column number fits in the one byte that marks it.
  const Case cases[] = {{100, 100, 37, 41}, {37, 41, 100, 100}, {256, 256, 255, 255}, {5, 7, 13, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
    CIndexedImageGrid source(GridOf(c.sw, c.sh)), dest(GridOf(c.dw, c.dh));
    // Row y of the source holds y in every cell, so each destination row names its source row.
    ASSERT_TRUE(source.Hold());
    for (uint32_t y = 0; y < c.sh; ++y) std::memset(source.Row(y), int(y), c.sw);
    source.Release(false, false);
    ASSERT_TRUE(dest.ResampleFrom(source, 0));
    uint8_t previous = 0;
    for (uint32_t y = 0; y < c.dh; ++y) {
      // Column 0 names the source row this destination row came from; the loop over the other
      // columns then proves that the whole row came from the same one.
      const uint8_t row = Cell(dest, 0, y);
      EXPECT_LT(row, c.sh);
      EXPECT_GE(row, previous);
      previous = row;
      for (uint32_t x = 1; x < c.dw; ++x) ASSERT_EQ(Cell(dest, x, y), row);
    }
    EXPECT_EQ(Cell(dest, 0, 0), 0);
    // Columns: column x of the source holds x; destination column x lies within a cell of
    // x * sw / dw, so the columns spread over the whole source.
    ASSERT_TRUE(source.Hold());
    // The same grids are used again with the marking turned from rows to columns, so the second
    // resampling has to replace all that the first one wrote.
    for (uint32_t y = 0; y < c.sh; ++y)
      for (uint32_t x = 0; x < c.sw; ++x) source.Row(y)[x] = uint8_t(x);
    source.Release(false, false);
    ASSERT_TRUE(dest.ResampleFrom(source, 0));
    for (uint32_t x = 0; x < c.dw; ++x) {
      // For 100 to 37 columns, column 36 gives 36 * 100 / 37 = 97.3, so 97 and 98 both pass. The
      // tolerance of one cell leaves the rounding direction open.
      const double ideal = double(x) * c.sw / c.dw;
      EXPECT_NEAR(double(Cell(dest, x, c.dh - 1)), ideal, 1.0) << "column " << x;
    }
  }
}

TEST(IndexedImageGrid, BilinearMapsCornerToCornerExactly) {
  struct Case {
    uint32_t sw, sh, dw, dh;
  };
  // The last cell must land exactly on the source's last cell. From 16 to 100, a step of 16 / 100
  // would put column 99 at 15.84, while (16 - 1) / (100 - 1) puts it at 15. The 64 to 48 case asks
  // the same of a mild shrink.
  const Case cases[] = {{128, 128, 256, 256}, {16, 16, 100, 100}, {50, 30, 77, 61}, {64, 64, 48, 48}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
    CIndexedImageGrid source(GridOf(c.sw, c.sh)), dest(GridOf(c.dw, c.dh));
    FillPattern(source);
    ASSERT_TRUE(dest.ResampleFrom(source, 1));
    EXPECT_EQ(Cell(dest, 0, 0), Cell(source, 0, 0));
    EXPECT_EQ(Cell(dest, c.dw - 1, 0), Cell(source, c.sw - 1, 0));
    EXPECT_EQ(Cell(dest, 0, c.dh - 1), Cell(source, 0, c.sh - 1));
    EXPECT_EQ(Cell(dest, c.dw - 1, c.dh - 1), Cell(source, c.sw - 1, c.sh - 1));
  }
}

TEST(IndexedImageGrid, SmoothingShrinkAveragesBlocks) {
  CIndexedImageGrid source(GridOf(64, 64)), dest(GridOf(16, 16));
  // 4 x 4 blocks of 0, 0, 100, 100 by column pairs average to 50.
  ASSERT_TRUE(source.Hold());
  // Picking the first cell of each block would give 0 everywhere, so a result of 50 can only come
  // from mixing cells.
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x) source.Row(y)[x] = (x % 4) < 2 ? 0 : 100;
  source.Release(false, false);
  ASSERT_TRUE(dest.ResampleFrom(source, 1));
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; ++x) ASSERT_EQ(Cell(dest, x, y), 50) << x << "," << y;
}

TEST(IndexedImageGrid, EmptyAreaWritesNothing) {
  CIndexedImageGrid source(GridOf(32, 32)), dest(GridOf(16, 16));
  FillPattern(source);
  ASSERT_TRUE(dest.Hold());
  // A fill value to recognise untouched cells by; the final loop expects it everywhere after all
  // three calls.
  for (uint32_t y = 0; y < 16; ++y) std::memset(dest.Row(y), 0xAB, 16);
  dest.Release(false, false);
  // CiRect lists top, left, bottom, right, so this area is 8 columns wide but has no rows.
  dest.SetActiveArea(CiRect{4, 4, 4, 12});  // top = bottom
  // An empty area counts as success, not as an error: the call returns true and leaves the cells
  // alone.
  EXPECT_TRUE(dest.ResampleFrom(source, 0));
  EXPECT_TRUE(dest.ResampleFrom(source, 1));
  source.SetActiveArea(CiRect{0, 5, 32, 5});  // left = right
  // The destination is whole again, so only the empty source area can keep the next call from
  // writing.
  dest.SetActiveArea(CiRect{0, 0, 16, 16});
  EXPECT_TRUE(dest.ResampleFrom(source, 0));
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; ++x) ASSERT_EQ(Cell(dest, x, y), 0xAB);
}

// A destination one cell high or wide would divide by zero; it takes the source's first cell.
TEST(IndexedImageGrid, OneCellDestinationTakesTheFirstCell) {
  struct Case {
    uint32_t sw, sh, dw, dh;
    int32_t mode;
  };
  // Corner-to-corner stepping divides by the destination size less one: 4 rows to 1 would be 3 /
  // 0, and the last case, 1 row to 1, would be 0 / 0. Both modes are covered, with the single cell
  // in either direction.
  const Case cases[] = {{8, 8, 1, 1, 0}, {4, 4, 1, 9, 0}, {4, 4, 9, 1, 0},
                        {4, 4, 1, 9, 1}, {4, 4, 9, 1, 1}, {2, 1, 5, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh << " mode "
                                    << c.mode);
    CIndexedImageGrid source(GridOf(c.sw, c.sh)), dest(GridOf(c.dw, c.dh));
    FillPattern(source);
    ASSERT_TRUE(dest.ResampleFrom(source, c.mode));
    EXPECT_EQ(Cell(dest, 0, 0), Cell(source, 0, 0));
  }
  // Smoothing a shrink to one cell: the block starts at the first cell, so it covers the source.
  CIndexedImageGrid source(GridOf(8, 8)), dest(GridOf(1, 1));
  FillPattern(source);
  ASSERT_TRUE(dest.ResampleFrom(source, 1));
  uint32_t sum = 0;
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x) sum += Cell(source, x, y);
  // No cell wraps here, as the largest is 49 + 91 = 140. The sum is 4480, so the average is
  // exactly 70, well away from the first cell's 0.
  EXPECT_EQ(Cell(dest, 0, 0), sum / 64);
}

// Returns only whether the header was accepted; the reason for a refusal is read from
// grid.Error(). The message points into the caller's vector, which must outlive the call.
bool Parse(CIndexedImageGrid& grid, std::vector<uint8_t>& header) {
  CStorageMsg msg;
  msg.header = header.data();
  msg.headerSize = int32_t(header.size());
  return CIndexedImageGrid::IndexedGridStorageProc(&grid, kStorageParseHeader, &msg);
}

// The buffer starts zeroed at the full stored size, so reserved bytes read as 0 unless the build
// step writes something else there.
std::vector<uint8_t> Build(CIndexedImageGrid& grid) {
  std::vector<uint8_t> header(CIndexedImageGrid::kStoredHeaderSize, 0);
  CStorageMsg msg;
  msg.header = header.data();
  msg.headerSize = int32_t(header.size());
  EXPECT_TRUE(CIndexedImageGrid::IndexedGridStorageProc(&grid, kStorageBuildHeader, &msg));
  return header;
}

// Overwrites four bytes, highest first, the order the stored header uses; `at + 3` must lie inside
// the vector.
void PutBig(std::vector<uint8_t>& h, size_t at, uint32_t v) {
  h[at] = uint8_t(v >> 24), h[at + 1] = uint8_t(v >> 16), h[at + 2] = uint8_t(v >> 8), h[at + 3] = uint8_t(v);
}

TEST(IndexedImageGrid, HeaderIsWrittenAndReadBackBigEndian) {
  CIndexedImageGrid grid(GridOf(40, 30));
  grid.SetOrigin({5, -6});
  grid.SetActiveArea(CiRect{2, 3, 20, 33});
  const std::vector<uint8_t> header = Build(grid);
  // In 4-byte steps after the two magics: bytes per cell at 8, width at 12, row length at 16,
  // height at 20, origin at 24, area at 32. The origin's -6 is stored in two's complement as FF FF
  // FF FA. The four area edges all differ, so swapped edges would show.
  const uint8_t expected[] = {'i', 'm', 'g', 'e', 'i', 'v', '0', '8', 0, 0, 0, 1,  0,    0,    0,    40,
                              0,   0,   0,   40,  0,   0,   0,   30,  0, 0, 0, 5,  0xFF, 0xFF, 0xFF, 0xFA,
                              0,   0,   0,   2,   0,   0,   0,   3,   0, 0, 0, 20, 0,    0,    0,    33};
  ASSERT_EQ(std::vector<uint8_t>(header.begin(), header.begin() + sizeof(expected)),
            std::vector<uint8_t>(std::begin(expected), std::end(expected)));
  for (size_t i = sizeof(expected); i < header.size(); ++i) EXPECT_EQ(header[i], 0) << "reserved byte " << i;
  CStorageMsg size;
  EXPECT_TRUE(CIndexedImageGrid::IndexedGridStorageProc(&grid, kStorageHeaderSize, &size));
  EXPECT_EQ(size.headerSize, 80);

  // Starts at another size, so the dimensions checked below can only come from the header.
  CIndexedImageGrid back(GridOf(2, 2));
  std::vector<uint8_t> copy = header;
  ASSERT_TRUE(Parse(back, copy));
  EXPECT_EQ(back.Width(), 40u);
  EXPECT_EQ(back.Height(), 30u);
  EXPECT_EQ(back.RowBytes(), 40u);
  EXPECT_EQ(back.Origin(), (QPoint{5, -6}));
  CiRect area;
  back.Area(area);
  EXPECT_EQ(area.top, 2);
  EXPECT_EQ(area.left, 3);
  EXPECT_EQ(area.bottom, 20);
  EXPECT_EQ(area.right, 33);
}

TEST(IndexedImageGrid, BadHeadersAreRefusedWithoutResizing) {
  struct Case {
    const char* what;
    size_t offset;
    uint32_t value;
    int32_t error;  // 0: accepted
  };
  // Each case spoils or changes one field of an otherwise valid header, at the offset where Build
  // wrote it. A row length of 0 is accepted and stands for the width, and rows longer than the
  // width are kept as given.
  const Case cases[] = {
      {"entry magic", 0, 0x696D6766, kResultBadFormat},
      {"kind magic", 4, 0x69763136, kResultBadFormat},
      {"two bytes per cell", 8, 2, kResultOutOfRange},
      {"width 0", 12, 0, kResultOutOfRange},
      {"row shorter than the width", 16, 39, kResultOutOfRange},
      {"row length 0", 16, 0, 0},
      {"longer rows", 16, 48, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CIndexedImageGrid source(GridOf(40, 30));
    std::vector<uint8_t> header = Build(source);
    PutBig(header, c.offset, c.value);
    CIndexedImageGrid grid(GridOf(7, 5));
    // Cleared first so that the code read afterwards comes from this parse.
    grid.SetError(0);
    EXPECT_EQ(Parse(grid, header), c.error == 0);
    EXPECT_EQ(grid.Error(), c.error);
    if (c.error) {
      // A refused header must leave the old grid whole: still 7 x 5, 35 bytes long.
      EXPECT_EQ(grid.Width(), 7u);
      EXPECT_EQ(grid.Height(), 5u);
      EXPECT_EQ(grid.Length(), 35u);
    } else {
      EXPECT_EQ(grid.Width(), 40u);
      EXPECT_EQ(grid.RowBytes(), c.value ? c.value : 40u);
    }
  }
}

TEST(IndexedImageGrid, MovesAndSplitsAreRefused) {
  CIndexedImageGrid grid(GridOf(4, 4));
  CStorageMsg msg;
  for (int32_t message : {5, 6, 7})
    EXPECT_FALSE(CIndexedImageGrid::IndexedGridStorageProc(&grid, message, &msg));
}

TEST(IndexedImageGrid, ColoursReachTheScreenOnlyOnceCommitted) {
  CIndexedImageGrid grid(GridOf(4, 2));
  ASSERT_TRUE(grid.Hold());
  std::memset(grid.Row(0), 10, 4);
  std::memset(grid.Row(1), 20, 4);
  grid.Release(false, false);
  CImage screen(8, 8);
  screen.SetIVs(0);
  CDeviceContext dc(&screen);
  ASSERT_TRUE(grid.DrawToDCAt(dc, {2, 3}));
  // With no entry set yet, a cell shows as the grey of its own value: 10 gives 0A0A0A. The mask
  // drops the top byte, which is not part of the colour.
  EXPECT_EQ(screen.Pixel(2, 3) & 0xFFFFFFu, 0x0A0A0Au);
  EXPECT_EQ(screen.Pixel(5, 4) & 0xFFFFFFu, 0x141414u);
  EXPECT_EQ(screen.Pixel(1, 3) & 0xFFFFFFu, 0u) << "nothing beside the grid";

  // The last argument decides when the colour takes effect: false leaves it waiting for
  // CommitPalette, true, as used for entry 20 below, commits at once.
  grid.SetPaletteEntry(10, 0xFF8000, false);
  ASSERT_TRUE(grid.DrawToDCAt(dc, {2, 3}));
  EXPECT_EQ(screen.Pixel(2, 3) & 0xFFFFFFu, 0x0A0A0Au) << "not committed yet";
  EXPECT_TRUE(grid.CommitPalette());
  ASSERT_TRUE(grid.DrawToDCAt(dc, {2, 3}));
  EXPECT_EQ(screen.Pixel(2, 3) & 0xFFFFFFu, 0xFF8000u);
  EXPECT_EQ(screen.Pixel(2, 4) & 0xFFFFFFu, 0x141414u);

  grid.SetPaletteEntry(20, 0x0000FF, true);
  ASSERT_TRUE(grid.DrawToDCAt(dc, {2, 3}));
  EXPECT_EQ(screen.Pixel(2, 4) & 0xFFFFFFu, 0x0000FFu);
}

TEST(IndexedImageGrid, DrawToImagePaintsTheAreaMovedByTheOrigin) {
  CIndexedImageGrid grid(GridOf(4, 4));
  FillPattern(grid);
  // Only cell (0, 0) holds 0, and it lies outside the active area, so this colour must not turn up
  // in the picture.
  grid.SetPaletteEntry(0, 0x123456, false);
  grid.SetActiveArea(CiRect{1, 1, 3, 3});
  grid.SetOrigin({2, 1});
  CImage image(8, 8);
  image.SetIVs(0xFF000000u);
  ASSERT_TRUE(grid.DrawToImage(image));
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) {
      // The area covers cells 1 and 2 each way; moved by the origin (2, 1) it fills columns 3 to 4
      // and rows 2 to 3.
      const bool inside = x >= 3 && x < 5 && y >= 2 && y < 4;
      // Taking the origin off again leads from pixel to cell: pixel (3, 2) is cell (1, 1), which
      // holds 20 and so shows as 141414.
      const uint32_t cell = inside ? Cell(grid, uint32_t(x - 2), uint32_t(y - 1)) : 0;
      const uint32_t want = inside ? cell * 0x010101u : 0;
      EXPECT_EQ(image.Pixel(x, y) & 0xFFFFFFu, want) << x << "," << y;
    }
}

}  // namespace
