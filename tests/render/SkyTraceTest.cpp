#include <gtest/gtest.h>

#include <memory>

#include "TracerScene.h"
#include "render/sky/C3dBaseSky.h"
#include "render/sky/CSkyRay.h"

using namespace tracer_test;

// A ray that leaves the scene takes the sky's colour for its direction; a hit is fogged by the
// sky over its path; without a sky the background is black.
TEST(SkyTrace, MissesTakeTheSkyColour) {
  TracerScene scene;
  std::unique_ptr<C3dBaseSky> sky(C3dBaseSky::Create());
  ASSERT_NE(sky, nullptr);
  scene.AddSun(C3dVector(1, 1, 0));
  ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  scene.settings.sky = sky.get();
  scene.Prepare();
  const C3dVector target(1, 5, 20);
  CRay ray = scene.TraceTowards(target);
  ASSERT_EQ(ray.hitObject, nullptr);
  CSkyRay expected;
  expected.origin = ray.origin;
  expected.direction = ray.direction;
  expected.eyePoint = ray.eyePoint;
  expected.tMin = ray.tMin;
  expected.tMax = ray.tMax;
  const CRGBColor colour = sky->GetSkyColor(expected);
  EXPECT_FLOAT_EQ(ray.result.r, colour.r);
  EXPECT_FLOAT_EQ(ray.result.b, colour.b);
  EXPECT_GT(colour.r + colour.g + colour.b, 0.0f);

  scene.settings.sky = nullptr;
  CRay black = scene.TraceTowards(target);
  EXPECT_EQ(black.result.r + black.result.g + black.result.b, 0.0f);
}
