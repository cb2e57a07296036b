// The cloud layers answer in the contexts the ray names: two workers' contexts used by turns give
// the colours and shadows that fresh contexts give, and the cloud textures stay as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "SkyTestSupport.h"
#include "materials/C3dTexture.h"
#include "materials/texture/CTxtContext.h"

namespace {

// Turbulent clouds with contrast, both layers, lit by the sun from the side.
std::unique_ptr<C3dBaseSky> ContrastySky(const SunScene& scene) {
  auto sky = MakeSky();
  sky->SetFlags(sky->Flags() | 0x10 | 0x20 | 0x40 | 0x1000);
  for (int32_t layer : {0, 1}) {
    C3dTexture* texture = C3dTexture::Create();
    CTxtComponent& c = texture->TextureData().components[0];
    c.noise.frequency[0] = c.noise.frequency[1] = c.noise.frequency[2] = 3.0f + 4.0f * float(layer);
    c.noise.code = 2 + 4 * 6 + 256 * 5;  // smooth 3-D noise, five octaves
    sky->SetCloudTexture(layer, texture);
  }
  sky->Params().cover = 0.5;
  sky->Params().amplitude = 1.0;
  EXPECT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  return sky;
}

CSkyRay UpRay(int i, CTxtContext* contexts) {
  CSkyRay ray;
  const C3dVector d(std::cos(0.31 * i) * 0.6, 0.5 + 0.004 * i, std::sin(0.29 * i) * 0.6);
  ray.direction = d * (1.0 / std::sqrt(Dot(d, d)));
  ray.cloudContexts = contexts;
  return ray;
}

TEST(SkyCloudContexts, TwoWorkersContextsByTurnsAnswerAsFreshOnes) {
  SunScene scene(C3dVector(0.6, 0.5, 0.2));
  const auto sky = ContrastySky(scene);
  const CTxtData high = sky->CloudTexture(0)->TextureData();
  const CTxtData low = sky->CloudTexture(1)->TextureData();
  constexpr int kRays = 80;
  std::vector<CRGBColor> alone;
  std::vector<double> shadow;
  for (int i = 0; i < kRays; ++i) {
    alone.push_back(sky->GetSkyColor(UpRay(i, nullptr)));  // the call's own contexts
    double t = 1.0;
    sky->GetCloudDensity(UpRay(i, nullptr), t);
    shadow.push_back(t);
  }
  int varied = 0;
  for (int i = 1; i < kRays; ++i) varied += alone[i].g != alone[i - 1].g;
  EXPECT_GT(varied, kRays / 2) << "the clouds differ from ray to ray";

  CTxtContext first[2], second[2];
  for (int i = 0; i < kRays; ++i) {
    CTxtContext* contexts = i % 2 ? second : first;
    const CRGBColor c = sky->GetSkyColor(UpRay(i, contexts));
    EXPECT_EQ(std::memcmp(&c, &alone[i], sizeof c), 0) << i;
    double t = 1.0;
    sky->GetCloudDensity(UpRay(i, contexts), t);
    EXPECT_EQ(t, shadow[i]) << i;
  }
  EXPECT_EQ(std::memcmp(&sky->CloudTexture(0)->TextureData(), &high, sizeof high), 0);
  EXPECT_EQ(std::memcmp(&sky->CloudTexture(1)->TextureData(), &low, sizeof low), 0);
}

}  // namespace
