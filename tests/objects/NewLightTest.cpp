// A light made by its class creator shines at once: white, at the new intensity and radius,
// marked as a light for the renderer, and lighting a point below it.
#include <gtest/gtest.h>

#include <memory>

#include "objects/C3dConeLight.h"
#include "objects/C3dCubeLight.h"
#include "objects/C3dCylLight.h"
#include "objects/C3dPyrLightType.h"
#include "objects/C3dSphereLight.h"
#include "scene/C3dLight.h"

namespace {

struct NewLightCase {
  const char* name;
  C3dObject* (*create)();
};

const NewLightCase kNewLights[] = {
    {"radial", &C3dSphereLight::Create},       {"spot", &C3dConeLight::Create},
    {"square spot", &C3dPyrLightType::Create}, {"parallel", &C3dCubeLight::Create},
    {"cylinder", &C3dCylLight::Create},
};

}  // namespace

TEST(NewLights, EveryKindShinesWhiteAtTheNewIntensityAndIsMarkedAsALight) {
  for (const NewLightCase& c : kNewLights) {
    std::unique_ptr<C3dObject> made(c.create());
    ASSERT_NE(made, nullptr) << c.name;
    auto* light = dynamic_cast<C3dLight*>(made.get());
    ASSERT_NE(light, nullptr) << c.name;
    EXPECT_EQ(light->RenderFlags() & C3dLight::kRenderIsLight, C3dLight::kRenderIsLight) << c.name;
    EXPECT_EQ(light->Color().r, 1.0f) << c.name;
    EXPECT_EQ(light->Color().g, 1.0f) << c.name;
    EXPECT_EQ(light->Color().b, 1.0f) << c.name;
    EXPECT_EQ(light->Intensity(), C3dLight::kNewIntensity) << c.name;
    EXPECT_EQ(light->Radius(), C3dLight::kNewRadius) << c.name;

    // Just below its middle, on its axis, every kind lights the point white.
    CRGBColor colour(0.0f, 0.0f, 0.0f);
    double intensity = 0.0;
    light->Illuminate(nullptr, C3dVector(0.0, -0.5, 0.0), colour, intensity);
    EXPECT_GT(intensity, 1.0) << c.name;
    EXPECT_EQ(colour.r, 1.0f) << c.name;
    EXPECT_EQ(colour.b, 1.0f) << c.name;
  }
}
