// The real-time view's kernel lights read back: the placed lights in document order up to the
// seventh, the spots' cut-offs and exponents, line mode, and the sky's ambient light and sun.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "docwindow/realtime/CRealtimeLights.h"
#include "objects/C3dConeLight.h"
#include "objects/C3dCubeLight.h"
#include "objects/C3dSphereLight.h"
#include "objects/C3dSunLight.h"
#include "ostrum/CRecordingContext.h"
#include "ostrum/CRender.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/CObjectTable.h"

namespace {

// Sets up kernel lights from placed lights or from sky and sun objects, then reads back the state
// the recording context was left with, so no picture is needed. AddLight builds a light and puts
// it in the lights table; a CRealtimeLights call then works through render into context, and
// Applied and Enabled read the result there. Index 0 belongs to the sun and placed lights start at
// 1. The context is shared by the calls within a test, so a second setup shows what it changes in
// the state of the first.
class RealtimeLights : public ::testing::Test {
 protected:
  // The lights drop their references while all of them still exist; the unique_ptrs delete them
  // only afterwards, when the fixture itself is destroyed.
  void TearDown() override {
    for (auto& o : owned) o->ReleaseReferences();
  }
  template <class T>
  T* AddLight(C3dVector scale = C3dVector(1.0, 1.0, 1.0)) {
    // The new light belongs to owned, while the table is only the list that the setup call walks.
    // The cast is needed because Create does not return the concrete type.
    auto* light = static_cast<T*>(T::Create());
    EXPECT_NE(light, nullptr);
    owned.emplace_back(light);
    EXPECT_TRUE(lights.Append(light, 1));
    C3dMatrix m;
    m.SetIdentity();
    m.m[0][0] = scale.x;
    m.m[1][1] = scale.y;
    m.m[2][2] = scale.z;
    // The fourth row holds the translation, so the light stands at y = 5 with its scale on the
    // diagonal.
    m.m[3][1] = 5.0;
    light->Transform().SetLocalMatrix(m);
    light->SetColor(CRGBColor(1.0f, 0.5f, 0.25f));
    light->SetIntensity(0.5);
    return light;
  }
  // What the context was handed for light i.
  const COstrumLight& Applied(int i) const { return context.Light(i); }
  int Enabled() const {
    int n = 0;
    for (int i = 0; i < 8; ++i) n += Applied(i).enabled ? 1 : 0;
    return n;
  }

  CRecordingContext context;
  CRender render{context};
  CObjectTable lights;
  CObjectTable objects;
  std::vector<std::unique_ptr<C3dObject>> owned;
};

TEST_F(RealtimeLights, EightConeLightsEnableSeven) {
  // The intensities 0.1 to 0.8 serve as name tags: they come back as the diffuse alpha, so light 7
  // must show 0.7, and the eighth cone with 0.8 finds no place.
  for (int i = 0; i < 8; ++i) AddLight<C3dConeLight>()->SetIntensity((i + 1) / 10.0);
  ASSERT_EQ(CRealtimeLights::SetupLights(render, lights, false), 0);
  EXPECT_EQ(Enabled(), 8) << "the sun and the first seven cone lights";
  for (int i = 1; i < 8; ++i) {
    EXPECT_TRUE(Applied(i).positional);
    EXPECT_FLOAT_EQ(Applied(i).diffuse.a, i / 10.0f) << "light " << i << " is the document's " << i << "th";
  }
}

TEST_F(RealtimeLights, LightsTakeKernelLightsInDocumentOrder) {
  auto* cube = AddLight<C3dCubeLight>();
  cube->SetFalloffs(1.0f, 3.0f);
  AddLight<C3dSunLight>();  // the sun takes no kernel light of its own
  AddLight<C3dSphereLight>();
  ASSERT_EQ(CRealtimeLights::SetupLights(render, lights, false), 0);
  // Three are on: the sun at 0, the cube light at 1 and the sphere light at 2. The C3dSunLight
  // placed between them leaves no gap in the numbering.
  EXPECT_EQ(Enabled(), 3);
  const COstrumLight& first = Applied(1);
  // The angle is pi / 6, or 30 degrees.
  EXPECT_FLOAT_EQ(first.cutoff, 0.5235988f) << "the cube light is light 1";
  EXPECT_FLOAT_EQ(first.exponent, 2.0f * 25.6f);
  EXPECT_FLOAT_EQ(first.direction.y, -1.0f);
  // The translation's y of 5 plus the second row's y of 1 gives 6.
  EXPECT_FLOAT_EQ(first.position.y, 6.0f) << "its top: translation plus the second row";
  EXPECT_FLOAT_EQ(first.diffuse.r, 0.5f) << "colour times intensity";
  EXPECT_FLOAT_EQ(first.diffuse.g, 0.25f);
  EXPECT_FLOAT_EQ(first.diffuse.a, 0.5f) << "intensity as alpha";
  EXPECT_FLOAT_EQ(first.attenuation[1], 1.0f);
  const COstrumLight& second = Applied(2);
  EXPECT_TRUE(second.enabled) << "the sphere light is light 2";
  // A cut-off of pi radians leaves no direction out, so the sphere light shines all round.
  EXPECT_FLOAT_EQ(second.cutoff, 3.1415927f);
  EXPECT_FLOAT_EQ(second.direction.z, 1.0f);
  EXPECT_FALSE(Applied(3).enabled);
}

TEST_F(RealtimeLights, LineModeEnablesNoneNotEvenTheSun) {
  AddLight<C3dConeLight>();
  ASSERT_EQ(CRealtimeLights::SetupLights(render, lights, false), 0);
  // Sun and cone are on first, so the zero below proves that line mode switches lights off and
  // does not merely leave them unset.
  ASSERT_EQ(Enabled(), 2);
  ASSERT_EQ(CRealtimeLights::SetupLights(render, lights, true), 0);
  EXPECT_EQ(Enabled(), 0);
}

TEST_F(RealtimeLights, AConeLightsCutOffFollowsItsScale) {
  struct Case {
    C3dVector scale;
    float cutoff;
  };
  // The half-angle comes from half the larger of the x and z scales against the y scale. For (2,
  // 4, 1) that is 2 / 2 = 1 over 4, for (1, 2, 3) it is 3 / 2 = 1.5 over 2, so each of the two
  // axes wins once.
  const Case cases[] = {
      {C3dVector(2.0, 4.0, 1.0), std::atan2(1.0f, 4.0f)},
      {C3dVector(1.0, 2.0, 3.0), std::atan2(1.5f, 2.0f)},
      {C3dVector(1.0, 1.0, 1.0), std::atan2(0.5f, 1.0f)},
  };
  for (const Case& c : cases) {
    // Without this the first case's cone would remain light 1 and later cases would read its
    // angle. The old cones stay alive in owned.
    lights.Clear();
    auto* cone = AddLight<C3dConeLight>(c.scale);
    cone->SetFalloff(2.0);
    ASSERT_EQ(CRealtimeLights::SetupLights(render, lights, false), 0);
    EXPECT_NEAR(Applied(1).cutoff, c.cutoff, 1e-6) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    // The falloff of 2 times 25.6.
    EXPECT_FLOAT_EQ(Applied(1).exponent, 51.2f);
  }
  EXPECT_NEAR(std::atan2(1.0, 4.0), 0.245, 0.001);
}

TEST_F(RealtimeLights, AmbientIntensityIsClampedAndTheSunLightsAlongItsDirection) {
  std::unique_ptr<C3dBaseSky> sky(C3dBaseSky::Create());
  ASSERT_NE(sky, nullptr);
  sky->Params().ambient = CRGBColor(0.5f, 0.25f, 1.0f);
  struct Case {
    double intensity;
    CRGBAColor ambient;
  };
  // The intensity is clamped to 0..1, then scales the colour and becomes the alpha: 0.5 turns
  // (0.5, 0.25, 1) into (0.25, 0.125, 0.5, 0.5). The last case must stay last, because the hidden
  // view below is compared with the ambient it leaves.
  const Case cases[] = {
      {1.5, CRGBAColor(0.5f, 0.25f, 1.0f, 1.0f)},
      {-0.5, CRGBAColor(0.0f, 0.0f, 0.0f, 0.0f)},
      {0.5, CRGBAColor(0.25f, 0.125f, 0.5f, 0.5f)},
  };
  for (const Case& c : cases) {
    sky->Params().ambientInt = c.intensity;
    ASSERT_EQ(CRealtimeLights::SetupAmbientAndSun(render, true, objects, lights, sky.get(), nullptr, nullptr),
              0);
    EXPECT_TRUE(context.AmbientLight() == c.ambient) << c.intensity;
  }
  // Zero would turn the ambient light black if the hidden view were set up after all, so an
  // unchanged value is real proof.
  sky->Params().ambientInt = 0.0;
  EXPECT_EQ(CRealtimeLights::SetupAmbientAndSun(render, false, objects, lights, sky.get(), nullptr, nullptr),
            0);
  EXPECT_TRUE(context.AmbientLight() == cases[2].ambient) << "a hidden view sets nothing";

  std::unique_ptr<C3dSunLight> sun(static_cast<C3dSunLight*>(C3dSunLight::Create()));
  ASSERT_NE(sun, nullptr);
  // The kernel light gets the negated direction, (0, -0.6, -0.8). An unclamped intensity of 2
  // would double the colour instead of leaving it as given.
  sun->SetDerivedLight(C3dVector(0.0, 0.6, 0.8), CRGBColor(1.0f, 0.5f, 0.5f), 2.0);
  ASSERT_EQ(CRealtimeLights::SetupAmbientAndSun(render, true, objects, lights, nullptr, sun.get(), nullptr),
            0);
  const COstrumLight& light = context.Light(0);
  EXPECT_FLOAT_EQ(light.direction.y, -0.6f);
  EXPECT_FLOAT_EQ(light.direction.z, -0.8f);
  EXPECT_TRUE(light.diffuse == CRGBAColor(1.0f, 0.5f, 0.5f, 1.0f)) << "the intensity clamped to 1";
  EXPECT_TRUE(light.specular == light.diffuse);
  // This sun is not in owned, so TearDown does not reach it and its references are dropped here
  // before the unique_ptr deletes it.
  sun->ReleaseReferences();
}

}  // namespace
