// The render job readies every material before a render: the objects' and the lights' (gels),
// with the texture cache, the procedural textures and the refraction terms; a cache that cannot
// be made stops the render with its error.
#include <gtest/gtest.h>

#include "materials/CShadeRecord.h"
#include "materials/shading/FakeTexture.h"
#include "quorl/CMemPool.h"
#include "render/TracerScene.h"

namespace {

using namespace tracer_test;

C3dBaseMaterial* Textured(float r, float g, float b) {
  C3dBaseMaterial* material = Matte(0.5f, 0.5f, 0.5f);
  material->SetChannelTexture(FakeTexture::Make(1, r, g, b, 0.9), 0, 0);
  return material;
}

TEST(PrepareMaterials, ObjectsAndLightsAreReadiedAndAFailedCacheIsReported) {
  TracerScene scene;
  C3dBaseMaterial* ball = Textured(0.2f, 0.4f, 0.6f);
  ball->ValueChannel(3).value = 0.5f;  // transparency: the refraction terms then apply
  ball->SetRefract(1.5f);
  scene.AddSphere(C3dVector(0, 1, 5), 1.0, ball);
  C3dLight* light = scene.AddPointLight(C3dVector(0, 5, 0), 1.0, 0);
  C3dBaseMaterial* gel = Textured(1.0f, 0.0f, 0.0f);
  light->SetMaterial(gel);

  CMemPool::FailAllocationsAfter(0);
  const int32_t failed = scene.job.PrepareMaterials();
  CMemPool::StopFailing();
  EXPECT_EQ(failed, 9);
  EXPECT_EQ(ball->TextureCache(), nullptr);

  ASSERT_EQ(scene.job.PrepareMaterials(), 0);
  EXPECT_NE(ball->TextureCache(), nullptr);
  EXPECT_NE(gel->TextureCache(), nullptr) << "a light's gel is readied too";
  EXPECT_NEAR(ball->RefractTerms()[CShadeRecord::kRefractK1], 1.0 - std::exp(-5.0), 1e-6);
}

TEST(PrepareMaterials, AJobWithoutTablesHasNothingToPrepare) {
  CRenderJob job(SamplingPlan{}, 6, 0);
  EXPECT_EQ(job.PrepareMaterials(), 0);
}

}  // namespace
