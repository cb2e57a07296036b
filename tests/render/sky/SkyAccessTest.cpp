// The sky in the tracer: rays that leave the scene take the sky's colour, hits are fogged, shadow
// rays lose light to the clouds, and the job's preparation readies the sky and its settings.
#include <gtest/gtest.h>

#include "materials/C3dTexture.h"
#include "render/SkyAccess.h"
#include "render/TracerScene.h"
#include "render/sky/C3dBaseSky.h"
#include "SkyTestSupport.h"

namespace {

using tracer_test::TracerScene;

TEST(SkyInTracer, RaysThatLeaveTheSceneSeeTheSky) {
  TracerScene scene;
  scene.AddSun(C3dVector(0.3, 0.6, -0.2));
  auto sky = MakeSky();
  sky->Params().ambient = CRGBColor(0.5f, 0.25f, 1.0f);
  sky->Params().ambientInt = 0.75;
  sky->Params().shadowInt = 0.125;
  scene.settings.sky = sky.get();
  scene.Prepare();
  // The parameters have to be set before this call, which carries them into the settings. They are
  // compared exactly, as the values are copied and not computed.
  ASSERT_EQ(PrepareJobSky(scene.job), 0);
  EXPECT_TRUE(ColorNear(scene.settings.skyLightColour, CRGBColor(0.5f, 0.25f, 1.0f), 0));
  EXPECT_EQ(scene.settings.skyValue1, 0.75);
  EXPECT_EQ(scene.settings.skyValue2, 0.125);

  const C3dVector target(2.0, 40.0, 60.0);
  const CRay ray = scene.TraceTowards(target);
  ASSERT_EQ(ray.hitObject, nullptr);
  CSkyRay skyRay;
  // Puts the traced ray's own origin, direction and range to the sky directly, so the tracer must
  // add nothing to the sky's answer.
  skyRay.origin = skyRay.eyePoint = ray.origin;
  skyRay.direction = ray.direction;
  skyRay.tMin = ray.tMin;
  skyRay.tMax = ray.tMax;
  const CRGBColor expected = sky->GetSkyColor(skyRay);
  // Rules out a black sky, with which the comparison below would pass for a ray that got no colour
  // at all.
  EXPECT_GT(expected.b, 0.1f);
  EXPECT_TRUE(ColorNear(ray.result, expected, 1e-6));
}

TEST(SkyInTracer, FogCoversHitsAndCloudsShadeTheGround) {
  TracerScene scene;
  scene.AddSun(C3dVector(0.0, 1.0, 0.0));
  scene.AddPlane(0.0, tracer_test::Matte(0.8f, 0.8f, 0.8f));
  auto sky = MakeSky();
  // Without haze, the differences measured below come from the fog or the clouds alone.
  sky->Params().hazeAmount = 0.0;
  scene.settings.sky = sky.get();
  scene.Prepare();
  ASSERT_EQ(PrepareJobSky(scene.job), 0);
  const C3dVector ground(0.0, 0.0, 30.0);
  // The measure for both later parts, taken before the fog and the clouds are set.
  const CRGBColor clear = scene.TraceTowards(ground).result;

  // Thick white fog: the ground turns towards the fog colour.
  sky->Params().fogThick = 50.0;
  sky->Params().fogAmount = 1.0;
  sky->Params().fog = CRGBColor(1.0f, 1.0f, 1.0f);
  ASSERT_EQ(PrepareJobSky(scene.job), 0);
  const CRGBColor fogged = scene.TraceTowards(ground).result;
  EXPECT_GT(fogged.b, clear.b + 0.05f);
  // The fog would brighten the ground and hide the clouds' shadow; the next preparation takes this
  // change in as well.
  sky->Params().fogAmount = 0.0;

  // A full low cloud layer with cloud shadows darkens the sunlit ground.
  sky->SetFlags(sky->Flags() | 0x10 | 0x40 | 0x1000);
  // Index 1 is the low layer. With amplitude 0 its density is the cover alone, so a shadow ray
  // straight up to the sun keeps 1 - 0.5 = half its light.
  sky->SetCloudTexture(1, C3dTexture::Create());
  sky->Params().cover = 0.5;
  sky->Params().amplitude = 0.0;
  ASSERT_EQ(PrepareJobSky(scene.job), 0);
  const CRGBColor shaded = scene.TraceTowards(ground).result;
  EXPECT_LT(shaded.g, clear.g - 0.05f);
}

TEST(SkyInTracer, SkyLightAndAtmosphereFollowTheFlags) {
  auto sky = MakeSky();
  SunScene scene(C3dVector(0, 1, 0));
  sky->SetFlags(sky->Flags() | 0x100 | 0x800000);
  sky->Params().dome = CRGBColor(0.5f, 0.5f, 0.5f);
  // Fills Prepared(), from which the sky light is compared below.
  ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  CRGBColor light;
  ASSERT_TRUE(SkyLightFromAbove(sky.get(), light));
  EXPECT_TRUE(ColorNear(light, sky->Prepared().skyLight, 0));
  uint32_t flags = 0;
  double density = 0.0;
  SkyAtmosphere(sky.get(), flags, density);
  EXPECT_EQ(flags, sky->Flags());
  EXPECT_EQ(density, 0.5);
  // The sky is not prepared again: the flag is read at the time of the call, so clearing it takes
  // effect at once.
  sky->SetFlags(sky->Flags() & ~0x100u);
  EXPECT_FALSE(SkyLightFromAbove(sky.get(), light));
  EXPECT_FALSE(SkyLightFromAbove(nullptr, light));
}

}  // namespace
