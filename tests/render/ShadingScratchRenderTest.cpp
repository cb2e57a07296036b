// What shading writes during a render lives in the workers' contexts: the job numbers the
// procedural textures for their contexts, a render leaves every material and texture byte as it
// was, and a picture with jittered soft shadows does not depend on the order of its pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TracerScene.h"
#include "bench/BenchScenes.h"
#include "materials/CTextureCache.h"
#include "objects/C3dGroupType.h"

namespace {

using namespace tracer_test;

std::vector<unsigned char> BytesOf(const void* p, size_t size) {
  const auto* b = static_cast<const unsigned char*>(p);
  return std::vector<unsigned char>(b, b + size);
}

// Every byte of each object's material, its texture cache and the cache's procedural textures.
std::vector<std::vector<unsigned char>> ShadingState(const CObjectTable& objects) {
  std::vector<std::vector<unsigned char>> state;
  for (uint32_t i = 0; i < objects.Count(); ++i) {
    const C3dBaseMaterial* material = objects.At(i)->Material();
    if (!material) continue;
    state.push_back(BytesOf(material, sizeof(C3dBaseMaterial)));
    const CTextureCache* cache = material->TextureCache();
    if (!cache) continue;
    state.push_back(BytesOf(cache, sizeof(CTextureCache)));
    for (uint32_t e = 0; e < cache->Count(); ++e)
      if (const auto* texture = dynamic_cast<const C3dTexture*>(cache->At(e).texture))
        state.push_back(BytesOf(texture, sizeof(C3dTexture)));
  }
  return state;
}

TEST(ShadingScratchRender, PreparationNumbersEachProceduralTextureOnce) {
  bench_scenes::BenchScene s(CRenderJob::kBspTree, 48, 36);
  ASSERT_TRUE(bench_scenes::SceneC(s));
  // Scene C's 101 materials share one texture; the plane's also bumps with a second one.
  C3dTexture* bump = bench_scenes::TurbulentTexture();
  ASSERT_NE(bump, nullptr);
  bump->SetScale(C3dVector(2, 2, 2));  // not the same as the other, or the cache would share it
  C3dBaseMaterial* plane = s.objects.At(0)->Material();
  plane->ValueChannel(5).value = 0.2f;
  plane->SetChannelTexture(bump, C3dBaseMaterial::kBump, 0);
  bump->SetRenderIndex(41);  // an earlier job's number is forgotten
  ASSERT_TRUE(s.Prepare());
  EXPECT_EQ(s.job.TextureCount(), 2u);
  const C3dBaseTexture* wornBySpheres = s.objects.At(1)->Material()->GetChannelTexture(0, 0);
  ASSERT_NE(wornBySpheres, nullptr);
  EXPECT_EQ(plane->GetChannelTexture(0, 0), wornBySpheres);
  EXPECT_EQ(wornBySpheres->RenderIndex(), 0u) << "numbered once, by its first holder";
  EXPECT_EQ(bump->RenderIndex(), 1u);
  EXPECT_GE(s.job.MainContext().shading.TextureRoom(), 2u);
  EXPECT_NE(&s.job.MainContext().shading.TextureContext(0), &s.job.MainContext().shading.TextureContext(1));
}

TEST(ShadingScratchRender, AGroupMembersTexturesAreNumberedToo) {
  TracerScene scene;
  auto* group = static_cast<C3dGroupType*>(scene.Add(C3dGroupType::Create(), nullptr));
  // A member the table does not list, wearing a texture of its own.
  C3dObject* member = C3dSphere::Create();
  scene.owned.emplace_back(member);
  C3dBaseMaterial* material = Matte(1, 1, 1);
  C3dTexture* texture = bench_scenes::TurbulentTexture();
  ASSERT_NE(texture, nullptr);
  material->ColorChannel(0).driver = 0x10000000u;
  material->SetChannelTexture(texture, 0, 0);
  member->SetMaterial(material);
  ASSERT_EQ(group->Link().AttachChild(member), 0);
  ASSERT_EQ(scene.job.PrepareMaterials(), 0);
  EXPECT_EQ(texture->RenderIndex(), 0u);
  EXPECT_EQ(scene.job.TextureCount(), 1u);
}

TEST(ShadingScratchRender, ARenderLeavesMaterialsAndTexturesAsTheyWere) {
  bench_scenes::BenchScene s(CRenderJob::kBspTree, 48, 36);
  ASSERT_TRUE(bench_scenes::SceneC(s));
  ASSERT_TRUE(s.Prepare());
  const auto before = ShadingState(s.objects);
  ASSERT_GT(before.size(), 200u);
  CImage picture(48, 36);
  s.Render(picture);
  EXPECT_GT(s.job.stats.primaryRays, 0u);
  const auto after = ShadingState(s.objects);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << "block " << i;
  // The render saw the texture: the ground is not of one colour.
  int32_t colours = 0;
  for (int32_t x = 1; x < 48; ++x) colours += picture.Pixel(x, 35) != picture.Pixel(x - 1, 35);
  EXPECT_GT(colours, 5);
}

// A ball over the ground under a lamp with a radius: soft shadows from shadow rays jittered
// wholly at random (one ring sample at the centre of the pattern per pixel).
struct SoftShadowScene {
  explicit SoftShadowScene(double lampRadius) {
    scene.AddPlane(0.0, Matte(1, 1, 1));
    scene.AddSphere(C3dVector(0, 0.9, 4), 0.7, Matte(1, 1, 1));
    C3dLight* lamp = scene.AddPointLight(C3dVector(0.5, 3, 4), 1.0, 0);
    lamp->SetRadius(lampRadius);
    scene.job.SetSamplingPlan({SamplingMode::kRingGrid, 1});
    scene.Prepare();
  }
  // The picture traced pixel by pixel in row order, or backwards from the last pixel.
  std::vector<uint32_t> Picture(bool backwards) {
    std::vector<uint32_t> pixels(kW * kH);
    C3dVector eye = scene.Eye();
    for (int32_t k = 0; k < kW * kH; ++k) {
      const int32_t i = backwards ? kW * kH - 1 - k : k;
      float c[3];
      scene.job.ShadePixel(c, eye, kW, kH, i % kW, i / kW, scene.job.SamplesPerPixel());
      pixels[size_t(i)] = (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | uint32_t(c[2]);
    }
    return pixels;
  }

  static constexpr int32_t kW = 120, kH = 90;
  TracerScene scene;
};

TEST(ShadingScratchRender, APictureDoesNotDependOnTheOrderOfItsPixels) {
  SoftShadowScene soft(2.0);
  TracerScene& scene = soft.scene;
  constexpr int32_t kW = SoftShadowScene::kW, kH = SoftShadowScene::kH;
  const std::vector<uint32_t> forward = soft.Picture(false);
  const std::vector<uint32_t> backward = soft.Picture(true);
  EXPECT_EQ(forward, backward);
  // The same pixel again after another one: its samples and its shadow rays start over alike.
  float first[3], other[3], again[3];
  C3dVector eye = scene.Eye();
  scene.job.ShadePixel(first, eye, kW, kH, 60, 75, 1);
  scene.job.ShadePixel(other, eye, kW, kH, 3, 88, 1);
  scene.job.ShadePixel(again, eye, kW, kH, 60, 75, 1);
  EXPECT_EQ(std::memcmp(first, again, sizeof first), 0);

  // The jitter is at work: a point lamp draws other shadows, and the soft ones have lit and
  // dark pixels side by side along their edge.
  SoftShadowScene hard(0.0);
  const std::vector<uint32_t> sharp = hard.Picture(false);
  int32_t differing = 0;
  for (size_t i = 0; i < sharp.size(); ++i) differing += sharp[i] != forward[i];
  EXPECT_GT(differing, 5);
}

}  // namespace
