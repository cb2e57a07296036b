// The height field in the wireframe views: the net of height lines by detail, cut at the clip
// heights, the symmetric variant drawn twice, and the box asked for when there is no net.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "quorl/CAppl.h"
#include "support/RecordingWireView.h"
#include "terrain/C3dHeightField.h"
#include "terrain/TerrainTestSupport.h"

namespace {

class HeightFieldDrawing : public ::testing::Test {
 protected:
  std::unique_ptr<C3dHeightField> Make(int32_t n, const std::vector<uint16_t>& s, bool symmetric = false) {
    std::unique_ptr<C3dHeightField> field(static_cast<C3dHeightField*>(
        symmetric ? C3dHeightField::CreateSymmetric() : C3dHeightField::CreatePlain()));
    EXPECT_EQ(field->HeightMap().SetBytes(s.data(), uint32_t(s.size() * 2)), 0);
    field->HeightMap().SetGridSize(n);
    EXPECT_EQ(field->HeightMapChanged(0), 0);
    return field;
  }
  CAppl appl;
};

TEST_F(HeightFieldDrawing, RowsAndColumnsByDetail) {
  const struct {
    int32_t n, detail;
    size_t lines;
  } cases[] = {
      {128, 32, 33 * 64},  // rows 0, 4, ..., 124 and 127; 31 steps of 4 and one of 3 each way
      {5, 10, 5 * 8},      // a detail above the side draws every row and column
      {2, 16, 4},
      {17, 4, 5 * 8},  // steps of 4 end exactly on the last sample
  };
  for (const auto& c : cases) {
    auto field = Make(c.n, terraintest::MakeTerrain(c.n, 3));
    RecordingWireView view;
    ASSERT_TRUE(field->DrawWireframe(view, c.detail, false)) << c.n;
    EXPECT_EQ(view.lines.size(), c.lines) << c.n;
    for (const auto& line : view.lines) EXPECT_FALSE(line.inWorld);
  }
  // The first row's last segment along x of the 128 terrain: samples 124 to 127 of row 0.
  const std::vector<uint16_t> s = terraintest::MakeTerrain(128, 3);
  auto field = Make(128, s);
  RecordingWireView view;
  ASSERT_TRUE(field->DrawWireframe(view, 32, false));
  const auto& last = view.lines[62];
  EXPECT_EQ(last.from.x, 124 - 64);
  EXPECT_EQ(last.to.x, 127 - 64);
  EXPECT_EQ(last.from.z, -64);
  EXPECT_EQ(last.to.y, s[127] - 32767.5);
}

TEST_F(HeightFieldDrawing, SegmentsAreCutAtTheClipHeights) {
  // One cell; sample (1, 0) at the top of the range, the rest at the bottom.
  auto field = Make(2, {0, 65535, 0, 0});
  field->SetClip(-0.00001, 0.5);  // cut at object height 0
  RecordingWireView view;
  ASSERT_TRUE(field->DrawWireframe(view, 16, false));
  ASSERT_EQ(view.lines.size(), 4u);
  // (0, 0) to (1, 0) rises through the cut: drawn up to halfway.
  EXPECT_EQ(view.lines[0].from.y, -32767.5);
  EXPECT_DOUBLE_EQ(view.lines[0].to.y, 0.0);
  EXPECT_NEAR(view.lines[0].to.x, -0.5, 1e-9);
  for (const auto& line : view.lines) {
    EXPECT_LE(line.from.y, 0.0);
    EXPECT_LE(line.to.y, 0.0);
  }
  field->SetClip(0.6, 1.00001);  // everything but the high sample lies below the cut
  view.lines.clear();
  ASSERT_TRUE(field->DrawWireframe(view, 16, false));
  EXPECT_EQ(view.lines.size(), 2u) << "the two segments that reach the high sample";
}

TEST_F(HeightFieldDrawing, SymmetricTerrainDrawsItsMirrorImage) {
  auto field = Make(3, std::vector<uint16_t>(9, 40000), true);
  field->SetClip(0.25, 1.00001);
  RecordingWireView view;
  ASSERT_TRUE(field->DrawWireframe(view, 16, false));
  ASSERT_EQ(view.lines.size(), 2u * 12u);
  const double mirror = 0.25 * 131070;
  EXPECT_EQ(view.lines[0].from.y, 40000.0);
  EXPECT_EQ(view.lines[1].from.y, mirror - 40000.0);
}

TEST_F(HeightFieldDrawing, NoNetAsksForTheBox) {
  auto field = Make(8, terraintest::MakeTerrain(8, 1));
  field->SetFlags(C3dObject::kShowAsBox, true);
  RecordingWireView view;
  EXPECT_FALSE(field->DrawWireframe(view, 16, false));
  std::unique_ptr<C3dHeightField> empty(static_cast<C3dHeightField*>(C3dHeightField::CreatePlain()));
  EXPECT_FALSE(empty->DrawWireframe(view, 16, false));
  EXPECT_TRUE(view.lines.empty());
}

}  // namespace
