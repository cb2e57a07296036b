#include <gtest/gtest.h>

#include "TracerScene.h"

using namespace tracer_test;

// The camera inside a large glass ball (refraction index 1.5, a pink volume colour) sees the
// ground 10 units away: the ray's weight carries the medium's dimming and filter.
TEST(MediumTrace, CameraInsideGlassIsDimmedAndFilteredByDistance) {
  TracerScene scene(CRenderSettings::kDefaultOptions, 6);
  C3dBaseMaterial* glass = Matte(1, 1, 1);
  glass->SetRefract(1.5f);
  glass->VolumeColor()[1] = 0.5f;
  glass->VolumeColor()[2] = 0.5f;
  C3dObject* ball = scene.AddSphere(C3dVector(0, 0, 0), 50.0, glass);
  C3dObject* ground = scene.AddPlane(0.0, Matte(1, 1, 1));
  scene.Prepare();
  const C3dVector eye = scene.Eye();
  CRay ray = scene.TraceTowards(C3dVector(0, 0, eye.z + std::sqrt(99.0)));
  EXPECT_EQ(ray.mediumObject, ball);
  ASSERT_EQ(ray.hitObject, ground);
  ASSERT_NEAR(ray.hitT, 10.0, 1e-9);
  // e = e^-1; a = max(e, 1 - (1 - e) x 0.02 x 10) = 0.8736.
  const double a = std::max(std::exp(-1.0), 1.0 - (1.0 - std::exp(-1.0)) * 0.2);
  EXPECT_NEAR(ray.weight.r, a, 1e-6);
  EXPECT_NEAR(ray.weight.g, a * 0.5, 1e-6);
  // In the open air nothing changes.
  MoveTo(*ball, C3dVector(500, 0, 0));
  scene.Prepare();
  CRay open = scene.TraceTowards(C3dVector(0, 0, eye.z + std::sqrt(99.0)));
  EXPECT_EQ(open.mediumObject, nullptr);
  EXPECT_EQ(open.weight.r, 1.0f);
}
