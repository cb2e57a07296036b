// The moon phase control's shading, on its own: the shade ramp, the mask of a phase direction,
// the earthshine scale, the phase direction's movement across the rim and presses off the disc.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "editors/skyfog/CMoonShade.h"
#include "editors/skyfog/CSkyFogEditor.h"
#include "palettes/SkyFogSettings.h"
#include "quorl/CImage.h"

namespace {

// Pixels of the disc (radius r, centred) whose mask is more than half lit.
int32_t LitPixels(const CImage& mask) {
  int32_t lit = 0;
  for (int32_t y = 0; y < mask.Height(); ++y)
    for (int32_t x = 0; x < mask.Width(); ++x)
      if ((mask.Pixel(x, y) >> 24) > 0x80) ++lit;
  return lit;
}

// The shade of a light n.L is 255 x light^hardness, the hardness the render takes from the
// softness: linear at softness 100, a sharp terminator at softness 1.
TEST(MoonShade, RampFollowsTheSoftness) {
  const struct {
    int32_t softness, k;
    uint32_t shade;
  } rows[] = {{100, 0, 0},    {100, 1023, 255}, {100, 512, 128}, {100, 100, 25},
              {25, 256, 128}, {25, 1023, 255},  {1, 1, 128},     {1, 10, 160},
              {1, 0, 0},      {50, 512, 157},   {0, 512, 238},   {200, 512, 128}};
  CMoonShade shade;
  shade.Init(64, 100);
  for (const auto& r : rows) {
    shade.BuildRamp(r.softness);
    EXPECT_NEAR(double(shade.Ramp(r.k) >> 24), double(r.shade), 1.0) << r.softness << " at " << r.k;
    EXPECT_EQ(shade.Ramp(r.k) & 0x00FFFFFFu, 0u);
  }
  // Brighter with more light at every softness.
  for (int32_t softness : {1, 36, 100}) {
    shade.BuildRamp(softness);
    for (int32_t k = 1; k < CMoonShade::kTableSize; ++k) ASSERT_GE(shade.Ramp(k), shade.Ramp(k - 1)) << k;
  }
}

TEST(MoonShade, TablesAndEarthshine) {
  CMoonShade shade;
  shade.Init(64, 50);
  EXPECT_EQ(shade.Radius(), 32);
  // The render's normal across the disc: (q, cos(q pi/2)) made unit.
  const struct { int32_t i, depth, scale; } normals[] = {{0, 1024, 1024}, {256, 836, 1182}, {1023, 1, 1024}};
  for (const auto& n : normals) {
    EXPECT_NEAR(shade.NormalDepth(n.i), n.depth, 1) << n.i;
    EXPECT_NEAR(shade.NormalScale(n.i), n.scale, 1) << n.i;
  }
  const struct { int32_t earthshine, scale; } rows[] = {{100, 0}, {0, 255}, {50, 127}};
  for (const auto& r : rows) EXPECT_EQ(CMoonShade::EarthshineScale(r.earthshine), r.scale) << r.earthshine;
}

TEST(MoonShade, APhaseAtTheViewerLightsTheDiscAndAcrossTheRimItShrinks) {
  for (int32_t width : {32, 64}) {  // radius 16 and 32 reach the rim's square exactly
    SCOPED_TRACE(width);
    CMoonShade shade;
    shade.Init(width, 50);
    CImage mask(width, width);
    ASSERT_TRUE(mask.IsValid());
    mask.SetIVs(0);
    shade.DrawMask(mask, C3dVector(0, 0, -1));
    const int32_t full = LitPixels(mask);
    const int32_t r = width / 2;
    EXPECT_GT(full, int32_t(1.5 * r * r));  // most of pi r^2
    EXPECT_EQ(mask.Pixel(0, 0), 0u) << "a corner is outside the disc";
    // Dragged right until it crosses the rim: the far hemisphere, and less of the disc lit.
    C3dVector phase(0, 0, -1);
    int32_t steps = 0;
    while (phase.z <= 0 && steps < 300) phase = CMoonShade::MovePhaseVector(phase, 5, 0), ++steps;
    EXPECT_GT(phase.z, 0) << "crossed into the far hemisphere";
    EXPECT_NEAR(phase.x * phase.x + phase.y * phase.y + phase.z * phase.z, 1.0, 1e-9);
    mask.SetIVs(0);
    shade.DrawMask(mask, phase);
    const int32_t past = LitPixels(mask);
    EXPECT_LT(past, full / 2);
    const C3dVector further = CMoonShade::MovePhaseVector(phase, 20, 0);
    mask.SetIVs(0);
    shade.DrawMask(mask, further);
    EXPECT_LT(LitPixels(mask), past) << "the lit part keeps shrinking";
  }
}

// The mask lights the control's disc as the render lights the moon: at each place of the disc,
// max(0, n.L)^hardness with the render's normal n (u right, v up, depth cos(q pi/2)) and its
// light L = (-sin A cos B, -sin A sin B, cos A) for the phase angle A and tilt B.
TEST(MoonShade, TheMaskShadesTheDiscAsTheRenderShadesTheMoon) {
  constexpr int32_t kWidth = 64;
  constexpr double kRadians = 3.14159265358979323846 / 180.0, kHalfPi = 1.57079632679489661923;
  const struct {
    int32_t angle, tilt, softness;
  } rows[] = {{0, 0, 100},    {40, 0, 100},  {90, 0, 100}, {140, 0, 100}, {220, -30, 100},
              {270, 20, 100}, {320, 60, 49}, {160, 45, 1}, {90, 0, 16},   {20, -70, 64}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.angle << " degrees, tilt " << r.tilt << ", softness " << r.softness);
    CMoonShade shade;
    shade.Init(kWidth, r.softness);
    CImage mask(kWidth, kWidth);
    ASSERT_TRUE(mask.IsValid());
    mask.SetIVs(0);
    shade.DrawMask(mask, CSkyFogEditor::PhaseVectorFromAngles(r.angle, r.tilt, shade.Radius()));
    const double a = r.angle * kRadians, b = r.tilt * kRadians;
    const double hardness = MoonHardnessFromSoftness(r.softness);
    int32_t lit = 0, dark = 0;
    for (int32_t py = 2; py < kWidth - 2; py += 3)
      for (int32_t px = 2; px < kWidth - 2; px += 3) {
        const double u = double(px - kWidth / 2) / shade.Radius(),
                     v = double(kWidth / 2 - py) / shade.Radius();
        const double q = std::sqrt(u * u + v * v);
        if (q > 0.95) continue;
        const double depth = std::cos(q * kHalfPi), length = std::sqrt(q * q + depth * depth);
        const double light = std::max(
            0.0,
            (-std::sin(a) * std::cos(b) * u - std::sin(a) * std::sin(b) * v + std::cos(a) * depth) / length);
        // The phase direction passes through hundredths and the disc's integer steps: the mask
        // shows a light within 0.03 of the render's.
        const double low = 255.0 * std::pow(std::max(0.0, light - 0.03), hardness) - 2.0;
        const double high = 255.0 * std::pow(std::min(1.0, light + 0.03), hardness) + 2.0;
        const double got = double(mask.Pixel(px, py) >> 24);
        EXPECT_TRUE(got >= low && got <= high)
            << "at " << px << ", " << py << ": " << got << " for light " << light;
        ++(light > 0.0 ? lit : dark);
      }
    if (r.angle != 0) {
      EXPECT_GT(dark, 0);
    }
    EXPECT_GT(lit, 0);
  }
}

TEST(MoonShade, MovementStaysOnItsHemisphereInsideTheDisc) {
  const C3dVector front = CMoonShade::MovePhaseVector(C3dVector(0, 0, -1), 10, -20);
  EXPECT_NEAR(front.x, 0.1, 1e-6);
  EXPECT_NEAR(front.y, 0.2, 1e-6);  // up is positive
  EXPECT_LT(front.z, 0);
  const C3dVector back = CMoonShade::MovePhaseVector(C3dVector(0, 0, 1), 10, 0);
  EXPECT_NEAR(back.x, -0.1, 1e-6) << "on the far side the movement is mirrored";
  EXPECT_GT(back.z, 0);
}

TEST(MoonShade, OnlyPressesOnTheDiscCount) {
  const struct {
    int32_t x, y;
    bool on;
  } rows[] = {{32, 32, true}, {1, 1, false}, {63, 63, false}, {0, 32, true}, {62, 2, false}};
  for (const auto& r : rows) EXPECT_EQ(CMoonShade::PressOnDisc(r.x, r.y, 64), r.on) << r.x << ", " << r.y;
}

}  // namespace
