// Volume march steps and the opacity of thick transparent surfaces.
#include <gtest/gtest.h>

#include "render/CVolumeShader.h"
#include "materials/C3dBaseMaterial.h"
#include "RenderTestScene.h"

namespace {

TEST(VolumeShader, MarchStepsFollowQualityAndDepth) {
  // Qualities within 1e-11 of zero, on either side, give the smallest step, 0.001, and quality 1
  // gives 1. Depth multiplies the step, with 0 counting as 1: quality 0.75 at depth 3 expects 3 x
  // 0.3687, and its tolerance triples too because the rounding in 0.3687 is multiplied with it.
  const struct {
    double quality;
    int32_t depth;
    double step;
    double tolerance;
  } cases[] = {
      {1.0, 0, 1.0, 1e-12},      {0.75, 0, 0.3687, 1e-4}, {0.5, 0, 0.0909, 1e-4},
      {0.1, 0, 0.00134, 1e-5},   {0.0, 0, 0.001, 1e-15},  {1e-11, 0, 0.001, 1e-15},
      {-1e-11, 0, 0.001, 1e-15}, {1.0, 1, 1.0, 1e-12},    {0.75, 3, 3 * 0.3687, 3e-4},
      {0.0, 2, 0.002, 1e-15},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(CVolumeShader::MarchStep(c.quality, c.depth), c.step, c.tolerance)
        << "quality " << c.quality << " depth " << c.depth;
}

// A box 4 x 2 x 2 about the origin whose material has transparency tm; paths along x.
TEST(VolumeShader, ThicknessOpacityGrowsWithThePathAndTheMaterial) {
  // With f the path's share of the box's length of 4, the rows where t equals tm fit (f / (0.55 +
  // 0.9 tm))^2, limited to 1: half the box at tm 0 gives (0.5 / 0.55)^2 = 0.826, and 40 units at
  // tm 1 give 47.6, so 1. A t above tm lowers the result, but not below 0; a t below tm raises it,
  // here from 0.25 to 0.7.
  const struct {
    const char* what;
    double tm, t, from, to;  // path along x, world units (the box spans -2 to 2)
    double opacity;
  } cases[] = {
      {"zero-length path", 0.5, 0.5, 0.0, 0.0, 0.0},
      {"quarter of the box", 0.5, 0.5, -1.0, 0.0, 0.0625},
      {"half the box", 0.5, 0.5, -2.0, 0.0, 0.25},
      {"whole box, middle transparency", 0.5, 0.5, -2.0, 2.0, 1.0},
      {"whole box, clear material", 1.0, 1.0, -2.0, 2.0, 4.0 / (2.9 * 2.9)},
      {"half, opaque material", 0.0, 0.0, -2.0, 0.0, 1.0 / (1.1 * 1.1)},
      {"texture makes it clearer", 0.5, 0.8, -2.0, 0.0, 0.0},
      {"texture makes it denser", 0.5, 0.2, -2.0, 0.0, 0.7},
      {"far beyond the box: capped", 1.0, 1.0, -20.0, 20.0, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RenderTestScene scene;
    C3dObject* box = scene.AddCube(C3dVector(-2, -1, -1), C3dVector(2, 1, 1));
    C3dBaseMaterial* material = C3dBaseMaterial::Create();
    ASSERT_NE(material, nullptr);
    material->ValueChannel(3).value = float(c.tm);
    box->SetMaterial(material);
    // Both ends share y and z, so the path's length is exactly to - from.
    const double o =
        CVolumeShader::ThicknessOpacity(C3dVector(c.from, 0.2, 0.1), C3dVector(c.to, 0.2, 0.1), *box, c.t);
    EXPECT_NEAR(o, c.opacity, 1e-6);
  }
}

}  // namespace
