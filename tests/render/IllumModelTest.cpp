#include <gtest/gtest.h>

#include "TracerScene.h"
#include "render/CStdIllumModel.h"

using namespace tracer_test;

namespace {

// A white, purely diffuse record (diffuse 1, nothing else).
CShadeRecord WhiteDiffuse() {
  CShadeRecord s;
  for (int k = 0; k < 3; ++k) {
    s.diffuseColor[k] = 1.0f;
    s.ambientColor[k] = 1.0f;
    s.specularColor[k] = 1.0f;
    s.transColor[k] = 1.0f;
  }
  s.diffuse = 1.0;
  s.refract = 1.0;
  return s;
}

// A ray looking straight down at the point (0, 0, 0) of a surface facing +y, with no object
// (shadow rays then start at the point itself).
CRay DownAt(TracerScene& scene, const C3dVector& direction = C3dVector(0, -1, 0)) {
  CRay ray(nullptr, C3dVector(0, 5, 0), direction, CRGBColor(1, 1, 1), CRGBColor(1, 1, 1), 0.0, kInf, nullptr,
           nullptr, -1);
  ray.job = &scene.job;
  ray.stats = &scene.job.stats;
  ray.treeNode = &scene.job.MainContext().rayTree;
  ray.hitPoint = C3dVector(0, 0, 0);
  ray.normal = C3dVector(0, 1, 0);
  ray.shadingNormal = ray.normal;
  return ray;
}

CRGBColor Illuminate(CRay& ray, const CShadeRecord& s) {
  CRGBColor out;
  CStdIllumModel::Shared().Illuminate(ray, s, out);
  return out;
}

}  // namespace

TEST(IllumModel, TermsOfOneLight) {
  constexpr uint32_t kNoFalloff = C3dLight::kRenderNoFalloff;
  const struct {
    const char* what;
    C3dVector light;
    uint32_t flags;
    double transparency;
    double expected;
  } cases[] = {
      {"overhead, no fall-off", {0, 3, 0}, kNoFalloff, 0.0, 1.0},
      {"at 45 degrees", {3, 3, 0}, kNoFalloff, 0.0, std::sqrt(0.5)},
      {"fall-off with the distance plus one", {0, 3, 0}, 0, 0.0, 1.0 / 4.0},
      {"fall-off with its square", {0, 3, 0}, C3dLight::kRenderInverseSquare, 0.0, 1.0 / 16.0},
      {"behind an opaque surface", {0, -3, 0}, kNoFalloff, 0.0, 0.0},
      {"behind a half transparent surface", {0, -3, 0}, kNoFalloff, 0.5, 0.5},
  };
  for (const auto& c : cases) {
    TracerScene scene;
    scene.AddPointLight(c.light, 1.0, c.flags);
    scene.Prepare();
    CShadeRecord s = WhiteDiffuse();
    s.trans = c.transparency;
    CRay ray = DownAt(scene);
    const CRGBColor out = Illuminate(ray, s);
    EXPECT_NEAR(out.r, c.expected, 1e-6) << c.what;
    EXPECT_NEAR(out.b, c.expected, 1e-6) << c.what;
  }
}

TEST(IllumModel, WithoutDiffuseAndSpecularOnlyBehindAmbientAndNoShadowRays) {
  TracerScene scene;
  scene.settings.skyLightColour = CRGBColor(0.5f, 0.5f, 0.5f);
  scene.settings.skyValue1 = 0.8;
  scene.AddPointLight(C3dVector(0, 3, 0), 1.0, C3dLight::kRenderNoFalloff);
  scene.Prepare();
  CShadeRecord s = WhiteDiffuse();
  s.diffuse = 0.0;
  s.ambient = 0.5;
  CRay ray = DownAt(scene);
  ray.behindColour = CRGBColor(0.1f, 0.2f, 0.3f);
  const CRGBColor out = Illuminate(ray, s);
  EXPECT_NEAR(out.r, 0.1 + 0.5 * 0.8 * 0.5, 1e-6);
  EXPECT_NEAR(out.b, 0.3 + 0.5 * 0.8 * 0.5, 1e-6);
  EXPECT_EQ(scene.job.stats.shadowRays, 0u);
}

TEST(IllumModel, ShadowValueBlendsTheBlockedLight) {
  const struct {
    double shadowValue;
    double expected;
    uint64_t shadowRays;
  } cases[] = {{1.0, 1.0, 0}, {0.0, 0.0, 1}, {0.5, 0.25, 1}};  // 0.5: intensity and colour halfway each
  for (const auto& c : cases) {
    TracerScene scene;
    scene.settings.skyValue2 = c.shadowValue;
    scene.AddSphere(C3dVector(0, 1.5, 0), 0.5, Matte(1, 1, 1));  // between the point and the light
    scene.AddPointLight(C3dVector(0, 3, 0), 1.0, C3dLight::kRenderNoFalloff);
    scene.Prepare();
    CRay ray = DownAt(scene);
    const CRGBColor out = Illuminate(ray, WhiteDiffuse());
    EXPECT_NEAR(out.g, c.expected, 1e-6) << "shadow value " << c.shadowValue;
    EXPECT_EQ(scene.job.stats.shadowRays, c.shadowRays) << "shadow value " << c.shadowValue;
  }
}

TEST(IllumModel, HighlightsAndTheirColour) {
  TracerScene scene;
  C3dLight* light = scene.AddPointLight(C3dVector(3, 3, 0), 1.0, C3dLight::kRenderNoFalloff);
  light->SetColor(CRGBColor(0.5f, 1.0f, 1.0f));
  scene.Prepare();
  CShadeRecord s = WhiteDiffuse();
  s.diffuse = 0.0;
  s.specular = 0.8;
  // Exponent colour 1: exponent 0, the highlight covers the whole lit side even off the mirror
  // direction; a coloured light tints it by the square of its colour.
  for (int k = 0; k < 3; ++k) s.specExpColor[k] = 1.0f;
  CRay ray = DownAt(scene, C3dVector(0.6, -0.8, 0));
  const CRGBColor out = Illuminate(ray, s);
  EXPECT_NEAR(out.g, 0.8, 1e-6);
  EXPECT_NEAR(out.r, 0.8 * 0.25, 1e-6);
  // A sharp highlight seen off its mirror direction is (almost) nothing.
  for (int k = 0; k < 3; ++k) s.specExpColor[k] = 0.0f;
  CRay off = DownAt(scene);
  EXPECT_LT(Illuminate(off, s).g, 1e-6);
}

TEST(IllumModel, TransmissionReflectionAndRefractionFilter) {
  TracerScene scene;
  scene.Prepare();
  CShadeRecord s = WhiteDiffuse();
  s.diffuseColor[0] = 0.2f;
  s.transColor[1] = 0.5f;
  s.trans = 0.6;
  s.reflect = 0.1;
  CRay ray = DownAt(scene);
  CRGBColor colour;
  double amount = 0.0;

  // Refraction index 1: the filter is the transparency colour, the amount its value.
  CStdIllumModel::Shared().GetRefractionFilter(ray, s, colour, amount);
  EXPECT_FLOAT_EQ(colour.r, 1.0f);
  EXPECT_FLOAT_EQ(colour.g, 0.5f);
  EXPECT_DOUBLE_EQ(amount, 0.6);
  // A dense medium takes on the diffuse colour: index 2 gives e = 1 - e^-3.
  s.refract = 2.0;
  CStdIllumModel::Shared().GetRefractionFilter(ray, s, colour, amount);
  const double e = 1.0 - std::exp(-3.0);
  EXPECT_NEAR(colour.r, 1.0 + (0.2 - 1.0) * e, 1e-6);

  // Refraction coefficients: head-on a little transparency turns into reflection.
  const double k1 = 1.0 - std::exp(-10.0 * (2.0 - 1.0));
  s.refractTerms[CShadeRecord::kRefractK1] = s.refractTerms[CShadeRecord::kRefractK2] = k1;
  s.refractTerms[CShadeRecord::kRefractE1] = 0.8;
  s.refractTerms[CShadeRecord::kRefractE2] = 4.0;
  const double f = 0.6 * (1.0 + k1 * (std::pow(0.98, 0.8) - 1.0));
  CStdIllumModel::Shared().GetReflection(ray, s, colour, amount);
  EXPECT_NEAR(amount, 0.6 - f + 0.1, 1e-9);
  EXPECT_FLOAT_EQ(colour.r, 1.0f) << "no metallic tint";
  CStdIllumModel::Shared().GetTransmission(ray, s, colour, amount);
  EXPECT_NEAR(amount, f * (1.0 + k1), 1e-9);
  EXPECT_FLOAT_EQ(colour.g, 0.5f);

  // Metallic reflection takes the diffuse colour; exponent 0 gives F = the metallic value.
  s.metallic = 0.5;
  CStdIllumModel::Shared().GetReflection(ray, s, colour, amount);
  EXPECT_NEAR(colour.r, 1.0 - 0.5 * (1.0 - 0.2), 1e-6);
  EXPECT_NEAR(colour.g, 1.0, 1e-6);
}
