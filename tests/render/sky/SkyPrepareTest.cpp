// Preparing the sky for a render: the colours that follow the sun's elevation, the moon, the
// clouds, the light the sun object is given, the cloud planes, the sky light and the star table.
#include <gtest/gtest.h>

#include <cmath>

#include "math/C3dMatrix.h"
#include "render/sky/CStarTable.h"
#include "SkyTestSupport.h"

namespace {

const CRGBColor kWhite(1.0f, 1.0f, 1.0f);

TEST(SkyPrepare, SunAtTheZenith) {
  SunScene scene(C3dVector(0, 1, 0));
  scene.sun->SetIntensity(2.0);
  auto sky = MakeSky();  // soft mode
  // With no haze the horizon factor comes out as exactly 0, which lets the test compare it without
  // a tolerance.
  sky->Params().hazeAmount = 0.0;
  ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  const CSkyPrepared& p = sky->Prepared();
  EXPECT_TRUE(ColorNear(p.zenith, Hls(145.0 / 255, 128.0 / 255, 240.0 / 255), 1e-6));
  CRGBColor glow = Hls(160.0 / 255, 200.0 / 255, 1.0);
  // The glow is the mean of the tinted colour and white, channel by channel, so it can never be
  // darker than 0.5.
  glow = CRGBColor((glow.r + 1) / 2, (glow.g + 1) / 2, (glow.b + 1) / 2);
  EXPECT_TRUE(ColorNear(p.sunGlow, glow, 1e-6));
  EXPECT_TRUE(ColorNear(p.horizon, kWhite, 1e-6));
  EXPECT_EQ(p.sunGlowExponent, 3.0);
  EXPECT_EQ(p.moonGlowExponent, 3.0);
  EXPECT_EQ(p.horizonFactor, 0.0);
  // The moon is below the horizon: no glow and no disc, rather than negative light.
  EXPECT_TRUE(ColorNear(p.moonGlow, CRGBColor(0.0f, 0.0f, 0.0f), 0));
  EXPECT_TRUE(ColorNear(p.moonDisc, CRGBColor(0.0f, 0.0f, 0.0f), 0));
  // The noon low clouds: very nearly four times the cumulus colour.
  EXPECT_TRUE(ColorNear(p.lowCloud, CRGBColor(3.2f, 3.2f, 3.2f), 1e-3));
  EXPECT_TRUE(ColorNear(p.highCloud, kWhite, 0));
  // The sun lights the scene from above with its disc colour.
  EXPECT_EQ(scene.sun->LightDirection().y, 1.0);
  EXPECT_TRUE(ColorNear(scene.sun->LightColor(), kWhite, 0));
  // PrepareRender writes its result into the sun object as well as into the prepared data; the two
  // must agree at 2.0 * 1.1255 = 2.251.
  EXPECT_DOUBLE_EQ(scene.sun->LightIntensity(), 2.0 * 1.1255);
  EXPECT_DOUBLE_EQ(p.lightIntensity, 2.0 * 1.1255);
}

TEST(SkyPrepare, SunOnTheHorizonInDarkModeGivesARedGlow) {
  SunScene scene(C3dVector(1, 0, 0));
  auto sky = MakeSky();
  // This replaces the default flags entirely: 0x4 takes the place of the soft mode's 0x2.
  sky->SetFlags(0x1 | 0x4 | 0x80);
  sky->Params().hazeAmount = 1.0;  // h = 0.2
  ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  const CSkyPrepared& p = sky->Prepared();
  // Hue 0 with lightness 140/255 and full saturation is about (1, 0.098, 0.098). Averaging with
  // white gives about (1, 0.549, 0.549), a red that is clearly pale.
  const CRGBColor red = Hls(0.0, 140.0 / 255, 1.0);
  EXPECT_TRUE(ColorNear(p.sunGlow, CRGBColor((red.r + 1) / 2, (red.g + 1) / 2, (red.b + 1) / 2), 1e-6));
  EXPECT_GT(p.sunGlow.r, p.sunGlow.g);
  // The exponent is 9.6 here against 3 for the soft zenith case.
  EXPECT_NEAR(p.sunGlowExponent, 4.0 + 6.0 - 0.4, 1e-12);
  EXPECT_NEAR(p.horizonFactor, 0.1, 1e-12);
  EXPECT_TRUE(ColorNear(p.horizon, CRGBColor(1.0f, 0.0f, 0.0f), 0));
}

TEST(SkyPrepare, SunBelowTheHorizonHandsTheLightToTheMoon) {
  // sqrt(0.75) with -0.5 makes a unit vector, so y can be read directly as the sine of the
  // elevation, 30 degrees below the horizon. The moon stands opposite, at y = +0.5.
  SunScene scene(C3dVector(std::sqrt(0.75), -0.5, 0));
  auto sky = MakeSky();
  ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  const CSkyPrepared& p = sky->Prepared();
  // The horizon's red has halved from the 1.0 it has with the sun at y = 0.
  EXPECT_TRUE(ColorNear(p.horizon, CRGBColor(0.5f, 0.0f, 0.0f), 1e-7));
  EXPECT_TRUE(ColorNear(p.moonGlow, CRGBColor(0.25f, 0.25f, 0.3125f), 1e-7));
  EXPECT_TRUE(ColorNear(p.moonDisc, CRGBColor(0.25f, 0.25f, 0.3125f), 1e-7));
  EXPECT_NEAR(p.cloudLightDirection.y, 0.5, 1e-12);
  EXPECT_TRUE(ColorNear(p.cloudLight, p.moonDisc, 0));
  // At night the sun object serves as the moon's light: it gets the negated direction and the
  // moon's disc colour, and the clouds are lit by the same colour.
  EXPECT_NEAR(scene.sun->LightDirection().x, -std::sqrt(0.75), 1e-12);
  EXPECT_NEAR(scene.sun->LightDirection().y, 0.5, 1e-12);
  EXPECT_TRUE(ColorNear(scene.sun->LightColor(), p.moonDisc, 0));
  EXPECT_TRUE(ColorNear(p.highCloud, p.moonDisc, 0));  // m = 0.5 >= 0.25
  // Night darkens the low clouds to 0.625 of their tinted colour.
  EXPECT_LT(p.lowCloud.r, 0.8f * 0.625f + 0.01f);
}

TEST(SkyPrepare, MoonGlowIsNeverNegative) {
  // Steps of 0.125 are exact in binary, so the loop really reaches y = 1 and covers 17 elevations.
  // For positive y the moon is below the horizon, where a glow scaled by its height would turn
  // negative if it were not held at 0.
  for (double y = -1.0; y <= 1.0; y += 0.125) {
    SunScene scene(C3dVector(std::sqrt(1.0 - y * y), y, 0));
    auto sky = MakeSky();
    ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
    const CSkyPrepared& p = sky->Prepared();
    for (const CRGBColor* c : {&p.moonGlow, &p.moonDisc, &p.skyLight, &p.highCloud}) {
      EXPECT_GE(c->r, 0.0f) << y;
      EXPECT_GE(c->g, 0.0f) << y;
      EXPECT_GE(c->b, 0.0f) << y;
    }
  }
}

TEST(SkyPrepare, CloudPlanesAndOffsets) {
  SunScene scene(C3dVector(0, 1, 0));
  auto sky = MakeSky();
  sky->Params().skyLevel = 100.0;
  sky->Params().cloudX = 8.0;
  sky->Params().cloudZ = -4.0;
  ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  // Without the camera flags, the depth of the low layer equals its height, and the high layer
  // lies 24.4140625 above it.
  EXPECT_EQ(sky->Prepared().lowCloudHeight, 100.0);
  EXPECT_EQ(sky->Prepared().highCloudHeight, 100.0 + 24.4140625);
  EXPECT_EQ(sky->Prepared().lowCloudDepth, 100.0);
  // The high clouds drift at half the rate of the low ones: (8, -4) becomes (4, -2).
  EXPECT_EQ(sky->Prepared().highCloudOffset[0], 4.0);
  EXPECT_EQ(sky->Prepared().highCloudOffset[1], -2.0);
  EXPECT_DOUBLE_EQ(sky->Prepared().cloudScale, 0.25 * 0.00256);

  // With these flags the layers are placed relative to the camera, though their spacing stays the
  // same: 34.1796875 - 9.765625 = 24.4140625.
  sky->SetFlags(sky->Flags() | 0x400000 | 0x80000);
  C3dMatrix camera;
  camera.SetIdentity();
  camera.Translate(3.0, 5.0, 7.0);
  ASSERT_EQ(sky->PrepareRender(scene.lights, &camera), 0);
  EXPECT_EQ(sky->Prepared().lowCloudDepth, 9.765625);
  EXPECT_EQ(sky->Prepared().highCloudDepth, 34.1796875);
  EXPECT_EQ(sky->Prepared().lowCloudOffset[0], 8.0 - 3.0);
  EXPECT_EQ(sky->Prepared().lowCloudOffset[1], -4.0 - 7.0);
  // Only the drift is halved, not the camera's position: 8 / 2 - 3 = 1, whereas halving after the
  // subtraction would give 2.5.
  EXPECT_EQ(sky->Prepared().highCloudOffset[0], 4.0 - 3.0);
}

// A camera matrix from its forward and up axes (right = up x forward, as the camera draws).
C3dMatrix CameraLooking(const C3dVector& forward, const C3dVector& up) {
  C3dMatrix m;
  m.SetIdentity();
  // The axes go into the rows of the matrix. Forward and up must be perpendicular unit vectors, or
  // right would not have length 1; forward +z with up +y gives the identity.
  const C3dVector right = Cross(up, forward);
  const C3dVector rows[3] = {right, up, forward};
  for (int i = 0; i < 3; ++i) {
    m.m[i][0] = rows[i].x;
    m.m[i][1] = rows[i].y;
    m.m[i][2] = rows[i].z;
  }
  return m;
}

TEST(SkyPrepare, SunFollowsTheCamerasHeadingButKeepsItsHeightWithFlag0x200) {
  const double c = std::sqrt(0.5);
  // The sun is given relative to the camera's heading, the forward axis flattened onto the ground.
  // Turning to +x moves the 0.8 from z to x, while tilt and roll change nothing. Looking straight
  // up or down, forward has no ground part, so the heading comes from up: its own direction when
  // looking down, the opposite when looking up.
  const C3dVector sun = C3dVector(0.0, 0.6, 0.8);  // 0.8 ahead of the camera, 0.6 up
  const struct {
    const char* camera;
    C3dMatrix matrix;
    C3dVector expected;
  } cases[] = {
      {"level, looking along +z", CameraLooking({0, 0, 1}, {0, 1, 0}), {0.0, 0.6, 0.8}},
      {"level, turned to +x", CameraLooking({1, 0, 0}, {0, 1, 0}), {0.8, 0.6, 0.0}},
      {"level, turned to -z", CameraLooking({0, 0, -1}, {0, 1, 0}), {0.0, 0.6, -0.8}},
      {"tilted up 45 degrees", CameraLooking({0, c, c}, {0, c, -c}), {0.0, 0.6, 0.8}},
      {"tilted down 45 degrees, turned to +x", CameraLooking({c, -c, 0}, {c, c, 0}), {0.8, 0.6, 0.0}},
      {"straight down, its top towards -x", CameraLooking({0, -1, 0}, {-1, 0, 0}), {-0.8, 0.6, 0.0}},
      {"straight up, its top towards -x", CameraLooking({0, 1, 0}, {-1, 0, 0}), {0.8, 0.6, 0.0}},
      {"rolled on its side", CameraLooking({0, 0, 1}, {1, 0, 0}), {0.0, 0.6, 0.8}},
      {"stretched two times along x",
       [] {
         C3dMatrix m;
         m.SetIdentity();
         m.Scale(2.0, 1.0, 1.0);
         return m;
       }(),
       {0.0, 0.6, 0.8}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.camera);
    SunScene scene(sun);
    auto sky = MakeSky();
    sky->SetFlags(sky->Flags() | 0x200u);
    ASSERT_EQ(sky->PrepareRender(scene.lights, &t.matrix), 0);
    const C3dVector& s = sky->Prepared().sunDirection;
    EXPECT_NEAR(s.x, t.expected.x, 1e-12);
    EXPECT_NEAR(s.y, t.expected.y, 1e-12);
    EXPECT_NEAR(s.z, t.expected.z, 1e-12);
    // Without the flag the sun stands where it was set, whatever the camera.
    sky->SetFlags(sky->Flags() & ~0x200u);
    // The same sky and sun are prepared a second time, so this also shows that the turned
    // direction was not left behind in the scene.
    ASSERT_EQ(sky->PrepareRender(scene.lights, &t.matrix), 0);
    EXPECT_EQ(sky->Prepared().sunDirection.x, sun.x);
    EXPECT_EQ(sky->Prepared().sunDirection.z, sun.z);
  }
}

TEST(SkyPrepare, SkyLightByMode) {
  SunScene scene(C3dVector(0, 1, 0));
  auto sky = MakeSky();
  // A dome colour alone gives no sky light: the default flags lack 0x100, so the first result is
  // black.
  sky->Params().dome = CRGBColor(0.2f, 0.4f, 0.6f);
  ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  EXPECT_TRUE(ColorNear(sky->Prepared().skyLight, CRGBColor(0.0f, 0.0f, 0.0f), 0));
  sky->SetFlags(0x1 | 0x8 | 0x100);
  ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  EXPECT_TRUE(ColorNear(sky->Prepared().skyLight, CRGBColor(0.2f, 0.4f, 0.6f), 0));
  sky->SetFlags(0x1 | 0x2 | 0x100);
  ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  const CSkyPrepared& p = sky->Prepared();
  // The two 0.2 factors are unrelated. The first divides by the total weight 2 + 1 + 1 + 1 = 5,
  // the second is the dome's red. If the four colours all had red 0.8, their mean would be 0.8 and
  // the result (0.8 + 0.2) * 0.5 = 0.5.
  const double r = ((2 * p.zenith.r + p.sunGlow.r + p.lowCloud.r + p.cloudLight.r) * 0.2 + 0.2) * 0.5;
  EXPECT_NEAR(p.skyLight.r, r, 1e-6);
}

TEST(SkyPrepare, WithoutASunNothingChanges) {
  auto sky = MakeSky();
  CObjectTable none;
  const CSkyPrepared before = sky->Prepared();
  // A height of 500 would show at once in lowCloudHeight. Without a sun the call still returns 0
  // but leaves the previous results standing.
  sky->Params().skyLevel = 500.0;
  ASSERT_EQ(sky->PrepareRender(none, nullptr), 0);
  EXPECT_EQ(sky->Prepared().lowCloudHeight, before.lowCloudHeight);
  EXPECT_TRUE(ColorNear(sky->Prepared().zenith, before.zenith, 0));
}

TEST(SkyPrepare, StarTableIsBuiltOnceFromTheSeed) {
  SunScene scene(C3dVector(0, -1, 0));
  auto sky = MakeSky();
  sky->SetFlags(sky->Flags() | 0x8000);
  ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  EXPECT_EQ(sky->StarTable(), nullptr);  // no stars or comets asked for
  sky->SetStarSeed(2024);
  sky->SetStarCounts(2000, 5);
  ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  const CStarTable* table = sky->StarTable();
  ASSERT_NE(table, nullptr);
  // The comets are counted within the 2000 entries and do not add five more.
  EXPECT_EQ(table->Count(), 2000u);
  ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  EXPECT_EQ(sky->StarTable(), table);  // kept as it is

  auto other = MakeSky();
  other->SetFlags(sky->Flags());
  other->SetStarSeed(2024);
  other->SetStarCounts(2000, 5);
  ASSERT_EQ(other->PrepareRender(scene.lights, nullptr), 0);
  // Every 97th entry is a sample of 21 across the table. The comparison is exact, since equal
  // seeds and counts must lead to the same table.
  for (uint32_t i = 0; i < table->Count(); i += 97) {
    EXPECT_EQ(table->Entry(i).direction.x, other->StarTable()->Entry(i).direction.x) << i;
    EXPECT_EQ(table->Entry(i).kind, other->StarTable()->Entry(i).kind) << i;
  }
}

}  // namespace
