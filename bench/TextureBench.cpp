// Procedural texture evaluations per second: one component of smooth value noise summed over
// 1, 3 and 6 octaves, the same displaced by a phase of as many octaves (the turbulent texture of
// the render benchmark's scene C at 6), and a three-component texture with phases, curves,
// colour maps and gradients, evaluated over a fixed walk of points.
#include <benchmark/benchmark.h>

#include "materials/texture/TxtEvaluate.h"
#include "materials/texture/TxtPrepare.h"

namespace {

constexpr int32_t Code(int32_t kind, int32_t dims, int32_t mode, int32_t count) {
  return dims + 4 * kind + 256 * (10 * mode + count);
}

void SetComponent(CTxtComponent& c, uint32_t flags, int32_t code, float frequency) {
  c.outputFlags = flags;
  c.noise.code = code;
  c.noise.angle1 = 25;
  c.noise.angle2 = -40;
  c.noise.frequency[0] = c.noise.frequency[1] = c.noise.frequency[2] = frequency;
  c.colorMap.kind = 6;
  c.colorMap.colorA = 0x203040;
  c.colorMap.colorB = 0x80A020;
  c.colorMap.colorC = 0xF0F0E0;
}

void Walk(benchmark::State& state, CTxtData& data) {
  CTxtContext ctx;
  double x = 0.1, y = 0.2, z = 0.3, sum = 0;
  for (auto _ : state) {
    EvaluateTxtData(x, y, z, data, ctx);
    sum += ctx.result.value;
    x += 0.0137;
    y += 0.0071;
    z -= 0.0029;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}

void BM_OneComponentOctaves(benchmark::State& state) {
  CTxtData data;
  data.componentCount = 1;
  data.outputFlags = 3;
  SetComponent(data.components[0], 3, Code(6, 2, 0, int32_t(state.range(0))), 4);
  PrepareTxtData(data, false);
  Walk(state, data);
}
BENCHMARK(BM_OneComponentOctaves)->Arg(1)->Arg(3)->Arg(6);

void BM_TurbulentOctaves(benchmark::State& state) {
  CTxtData data;
  data.componentCount = 1;
  data.outputFlags = kTxtColor;
  CTxtComponent& c = data.components[0];
  const int32_t code = Code(6, 2, 0, int32_t(state.range(0)));
  SetComponent(c, kTxtColor | kTxtValue, code, 64);
  c.noise.angle1 = c.noise.angle2 = 0;
  c.phase = CTxtPhaseParams{code, 100, 0, 0, {1, 1, 1}};
  c.colorMap.kind = 6;
  PrepareTxtData(data, false);
  Walk(state, data);
}
BENCHMARK(BM_TurbulentOctaves)->Arg(1)->Arg(6);

void BM_ThreeComponentsWithBump(benchmark::State& state) {
  CTxtData data;
  data.componentCount = 3;
  data.outputFlags = 7;
  data.blendMode[0] = 2;
  data.blendMode[1] = 8;
  SetComponent(data.components[0], 7, Code(9, 2, 1, int32_t(state.range(0))), 3);
  SetComponent(data.components[1], 3, Code(10, 2, 2, int32_t(state.range(0))), 7);
  SetComponent(data.components[2], 5, Code(15, 2, 0, int32_t(state.range(0))), 2);
  data.components[1].phase = CTxtPhaseParams{Code(6, 2, 0, 1), 20, 0, 0, {300, 300, 300}};
  data.components[2].filter = CTxtFilter{7, 0, 1.5f, -0.25f};
  data.globalPhase = CTxtPhaseParams{Code(5, 2, 0, 2), 300, 10, 20, {2, 2, 2}};
  PrepareTxtData(data, true);
  Walk(state, data);
}
BENCHMARK(BM_ThreeComponentsWithBump)->Arg(1)->Arg(3)->Arg(6);

}  // namespace
