// A saved and opened document renders to the same pixels as the one it was saved from: the
// scene of every stored kind, seen through the whole tracer with its lights and sky.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "files/documents/CDocSettings.h"
#include "files/documents/SceneBuilder.h"
#include "files/documents/SceneDocument.h"
#include "files/documents/SceneFormat.h"
#include "quorl/CAppl.h"
#include "quorl/CImage.h"
#include "render/CCameraProjection.h"
#include "render/CRenderJob.h"
#include "render/CRenderSettings.h"
#include "render/SkyAccess.h"
#include "scene/CObjectTable.h"
#include "support/QuorlTempDir.h"

namespace {

// A 4 to 3 picture, the same shape as the 0.9 by 0.675 film below; change them together.
constexpr int32_t kWidth = 64, kHeight = 48;

C3dVector Unit(const C3dVector& v) { return v / std::sqrt(Dot(v, v)); }

// What a render owner gathers from a document: its visible objects, its lights, its sky, and a
// camera looking over the scene from above and behind.
class DocumentRender {
 public:
  explicit DocumentRender(CElementTable& table) : job(SamplingPlan{}, 4, CRenderJob::kBspTree) {
    // The job gets pointers to this object's own members, so a DocumentRender must not be copied
    // or moved.
    job.settings = &settings;
    job.projection = &projection;
    job.objects = &objects;
    job.lights = &lights;
    for (uint32_t i = 0; i < table.Count(); ++i) {
      C3dElement* element = nullptr;
      EXPECT_EQ(table.ElementAt(i, element), 0);
      if (auto* sky = dynamic_cast<C3dBaseSky*>(element)) settings.sky = sky;
      auto* object = dynamic_cast<C3dObject*>(element);
      if (!object) continue;
      // Cameras go into neither table; whatever else is not a light counts as an object, groups
      // and paths included.
      if (object->IsFamily(C3dLight::kLightFamily)) {
        EXPECT_TRUE(lights.Append(object, 1));
      } else if (!object->IsFamily(C3dBaseCamera::kCameraFamily)) {
        EXPECT_TRUE(objects.Append(object, 1));
      }
    }
    const C3dVector eye(30.0, 30.0, 25.0), target(8.0, 4.0, -8.0);
    const C3dVector forward = Unit(target - eye);
    // Needs a view that is not straight up or down, where the cross product is zero and Unit would
    // divide by zero. The up vector needs no Unit, being the product of two perpendicular unit
    // vectors.
    const C3dVector right = Unit(Cross(C3dVector(0, 1, 0), forward));
    const C3dVector up = Cross(forward, right);
    // Three axes, then a position one unit ahead of the eye, the same length as focalDistance.
    const C3dVector rows[4] = {right, up, forward, eye + forward};
    projection.matrix.SetIdentity();
    for (int r = 0; r < 4; ++r) {
      projection.matrix.m[r][0] = rows[r].x;
      projection.matrix.m[r][1] = rows[r].y;
      projection.matrix.m[r][2] = rows[r].z;
    }
    projection.focalDistance = 1.0;
    projection.filmWidth = 0.9f;
    projection.filmHeight = 0.675f;
    job.SetCameraMatrix(projection.matrix);
  }

  // Runs the job's stages from scene bounds to enclosing objects before the first pixel is shaded.
  // A failed ASSERT leaves only this function, so Picture still returns its image, with the test
  // already marked as failed.
  void Render(CImage& picture) {
    ASSERT_TRUE(job.IsValid());
    ASSERT_TRUE(job.ComputeSceneBounds(true));
    ASSERT_TRUE(job.BuildAccelerator());
    ASSERT_EQ(job.PrepareMaterials(), 0);
    ASSERT_TRUE(job.ResetRayTree());
    ASSERT_EQ(PrepareJobSky(job), 0);
    C3dVector corner, eye;
    job.GetViewOrigin(corner, eye);
    ASSERT_TRUE(CRenderJob::CollectEnclosingObjects(job, eye));
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        float c[3];
        job.ShadePixel(c, eye, kWidth, kHeight, x, y, 1);
        // Packs the channels as 0xRRGGBB and drops fractions: 255, 128.7 and 3 give 0xFF8003. This
        // relies on values from 0 to 255.
        picture.SetPixel(x, y, (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | uint32_t(c[2]));
      }
  }

  CRenderSettings settings{CRenderSettings::kDefaultOptions};
  CCameraProjection projection;
  CObjectTable objects, lights;
  // Declared last, so it is destroyed first, while the members it points to still exist.
  CRenderJob job;
};

class SceneDocumentRenderTest : public ::testing::Test {
 protected:
  // The list must exist before BuildScene makes its picture there, and goes only after the test
  // body's documents are destroyed.
  SceneDocumentRenderTest() { EXPECT_EQ(C3dBaseTexture::CreatePictureList(), 0); }
  ~SceneDocumentRenderTest() override { C3dBaseTexture::DeletePictureList(); }

  // Gathers the document afresh on each call, so a change made between two calls shows; the moved
  // moon below depends on that.
  CImage Picture(CDocumentModel& document) {
    CImage picture(kWidth, kHeight);
    DocumentRender render(document.Elements());
    render.Render(picture);
    return picture;
  }

  CAppl appl;
  QuorlTempDir dir;
  CDocSettings settings;
};

size_t DistinctColours(const CImage& picture) {
  std::set<uint32_t> colours;
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x) colours.insert(picture.Pixel(x, y) & 0xFFFFFF);
  return colours.size();
}

// Both pictures must be at least kWidth by kHeight. The mask leaves the top byte out of the
// comparison.
size_t DifferingPixels(const CImage& a, const CImage& b) {
  size_t n = 0;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) n += (a.Pixel(x, y) & 0xFFFFFF) != (b.Pixel(x, y) & 0xFFFFFF);
  return n;
}

TEST_F(SceneDocumentRenderTest, AnOpenedDocumentRendersToTheSamePixels) {
  CDocumentModel first;
  BuildScene(first.Elements());
  const std::string path = dir.File("scene.tn3");
  ASSERT_EQ(SceneDocument::Save(first, settings, path), 0);
  CDocumentModel second;
  CDocSettings read;
  ASSERT_EQ(SceneDocument::Open(second, read, path, kLoadOpen), 0);

  const CImage before = Picture(first);
  const CImage after = Picture(second);
  // The picture shows objects, light and shade, not one flat colour.
  EXPECT_GT(DistinctColours(before), 20u);
  EXPECT_EQ(DifferingPixels(before, after), 0u);
  EXPECT_EQ(DifferingPixels(before, Picture(first)), 0u);  // and the render repeats itself

  // The comparison sees what the document holds: an object moved in the opened one shows.
  C3dElement* found = nullptr;
  ASSERT_EQ(second.Elements().FindNameFrom("Moon of the ring", found, false), 0);
  auto* moon = dynamic_cast<C3dObject*>(found);
  ASSERT_NE(moon, nullptr);
  // About 395 units from the eye, far away from the rest of the scene.
  moon->SetWorldPosition(C3dVector(-200.0, -200.0, -200.0));
  EXPECT_GT(DifferingPixels(before, Picture(second)), 0u);
}

}  // namespace
