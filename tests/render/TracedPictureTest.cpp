#include <gtest/gtest.h>

#include "TracerScene.h"
#include "quorl/CImage.h"

using namespace tracer_test;

namespace {

// A red sphere standing on a grey plane, lit by the sun from the upper right (+x), ambient sky
// light 0.2: the sphere's shadow falls on the plane to its left.
struct SphereOnPlane : TracerScene {
  SphereOnPlane() {
    settings.skyLightColour = CRGBColor(0.2f, 0.2f, 0.2f);
    settings.skyValue1 = 1.0;
    C3dBaseMaterial* ground = Matte(0.5f, 0.5f, 0.5f);
    ground->ValueChannel(1).value = 0.25f;
    C3dBaseMaterial* ball = Matte(0.8f, 0.2f, 0.2f);
    ball->ValueChannel(1).value = 0.5f;
    plane = AddPlane(0.0, ground);
    sphere = AddSphere(C3dVector(0, 1, 0), 1.0, ball);
    AddSun(C3dVector(1, 1, 0));
  }
  C3dObject* plane;
  C3dObject* sphere;
};

const double kRoot2 = std::sqrt(2.0), kRoot3 = std::sqrt(3.0);

}  // namespace

TEST(TracedPicture, SphereOnPlaneLitBySunWithItsShadow) {
  SphereOnPlane scene;
  CImage picture(160, 120);
  ASSERT_TRUE(picture.IsValid());
  scene.Render(picture);

  // Expected colours (0..255): the plane lit at 45 degrees plus ambient, the plane in shadow with
  // ambient alone, the sphere where its normal faces both sun and eye, its dark side, the sky.
  const double lit = (0.5 / kRoot2 + 0.05) * 255, shade = 0.05 * 255;
  const double sphereCos = 2.0 / (kRoot3 * kRoot2);
  const struct {
    const char* what;
    C3dVector point;
    double r, g, b;
    double tolerance;
  } cases[] = {
      {"lit plane", {2.5, 0, 0}, lit, lit, lit, 1.5},
      {"plane in the sphere's shadow", {-1, 0, 0}, shade, shade, shade, 1.5},
      {"sphere facing the sun", C3dVector(0, 1, 0) + C3dVector(1, 1, -1) / kRoot3,
       (0.8 * sphereCos + 0.1) * 255, (0.2 * sphereCos + 0.1) * 255, (0.2 * sphereCos + 0.1) * 255, 12.0},
      {"sphere's dark side", C3dVector(0, 1, 0) + C3dVector(-1, 0, -1) / kRoot2, 25.5, 25.5, 25.5, 1.5},
      {"sky above the horizon", {0, 6, 20}, 0, 0, 0, 0.5},
  };
  for (const auto& c : cases) {
    int32_t x, y;
    scene.PixelOf(c.point, picture.Width(), picture.Height(), x, y);
    ASSERT_TRUE(x >= 0 && x < 160 && y >= 0 && y < 120) << c.what;
    const uint32_t p = picture.Pixel(x, y);
    EXPECT_NEAR(Red(p), c.r, c.tolerance) << c.what << " at " << x << ", " << y;
    EXPECT_NEAR(Green(p), c.g, c.tolerance) << c.what;
    EXPECT_NEAR(Blue(p), c.b, c.tolerance) << c.what;
  }
  // Across the sphere the colour follows the normal of the crossing seen through each pixel's
  // centre, worked out here on its own.
  const C3dVector eye = scene.Eye(), centre(0, 1, 0), sun = C3dVector(1, 1, 0) / kRoot2;
  int checked = 0;
  for (int32_t y = 30; y < 70; y += 3)
    for (int32_t x = 60; x < 100; x += 3) {
      const C3dVector film(((x + 0.5) / 160 - 0.5) * 4.0, 1.0 + (0.5 - (y + 0.5) / 120) * 3.0, -5.0);
      const C3dVector d = (film - eye) / std::sqrt(Dot(film - eye, film - eye));
      const C3dVector oc = eye - centre;
      const double b = Dot(oc, d), disc = b * b - (Dot(oc, oc) - 1.0);
      if (disc <= 0.0) continue;
      const C3dVector n = eye + d * (-b - std::sqrt(disc)) - centre;
      const double cosine = std::max(0.0, Dot(n, sun));
      const uint32_t p = picture.Pixel(x, y);
      EXPECT_NEAR(Red(p), (0.8 * cosine + 0.1) * 255, 1.01) << x << ", " << y;
      EXPECT_NEAR(Green(p), (0.2 * cosine + 0.1) * 255, 1.01) << x << ", " << y;
      ++checked;
    }
  EXPECT_GT(checked, 40);
  // One camera ray per pixel, and one shadow ray per lit surface pixel at most.
}

TEST(TracedPicture, SameSceneGivesTheSamePixelsEveryTime) {
  SphereOnPlane scene;
  CImage first(64, 48), second(64, 48);
  scene.Render(first);
  scene.Render(second);
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t x = 0; x < 64; ++x) ASSERT_EQ(first.Pixel(x, y), second.Pixel(x, y)) << x << ", " << y;
}

TEST(TracedPicture, ExactColoursAlongSingleRays) {
  SphereOnPlane scene;
  scene.Prepare();
  CRay lit = scene.TraceTowards(C3dVector(2.5, 0, 0));
  EXPECT_EQ(lit.hitObject, scene.plane);
  EXPECT_NEAR(lit.result.r, 0.5 / kRoot2 + 0.05, 1e-6);
  EXPECT_NEAR(lit.sunIntensity, 1.0, 1e-12);
  CRay shaded = scene.TraceTowards(C3dVector(-1, 0, 0));
  EXPECT_EQ(shaded.hitObject, scene.plane);
  EXPECT_NEAR(shaded.result.g, 0.05, 1e-6);
  CRay sky = scene.TraceTowards(C3dVector(0, 6, 20));
  EXPECT_EQ(sky.hitObject, nullptr);
  EXPECT_EQ(sky.result.r, 0.0f);
  EXPECT_EQ(sky.weight.r, 1.0f) << "the open air leaves the weight alone";
}
