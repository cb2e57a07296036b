// Hits shaded per second: the material's whole part of shading one hit (plain values, textured
// evaluation, refraction terms) for a plain material, one whose diffuse colour, specular value
// and reflection are driven by three procedural textures, and one with a procedural bump.
#include <benchmark/benchmark.h>

#include <memory>

#include "materials/C3dTexture.h"
#include "materials/CMaterialHit.h"
#include "materials/CShadeRecord.h"
#include "materials/CShadingScratch.h"
#include "materials/CTextureCache.h"
#include "materials/texture/TxtPrepare.h"
#include "math/C3dBox.h"
#include "objects/C3dSphere.h"
#include "materials/C3dBaseMaterial.h"

namespace {

constexpr uint32_t kTrayA = 0x10000000u;

constexpr int32_t Code(int32_t kind, int32_t dims, int32_t mode, int32_t count) {
  return dims + 4 * kind + 256 * (10 * mode + count);
}

// A two-component procedural texture: value noise over three octaves with a colour map, and a
// second component with its gradient, so that bump use has something to differentiate.
C3dTexture* MakeTexture(float frequency, int32_t mapping) {
  C3dTexture* texture = C3dTexture::Create();
  CTxtData& data = texture->TextureData();
  data.componentCount = 2;
  data.outputFlags = 7;
  data.blendMode[0] = 2;
  for (int32_t i = 0; i < 2; ++i) {
    CTxtComponent& c = data.components[i];
    c.outputFlags = 7;
    c.noise.code = Code(i == 0 ? 6 : 9, 2, 0, 3);
    c.noise.frequency[0] = c.noise.frequency[1] = c.noise.frequency[2] = frequency * float(i + 1);
    c.colorMap.kind = 6;
    c.colorMap.colorA = 0x203040;
    c.colorMap.colorB = 0x80A020;
    c.colorMap.colorC = 0xF0F0E0;
  }
  texture->SetMapping(mapping, 0);
  texture->Prepare(false);
  return texture;
}

struct Scene {
  Scene() : material(C3dBaseMaterial::Create()), sphere(static_cast<C3dSphere*>(C3dSphere::Create())) {}
  ~Scene() {
    delete material;
    delete sphere;
  }
  C3dBaseMaterial* material;
  C3dSphere* sphere;
};

void ShadeHits(benchmark::State& state, Scene& scene) {
  if (scene.material->PrepareShading() != 0) {
    state.SkipWithError("the texture cache cannot be made");
    return;
  }
  // Each texture its own context, as a render job numbers them.
  const auto scratch = std::make_unique<CShadingScratch>();
  if (const CTextureCache* cache = scene.material->TextureCache()) {
    for (uint32_t i = 0; i < cache->Count(); ++i) cache->At(i).texture->SetRenderIndex(i);
    if (!scratch->ReserveTextures(cache->Count())) {
      state.SkipWithError("the scratch cannot be made");
      return;
    }
  }
  const C3dBox box(C3dVector(-10.0, -1.0, -10.0), C3dVector(10.0, 4.0, 10.0));
  CMaterialHit hit;
  hit.object = scene.sphere;
  double angle = 0.0, sum = 0.0;
  for (auto _ : state) {
    // Walk over the sphere's surface so that every hit asks the textures somewhere new.
    const double c = std::cos(angle), s = std::sin(angle);
    hit.objectPoint = C3dVector(c * 0.8, s * 0.6, 0.6 * c);
    hit.worldPoint = hit.objectPoint;
    hit.normal = hit.objectPoint * (1.0 / std::sqrt(hit.objectPoint.LengthSq()));
    hit.bumpedNormal = hit.normal;
    hit.distance = 12.0;
    hit.u = angle * 0.1;
    hit.v = s * 0.5 + 0.5;
    CShadeRecord shade;
    scene.material->InitShade(shade);
    if (scene.material->Flags() & C3dBaseMaterial::kTextured)
      scene.material->Evaluate(hit, shade, box, *scratch);
    scene.material->PrepareRefraction();
    sum += shade.diffuseColor[0] + shade.reflect + hit.bumpedNormal.x;
    angle += 0.0137;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}

void BM_ShadePlainMaterial(benchmark::State& state) {
  Scene scene;
  ShadeHits(state, scene);
}
BENCHMARK(BM_ShadePlainMaterial);

void BM_ShadeThreeTextures(benchmark::State& state) {
  Scene scene;
  const int32_t channels[3] = {0, 7, 9};  // diffuse colour, specular, reflection
  for (int32_t i = 0; i < 3; ++i) {
    scene.material->SetChannelTexture(MakeTexture(2.0f + float(i), i == 0 ? 0 : 5), channels[i], 0);
    scene.material->Channel(channels[i]).driver = kTrayA;
  }
  scene.material->ValueChannel(4).value = 0.3f;
  scene.material->UpdateTexturedFlag();
  ShadeHits(state, scene);
}
BENCHMARK(BM_ShadeThreeTextures);

void BM_ShadeBumpMapped(benchmark::State& state) {
  Scene scene;
  scene.material->SetChannelTexture(MakeTexture(4.0f, 0), 10, 0);
  scene.material->Channel(10).driver = kTrayA;
  scene.material->ValueChannel(5).value = 0.2f;
  scene.material->UpdateTexturedFlag();
  ShadeHits(state, scene);
}
BENCHMARK(BM_ShadeBumpMapped);

}  // namespace
