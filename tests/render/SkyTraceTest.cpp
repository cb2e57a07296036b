#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "TracerScene.h"
#include "render/SkyAccess.h"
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

namespace {

// The camera matrix of a level camera at `position` heading `degrees` about the y axis (0 looks
// along +z, 90 along +x).
C3dMatrix HeadingCamera(double degrees, const C3dVector& position) {
  const double a = degrees * 3.14159265358979323846 / 180.0;
  C3dMatrix m;
  m.SetIdentity();
  const double rows[4][3] = {{std::cos(a), 0.0, -std::sin(a)},
                             {0.0, 1.0, 0.0},
                             {std::sin(a), 0.0, std::cos(a)},
                             {position.x, position.y, position.z}};
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 3; ++k) m.m[r][k] = rows[r][k];
  return m;
}

float Brightness(const CRay& ray) { return (ray.result.r + ray.result.g + ray.result.b) / 3.0f; }

}  // namespace

// With "Sun Follows the Camera" the sun turns with the camera's heading; the sun that lights the
// scene turns with it. The disc, the lit side of a sphere and its shadow on the ground all come
// from one direction, whichever way the camera heads.
TEST(SkyTrace, TheSunThatFollowsTheCameraLightsAndShadowsFromWhereItIsDrawn) {
  const C3dVector centre(0.0, 2.0, 0.0);
  // Low in the sky along +x: at these headings the drawn sun stands on the far side of the
  // sphere from the sun's own vector.
  const double elevation = 20.0 * 3.14159265358979323846 / 180.0;
  const C3dVector sunVector(std::cos(elevation), std::sin(elevation), 0.0);
  for (const double heading : {135.0, 225.0}) {
    SCOPED_TRACE(heading);
    TracerScene scene;
    scene.AddSphere(centre, 1.0, Matte(1.0f, 1.0f, 1.0f));
    scene.AddPlane(0.0, Matte(1.0f, 1.0f, 1.0f));
    scene.AddSun(sunVector);
    std::unique_ptr<C3dBaseSky> sky(C3dBaseSky::Create());
    ASSERT_NE(sky, nullptr);
    sky->SetFlags((sky->Flags() | C3dBaseSky::kSunFromCamera) & ~C3dBaseSky::kAtmosphere);
    *sky->Params().Double(Sky_eShadowInt) = 0.0;  // shadows fully dark
    scene.settings.sky = sky.get();
    const C3dMatrix camera = HeadingCamera(heading, C3dVector(0.0, 2.0, -10.0));
    scene.Prepare(&camera);
    ASSERT_EQ(PrepareJobSky(scene.job), 0);

    // The drawn sun: the disc stands where the prepared sun direction points.
    const C3dVector s = sky->Prepared().sunDirection;
    ASSERT_LT(Dot(s, sunVector), 0.0) << "the heading did not turn the drawn sun";
    CSkyRay towardsDisc;
    towardsDisc.origin = centre;
    towardsDisc.direction = s;
    towardsDisc.tMax = kInf;
    const CRGBColor disc = sky->GetSkyColor(towardsDisc);
    EXPECT_GT(disc.r + disc.g + disc.b, 2.7f) << "no disc where the sun is drawn";

    // The sphere's side that faces the drawn sun is lit, the other side dark.
    const CRay facing = scene.TraceFrom(centre + s * 5.0, -s);
    const CRay away = scene.TraceFrom(centre - s * 5.0, s);
    ASSERT_EQ(facing.hitObject, scene.objects.At(0));
    ASSERT_EQ(away.hitObject, scene.objects.At(0));
    EXPECT_GT(Brightness(facing), 0.8f) << "the side facing the drawn sun is not lit";
    EXPECT_LT(Brightness(away), 0.05f) << "the side away from the drawn sun is lit";

    // The shadow falls on the ground away from the drawn sun; the ground as far towards it is lit.
    const double reach = centre.y / s.y;
    const C3dVector shadow(centre.x - s.x * reach, 0.0, centre.z - s.z * reach);
    const C3dVector sunward(centre.x + s.x * reach, 0.0, centre.z + s.z * reach);
    const C3dVector down(0.0, -1.0, 0.0);
    const CRay inShadow = scene.TraceFrom(shadow + C3dVector(0.0, 5.0, 0.0), down);
    const CRay inSun = scene.TraceFrom(sunward + C3dVector(0.0, 5.0, 0.0), down);
    ASSERT_EQ(inShadow.hitObject, scene.objects.At(1));
    ASSERT_EQ(inSun.hitObject, scene.objects.At(1));
    EXPECT_GT(Brightness(inSun), 0.25f) << "the ground towards the drawn sun is dark";
    EXPECT_LT(Brightness(inShadow), 0.05f) << "the sphere's shadow does not fall away from the drawn sun";
  }
}
