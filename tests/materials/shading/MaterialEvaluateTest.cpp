// The textured shading of a hit: the driver words' combinations, the post-processing of
// transparency, reflection and density, the bump with its threshold and fade, the height ratio,
// the shared cache entries, the refraction terms and the preparation before a render.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "FakeTexture.h"
#include "materials/CMaterialHit.h"
#include "materials/CShadeRecord.h"
#include "materials/CShadingScratch.h"
#include "materials/CTextureCache.h"
#include "math/C3dBox.h"
#include "quorl/CMemPool.h"
#include "materials/C3dBaseMaterial.h"
#include "support/TestObject.h"

namespace {

// Shades hits on materials whose textures give known answers and compares the shade record and the
// bumped normal with numbers worked out by hand. A test puts textures into channel slots and sets
// the driver words; Shade then prepares the material, takes its plain record and lets Evaluate
// change that record in place. Preparation has to follow the texture changes, because it builds
// the cache that evaluation reads. Material, hit, box and scratch belong to the fixture and keep
// their state between calls, so the table-driven tests replace or reset what one row could hand to
// the next.
constexpr uint32_t kTrayA = 0x10000000u;

struct EvaluatedMaterialDeleter {
  void operator()(C3dBaseMaterial* m) const { delete m; }
};
using EvaluatedMaterialPtr = std::unique_ptr<C3dBaseMaterial, EvaluatedMaterialDeleter>;

class Shading : public ::testing::Test {
 protected:
  Shading() : material(C3dBaseMaterial::Create()) {
    hit.object = &object;
    hit.normal = C3dVector(0.0, 1.0, 0.0);
    hit.bumpedNormal = hit.normal;
  }

  // The material takes the texture's only use: it goes with the material.
  FakeTexture* Put(int32_t channel, int32_t slot, FakeTexture* texture) {
    // The returned pointer is for setting up the fake and reading its counters; it is good only as
    // long as the material that holds the texture, so not past a material.reset.
    material->SetChannelTexture(texture, channel, slot);
    return texture;
  }
  CShadeRecord Plain() const {
    CShadeRecord shade;
    material->InitShade(shade);
    return shade;
  }
  // Shades the fixture's hit at height y. The preparation is checked with EXPECT because ASSERT
  // cannot be used in a function that returns a value. hit.bumpedNormal is not reset here: a test
  // that shades repeatedly and reads it must do that itself.
  CShadeRecord Shade(double y = 0.0) {
    EXPECT_EQ(material->PrepareShading(), 0);
    CShadeRecord shade = Plain();
    hit.worldPoint.y = y;
    material->Evaluate(hit, shade, box, scratch);
    return shade;
  }

  EvaluatedMaterialPtr material;
  CShadingScratch scratch;
  TestObject object;
  CMaterialHit hit;
  // The top at y = 2 is the divisor of the height ratio: a hit at y = 1 has ratio 0.5, and driver
  // 2 squares it to a weight of 0.25.
  C3dBox box{C3dVector(-1.0, -2.0, -1.0), C3dVector(1.0, 2.0, 1.0)};
};

// Compares bytes, which is stricter than comparing fields: 0.0 and -0.0 count as different, and so
// would any padding.
bool SameRecord(const CShadeRecord& a, const CShadeRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(Shading, ATextureOnTheDiffuseColourChangesThatAlone) {
  Put(0, 0, FakeTexture::Make(1, 0.2f, 0.4f, 0.6f, 0.9));
  material->Channel(0).driver = kTrayA;
  // Starting from the plain record makes the comparison cover the other fields too: the texture's
  // value, 0.9, must not turn up in any of them.
  CShadeRecord expected = Plain();
  expected.diffuseColor[0] = 0.2f;
  expected.diffuseColor[1] = 0.4f;
  expected.diffuseColor[2] = 0.6f;
  EXPECT_TRUE(SameRecord(Shade(), expected));
  EXPECT_EQ(hit.bumpedNormal.y, 1.0);
}

TEST_F(Shading, DriverWordsCombineTheSlots) {
  // Each row mixes slot A (0.2, 0.4, 0.6; value 0.2) with slot B (0.6, 0.8, 1.0; value 0.6) or,
  // without slot B, with the channel's second value. A slot C value of 0.25 gives red 0.2 + 0.25 *
  // 0.4 = 0.3. Without slot C the channel's blend is the weight: at 1.5 red runs on to 0.2 + 1.5 *
  // 0.4 = 0.8, while the value channel stops at 0.6.
  struct Case {
    uint32_t driver;
    bool slotB;
    double slotC;  // value of the slot C texture; below 0: no slot C texture
    float blend;
    double y;  // the scene box's top is 2
    float r, g, b;
    double value;
    const char* what;
  } cases[] = {
      {kTrayA, true, 0.25, 0.5f, 0.0, 0.2f, 0.4f, 0.6f, 0.2, "tray-driven: slot A alone"},
      {0, true, 0.25, 0.5f, 0.0, 0.2f, 0.4f, 0.6f, 0.2, "driver 0 with slot A: slot A alone"},
      {4, true, 0.25, 0.5f, 0.0, 0.3f, 0.5f, 0.7f, 0.3, "driver 4: slot C's value weighs A against B"},
      {4, true, 1.7, 0.5f, 0.0, 0.6f, 0.8f, 1.0f, 0.6, "driver 4: slot C's value limited to 1"},
      {4, true, -1.0, 1.5f, 0.0, 0.8f, 1.0f, 1.2f, 0.6, "no slot C: colours extrapolate, values stop at B"},
      {4, false, -1.0, 0.5f, 0.0, 0.6f, 0.2f, 0.55f, 0.55, "no slot B: the second values"},
      {2, true, 0.9, 0.5f, 1.0, 0.3f, 0.5f, 0.7f, 0.3, "driver 2 at half the top: weight 0.25"},
      {2, true, 0.9, 0.5f, -1.0, 0.3f, 0.5f, 0.7f, 0.3, "driver 2 at minus half the top: the square"},
      {2, true, 0.9, 0.5f, 3.0, 0.6f, 0.8f, 1.0f, 0.6, "driver 2 above the top: weight 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new material for each row, so that no slot B or slot C texture of the row before stays in
    // place.
    material.reset(C3dBaseMaterial::Create());
    // Channel 1 (ambient colour) and channel 6 (ambient value) driven alike.
    for (int32_t channel : {1, 6}) {
      Put(channel, 0, FakeTexture::Make(1, 0.2f, 0.4f, 0.6f, 0.2));
      if (c.slotB) Put(channel, 1, FakeTexture::Make(2, 0.6f, 0.8f, 1.0f, 0.6));
      if (c.slotC >= 0.0) Put(channel, 2, FakeTexture::Make(3, 0.0f, 0.0f, 0.0f, c.slotC));
      material->Channel(channel).driver = c.driver;
    }
    CColorChannel& colour = material->ColorChannel(1);
    // Used only by the row without slot B: halfway from A, red goes from 0.2 to 0.6, green from
    // 0.4 to 0.2 and blue from 0.6 to 0.55, and the value from 0.2 to 0.55.
    colour.secondValue[0] = 1.0f;
    colour.secondValue[1] = 0.0f;
    colour.secondValue[2] = 0.5f;
    colour.blend = c.blend;
    CValueChannel& value = material->ValueChannel(1);
    value.secondValue = 0.9f;
    value.blend = c.blend;

    const CShadeRecord shade = Shade(c.y);
    EXPECT_FLOAT_EQ(shade.ambientColor[0], c.r);
    EXPECT_FLOAT_EQ(shade.ambientColor[1], c.g);
    EXPECT_FLOAT_EQ(shade.ambientColor[2], c.b);
    EXPECT_NEAR(shade.ambient, c.value, 1e-7);
    EXPECT_EQ(shade.diffuse, 1.0) << "other channels keep their plain values";
  }
}

// With the top at 0 a hit on the ground would be 0 / 0, not a number; its ratio is expected to be
// 0, which leaves slot A's 0.2. Above or below the ground the ratio is infinite, its square is
// limited to weight 1, and slot B's 0.6 results.
TEST_F(Shading, HeightRatioNeverDividesByAZeroTop) {
  box.max.y = 0.0;  // nothing rises above the ground
  Put(6, 0, FakeTexture::Make(1, 0.0f, 0.0f, 0.0f, 0.2));
  Put(6, 1, FakeTexture::Make(2, 0.0f, 0.0f, 0.0f, 0.6));
  material->Channel(6).driver = 2;
  struct Case {
    double y, altitude, ambient;
  } cases[] = {
      {0.0, 0.0, 0.2},
      {1.0, std::numeric_limits<double>::infinity(), 0.6},
      {-1.0, -std::numeric_limits<double>::infinity(), 0.6},
  };
  for (const Case& c : cases) {
    const CShadeRecord shade = Shade(c.y);
    // The scratch keeps the ratio itself, before squaring and limiting, so its sign survives for a
    // hit below the ground.
    EXPECT_EQ(scratch.altitude, c.altitude) << c.y;
    EXPECT_NEAR(shade.ambient, c.ambient, 1e-7) << c.y;
  }
}

// The textured value v is not stored as it comes. Transparency and density become own + 1 - v, at
// most 1: 0.8 + 1 - 0.1 = 1.7 gives 1. Reflection stores v * own, but v alone is added to specular
// and taken from diffuse, so v = 1.7 with own 0.5 gives reflect 0.85, specular 1 and diffuse 0.
TEST_F(Shading, TransparencyReflectionAndDensityArePostProcessed) {
  struct Case {
    int32_t channel;
    float own;
    double textureValue;
    double trans, reflect, specular, diffuse, density;
    const char* what;
  } cases[] = {
      {8, 0.3f, 1.0, 0.3, 0.0, 0.0, 1.0, 0.0, "transparency: texture 1 gives the own value"},
      {8, 0.3f, 0.0, 1.0, 0.0, 0.0, 1.0, 0.0, "transparency: texture 0 gives 1"},
      {8, 0.3f, 0.5, 0.8, 0.0, 0.0, 1.0, 0.0, "transparency: 1 - v + own"},
      {9, 0.0f, 0.4, 0.0, 0.0, 0.4, 0.6, 0.0, "reflection with own value 0 still moves v"},
      {9, 0.5f, 0.4, 0.0, 0.2, 0.4, 0.6, 0.0, "reflection: v times the own value"},
      {9, 0.5f, 1.7, 0.0, 0.85, 1.0, 0.0, 0.0, "reflection: specular at most 1, diffuse at least 0"},
      {12, 0.2f, 0.5, 0.0, 0.0, 0.0, 1.0, 0.7, "density: own + 1 - v"},
      {12, 0.8f, 0.1, 0.0, 0.0, 0.0, 1.0, 1.0, "density: at most 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    material.reset(C3dBaseMaterial::Create());
    Put(c.channel, 0, FakeTexture::Make(1, 0.0f, 0.0f, 0.0f, c.textureValue));
    material->Channel(c.channel).driver = kTrayA;
    // Channel numbers count the colour channels first, value channel numbers do not: channel 8 is
    // value channel 3.
    material->ValueChannel(c.channel - C3dBaseMaterial::kColorChannels).value = c.own;
    const CShadeRecord shade = Shade();
    EXPECT_NEAR(shade.trans, c.trans, 1e-7);
    EXPECT_NEAR(shade.reflect, c.reflect, 1e-7);
    EXPECT_NEAR(shade.specular, c.specular, 1e-7);
    EXPECT_NEAR(shade.diffuse, c.diffuse, 1e-7);
    EXPECT_NEAR(shade.htDensity, c.density, 1e-7);
  }
}

// Reflection has to be worked out after the diffuse and specular textures: 0.9 - 0.4 = 0.5, and
// 0.8 + 0.4 is limited to 1. Working from the plain values would give 0.6 and 0.4.
TEST_F(Shading, ReflectionReadsTheTexturedDiffuseAndSpecular) {
  Put(5, 0, FakeTexture::Make(1, 0.0f, 0.0f, 0.0f, 0.9));  // diffuse
  Put(7, 0, FakeTexture::Make(2, 0.0f, 0.0f, 0.0f, 0.8));  // specular
  Put(9, 0, FakeTexture::Make(3, 0.0f, 0.0f, 0.0f, 0.4));  // reflection
  const CShadeRecord shade = Shade();
  EXPECT_NEAR(shade.diffuse, 0.5, 1e-7);
  EXPECT_NEAR(shade.specular, 1.0, 1e-7);
}

// The bumped normal is the normal minus 20 * amount * fade * gradient, brought to unit length. An
// amount of 0.05 gives strength 1, so the first row tilts (0, 1, 0) to (-1, 1, 0) / sqrt(2). The
// fade is exp(-distance * rate): 2500 * 0.0004 and 6250 * 0.00016 both give exp(-1). In the
// threshold rows an applied bump would tilt x by about 0.00001, far more than the tolerance.
TEST_F(Shading, BumpFollowsTheGradientAboveTheThreshold) {
  const double fade1 = std::exp(-1.0);
  const FourCC picture = MakeFourCC("fake"), procedural = MakeFourCC("tntx");
  struct Case {
    float amount;
    uint32_t driver;
    bool fades;
    FourCC kind;
    double distance;
    double slotC;  // below 0: none
    bool slotB;
    double gx, gz;  // the gradient the normal moves against, times the fade; (0, 0): no bump
    const char* what;
  } cases[] = {
      {0.05f, 0, false, picture, 0.0, -1.0, false, 1.0, 0.0, "20 x the amount x the gradient"},
      {0.0000005f, 0, false, picture, 0.0, -1.0, false, 0.0, 0.0, "below the threshold"},
      {-0.0000005f, 0, false, picture, 0.0, -1.0, false, 0.0, 0.0, "below it on the other side"},
      {0.05f, 0, true, picture, 125000.0, -1.0, false, 0.0, 0.0, "a far hit: k = 50 removes it"},
      {0.05f, 0, true, picture, 2500.0, -1.0, false, fade1, 0.0, "pictures fade at 0.0004"},
      {0.05f, 0, true, procedural, 6250.0, -1.0, false, fade1, 0.0, "procedural textures at 0.00016"},
      {0.05f, 0, false, picture, 125000.0, -1.0, false, 1.0, 0.0, "no fade without flag 0x10"},
      {0.05f, 4, false, picture, 0.0, 0.5, true, 0.5, 0.5, "driver 4: slot C blends the gradients"},
      {0.05f, 4, false, picture, 0.0, -1.0, true, 1.0, 0.0, "driver 4 without slot C: A's"},
      {0.05f, 2, false, picture, 0.0, -1.0, false, 0.75, 0.0, "driver 2 without slot B: toward zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    material.reset(C3dBaseMaterial::Create());
    FakeTexture* a = Put(10, 0, FakeTexture::Make(1, 0.0f, 0.0f, 0.0f, 0.0));
    a->kind = c.kind;
    // The expected fades leave no place for the 7s: a result that took the scale in y or z would
    // miss them.
    a->SetScale(C3dVector(1.0, 7.0, 7.0));
    a->SetGradient(1.0, 0.0, 0.0);
    if (c.slotB) Put(10, 1, FakeTexture::Make(2, 0.0f, 0.0f, 0.0f, 0.0))->SetGradient(0.0, 0.0, 1.0);
    if (c.slotC >= 0.0) Put(10, 2, FakeTexture::Make(3, 0.0f, 0.0f, 0.0f, c.slotC));
    material->Channel(10).driver = c.driver;
    material->ValueChannel(10 - C3dBaseMaterial::kColorChannels).value = c.amount;
    material->SetFlags(C3dBaseMaterial::kBumpFades, c.fades);
    hit.distance = c.distance;
    // The row before may have left a tilted normal here, which a row expecting no bump would
    // otherwise read as its own result.
    hit.bumpedNormal = hit.normal;
    const CShadeRecord shade = Shade(1.0);  // half the top: weight 0.25 for driver 2
    const double strength = 20.0 * double(c.amount);
    const double x = -strength * c.gx, z = -strength * c.gz;
    const double length = std::sqrt(x * x + 1.0 + z * z);
    EXPECT_NEAR(hit.bumpedNormal.x, x / length, 1e-12);
    EXPECT_NEAR(hit.bumpedNormal.y, 1.0 / length, 1e-12);
    EXPECT_NEAR(hit.bumpedNormal.z, z / length, 1e-12);
    EXPECT_EQ(hit.normal.y, 1.0) << "the hit's own normal stays";
    EXPECT_EQ(shade.bump, double(c.amount)) << "the shade's bump value stays";
  }
}

// Six slots are filled, but only three group numbers occur, so the cache holds three entries.
// Sameness is decided by IsSameAs, not by address: the texture named same never runs, and its
// channel shows first's 0.1 instead of 0.9. Two shaded hits make two evaluations per entry,
// however many slots read it.
TEST_F(Shading, EachDistinctTextureIsEvaluatedOncePerHit) {
  FakeTexture* first = Put(0, 0, FakeTexture::Make(1, 0.1f, 0.2f, 0.3f, 0.5));
  FakeTexture* same = Put(2, 0, FakeTexture::Make(1, 0.9f, 0.9f, 0.9f, 0.9));  // the same as first
  FakeTexture* second = Put(5, 0, FakeTexture::Make(2, 0.0f, 0.0f, 0.0f, 0.25));
  Put(5, 1, first);
  Put(5, 2, second);
  material->Channel(5).driver = 4;
  FakeTexture* third = Put(10, 0, FakeTexture::Make(3, 0.0f, 0.0f, 0.0f, 0.0));
  ASSERT_EQ(material->PrepareShading(), 0);
  ASSERT_NE(material->TextureCache(), nullptr);
  EXPECT_EQ(material->TextureCache()->Count(), 3u);
  const CShadeRecord shade = Shade();
  const CShadeRecord again = Shade();
  EXPECT_EQ(first->evaluations, 2);
  EXPECT_EQ(same->evaluations, 0) << "answered by the first texture's entry";
  EXPECT_EQ(second->evaluations, 2);
  EXPECT_EQ(third->evaluations, 2);
  EXPECT_EQ(shade.specularColor[0], 0.1f) << "the shared entry's results";
  // Slot A gives 0.25, slot B 0.5, and slot C, sharing A's entry, a weight of 0.25: 0.3125 in all.
  EXPECT_NEAR(shade.diffuse, 0.25 + 0.25 * (0.5 - 0.25), 1e-7);
  EXPECT_TRUE(SameRecord(shade, again));
}

// The bumped normal still points straight up, so reading 0.6 and 0.8 shows that the hit's own
// normal is handed over. The gradient is asked for although only a colour channel has a texture.
TEST_F(Shading, TexturesAreAskedForGradientsWithTheHitNormal) {
  hit.normal = C3dVector(0.6, 0.8, 0.0);
  FakeTexture* texture = Put(0, 0, FakeTexture::Make(1, 0.0f, 0.0f, 0.0f, 0.0));
  Shade();
  EXPECT_EQ(texture->lastMode, CTextureQuery::kBumpQuery);
  EXPECT_EQ(texture->lastHit[0], 0.6);
  EXPECT_EQ(texture->lastHit[1], 0.8);
}

// A silent fake returns an error and leaves the query untouched. The ambient colour must then be
// 0, neither the 0.7 of the texture evaluated beside it nor the material's plain 1.
TEST_F(Shading, ATextureThatAnswersNothingGivesZerosNotTheLastResults) {
  Put(0, 0, FakeTexture::Make(1, 0.7f, 0.7f, 0.7f, 0.7));
  Put(1, 0, FakeTexture::Make(2, 0.5f, 0.5f, 0.5f, 0.5))->silent = true;
  const CShadeRecord shade = Shade();
  EXPECT_EQ(shade.diffuseColor[0], 0.7f);
  EXPECT_EQ(shade.ambientColor[0], 0.0f);
}

TEST_F(Shading, ATextureThatFallsSilentGivesZerosNotItsEarlierAnswer) {
  // Each texture answers in its entry's query of the scratch, which outlives the hit: an answer from one hit
  // must never stand in for a later hit's, colour, value and gradient alike.
  FakeTexture* texture = Put(0, 0, FakeTexture::Make(1, 0.7f, 0.6f, 0.5f, 0.4));
  texture->SetGradient(0.1, 0.2, 0.3);
  Put(C3dBaseMaterial::kDiffuse, 0, texture);
  ASSERT_EQ(material->PrepareShading(), 0);
  auto shadeAgain = [&] {  // a later hit of the same render: no preparation between
    CShadeRecord shade = Plain();
    material->Evaluate(hit, shade, box, scratch);
    return shade;
  };
  EXPECT_EQ(shadeAgain().diffuseColor[1], 0.6f);
  // A reference, not a copy: the last check reads the same query again after the silent hit and
  // must find its gradient cleared.
  const CTextureQuery& answer = scratch.Query(0);
  EXPECT_EQ(answer.gradient[2], 0.3);
  texture->silent = true;
  const CShadeRecord shade = shadeAgain();
  // The texture was asked again on the second hit, so the zeros come from its failed answer and
  // not from a skipped evaluation.
  EXPECT_EQ(texture->evaluations, 2);
  EXPECT_EQ(shade.diffuseColor[0], 0.0f);
  EXPECT_EQ(shade.diffuseColor[1], 0.0f);
  EXPECT_EQ(shade.diffuse, 0.0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(answer.gradient[k], 0.0) << k;
}

// With no texture in any slot the preparation succeeds without making a cache, and Evaluate must
// accept that and leave the record as InitShade filled it.
TEST_F(Shading, WithoutTexturesNothingChanges) {
  material->ValueChannel(0).value = 0.3f;
  material->Channel(0).driver = 0;
  const CShadeRecord plain = Plain();
  const CShadeRecord shade = Shade(1.0);
  EXPECT_EQ(material->TextureCache(), nullptr);
  EXPECT_TRUE(SameRecord(shade, plain));
}

// Keys at 0 and 2 on the diffuse colour and on the bump, whose slot A textures differ, and on
// the density, whose texture stays: halfway between them the key-blend record mixes the first
// two by 0.5 and leaves the density to the material's own channel.
TEST_F(Shading, BetweenKeysWithDifferentTexturesTheResultsAreMixed) {
  FakeTexture* first = FakeTexture::Make(1, 0.2f, 0.2f, 0.2f, 0.3);
  FakeTexture* second = FakeTexture::Make(2, 0.6f, 0.6f, 0.6f, 0.3);
  first->SetGradient(1.0, 0.0, 0.0);
  second->SetGradient(0.0, 0.0, 1.0);
  material->ValueChannel(5).value = 0.05f;  // bump
  material->ValueChannel(7).value = 0.2f;   // density
  bool created = false;
  for (int32_t channel : {0, 10, 12}) {
    ASSERT_EQ(material->CreateTrack(channel), 0);
    CMatChannel& head = material->Channel(channel);
    head.driver = kTrayA;
    head.SetTexture(first, 0);
    // SetKey takes the channel as it stands, so driver and texture must be set before it. The
    // second key differs only where the texture is exchanged in between, which is not done for the
    // density.
    ASSERT_EQ(material->Tracks().GetTrack(channel)->SetKey(0.0, created), 0);
    if (channel != 12) head.SetTexture(second, 0);
    ASSERT_EQ(material->Tracks().GetTrack(channel)->SetKey(2.0, created), 0);
  }
  bool changed = false;
  // This overload takes a time, not a hit. Time 1 lies halfway between the keys at 0 and 2, and
  // the call has to come before Shade because it sets up the key blend that the shading then uses.
  ASSERT_EQ(material->Evaluate(1.0, changed, -1), 0);
  ASSERT_NE(material->KeyBlend(), nullptr);

  const CShadeRecord shade = Shade();
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(shade.diffuseColor[i], 0.4f);
  // Each key's bumped normal, then their mean, not brought back to unit length.
  const double c = 20.0 * double(0.05f), length = std::sqrt(c * c + 1.0);
  EXPECT_NEAR(hit.bumpedNormal.x, -0.5 * c / length, 1e-12);
  EXPECT_NEAR(hit.bumpedNormal.y, 1.0 / length, 1e-12);
  EXPECT_NEAR(hit.bumpedNormal.z, -0.5 * c / length, 1e-12);
  EXPECT_NEAR(shade.htDensity, 0.2 + 1.0 - 0.3, 1e-7) << "weight 0: the material's channel, post-processed";
  EXPECT_EQ(shade.ambient, Plain().ambient) << "weight 0 and untextured: the plain value";
  EXPECT_EQ(first->evaluations, 1);
  EXPECT_EQ(second->evaluations, 1);
}

// The terms are set only when transparency is above 0 and the index above 1: an index of 1.1 gives
// 1 - exp(-1), about 0.632. One material serves all rows, so the later ones also show that
// PrepareRefraction clears the terms of the first.
TEST_F(Shading, RefractionTermsFollowTransparencyAndIndex) {
  struct Case {
    float trans, refract;
    bool set;
  } cases[] = {{0.5f, 1.1f, true}, {0.0f, 1.1f, false}, {0.5f, 1.0f, false}, {0.5f, 0.5f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refract);
    material->ValueChannel(3).value = c.trans;
    material->SetRefract(c.refract);
    material->PrepareRefraction();
    const CShadeRecord shade = Plain();
    const double k = c.set ? 1.0 - std::exp(-10.0 * (double(c.refract) - 1.0)) : 0.0;
    EXPECT_NEAR(shade.refractTerms[CShadeRecord::kRefractK1], k, 1e-12);
    EXPECT_NEAR(shade.refractTerms[CShadeRecord::kRefractK2], k, 1e-12);
    EXPECT_EQ(shade.refractTerms[CShadeRecord::kRefractE1], c.set ? double(0.8f) : 0.0);
    EXPECT_EQ(shade.refractTerms[CShadeRecord::kRefractE2], c.set ? 4.0 : 0.0);
    EXPECT_EQ(shade.refractTerms[CShadeRecord::kMetallicExponent], 0.0);
  }
}

TEST_F(Shading, ACacheThatCannotBeMadeIsReported) {
  Put(0, 0, FakeTexture::Make(1, 0.2f, 0.4f, 0.6f, 0.9));
  CMemPool::FailAllocationsAfter(0);
  const int32_t result = material->PrepareShading();
  // Allocation must work again before the checks, since the last of them prepares the material
  // anew. The failed attempt leaves no cache behind, and nothing that would hinder the next one.
  CMemPool::StopFailing();
  EXPECT_EQ(result, 9);
  EXPECT_EQ(material->TextureCache(), nullptr);
  EXPECT_EQ(Shade().diffuseColor[0], 0.2f) << "the next preparation builds it";
}

}  // namespace

namespace {

// Only the two surface mappings read the hit's u, v and their directions; the tracer leaves them
// out for every other cache, so a wrong answer here shows as a wrongly mapped texture.
TEST_F(Shading, OnlySurfaceMappingsReadTheSurfaceParameters) {
  // Runs through twelve mapping kinds, of which only 2 and 3 read the surface parameters. The
  // answer belongs to the cache, so the mapping is set before the preparation.
  for (int32_t kind = 0; kind <= 11; ++kind) {
    SCOPED_TRACE(kind);
    material.reset(C3dBaseMaterial::Create());
    Put(0, 0, FakeTexture::Make(1, 0.2f, 0.4f, 0.6f, 0.9))->SetMapping(kind, 0);
    material->Channel(0).driver = kTrayA;
    ASSERT_EQ(material->PrepareShading(), 0);
    ASSERT_NE(material->TextureCache(), nullptr);
    EXPECT_EQ(material->TextureCache()->ReadsSurfaceParameters(), kind == 2 || kind == 3);
    // A second texture mapped by the surface on another channel makes the whole cache read them.
    Put(1, 0, FakeTexture::Make(2, 0.1f, 0.1f, 0.1f, 0.5))->SetMapping(3, 0);
    material->Channel(1).driver = kTrayA;
    // The added texture counts only after a new preparation; for the ten other kinds the answer
    // turns from false to true here.
    ASSERT_EQ(material->PrepareShading(), 0);
    EXPECT_TRUE(material->TextureCache()->ReadsSurfaceParameters());
  }
}

}  // namespace
