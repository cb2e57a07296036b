// The moon phase control's shading, on its own: the shade ramp, the mask of a phase direction,
// the earthshine scale, the phase direction's movement across the rim and presses off the disc.
#include <gtest/gtest.h>

#include <cstdint>

#include "editors/skyfog/CMoonShade.h"
#include "quorl/CImage.h"

namespace {

// Pixels of the disc (radius r, centred) whose mask is fully lit.
int32_t LitPixels(const CImage& mask) {
  int32_t lit = 0;
  for (int32_t y = 0; y < mask.Height(); ++y)
    for (int32_t x = 0; x < mask.Width(); ++x)
      if ((mask.Pixel(x, y) >> 24) == 0xFF) ++lit;
  return lit;
}

TEST(MoonShade, RampFollowsTheSoftness) {
  CMoonShade shade;
  shade.Init(64, 100);
  for (int32_t k = 0; k < 256; ++k) ASSERT_EQ(shade.Ramp(k) >> 24, uint32_t(255 - k)) << k;
  shade.BuildRamp(1);
  // A sharp terminator: far below the linear ramp everywhere, and dark past its first entries.
  for (int32_t k = 1; k < 255; ++k) EXPECT_LT(shade.Ramp(k) >> 24, uint32_t(255 - k)) << k;
  for (int32_t k = 50; k < 256; ++k) EXPECT_LE(shade.Ramp(k) >> 24, 25u) << k;
  for (int32_t k = 100; k < 256; ++k) EXPECT_LE(shade.Ramp(k) >> 24, 1u) << k;
  EXPECT_GT(shade.Ramp(0) >> 24, 200u);
  for (int32_t k = 0; k < 256; ++k) EXPECT_EQ(shade.Ramp(k) & 0x00FFFFFFu, 0u);
}

TEST(MoonShade, TablesAndEarthshine) {
  CMoonShade shade;
  shade.Init(64, 50);
  EXPECT_EQ(shade.Radius(), 32);
  EXPECT_EQ(shade.Root(0), 1023);
  EXPECT_EQ(shade.Root(1023), 21);  // the root of 1048000 - 1024 x 1023 = 448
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
    EXPECT_GT(full, int32_t(3.0 * r * r));  // about pi r^2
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
