// One whole preview of each kind at 160 x 120, as its owner sets the renderer up: the material
// editor (adaptive, anti-aliased), the light editor (adaptive, lit by one previewed point light),
// the nano preview (adaptive), the preset library and the sky presets (progressive from 4 x 4
// blocks, anti-aliased). Each iteration restarts the frame and renders it to the end; the
// counters give the camera rays and the anti-aliased pixels of one frame.
//
//   bench_PreviewBench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <memory>

#include "objects/C3dSphereLight.h"
#include "quorl/CAppl.h"
#include "quorl/CImage.h"
#include "render/preview/CPreviewScene.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dLight.h"

namespace {

constexpr int32_t kWidth = 160, kHeight = 120;

enum Kind { kMaterialEditor, kLightEditor, kNanoPreview, kPresetLibrary, kSkyPresets };

void Preview(benchmark::State& state, Kind kind) {
  CAppl appl;
  CPreviewScene scene;
  CPreviewRenderer& renderer = scene.Renderer();
  const bool progressive = kind == kPresetLibrary || kind == kSkyPresets;
  renderer.SetBlockSize(progressive ? 1 : 4);
  renderer.SetInitialBlockSize(progressive ? 4 : 1);
  renderer.SetAntiAliasing(kind == kMaterialEditor || progressive);
  CObjectTable documentObjects;
  std::unique_ptr<C3dObject> light;
  int32_t result = 0;
  if (kind == kLightEditor) {
    scene.Job().objects = &documentObjects;
    result = scene.Build(kWidth, kHeight, false, true, CPreviewScene::kCurrent);
    if (result == 0) result = scene.SetupLightPreview();
    light.reset(C3dSphereLight::Create());
    auto* l = static_cast<C3dLight*>(light.get());
    l->SetColor(CRGBColor(1.0f, 1.0f, 1.0f));
    l->SetIntensity(1.0);
    l->SetRenderFlags(C3dLight::kRenderIsLight, true);
    if (result == 0) result = scene.SetPreviewObject(CPreviewScene::kLight, light.get());
  } else if (kind == kSkyPresets) {
    result = scene.Build(kWidth, kHeight, true, false, CPreviewScene::kSphere);
    if (result == 0) result = scene.SetupSkyPreview();
  } else {
    result = scene.Build(kWidth, kHeight, true, true, CPreviewScene::kCurrent);
    C3dBaseMaterial* material = C3dBaseMaterial::Create();
    material->ColorChannel(0).value[0] = 0.8f;
    material->ColorChannel(0).value[1] = 0.3f;
    material->ColorChannel(0).value[2] = 0.2f;
    scene.SetMaterial(material);
  }
  if (result != 0) {
    state.SkipWithError("the preview scene could not be built");
    return;
  }
  const QRect whole{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    renderer.ResetRayTree();
    renderer.Restart(true);
    scene.Job().stats.Reset();
    if (scene.Render(nullptr, whole) != 0) {
      state.SkipWithError("the preview did not complete");
      return;
    }
  }
  state.counters["camera rays"] = double(scene.Job().stats.primaryRays);
  state.counters["anti-aliased"] = double(scene.Job().stats.pixelsAntialiased);
}

}  // namespace

BENCHMARK_CAPTURE(Preview, material_editor, kMaterialEditor)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Preview, light_editor, kLightEditor)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Preview, nano_preview, kNanoPreview)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Preview, preset_library, kPresetLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Preview, sky_presets, kSkyPresets)->Unit(benchmark::kMillisecond);
