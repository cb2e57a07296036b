#pragma once
// The three benchmark scenes at test size: scene A on a 64 x 64 terrain of crossing waves, high
// enough to reach the white band; B and C as they are.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/BenchScenes.h"

namespace small_bench_scenes {

inline bool WavySceneA(bench_scenes::BenchScene& s) {
  constexpr int32_t kSide = 64;
  std::vector<uint16_t> samples(size_t(kSide) * kSide);
  for (int32_t z = 0; z < kSide; ++z)
    for (int32_t x = 0; x < kSide; ++x) {
      const double h =
          0.5 + 0.3 * std::sin(0.21 * x) * std::cos(0.17 * z) + 0.15 * std::sin(0.9 * x + 0.7 * z);
      samples[size_t(z) * kSide + size_t(x)] = uint16_t(std::lround(65535.0 * std::clamp(h, 0.0, 1.0)));
    }
  return bench_scenes::BuildSceneA(s, samples, kSide);
}

struct SceneCase {
  const char* name;
  bool (*build)(bench_scenes::BenchScene&);
};
inline const SceneCase kSmallScenes[] = {
    {"A", &WavySceneA}, {"B", &bench_scenes::SceneB}, {"C", &bench_scenes::SceneC}};

}  // namespace small_bench_scenes
