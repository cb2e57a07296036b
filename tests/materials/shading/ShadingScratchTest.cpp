// Shading through a worker's scratch: a texture and a material answer alike through one scratch
// or through several used by turns (or by two threads at once), and leave their own state as it
// was; a texture without room of its own answers through the spare context all the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "materials/C3dTexture.h"
#include "materials/CMaterialHit.h"
#include "materials/CShadeRecord.h"
#include "materials/CShadingScratch.h"
#include "materials/CTextureCache.h"
#include "materials/CTextureQuery.h"
#include "math/C3dBox.h"
#include "materials/C3dBaseMaterial.h"
#include "support/TestObject.h"

namespace {

constexpr int32_t ScratchNoiseCode(int32_t kind, int32_t dims, int32_t mode, int32_t count) {
  return dims + 4 * kind + 256 * (10 * mode + count);
}

// Turbulent noise through a colour ramp, with its gradient: neighbouring points answer
// differently in colour, value and gradient, and the kept cells of its octaves come into play.
C3dTexture* ScratchTurbulentTexture(float frequency) {
  C3dTexture* texture = C3dTexture::Create();
  if (!texture) return nullptr;
  CTxtData& data = texture->TextureData();
  data.componentCount = 1;
  data.outputFlags = kTxtColor | kTxtValue | kTxtBump;
  CTxtComponent& c = data.components[0];
  c.outputFlags = kTxtColor | kTxtValue | kTxtBump;
  const int32_t code = ScratchNoiseCode(6, 2, 0, 5);
  c.noise = CTxtNoiseParams{code, 10.0f, 20.0f, {frequency, frequency, frequency}};
  c.phase = CTxtPhaseParams{code, 50.0f, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}};
  c.colorMap = CTxtColorMap{6, kTxtColorModeRgb, 0x334D1A, 0x99804D, 0xFFFFFF};
  texture->SetMapping(1, 0);
  texture->Prepare(true);
  return texture;
}

// The texture's answer at a point, as one caller with a context of its own gets it.
CTextureQuery AnswerAt(const C3dTexture& texture, const double point[3], CTxtContext& context) {
  CTextureQuery q;
  q.mode = CTextureQuery::kBumpQuery;
  for (int i = 0; i < 3; ++i) q.point[i] = point[i];
  const double normal[3] = {0.3, 0.9, 0.3};
  EXPECT_EQ(texture.Evaluate(q, normal, context), 0);
  return q;
}

bool SameAnswer(const CTextureQuery& a, const CTextureQuery& b) {
  return std::memcmp(a.color, b.color, sizeof a.color) == 0 && std::memcmp(&a.value, &b.value, 8) == 0 &&
         std::memcmp(a.gradient, b.gradient, sizeof a.gradient) == 0;
}

// A material whose diffuse colour, specular value and bump come from two turbulent textures,
// the specular blended from slot A to slot B by the height of the hit.
class ScratchShading : public ::testing::Test {
 protected:
  ScratchShading() : material(C3dBaseMaterial::Create()) {
    coarse = ScratchTurbulentTexture(3.0f);
    fine = ScratchTurbulentTexture(11.0f);
    material->ColorChannel(0).driver = 0x10000000u;
    material->SetChannelTexture(coarse, C3dBaseMaterial::kDiffuseColor, 0);
    material->SetChannelTexture(coarse, C3dBaseMaterial::kSpecular, 0);
    material->SetChannelTexture(fine, C3dBaseMaterial::kSpecular, 1);
    material->Channel(C3dBaseMaterial::kSpecular).driver = 2;
    material->ValueChannel(5).value = 0.4f;  // bump
    material->SetChannelTexture(fine, C3dBaseMaterial::kBump, 0);
    EXPECT_EQ(material->PrepareShading(), 0);
    // Each texture its own context, as the render job numbers them.
    coarse->SetRenderIndex(0);
    fine->SetRenderIndex(1);
  }
  ~ScratchShading() override { delete material; }

  CMaterialHit HitNumber(int i) {
    CMaterialHit hit;
    hit.object = &object;
    const double a = 0.037 * i;
    hit.worldPoint = C3dVector(std::cos(a) * (1 + 0.01 * i), 0.2 + 0.05 * std::sin(3 * a), std::sin(a));
    hit.objectPoint = hit.worldPoint;
    hit.normal = C3dVector(0.0, 1.0, 0.0);
    hit.bumpedNormal = hit.normal;
    hit.distance = 5.0;
    return hit;
  }
  // The shade record and bumped normal of hit i through the scratch, as bytes.
  std::vector<unsigned char> Shade(int i, CShadingScratch& scratch) {
    CShadeRecord shade;
    std::memset(static_cast<void*>(&shade), 0, sizeof shade);  // padding too: compared as bytes
    material->InitShade(shade);
    CMaterialHit hit = HitNumber(i);
    material->Evaluate(hit, shade, box, scratch);
    std::vector<unsigned char> bytes(sizeof shade + sizeof hit.bumpedNormal);
    std::memcpy(bytes.data(), &shade, sizeof shade);
    std::memcpy(bytes.data() + sizeof shade, &hit.bumpedNormal, sizeof hit.bumpedNormal);
    return bytes;
  }
  static std::unique_ptr<CShadingScratch> NewScratch() {
    auto scratch = std::make_unique<CShadingScratch>();
    EXPECT_TRUE(scratch->ReserveTextures(2));
    return scratch;
  }

  static constexpr int kHits = 300;
  C3dBaseMaterial* material;
  C3dTexture* coarse = nullptr;
  C3dTexture* fine = nullptr;
  TestObject object;
  C3dBox box{C3dVector(-2.0, -1.0, -2.0), C3dVector(2.0, 1.0, 2.0)};
};

TEST(ShadingScratchTexture, TwoContextsUsedByTurnsAnswerAsOneContextEach) {
  // Two callers evaluating one texture at different points: each answer must be its own point's,
  // however the evaluations interleave; a texture that kept its answer or working points would
  // hand the first caller the second's.
  std::unique_ptr<C3dTexture> texture(ScratchTurbulentTexture(7.0f));
  ASSERT_NE(texture, nullptr);
  const CTxtData before = texture->TextureData();
  std::vector<CTextureQuery> alone;
  for (int i = 0; i < 64; ++i) {
    const double p[3] = {0.013 * i, 0.3 - 0.007 * i, 0.5 + 0.011 * i};
    CTxtContext own;
    alone.push_back(AnswerAt(*texture, p, own));
  }
  CTxtContext first, second;
  for (int i = 0; i + 1 < 64; i += 2) {
    const double p[3] = {0.013 * i, 0.3 - 0.007 * i, 0.5 + 0.011 * i};
    const double q[3] = {0.013 * (i + 1), 0.3 - 0.007 * (i + 1), 0.5 + 0.011 * (i + 1)};
    CTextureQuery a;
    a.mode = CTextureQuery::kBumpQuery;
    std::memcpy(a.point, p, sizeof p);
    const double normal[3] = {0.3, 0.9, 0.3};
    ASSERT_EQ(texture->Evaluate(a, normal, first), 0);
    const CTxtResult firstResult = first.result;
    const CTextureQuery b = AnswerAt(*texture, q, second);
    EXPECT_TRUE(SameAnswer(a, alone[i])) << i;
    EXPECT_TRUE(SameAnswer(b, alone[i + 1])) << i + 1;
    EXPECT_EQ(std::memcmp(&first.result, &firstResult, sizeof firstResult), 0)
        << i << ": the first context's answer outlives the second's evaluation";
  }
  EXPECT_FALSE(SameAnswer(alone[0], alone[1])) << "the points answer differently";
  EXPECT_EQ(std::memcmp(&texture->TextureData(), &before, sizeof before), 0) << "the record is only read";
}

TEST_F(ScratchShading, TwoScratchesUsedByTurnsShadeAsOne) {
  const auto one = NewScratch();
  std::vector<std::vector<unsigned char>> reference;
  for (int i = 0; i < kHits; ++i) reference.push_back(Shade(i, *one));
  ASSERT_NE(reference[0], reference[1]) << "the hits shade differently";

  const auto a = NewScratch(), b = NewScratch();
  for (int i = 0; i + 1 < kHits; i += 2) {
    ASSERT_EQ(Shade(i, *a), reference[i]) << i;
    // The answers of a's hit stay in a while b shades the next one.
    const CTextureQuery kept = a->Query(0);
    ASSERT_EQ(Shade(i + 1, *b), reference[i + 1]) << i + 1;
    EXPECT_TRUE(SameAnswer(a->Query(0), kept)) << i;
    EXPECT_NE(a->altitude, b->altitude) << i << ": each hit's height ratio in its own scratch";
  }
}

TEST_F(ScratchShading, TwoThreadsShadeOneMaterialAsOneThreadDoes) {
  // What two render workers do: shade the same material at once, each through its own scratch,
  // in opposite orders. Shared per-hit state in the material or its textures would mix their
  // answers (and the thread sanitizer names the race).
  const auto one = NewScratch();
  std::vector<std::vector<unsigned char>> reference;
  for (int i = 0; i < kHits; ++i) reference.push_back(Shade(i, *one));
  std::vector<std::vector<unsigned char>> forward(kHits), backward(kHits);
  const auto a = NewScratch(), b = NewScratch();
  for (int round = 0; round < 4; ++round) {
    std::thread up([&] {
      for (int i = 0; i < kHits; ++i) forward[i] = Shade(i, *a);
    });
    std::thread down([&] {
      for (int i = kHits; i-- > 0;) backward[i] = Shade(i, *b);
    });
    up.join();
    down.join();
    for (int i = 0; i < kHits; ++i) {
      ASSERT_EQ(forward[i], reference[i]) << "round " << round << ", hit " << i;
      ASSERT_EQ(backward[i], reference[i]) << "round " << round << ", hit " << i;
    }
  }
}

TEST_F(ScratchShading, ATextureWithoutRoomOfItsOwnSharesTheSpareAndShadesAlike) {
  const auto roomy = NewScratch();
  std::vector<std::vector<unsigned char>> reference;
  for (int i = 0; i < 40; ++i) reference.push_back(Shade(i, *roomy));
  // No room at all, then indices past the room (another job's numbering): the spare context
  // serves both textures.
  CShadingScratch none;
  EXPECT_EQ(&none.TextureContext(0), &none.TextureContext(C3dBaseTexture::kNoRenderIndex));
  for (int i = 0; i < 40; ++i) EXPECT_EQ(Shade(i, none), reference[i]) << i;
  coarse->SetRenderIndex(7);
  fine->SetRenderIndex(C3dBaseTexture::kNoRenderIndex);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(Shade(i, *roomy), reference[i]) << i;
  // Room once made is kept for fewer textures, and grows for more.
  EXPECT_TRUE(roomy->ReserveTextures(1));
  EXPECT_EQ(roomy->TextureRoom(), 2u);
  EXPECT_TRUE(roomy->ReserveTextures(5));
  EXPECT_EQ(roomy->TextureRoom(), 5u);
  EXPECT_NE(&roomy->TextureContext(4), &roomy->TextureContext(5));
}

}  // namespace
