// The colour of one pixel: every sample of the job's sampling mode traced as a camera ray from
// the eye through its point of the film, clamped and summed.
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

#include "math/CRay.h"
#include "render/CCameraProjection.h"
#include "render/CRayTracer.h"
#include "render/CRenderContext.h"
#include "render/CRenderJob.h"
#include "render/RenderColor.h"

namespace {
float Clamp01(float c) { return c < 0.0f ? 0.0f : (c > 1.0f ? 1.0f : c); }

// Mixes the words into a seed: neighbouring pixels and directions start far apart.
uint32_t MixSeed(uint64_t h, std::initializer_list<uint64_t> words) {
  for (const uint64_t w : words) {
    h ^= w;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  return uint32_t(h ^ (h >> 32));
}

// The jitter's seed for a camera ray, from the bits of its direction and its ring index: its
// jittered children come out the same whichever worker traces it, and whenever.
uint32_t JitterSeed(const C3dVector& d, int32_t ring) {
  return MixSeed(0x9E3779B97F4A7C15ull ^ uint64_t(uint32_t(ring)),
                 {std::bit_cast<uint64_t>(d.x), std::bit_cast<uint64_t>(d.y), std::bit_cast<uint64_t>(d.z)});
}

// The seed of a pixel's sample positions and ring order.
uint32_t PixelSeed(int32_t x, int32_t y) {
  return MixSeed(0xD1B54A32D192ED03ull, {uint64_t(uint32_t(x)), uint64_t(uint32_t(y))});
}
}  // namespace

void CRenderJob::AddFilmSample(float sum[3], C3dVector& eye, double u, double v, int32_t ring) {
  AddFilmSample(sum, eye, u, v, ring, MainContext());
}

void CRenderJob::AddFilmSample(float sum[3], const C3dVector& eye, double u, double v, int32_t ring,
                               CRenderContext& context) {
  C3dVector direction;
  C3dVector from = eye;
  projection->GetRayDirection(u, v, from, direction);
  const double length = std::sqrt(Dot(direction, direction));
  if (length > 0.0) direction = direction / length;
  AddCameraRay(sum, from, direction, length, ring, &context.rayTree, context);
}

void CRenderJob::AddCameraRay(float sum[3], const C3dVector& eye, const C3dVector& direction,
                              double filmDistance, int32_t ring, CRayTreeNode* tree) {
  AddCameraRay(sum, eye, direction, filmDistance, ring, tree, MainContext());
}

void CRenderJob::AddCameraRay(float sum[3], const C3dVector& eye, const C3dVector& direction,
                              double filmDistance, int32_t ring, CRayTreeNode* tree,
                              CRenderContext& context) {
  const CRGBColor white(1.0f, 1.0f, 1.0f);
  // Nothing between the eye and the film is seen.
  CRay ray(nullptr, eye, direction, white, white, filmDistance, std::numeric_limits<double>::infinity(),
           nullptr, nullptr, ring);
  context.jitterRandom.Seed(JitterSeed(direction, ring));
  ray.job = this;
  context.Attach(ray);
  ray.treeNode = tree ? tree : &context.rayTree;
  CRayTracer::SetEnclosingObjects(*this, ray);
  CRayTracer::Trace(ray);
  const CRGBColor c = ray.result * ray.weight;
  sum[0] += Clamp01(c.r);
  sum[1] += Clamp01(c.g);
  sum[2] += Clamp01(c.b);
}

void CRenderJob::ShadePixel(float colour[3], C3dVector& eye, int32_t width, int32_t height, int32_t x,
                            int32_t y, int32_t count) {
  ShadePixel(colour, eye, width, height, x, y, count, MainContext());
}

void CRenderJob::ShadePixel(float colour[3], const C3dVector& eye, int32_t width, int32_t height, int32_t x,
                            int32_t y, int32_t count, CRenderContext& context) {
  colour[0] = colour[1] = colour[2] = 0.0f;
  if (!projection || count <= 0) return;
  context.sampleRandom.Seed(PixelSeed(x, y));
  for (int32_t i = 0; i < count; ++i) {
    int32_t ring = -1;
    double dx = 0.0, dy = 0.0;
    GetSampleOffset(dx, dy, ring, i, context);
    AddFilmSample(colour, eye, (dx + x) / width - 0.5, -((dy + y) / height - 0.5), ring, context);
  }
  const float scale = 255.0f / float(count);
  for (int k = 0; k < 3; ++k) colour[k] *= scale;
}
