// What a medium does to a ray: refraction dimming, the colour filter (plain, clear, deepening
// with distance, fading with height), volume materials and the sky's atmosphere in the open air.
#include <gtest/gtest.h>

#include <cmath>

#include "math/CRay.h"
#include "render/CRayTracer.h"
#include "render/CMediumEffects.h"
#include "render/CMediumShader.h"
#include "render/CVolumeHost.h"
#include "materials/C3dBaseMaterial.h"
#include "RenderTestScene.h"

namespace {

// No textures and no lights.
class DarkHost : public CVolumeHost {
 public:
  bool TexturesOn() const override { return false; }
  void EvaluateTextures(C3dBaseMaterial&, CMaterialHit&, CShadeRecord&) override {}
  // Goes with the null from Light: with a count of zero there is no valid index to ask for.
  uint32_t LightCount() const override { return 0; }
  C3dLight* Light(uint32_t) const override { return nullptr; }
  void LightAt(C3dLight&, const C3dVector&, CRGBColor&, double&) override {}
  void ShadowRay(CRay&, C3dLight&, uint32_t, CRGBColor&, double&) override {}
  CRGBColor Illuminate(CRay&, C3dBaseMaterial&, CShadeRecord&) override {
    return CRGBColor(0.0f, 0.0f, 0.0f);
  }
};

// A medium box from y = 0 to y = 2 whose material has the given flags, refraction index and
// volume colour (0.5, 0.2, 1).
struct Medium {
  Medium(uint32_t flags, double refract) {
    box = scene.AddCube(C3dVector(-1, 0, -1), C3dVector(1, 2, 1));
    material = C3dBaseMaterial::Create();
    // Clears whatever flags Create sets, so that the material has just the flags under test.
    material->SetFlags(0xFFFFFFFF, false);
    material->SetFlags(flags, true);
    material->SetRefract(float(refract));
    float* v = material->VolumeColor();
    v[0] = 0.5f;
    v[1] = 0.2f;
    v[2] = 1.0f;
    box->SetMaterial(material);
  }
  // A ray inside the box with its hit at distance t and the given hit height.
  CMediumEffects Effects(double t, bool hit, double height = 1.0, bool shadow = false) {
    // The hit is written into the ray by hand, nothing is traced. The ray starts at z = -0.5 and
    // runs along +z, so the hit lies at z = -0.5 + t; t = 10 puts it at 9.5, far outside the box,
    // which doesn't matter here. Heights from 0 to 2 span the box from bottom to top.
    CRay ray = MakeRenderRay(C3dVector(0, height, -0.5), C3dVector(0, 0, 1));
    ray.mediumObject = box;
    ray.shadow = shadow;
    if (hit) {
      ray.hitObject = box;
      ray.hitT = t;
      ray.hitPoint = C3dVector(0, height, -0.5 + t);
    }
    CMediumEffects e;
    CMediumShader::Compute(ray, 0, 0.5, host, e);
    return e;
  }

  RenderTestScene scene;
  C3dObject* box;
  C3dBaseMaterial* material;
  DarkHost host;
};

TEST(MediumEffects, RefractionDimsWithTheDistanceTravelled) {
  const double e = std::exp(-1.0);
  // With index 1.5 the limit e^(-2 (n - 1)) is e^-1, about 0.368. Ten units go a fifth of the way
  // from 1 to that limit, and a hundred units reach it. Without a hit the limit holds although t
  // is 0. Each of the three flags at the end switches the dimming off for the ray of the first
  // case.
  const struct {
    const char* what;
    uint32_t flags;
    double refract, t;
    bool hit;
    double attenuation;
  } cases[] = {
      {"glass, 10 units to the hit", 0, 1.5, 10.0, true, 1.0 - (1.0 - e) * 0.2},
      {"glass, far hit: no less than e^(-2 (n - 1))", 0, 1.5, 100.0, true, e},
      {"glass, no hit", 0, 1.5, 0.0, false, e},
      {"index 1: no dimming", 0, 1.0, 10.0, true, 1.0},
      {"thick transparency", 0x2, 1.5, 10.0, true, 1.0},
      {"glow", 0x4, 1.5, 10.0, true, 1.0},
      {"flat volume", 0x100, 1.5, 10.0, true, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Medium m(c.flags, c.refract);
    EXPECT_NEAR(m.Effects(c.t, c.hit).attenuation, c.attenuation, 1e-6);
  }
  EXPECT_NEAR(1.0 - (1.0 - e) * 0.2, 0.874, 5e-4) << "the worked example";
}

TEST(MediumEffects, TheFilterIsTheVolumeColourAsTheMaterialAsks) {
  // The filter runs from white to the volume colour (0.5, 0.2, 1). Deepening goes 0.03 t^2 of the
  // way, at most all of it: t = 6 would give 1.08 and counts as 1, while t = 5 gives 0.75, so
  // green is 1 - 0.8 * 0.75 = 0.4. By height, y = 1 is the middle of the box, so green is 0.6.
  // Blue is 1 in both colours and can't show a tint.
  const struct {
    const char* what;
    uint32_t flags;
    double t, height;
    float r, g, b;
  } cases[] = {
      {"plain", 0, 3.0, 1.0, 0.5f, 0.2f, 1.0f},
      {"clear: white", 0x8, 3.0, 1.0, 1.0f, 1.0f, 1.0f},
      {"deepening, at the start: no tint", 0x4000, 0.0, 1.0, 1.0f, 1.0f, 1.0f},
      {"deepening, from 5.77 on: the whole colour", 0x4000, 6.0, 1.0, 0.5f, 0.2f, 1.0f},
      {"deepening, 0.03 t^2 = 0.75 of the way", 0x4000, 5.0, 1.0, 0.625f, 0.4f, 1.0f},
      {"by height, at the bottom: the whole colour", 0x8000, 1.0, 0.0, 0.5f, 0.2f, 1.0f},
      {"by height, at the top: white", 0x8000, 1.0, 2.0, 1.0f, 1.0f, 1.0f},
      {"by height, halfway", 0x8000, 1.0, 1.0, 0.75f, 0.6f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Medium m(c.flags, 1.0);
    const CMediumEffects e = m.Effects(c.t, true, c.height);
    EXPECT_NEAR(e.filter.r, c.r, 1e-5);
    EXPECT_NEAR(e.filter.g, c.g, 1e-5);
    EXPECT_NEAR(e.filter.b, c.b, 1e-5);
    EXPECT_EQ(e.volumeAmount, 0.0);
  }
}

TEST(MediumEffects, ShadowRaysPassMediaThatCastNoShadows) {
  // Either 0x80 alone or 0x2000 together with 0x100 lets shadow rays through. Over the same 10
  // units and with the same index, a medium without flags dims an ordinary ray to 0.874.
  for (uint32_t flags : {0x80u, 0x2000u | 0x100u}) {
    Medium m(flags, 1.5);
    const CMediumEffects e = m.Effects(10.0, true, 1.0, true);
    EXPECT_EQ(e.attenuation, 1.0);
    EXPECT_EQ(e.filter.g, 1.0f);
    EXPECT_EQ(e.volumeAmount, 0.0);
  }
  Medium tinted(0, 1.5);
  EXPECT_EQ(tinted.Effects(10.0, true, 1.0, true).filter.g, 0.2f) << "others tint shadows too";
}

TEST(MediumEffects, VolumeMaterialsAddOrMix) {
  Medium mixed(0x100, 1.0);
  mixed.material->ValueChannel(7).value = 0.5f;
  const CMediumEffects e = mixed.Effects(1.0, true);
  EXPECT_GT(e.volumeAmount, 0.0);
  EXPECT_FALSE(e.additive);
  // Differs from mixed only in 0x2000, which must change how the volume is applied but not its
  // amount.
  Medium added(0x100 | 0x2000, 1.0);
  added.material->ValueChannel(7).value = 0.5f;
  const CMediumEffects g = added.Effects(1.0, true);
  EXPECT_EQ(g.volumeAmount, e.volumeAmount);
  EXPECT_TRUE(g.additive);
}

TEST(MediumEffects, TheOpenAirTakesTheSkysAtmosphere) {
  DarkHost host;
  CRay ray = MakeRenderRay(C3dVector(0, 1, 0), C3dVector(0, 0, 1));
  CMediumEffects e;
  CMediumShader::Compute(ray, 0, 0.5, host, e);
  EXPECT_EQ(e.attenuation, 1.0);
  EXPECT_EQ(e.volumeAmount, 0.0);
  EXPECT_FALSE(e.additive);
  for (uint32_t sky : {CMediumShader::kSkyAtmosphere500, CMediumShader::kSkyAtmosphere1000}) {
    // The same e is handed in again, still holding the last answer, so Compute has to write its
    // fields anew: additive must turn from false to true.
    CMediumShader::Compute(ray, sky, 0.5, host, e);
    EXPECT_TRUE(e.additive);
    EXPECT_EQ(e.volumeAmount, 1.0) << "with no light, nothing is added";
    EXPECT_EQ(e.volumeColour.r, 0.0f);
  }
}

TEST(MediumEffects, AMemberMediumShadesWithTheMembersMaterial) {
  // The box has index 1, which doesn't dim, so the e^-1 expected below can only come from the
  // member's index of 1.5. The ray is given no hit, so the full limit applies. The glass keeps the
  // flags Create gave it, and the result relies on none of them switching the dimming off.
  Medium m(0, 1.0);
  RenderTestScene extra;
  C3dObject* member = extra.AddSphere(C3dVector(0, 1, 0), 0.5);
  C3dBaseMaterial* glass = C3dBaseMaterial::Create();
  glass->SetRefract(1.5f);
  member->SetMaterial(glass);
  CRay ray = MakeRenderRay(C3dVector(0, 1, -0.5), C3dVector(0, 0, 1));
  ray.mediumObject = m.box;
  ray.mediumPart = member;
  CMediumEffects e;
  CMediumShader::Compute(ray, 0, 0.5, m.host, e);
  EXPECT_NEAR(e.attenuation, std::exp(-1.0), 1e-9);
}

}  // namespace

namespace {

// The ray's own question: in the open air under no sky it is answered without the shader, and
// must still equal the shader's answer; inside a medium the shader is asked.
TEST(MediumEffects, TheRaysQuestionMatchesTheShaderInAndOutOfAMedium) {
  Medium m(0, 1.5);
  // The ray hits the box in both rounds; only mediumObject tells the two cases apart.
  for (bool inside : {false, true}) {
    SCOPED_TRACE(inside ? "inside the medium" : "in the open air");
    CRay ray = MakeRenderRay(C3dVector(0, 1, -0.5), C3dVector(0, 0, 1));
    ray.mediumObject = inside ? m.box : nullptr;
    ray.hitObject = m.box;
    ray.hitT = 3.0;
    // Kept in step with hitT: the start at z = -0.5 plus 3 units.
    ray.hitPoint = C3dVector(0, 1, 2.5);
    CMediumEffects asked, computed;
    asked.attenuation = -1.0;  // overwritten either way
    CRayTracer::GetMediumEffects(ray, asked);
    CMediumShader::Compute(ray, 0, 0.0, m.host, computed);
    EXPECT_EQ(asked.attenuation, computed.attenuation);
    EXPECT_EQ(asked.filter.r, computed.filter.r);
    EXPECT_EQ(asked.filter.g, computed.filter.g);
    EXPECT_EQ(asked.volumeAmount, computed.volumeAmount);
    EXPECT_EQ(asked.additive, computed.additive);
    // The comparisons above would also hold if both sides gave the neutral answer, so each case is
    // checked against what it must be.
    if (inside) {
      EXPECT_LT(asked.attenuation, 1.0) << "the medium dims";
      EXPECT_EQ(asked.filter.g, 0.2f) << "and tints";
    } else {
      EXPECT_EQ(asked.attenuation, 1.0);
      EXPECT_EQ(asked.filter.g, 1.0f);
    }
  }
}

}  // namespace
