#pragma once
// The preview scene as its owners set it up, the pixel where a world point shows, and a
// wireframe view stand-in that counts what it is asked to do.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"
#include "render/preview/CPreviewScene.h"
#include "render/preview/CPreviewWireframe.h"
#include "materials/C3dBaseMaterial.h"
#include "render/TracerScene.h"

namespace preview_test {

// How each owner sets up its renderer right after building the scene.
struct PreviewKind {
  const char* name;
  int32_t blockSize;
  int32_t initialBlockSize;
  bool antiAliasing;
  bool marker;
};

const PreviewKind kMaterialEditor{"material editor", 4, 1, true, true};
const PreviewKind kLightEditor{"light editor", 4, 1, false, false};
const PreviewKind kNanoPreview{"nano preview", 4, 1, false, false};
const PreviewKind kPresetLibrary{"preset library", 1, 4, true, true};
const PreviewKind kSkyPresets{"sky presets", 1, 4, true, true};

inline void SetUpRenderer(CPreviewScene& scene, const PreviewKind& kind) {
  CPreviewRenderer& r = scene.Renderer();
  r.SetBlockSize(kind.blockSize);
  r.SetInitialBlockSize(kind.initialBlockSize);
  r.SetAntiAliasing(kind.antiAliasing);
  r.SetScanLineMarker(kind.marker);
}

// The tracer tests' own helpers, named here so that test files using both namespaces see one of
// each.
using tracer_test::Blue;
using tracer_test::Green;
using tracer_test::Matte;
using tracer_test::Red;

// Where a world point shows in the picture, from the renderer's projection (false behind the
// eye or outside the picture).
inline bool PixelOf(CPreviewScene& scene, const C3dVector& p, int32_t& x, int32_t& y) {
  const CCameraProjection& pr = scene.Renderer().Projection();
  const C3dVector& eye = scene.Renderer().Eye();
  auto row = [&](int i) { return C3dVector(pr.matrix.m[i][0], pr.matrix.m[i][1], pr.matrix.m[i][2]); };
  const C3dVector d = p - eye;
  const double z = Dot(d, row(2));
  if (z <= 0.0) return false;
  const double a = pr.focalDistance * Dot(d, row(0)) / z, b = pr.focalDistance * Dot(d, row(1)) / z;
  const double u = (a + pr.filmOffsetX) / pr.filmWidth, v = (b - pr.filmOffsetY) / pr.filmHeight;
  const CImage& picture = *scene.Picture();
  x = int32_t(std::floor((u + 0.5) * picture.Width()));
  y = int32_t(std::floor((0.5 - v) * picture.Height()));
  return x >= 0 && y >= 0 && x < picture.Width() && y < picture.Height();
}

inline int32_t Brightness(uint32_t w) { return Red(w) + Green(w) + Blue(w); }

// Stands in for the document window's view: remembers what it was given and counts drawings;
// each drawing runs the test's hook (a scripted user moves the pointer there).
class StandInWireframe : public CPreviewWireframe {
 public:
  void DrawLine(const C3dVector&, const C3dVector&, bool) override { ++lines; }
  void ProjectPoint(const C3dVector&, int32_t& x, int32_t& y) override { x = y = 0; }
  bool IsInFront(const C3dVector&) override { return true; }
  void SetObjectList(CObjectTable* list) override { objects = list; }
  void SetDestination(CImage* picture) override { destination = picture; }
  void SetViewCamera(C3dBaseCamera* c) override { camera = c; }
  int32_t SetupCamera() override {
    ++setups;
    return setupResult;
  }
  void ClearBackground() override {
    if (destination) destination->SetIVs(kBackground);
  }
  int32_t DrawScene(int32_t) override {
    ++draws;
    if (onDraw) onDraw(draws);
    return kResultOK;
  }

  static constexpr uint32_t kBackground = 0x00303030u;
  CObjectTable* objects = nullptr;
  CImage* destination = nullptr;
  C3dBaseCamera* camera = nullptr;
  int32_t setups = 0;
  int32_t draws = 0;
  int32_t lines = 0;
  int32_t setupResult = 0;
  std::function<void(int32_t)> onDraw;
};

}  // namespace preview_test
