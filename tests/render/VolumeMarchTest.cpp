// The volume marches: amounts and colours of uniform flat volumes in closed form, the fade of the
// density beyond 100 units and the end of the march at 200, shadow rays, scattering under lights
// and their shadows, the lit gradient kind, and the volumetric atmosphere.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "materials/CShadeRecord.h"
#include "math/CRay.h"
#include "objects/C3dSphereLight.h"
#include "objects/C3dSunLight.h"
#include "render/CVolumeHost.h"
#include "render/CVolumeShader.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dLight.h"
#include "RenderTestScene.h"

namespace {

// Lights of fixed colour and intensity, shadows of a fixed amount, a fixed lit colour; records
// what the march asked.
class FakeVolumeHost : public CVolumeHost {
 public:
  bool TexturesOn() const override { return false; }
  void EvaluateTextures(C3dBaseMaterial&, CMaterialHit&, CShadeRecord&) override { ++evaluated; }
  uint32_t LightCount() const override { return uint32_t(lights.size()); }
  C3dLight* Light(uint32_t i) const override { return lights[i]; }
  void LightAt(C3dLight&, const C3dVector&, CRGBColor& colour, double& intensity) override {
    colour = lightColour;
    intensity = lightIntensity;
  }
  void ShadowRay(CRay& ray, C3dLight&, uint32_t, CRGBColor& colour, double& amount) override {
    shadowStarts.push_back(ray.hitPoint);
    shadowFromObject += ray.hitObject != nullptr;
    colour = CRGBColor(1.0f, 1.0f, 1.0f);
    amount = shadowAmount;
  }
  CRGBColor Illuminate(CRay& ray, C3dBaseMaterial&, CShadeRecord& shade) override {
    normals.push_back(ray.shadingNormal);
    points.push_back(ray.hitPoint);
    refracts.push_back(shade.refract);
    return litColour;
  }

  std::vector<C3dLight*> lights;
  CRGBColor lightColour{1.0f, 1.0f, 1.0f};
  double lightIntensity = 1.0;
  double shadowAmount = 1.0;
  CRGBColor litColour{0.2f, 0.4f, 0.6f};
  int evaluated = 0;
  int shadowFromObject = 0;
  std::vector<C3dVector> shadowStarts, normals, points;
  std::vector<double> refracts;
};

// A unit cube at the origin (density 1 everywhere) whose material has density value 1 - rho.
struct VolumeScene {
  explicit VolumeScene(double rho, const CRGBColor& colour = CRGBColor(0.5f, 0.25f, 1.0f)) {
    cube = scene.AddCube(C3dVector(-0.5, -0.5, -0.5), C3dVector(0.5, 0.5, 0.5));
    material = C3dBaseMaterial::Create();
    material->ValueChannel(7).value = float(1.0 - rho);
    float* c = material->ColorChannel(0).value;
    c[0] = colour.r;
    c[1] = colour.g;
    c[2] = colour.b;
    cube->SetMaterial(material);
  }
  // A ray along +x from the origin whose hit lies `length` units on (object units = world units).
  static CRay Segment(double length) {
    CRay ray = MakeRenderRay(C3dVector(0, 0, 0), C3dVector(1, 0, 0));
    ray.hitT = length;
    ray.hitPoint = C3dVector(length, 0, 0);
    return ray;
  }
  double March(CRay& ray, CVolumeShader::Kind kind, CRGBColor& colour) {
    double amount = -1.0;
    ray.hitObject = cube;
    CVolumeShader::ShadeVolume(ray, *cube, *material, kind, host, colour, amount);
    return amount;
  }

  RenderTestScene scene;
  C3dObject* cube;
  C3dBaseMaterial* material;
  FakeVolumeHost host;
};

const double kStep = CVolumeShader::MarchStep(0.75, 0);  // the default quality

TEST(VolumeMarch, UniformFlatVolumesAccumulateInClosedForm) {
  // Samples at 0, step, 2 step ... and at the end with the power of the last, shorter step: the
  // total power is 20 (L + step), so A = 1 - (1 - rho)^(20 (L + step)).
  const struct {
    double rho, length;
  } cases[] = {{0.01, 2.5}, {0.001, 10.0}, {0.02, 0.1}, {0.003, 3.0 * kStep}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "rho " << c.rho << " length " << c.length);
    VolumeScene v(c.rho);
    CRay ray = VolumeScene::Segment(c.length);
    CRGBColor colour;
    const double amount = v.March(ray, CVolumeShader::kFlat, colour);
    const double rho = 1.0 - double(float(1.0 - c.rho));  // the density value is stored as a float
    const double expected = 1.0 - std::pow(1.0 - rho, 20.0 * (c.length + kStep));
    EXPECT_NEAR(amount, expected, 1e-6);
    EXPECT_NEAR(colour.r, 0.5 * expected, 1e-6) << "the colour is the material's, weighted";
    EXPECT_NEAR(colour.g, 0.25 * expected, 1e-6);
    EXPECT_NEAR(colour.b, expected, 1e-6);
  }
}

TEST(VolumeMarch, DegenerateSegmentsAndDensities) {
  {
    VolumeScene v(0.5);
    CRay ray = VolumeScene::Segment(0.0);
    CRGBColor colour;
    EXPECT_EQ(v.March(ray, CVolumeShader::kFlat, colour), 0.0) << "a segment of length 0";
    EXPECT_EQ(colour.r, 0.0f);
    ray.shadow = 1;
    EXPECT_EQ(v.March(ray, CVolumeShader::kFlat, colour), 0.0);
    EXPECT_EQ(colour.r, 1.0f) << "white for a shadow ray";
  }
  {
    VolumeScene v(0.0);  // density value 1: no sample contributes
    CRay ray = VolumeScene::Segment(5.0);
    CRGBColor colour;
    EXPECT_EQ(v.March(ray, CVolumeShader::kFlat, colour), 0.0);
    EXPECT_EQ(colour.b, 0.0f);
  }
  {
    VolumeScene v(0.9);  // dense: saturates and stops
    CRay ray = VolumeScene::Segment(50.0);
    CRGBColor colour;
    EXPECT_EQ(v.March(ray, CVolumeShader::kFlat, colour), 1.0);
    EXPECT_NEAR(colour.b, 1.0, 1e-3);
    EXPECT_LE(colour.b, 1.0f);
  }
}

TEST(VolumeMarch, DepthCoarsensTheStep) {
  VolumeScene v(0.01);
  CRay ray = VolumeScene::Segment(2.5);
  ray.depth = 3;
  CRGBColor colour;
  const double amount = v.March(ray, CVolumeShader::kFlat, colour);
  EXPECT_NEAR(amount, 1.0 - std::pow(0.99, 20.0 * (2.5 + 3.0 * kStep)), 1e-6);
}

TEST(VolumeMarch, DensityFadesBeyondHundredUnitsAndTheMarchEndsAtTwoHundred) {
  // Thin enough that the amount is nearly the integral of the density along the march.
  VolumeScene v(1e-6);
  auto amountOver = [&](double length) {
    CRay ray = VolumeScene::Segment(length);
    CRGBColor colour;
    return v.March(ray, CVolumeShader::kFlat, colour);
  };
  const double a100 = amountOver(100.0), a150 = amountOver(150.0), a200 = amountOver(200.0);
  // From 100 on the density falls linearly to 0 at 200: half of it at 150.
  EXPECT_NEAR(a150 / a100, 137.5 / 100.0, 0.01);
  EXPECT_NEAR(a200 / a100, 150.0 / 100.0, 0.01);
  EXPECT_EQ(amountOver(250.0), amountOver(1000.0)) << "nothing beyond 200 is sampled";
  CRay open = MakeRenderRay(C3dVector(0, 0, 0), C3dVector(1, 0, 0));  // no hit, infinite interval
  CRGBColor colour;
  double amount = 0.0;
  CVolumeShader::ShadeVolume(open, *v.cube, *v.material, CVolumeShader::kFlat, v.host, colour, amount);
  EXPECT_EQ(amount, amountOver(1000.0)) << "towards a point a million units away, stopping at 200";
}

TEST(VolumeMarch, ShadowRaysGetWhiteAndTheAmountOrNothingFromScattering) {
  VolumeScene v(0.3);
  CRay ray = VolumeScene::Segment(3.0);
  ray.shadow = 1;
  CRGBColor colour;
  const double flat = v.March(ray, CVolumeShader::kFlat, colour);
  EXPECT_GT(flat, 0.9);
  EXPECT_EQ(colour.r, 1.0f);
  EXPECT_EQ(colour.g, 1.0f) << "the shadow is dimmed without tint";
  const double gradient = v.March(ray, CVolumeShader::kGradient, colour);
  EXPECT_EQ(gradient, flat) << "unlit for shadow rays";
  EXPECT_TRUE(v.host.normals.empty());
  EXPECT_EQ(v.March(ray, CVolumeShader::kScattering, colour), 0.0) << "a glow never shadows";
  EXPECT_EQ(colour.b, 1.0f);
}

TEST(VolumeMarch, ScatteringGlowsWithTheLightThatReachesEachSample) {
  VolumeScene v(0.001, CRGBColor(1.0f, 1.0f, 0.5f));
  std::unique_ptr<C3dObject> lamp(C3dSphereLight::Create());
  lamp->SetRenderFlags(C3dLight::kRenderIsLight | C3dLight::kRenderNoFalloff, true);
  v.host.lights.push_back(static_cast<C3dLight*>(lamp.get()));
  v.host.lightColour = CRGBColor(1.0f, 0.5f, 1.0f);
  v.host.lightIntensity = 10.0;
  CRay ray = VolumeScene::Segment(2.0);
  ray.hitObject = v.cube;
  const C3dVector hitPoint = ray.hitPoint;
  CRGBColor colour;
  const double lit = v.March(ray, CVolumeShader::kScattering, colour);
  // Per sample the opacity is 0.09 x 10 x rho, and the colour the material's times the light's.
  EXPECT_NEAR(lit, 1.0 - std::pow(1.0 - 0.9 * 0.001, 10.0 * (2.0 + kStep)), 1e-6);
  EXPECT_NEAR(colour.g, 0.5 * lit, 1e-6);
  EXPECT_NEAR(colour.b, 0.5 * lit, 1e-6);
  ASSERT_FALSE(v.host.shadowStarts.empty());
  EXPECT_NEAR(v.host.shadowStarts[1].x, kStep, 1e-9) << "shadow rays start at the samples";
  EXPECT_EQ(v.host.shadowFromObject, 0) << "from no object";
  EXPECT_EQ(ray.hitPoint.x, hitPoint.x) << "the ray's hit is restored";
  EXPECT_EQ(ray.hitObject, v.cube);

  v.host.shadowAmount = 0.5;
  const double shaded = v.March(ray, CVolumeShader::kScattering, colour);
  EXPECT_NEAR(shaded, 1.0 - std::pow(1.0 - 0.45 * 0.001, 10.0 * (2.0 + kStep)), 1e-6);
  lamp->SetRenderFlags(C3dLight::kRenderIsLight, false);
  EXPECT_EQ(v.March(ray, CVolumeShader::kScattering, colour), 0.0) << "a light that is off gives nothing";
}

TEST(VolumeMarch, GradientSamplesAreLitWithNormalsTowardsThinnerDensity) {
  RenderTestScene scene;
  // Density 1 at the centre, 0 at r = 4, rising steeply inside the surface: the ray runs close
  // under it, where the density still changes.
  C3dObject* sphere = scene.AddSphere(C3dVector(0, 0, 0), 4.0);
  C3dBaseMaterial* material = C3dBaseMaterial::Create();
  material->ValueChannel(7).value = 0.999f;
  sphere->SetMaterial(material);
  FakeVolumeHost host;
  CRay ray = MakeRenderRay(C3dVector(-0.8, 3.9, 0), C3dVector(1, 0, 0));
  ray.hitObject = sphere;
  ray.hitPoint = C3dVector(0.8, 3.9, 0);
  ray.normal = ray.shadingNormal = C3dVector(0, 0, 1);
  CRGBColor colour;
  double amount = 0.0;
  CVolumeShader::ShadeVolume(ray, *sphere, *material, CVolumeShader::kGradient, host, colour, amount);
  ASSERT_EQ(host.normals.size(), 3u) << "samples at 0, one step and the end";
  for (size_t i = 0; i < host.normals.size(); ++i) {
    const C3dVector& p = host.points[i];
    const C3dVector& n = host.normals[i];
    const double radial = (p.x * n.x + p.y * n.y + p.z * n.z) / std::sqrt(p.LengthSq());
    EXPECT_NEAR(radial, 1.0, 0.01) << "outward, where the density thins";
    EXPECT_EQ(host.refracts[i], 1.0);
  }
  EXPECT_GT(amount, 0.0);
  EXPECT_NEAR(colour.b / colour.r, 3.0, 1e-4) << "the lit colour, weighted";
  EXPECT_EQ(ray.shadingNormal.z, 1.0) << "the ray's hit is restored";
  EXPECT_EQ(ray.hitPoint.x, 0.8);
}

TEST(VolumeMarch, TheAtmosphereSumsTheLightAlongTheFirst64Units) {
  std::unique_ptr<C3dObject> sun(C3dSunLight::Create());
  std::unique_ptr<C3dObject> lamp(C3dSphereLight::Create());
  for (C3dObject* l : {sun.get(), lamp.get()})
    l->SetRenderFlags(C3dLight::kRenderIsLight | C3dLight::kRenderNoFalloff | C3dLight::kRenderNoShadows,
                      true);
  const struct {
    const char* what;
    C3dObject* light;
    double pathLength, hitT;
    bool hit;
    double value;  // 1.2 x 2b x the sum of (1 - s / 64) over the samples, / 2n; b = 0.5, n = 500
  } cases[] = {
      {"sun, open path", sun.get(), 0.0, 0.0, false, 1.2 * 250.5 / 1000.0},
      {"lamp, boosted", lamp.get(), 0.0, 0.0, false, 2.4 * 1.2 * 250.5 / 1000.0},
      {"sun, hit at 31.95", sun.get(), 0.0, 31.95, true, 1.2 * 187.75 / 1000.0},
      {"path already beyond 64", sun.get(), 70.0, 0.0, false, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeVolumeHost host;
    host.lights.push_back(static_cast<C3dLight*>(c.light));
    CRay ray = MakeRenderRay(C3dVector(0, 0, 0), C3dVector(0, 0, 1));
    ray.pathLength = c.pathLength;
    ray.hitT = c.hitT;
    RenderTestScene scene;
    if (c.hit) ray.hitObject = scene.AddCube(C3dVector(-1, -1, 31), C3dVector(1, 1, 33));
    CRGBColor colour;
    double amount = 0.0;
    CVolumeShader::ShadeVolumetricSky(ray, 500, 0.5, host, colour, amount);
    EXPECT_EQ(amount, 1.0);
    EXPECT_NEAR(colour.r, c.value, 1e-5);
  }
  FakeVolumeHost host;
  CRay shadow = MakeRenderRay(C3dVector(0, 0, 0), C3dVector(0, 0, 1));
  shadow.shadow = 1;
  CRGBColor colour;
  double amount = 1.0;
  CVolumeShader::ShadeVolumetricSky(shadow, 500, 0.5, host, colour, amount);
  EXPECT_EQ(amount, 0.0);
  EXPECT_EQ(colour.r, 1.0f);
}

}  // namespace
