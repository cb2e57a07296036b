// Along a ray: cloud shadows, fog, haze and the rainbow.
#include <gtest/gtest.h>

#include <vector>

#include <cmath>

#include "materials/C3dTexture.h"
#include "render/sky/SkyColorOps.h"
#include "SkyTestSupport.h"

namespace {

constexpr double kDegree = M_PI / 180.0;

CSkyRay Ray(const C3dVector& origin, const C3dVector& d) {
  CSkyRay ray;
  ray.origin = ray.eyePoint = origin;
  ray.direction = d * (1.0 / std::sqrt(Dot(d, d)));
  return ray;
}

// A sky whose low layer has the density of its cover alone (contrast 0, no turbulence).
std::unique_ptr<C3dBaseSky> CoveredSky(double cover, uint32_t layers) {
  auto sky = MakeSky();
  sky->SetFlags(0x1 | 0x2 | 0x10 | 0x1000 | layers);
  sky->SetCloudTexture(0, C3dTexture::Create());
  sky->SetCloudTexture(1, C3dTexture::Create());
  sky->Params().cover = cover;
  sky->Params().amplitude = 0.0;
  return sky;
}

TEST(SkyClouds, ShadowRaysLoseWhatTheLayersHold) {
  SunScene scene(C3dVector(0, 1, 0));
  const struct {
    double cover;
    uint32_t layers;
    C3dVector direction;
    double expected;
  } cases[] = {
      {0.25, 0x40, {0, 1, 0}, 0.75},   {0.25, 0x40, {std::sqrt(0.75), 0.5, 0}, 0.375},
      {0.25, 0x60, {0, 1, 0}, 0.5625},  // the slant and the density count once per layer
      {1.5, 0x40, {0, 1, 0}, 0.0},      // clamped to a full layer
      {0.25, 0x40, {1, -0.1, 0}, 1.0},  // downwards: no clouds
  };
  for (const auto& c : cases) {
    auto sky = CoveredSky(c.cover, c.layers);
    ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
    double transmission = 1.0;
    sky->GetCloudDensity(Ray(C3dVector(0, 0, 0), c.direction), transmission);
    EXPECT_NEAR(transmission, c.expected, 1e-12) << c.cover << " " << c.layers;
  }
  // No cloud shadows without flag 0x1000, or with the sky off.
  for (uint32_t drop : {0x1000u, 0x1u}) {
    auto sky = CoveredSky(0.25, 0x40);
    sky->SetFlags(sky->Flags() & ~drop);
    ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
    double transmission = 1.0;
    sky->GetCloudDensity(Ray(C3dVector(0, 0, 0), C3dVector(0, 1, 0)), transmission);
    EXPECT_EQ(transmission, 1.0) << drop;
  }
}

// Turbulence thins the clouds where its noise is low and leaves them where it is high: over a
// spread of rays it lets more through, never less, and it does not thin them all alike.
TEST(SkyClouds, TurbulenceThinsTheCloudsWhereItsNoiseIsLow) {
  SunScene scene(C3dVector(0, 1, 0));
  auto sky = CoveredSky(0.5, 0x40);
  std::vector<double> calm, windy;
  for (double turbulence : {0.0, 1.0}) {
    sky->Params().turbulenceInUse = turbulence;
    ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
    for (int i = 0; i < 64; ++i) {
      const CSkyRay up = Ray(C3dVector(3 + 37 * i, 0, 7 - 23 * i), C3dVector(0.1, 1, 0.2));
      double transmission = 1.0;
      sky->GetCloudDensity(up, transmission);
      (turbulence == 0.0 ? calm : windy).push_back(transmission);
    }
  }
  int thinned = 0, kept = 0;
  for (size_t i = 0; i < calm.size(); ++i) {
    EXPECT_GE(windy[i], calm[i] - 1e-12) << i;  // a thinner layer lets more through
    (windy[i] > calm[i] + 1e-6 ? thinned : kept) += 1;
  }
  EXPECT_GT(thinned, 0) << "the turbulence thinned no cloud";
  EXPECT_GT(kept, 0) << "the turbulence thinned every cloud alike";
}

// A sky with fog alone: no haze, no rainbow, the sun overhead.
std::unique_ptr<C3dBaseSky> FoggySky(double thickness, double amount) {
  auto sky = MakeSky();
  sky->SetFlags(0x1 | 0x2 | 0x80);
  sky->Params().hazeAmount = 0.0;
  sky->Params().fogThick = thickness;
  sky->Params().fogAmount = amount;
  sky->Params().fog = CRGBColor(0.5f, 0.5f, 0.5f);
  return sky;
}

TEST(SkyFog, AmountsAlongLevelRaysAtGroundHeight) {
  SunScene scene(C3dVector(0, 1, 0));
  const struct {
    double thickness, amount, t, fog;
  } cases[] = {
      {10.0, 1.0, 100.0, 1.0},  // q = 99.609375, all fog
      {10.0, 1.0, 0.3, 0.0},    // shorter than the fog start
      {10.0, 1.0, 0.390625, 0.0},
      {10.0, 1.0, 0.890625, 0.5},  // q = 0.5 over a blend of 1
      {10.0, 0.05, 2.0, 1.609375 * 0.5 / ((1.0 - 19.53125) * 0.05 + 19.53125)},
      {0.0, 1.0, 100.0, 0.0},  // no fog layer
      {10.0, 0.0, 100.0, 0.0},
  };
  for (const auto& c : cases) {
    auto sky = FoggySky(c.thickness, c.amount);
    ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
    CRGBColor result(1.0f, 0.0f, 0.0f);
    sky->ApplyFogAndHaze(Ray(C3dVector(0, 0, 0), C3dVector(1, 0, 0)), c.t, result);
    const CRGBColor expected = Lerped(CRGBColor(1.0f, 0.0f, 0.0f), CRGBColor(0.5f, 0.5f, 0.5f), c.fog);
    EXPECT_TRUE(ColorNear(result, expected, 1e-6)) << c.thickness << " " << c.amount << " " << c.t;
  }
}

TEST(SkyFog, ThinsWithHeightAndStaysOffInOrthographicViews) {
  SunScene scene(C3dVector(0, 1, 0));
  auto sky = FoggySky(10.0, 1.0);
  ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  CRGBColor above(1.0f, 0.0f, 0.0f);
  sky->ApplyFogAndHaze(Ray(C3dVector(0, 20, 0), C3dVector(1, 0, 0)), 100.0, above);
  EXPECT_TRUE(ColorNear(above, CRGBColor(1.0f, 0.0f, 0.0f), 0));  // above the layer
  CRGBColor half(1.0f, 0.0f, 0.0f);
  sky->ApplyFogAndHaze(Ray(C3dVector(0, 5, 0), C3dVector(1, 0, 0)), 1.390625, half);
  EXPECT_TRUE(ColorNear(half, Lerped(CRGBColor(1.0f, 0.0f, 0.0f), CRGBColor(0.5f, 0.5f, 0.5f), 0.5), 1e-6));
  for (uint32_t flag : {0x400u, 0x800u}) {
    sky->SetFlags(sky->Flags() | flag);
    CRGBColor kept(1.0f, 0.0f, 0.0f);
    sky->ApplyFogAndHaze(Ray(C3dVector(0, 0, 0), C3dVector(1, 0, 0)), 100.0, kept);
    EXPECT_TRUE(ColorNear(kept, CRGBColor(1.0f, 0.0f, 0.0f), 0)) << flag;
    sky->SetFlags(sky->Flags() & ~flag);
  }
}

TEST(SkyHaze, ExtinctionPerChannelOverTheDistance) {
  SunScene scene(C3dVector(0, 1, 0));
  auto sky = MakeSky();
  sky->SetFlags(0x1 | 0x2 | 0x80);
  sky->Params().hazeAmount = 0.0;
  ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  CRGBColor clear(0.2f, 0.4f, 0.6f);
  sky->ApplyFogAndHaze(Ray(C3dVector(0, 0, 0), C3dVector(1, 0, 0)), 1000.0, clear);
  EXPECT_TRUE(ColorNear(clear, CRGBColor(0.2f, 0.4f, 0.6f), 0));  // no haze: nothing changes

  sky->Params().hazeAmount = 0.4;
  ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  // White haze with the light overhead: red thins half as fast as green, blue four times.
  const double amount = 1.0 - std::exp(-2.4 * 0.4);
  const double r = (100.0 - 4.8828125) / (390.625 - 76.171875 * 0.4);
  const double ext[3] = {0.5 * amount, amount, 4.0 * amount};
  CRGBColor hazed(0.2f, 0.4f, 0.6f);
  sky->ApplyFogAndHaze(Ray(C3dVector(0, 0, 0), C3dVector(1, 0, 0)), 100.0, hazed);
  const double start[3] = {0.2, 0.4, 0.6};
  const float got[3] = {hazed.r, hazed.g, hazed.b};
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(got[k], start[k] + (1.0 - start[k]) * (1.0 - std::exp(-ext[k] * r)), 1e-6);
  // Within the haze start nothing changes; upward rays stop at half the cloud height.
  CRGBColor nearBy(0.2f, 0.4f, 0.6f);
  sky->ApplyFogAndHaze(Ray(C3dVector(0, 0, 0), C3dVector(1, 0, 0)), 4.0, nearBy);
  EXPECT_TRUE(ColorNear(nearBy, CRGBColor(0.2f, 0.4f, 0.6f), 0));
  CRGBColor up1(0.2f, 0.4f, 0.6f), up2(0.2f, 0.4f, 0.6f);
  sky->ApplyFogAndHaze(Ray(C3dVector(0, 0, 0), C3dVector(0, 1, 0)), 1000.0, up1);
  sky->ApplyFogAndHaze(Ray(C3dVector(0, 0, 0), C3dVector(0, 1, 0)), 36.1328125 / 2, up2);
  EXPECT_TRUE(ColorNear(up1, up2, 0));
}

// The sun low behind the viewer; a ray 42 degrees from the anti-solar point meets the primary bow
// at the middle of its width.
TEST(SkyRainbow, PrimaryBowAtFortyTwoDegrees) {
  const C3dVector towardsSun = C3dVector(0, 0.1, -1) * (1.0 / std::sqrt(1.01));
  SunScene scene(towardsSun);
  auto sky = MakeSky();
  sky->SetFlags(0x1 | 0x2 | 0x4000 | 0x10000000);  // rainbow with the ground cut, white light
  ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  const double antiElevation = -std::atan(0.1);
  auto at = [&](double angle) {
    const double e = antiElevation + angle * kDegree;
    CSkyRay ray = Ray(C3dVector(0, 1, 0), C3dVector(0, std::sin(e), std::cos(e)));
    CRGBColor result(0.0f, 0.0f, 0.0f);
    sky->ApplyFogAndHaze(ray, 1e9, result);
    return result;
  };
  double s = 0.35;
  s = 2 * s * s;
  const double g = (1.0 - std::exp(-8.0 * s / 0.35)) * 0.3;
  const CRGBColor expected = Lerped(CRGBColor(0.0f, 0.0f, 0.0f), Hls(s, 0.7, 0.8), g);
  EXPECT_TRUE(ColorNear(at(42.0), expected, 1e-5));
  EXPECT_TRUE(ColorNear(at(30.0), CRGBColor(0.0f, 0.0f, 0.0f), 0));
  EXPECT_TRUE(ColorNear(at(48.0), CRGBColor(0.0f, 0.0f, 0.0f), 0));  // no secondary bow asked for
  // The bow takes the light's colour with flag 0x4000000: white light of intensity 1.1255.
  sky->SetFlags(sky->Flags() | 0x4000000);
  CRGBColor lit = Hls(s, 0.7, 0.8);
  ScaleColor(lit, 1.1255);
  EXPECT_TRUE(ColorNear(at(42.0), Lerped(CRGBColor(0.0f, 0.0f, 0.0f), lit, g), 1e-5));
  // The secondary bow at 51 degrees, a third as strong at the middle of its width.
  sky->SetFlags((sky->Flags() & ~0x4000000u) | 0x8000000);
  const CRGBColor second = Lerped(CRGBColor(0.0f, 0.0f, 0.0f), Hls(0.35, 0.7, 0.8), 0.3 / 3.0);
  EXPECT_TRUE(ColorNear(at(51.0), second, 1e-5));
  // Below the ground height there is no bow.
  auto low = [&](double angle) {
    const double e = antiElevation - angle * kDegree;
    CSkyRay ray = Ray(C3dVector(0, 1, 0), C3dVector(0, std::sin(e), std::cos(e)));
    CRGBColor result(0.0f, 0.0f, 0.0f);
    sky->ApplyFogAndHaze(ray, 1e9, result);
    return result;
  };
  EXPECT_TRUE(ColorNear(low(42.0), CRGBColor(0.0f, 0.0f, 0.0f), 0));
  // With the sun below the horizon there is no rainbow at all.
  SunScene night(C3dVector(0, -0.1, -1));
  ASSERT_EQ(sky->PrepareRender(night.lights, nullptr), 0);
  EXPECT_TRUE(ColorNear(at(42.0), CRGBColor(0.0f, 0.0f, 0.0f), 0));
}

}  // namespace
