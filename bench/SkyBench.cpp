// Sky rays per second: the colour of rays that leave the scene over a fixed spread of directions,
// for a clear day, a cloudy hazy day with rings and a rainbow, and a starry night with the moon;
// and the fog and haze of rays that hit something.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "materials/C3dTexture.h"
#include "materials/texture/CTxtContext.h"
#include "objects/C3dSunLight.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/CObjectTable.h"

namespace {

struct Scene {
  explicit Scene(double sunY, uint32_t extraFlags) {
    sun = static_cast<C3dSunLight*>(C3dSunLight::Create());
    const double x = std::sqrt(1.0 - sunY * sunY);
    sun->SetSunVector(C3dVector(x, sunY, 0.0));
    lights.Append(sun, 1);
    sky = C3dBaseSky::Create();
    sky->SetFlags(sky->Flags() | extraFlags);
    sky->SetCloudTexture(0, C3dTexture::Create());
    sky->SetCloudTexture(1, C3dTexture::Create());
    sky->SetStarSeed(7);
    sky->SetStarCounts(2000, 5);
    sky->Params().fogThick = 10.0;
    sky->Params().fogAmount = 0.5;
    sky->Params().turbulenceInUse = 0.8;
    sky->PrepareRender(lights, nullptr);
    // Directions over the whole sphere, spiral-ordered so neighbours are far apart.
    for (int i = 0; i < 4096; ++i) {
      const double y = 1.0 - 2.0 * (i + 0.5) / 4096.0;
      const double r = std::sqrt(1.0 - y * y), a = i * 2.399963229728653;
      CSkyRay ray;
      ray.cloudContexts = clouds;
      ray.direction = C3dVector(r * std::cos(a), y, r * std::sin(a));
      rays.push_back(ray);
    }
  }
  ~Scene() {
    delete sky;
    delete sun;
  }
  C3dSunLight* sun;
  CObjectTable lights;
  C3dBaseSky* sky;
  std::vector<CSkyRay> rays;
  CTxtContext clouds[2];  // the working state of the two cloud layers' textures, as a worker's
};

void SkyColor(benchmark::State& state, double sunY, uint32_t flags) {
  Scene scene(sunY, flags);
  size_t i = 0;
  float sum = 0.0f;
  for (auto _ : state) {
    sum += scene.sky->GetSkyColor(scene.rays[i]).g;
    i = (i + 1) & 4095;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}

void BM_SkyColorClearDay(benchmark::State& state) { SkyColor(state, 0.7, 0); }
void BM_SkyColorCloudyDay(benchmark::State& state) {
  SkyColor(state, 0.4, 0x10 | 0x60 | 0x10000 | 0x2000000 | 0x4000 | 0x200000);
}
void BM_SkyColorStarryNight(benchmark::State& state) { SkyColor(state, -0.6, 0x8000 | 0x40000 | 0x10000); }

void BM_FogAndHaze(benchmark::State& state) {
  Scene scene(0.4, 0x200000 | 0x2000);
  size_t i = 0;
  CRGBColor colour(0.3f, 0.4f, 0.5f);
  for (auto _ : state) {
    scene.sky->ApplyFogAndHaze(scene.rays[i], 40.0 + double(i & 63), colour);
    i = (i + 1) & 4095;
  }
  benchmark::DoNotOptimize(colour);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_SkyColorClearDay);
BENCHMARK(BM_SkyColorCloudyDay);
BENCHMARK(BM_SkyColorStarryNight);
BENCHMARK(BM_FogAndHaze);

}  // namespace
