// Volume materials through the whole tracer: a camera ray crossing a fog sphere takes the fog's
// colour from the march that the medium effects run with the render job as host.
#include <gtest/gtest.h>

#include "TracerScene.h"

namespace {

using tracer_test::TracerScene;

TEST(VolumeRender, ARayThroughAFlatFogSphereTakesTheFogsColour) {
  const struct {
    const char* what;
    uint32_t flags;
    float density;  // the material's density value: 1 - the fog's density
    bool coloured;
  } cases[] = {
      {"flat volume", 0x100, 0.5f, true},
      {"flat volume, added", 0x100 | 0x2000, 0.5f, true},
      {"flat volume of density value 1: clear", 0x100, 1.0f, false},
      {"no volume: a dark matte surface", 0, 0.5f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TracerScene scene;
    C3dBaseMaterial* fog = tracer_test::Matte(1.0f, 0.0f, 0.0f);
    fog->SetFlags(c.flags, true);
    fog->ValueChannel(7).value = c.density;
    scene.AddSphere(C3dVector(0, 1, 0), 1.0, fog);
    scene.Prepare();
    const CRay ray = scene.TraceTowards(C3dVector(0, 1, 0));
    if (c.coloured) {
      EXPECT_GT(ray.result.r, 0.5f) << "the fog's red, mixed over the black beyond";
      EXPECT_LE(ray.result.r, 1.0f);
    } else {
      EXPECT_EQ(ray.result.r, 0.0f);
    }
    EXPECT_EQ(ray.result.g, 0.0f);
    EXPECT_EQ(ray.result.b, 0.0f);
  }
}

}  // namespace
