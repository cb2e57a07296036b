// The height field as a scene object: its variants, defaults, box and scale for a side, shape
// answers, copies and scale keys.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "quorl/CAppl.h"
#include "terrain/C3dHeightField.h"
#include "terrain/TerrainTestSupport.h"

namespace {

// Builds plain and symmetric height fields through the class's own creators and checks what they
// report about themselves. Make answers a field without samples; Give then loads a generated
// square terrain, sets its side and announces the change. The tests read the box, scale, grid and
// size after that last step, because they depend on the side.
class HeightFieldObject : public ::testing::Test {
 protected:
  static std::unique_ptr<C3dHeightField> Make(bool symmetric) {
    return std::unique_ptr<C3dHeightField>(static_cast<C3dHeightField*>(
        symmetric ? C3dHeightField::CreateSymmetric() : C3dHeightField::CreatePlain()));
  }
  static void Give(C3dHeightField& field, int32_t n) {
    const std::vector<uint16_t> s = terraintest::MakeTerrain(n, uint32_t(n));
    // Read before the new side is set, since HeightMapChanged is given the side being replaced.
    // Going from 128 to 256 passes 128 here.
    const int32_t old = field.Side();
    ASSERT_EQ(field.HeightMap().SetBytes(s.data(), uint32_t(s.size() * 2)), 0);
    field.HeightMap().SetGridSize(n);
    ASSERT_EQ(field.HeightMapChanged(old), 0);
  }
  // Built anew for each test, and it outlives the fields a test body owns.
  CAppl appl;
};

TEST_F(HeightFieldObject, VariantsAndDefaults) {
  const struct {
    bool symmetric;
    FourCC kind;
    C3dObject::Creator creator;
  } cases[] = {
      {false, MakeFourCC("hfld"), &C3dHeightField::CreatePlain},
      {true, MakeFourCC("symh"), &C3dHeightField::CreateSymmetric},
  };
  for (const auto& c : cases) {
    auto field = Make(c.symmetric);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetKind(), c.kind);
    EXPECT_EQ(field->GetCreator(), c.creator);
    EXPECT_STREQ(field->GetClassName(), "C3dHeightField");
    EXPECT_EQ(field->GetParamCount(), 12);
    EXPECT_DOUBLE_EQ(field->ClipMin(), -0.00001);
    EXPECT_DOUBLE_EQ(field->ClipMax(), 1.00001);
    EXPECT_EQ(field->SolidSides(), 0u);
    EXPECT_EQ(field->BooleanFaces(), 63u);
    EXPECT_TRUE(field->SmoothNormals());
    EXPECT_FALSE(field->IsClosedShape());
    EXPECT_FALSE(field->HasVolume());
    // One side out of the mask is enough to turn the open surface into a closed shape with a
    // volume.
    field->SetSolidSides(C3dHeightField::kWallLeft);
    EXPECT_TRUE(field->IsClosedShape());
    EXPECT_TRUE(field->HasVolume());
  }
}

TEST_F(HeightFieldObject, BoxScaleAndPolygonsFollowTheSide) {
  // The half width is the side halved as an integer plus 0.01, so 33 gives 16.01 and not 16.51. A
  // plain field is centred on its 65535 range, hence 32767.5 + 0.01; a symmetric one spans twice
  // that, hence the scale 1 / 131070.
  const struct {
    bool symmetric;
    int32_t n;
    double half, height, scaleY;
  } cases[] = {
      {false, 128, 64.01, 32767.51, 1.0 / 65535},
      {true, 128, 64.01, 65535.01, 1.0 / 131070},
      {false, 33, 16.01, 32767.51, 1.0 / 65535},
  };
  for (const auto& c : cases) {
    auto field = Make(c.symmetric);
    Give(*field, c.n);
    const C3dBox& box = field->GetLocalBounds();
    EXPECT_DOUBLE_EQ(box.max.x, c.half) << c.n;
    EXPECT_DOUBLE_EQ(box.min.z, -c.half) << c.n;
    EXPECT_DOUBLE_EQ(box.max.y, c.height) << c.n;
    const C3dVector& scale = field->Transform().OriginParams().scale;
    EXPECT_DOUBLE_EQ(scale.x, 1.0 / c.n);
    EXPECT_DOUBLE_EQ(scale.z, 1.0 / c.n);
    EXPECT_DOUBLE_EQ(scale.y, c.scaleY);
    // Two for each sample, not for each cell: a side of 33 answers 2178, though it has only 32 x
    // 32 cells.
    EXPECT_EQ(field->GetPolygonCount(), 2 * c.n * c.n);
  }
  // A new side keeps the world width: 128 -> 256 halves the x and z scale, y stays.
  auto field = Make(false);
  Give(*field, 128);
  Give(*field, 256);
  EXPECT_DOUBLE_EQ(field->Transform().OriginParams().scale.x, 1.0 / 256);
  EXPECT_DOUBLE_EQ(field->Transform().OriginParams().scale.y, 1.0 / 65535);
  EXPECT_DOUBLE_EQ(field->GetLocalBounds().max.x, 128.01);
  EXPECT_EQ(field->Grid().LevelCount(), 3u) << "cells of 4, 32 and 256 samples";
}

TEST_F(HeightFieldObject, CopySharesTheMapAndBuildsItsOwnGrid) {
  auto field = Make(true);
  Give(*field, 64);
  field->SetClip(0.1, 0.9);
  field->SetSolidSides(5);
  field->SetSpareVector(C3dVector(1, 2, 3));
  // Starts as the other variant, so the kind checked below must have come from CopyTo.
  auto copy = Make(false);
  ASSERT_EQ(field->CopyTo(copy.get()), 0);
  EXPECT_EQ(copy->GetKind(), MakeFourCC("symh"));
  EXPECT_EQ(copy->HeightMap().Block(), field->HeightMap().Block()) << "shared until one of them writes";
  EXPECT_EQ(copy->Side(), 64);
  EXPECT_EQ(copy->Grid().LevelCount(), 3u);
  EXPECT_DOUBLE_EQ(copy->ClipMax(), 0.9);
  EXPECT_EQ(copy->SolidSides(), 5u);
  EXPECT_DOUBLE_EQ(copy->SpareVector().z, 3.0);
}

TEST_F(HeightFieldObject, ScaleKeyOfALargerTerrainRecordsTheSizeAsIfItHad128Samples) {
  auto field = Make(false);
  // 256 is twice 128, which gives the factor 2 in the last check; a side of 128 would give 1 and
  // show nothing.
  Give(*field, 256);
  C3dVector before;
  field->GetSize(before);
  bool changed = false;
  ASSERT_EQ(field->SetKey(0.0, changed, C3dObject::kParamScale), 0);
  C3dVector after;
  field->GetSize(after);
  EXPECT_NEAR(after.x, before.x, 1e-12) << "the size is put back after the key";
  CAnimTrack* track = field->Tracks().GetTrack(C3dObject::kParamScale);
  ASSERT_NE(track, nullptr);
  ASSERT_EQ(track->KeyCount(), 1);
  // Evaluating the key gives the doubled size.
  ASSERT_EQ(field->Evaluate(0.0, changed, -1), 0);
  field->GetSize(after);
  EXPECT_NEAR(after.x, 2.0 * before.x, 1e-9);
}

}  // namespace
