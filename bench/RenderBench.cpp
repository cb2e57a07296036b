// Whole pictures of the standard benchmark scenes at 640 x 480, one camera ray per pixel, one
// thread: A (a 1024 x 1024 terrain with a reflective sphere under a low sun) and B (a 10 x 10 grid
// of spheres on a plane). Each reports its camera rays, shadow rays and object tests per ray, and
// writes its picture as a binary PPM to the temporary folder. Scene A reads the terrain that the
// shared benchmark folder's generator writes (made on first use when missing).
//
//   bench_RenderBench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "math/C3dMatrix.h"
#include "math/CRay.h"
#include "objects/C3dPlane.h"
#include "objects/C3dSphere.h"
#include "objects/C3dSunLight.h"
#include "quorl/CAppl.h"
#include "quorl/CImage.h"
#include "render/CCameraProjection.h"
#include "render/CRenderInterrupt.h"
#include "render/CRenderPasses.h"
#include "render/CRenderJob.h"
#include "render/CRenderSettings.h"
#include "render/CRenderTarget.h"
#include "scene/C3dBaseMaterial.h"
#include "scene/CObjectTable.h"
#include "terrain/C3dHeightField.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;
const char* kBenchFolder = "/work/shared/bench";

C3dVector Unit(const C3dVector& v) { return v / std::sqrt(Dot(v, v)); }

void Place(C3dObject& object, const C3dMatrix& m) {
  object.Transform().SetLocalMatrix(m);
  object.Transform().UpdateParams();
  object.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
}

C3dBaseMaterial* Material(float r, float g, float b, float diffuse, float ambient, float specular,
                          float reflection) {
  C3dBaseMaterial* m = C3dBaseMaterial::Create();
  m->ColorChannel(0).value[0] = r;
  m->ColorChannel(0).value[1] = g;
  m->ColorChannel(0).value[2] = b;
  m->ValueChannel(0).value = diffuse;
  m->ValueChannel(1).value = ambient;
  m->ValueChannel(2).value = specular;
  m->ValueChannel(4).value = reflection;
  return m;
}

struct BenchScene {
  CAppl appl;
  CRenderSettings settings{CRenderSettings::kDefaultOptions};
  CCameraProjection projection;
  CObjectTable objects, lights;
  std::vector<std::unique_ptr<C3dObject>> owned;
  CRenderJob job;

  explicit BenchScene(FourCC accelerator) : job(1, 1, 5, accelerator) {
    settings.skyValue1 = 1.0;
    settings.skyLightColour = CRGBColor(0.1f, 0.1f, 0.1f);
    job.settings = &settings;
    job.projection = &projection;
    job.objects = &objects;
    job.lights = &lights;
  }
  ~BenchScene() {
    for (size_t i = owned.size(); i-- > 0;) owned[i].reset();
  }
  C3dObject* Add(C3dObject* object, C3dBaseMaterial* material) {
    owned.emplace_back(object);
    object->SetMaterial(material);
    objects.Append(object, 1);
    return object;
  }
  void Sun(const C3dVector& towards, const CRGBColor& colour) {
    auto* sun = static_cast<C3dSunLight*>(C3dSunLight::Create());
    owned.emplace_back(sun);
    sun->SetSunVector(Unit(towards));
    sun->SetDerivedLight(Unit(towards), colour, 1.0);
    sun->SetRenderFlags(C3dLight::kRenderIsLight | C3dLight::kRenderNoFalloff, true);
    lights.Append(sun, 1);
  }
  // A camera at the eye looking at the target with the given horizontal angle in degrees.
  void Camera(const C3dVector& eye, const C3dVector& target, double angle) {
    const C3dVector forward = Unit(target - eye);
    const C3dVector right = Unit(Cross(C3dVector(0, 1, 0), forward));
    const C3dVector up = Cross(forward, right);
    // The film close to the eye: rays start at the film, and scene A is about a unit across.
    constexpr double kFocal = 0.001;
    const double width = 2.0 * kFocal * std::tan(angle * 0.5 * 3.14159265358979 / 180.0);
    const C3dVector film = eye + forward * kFocal;
    const C3dVector rows[4] = {right, up, forward, film};
    for (int i = 0; i < 4; ++i) {
      projection.matrix.m[i][0] = rows[i].x;
      projection.matrix.m[i][1] = rows[i].y;
      projection.matrix.m[i][2] = rows[i].z;
    }
    projection.focalDistance = kFocal;
    projection.filmWidth = float(width);
    projection.filmHeight = float(width * kHeight / kWidth);
    job.SetCameraMatrix(projection.matrix);
  }
  bool Prepare() {
    return job.IsValid() && job.ComputeSceneBounds(true) && job.BuildAccelerator() &&
           job.PrepareMaterials() == 0 && job.ResetRayTree();
  }
  void Render(CImage& picture) {
    C3dVector corner, eye;
    job.GetViewOrigin(corner, eye);
    CRenderJob::CollectEnclosingObjects(job, eye);
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        float c[3];
        job.ShadePixel(c, eye, kWidth, kHeight, x, y, 1);
        picture.SetPixel(x, y, (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | uint32_t(c[2]));
      }
  }
};

void BuildSceneB(BenchScene& s) {
  s.Camera(C3dVector(0, 6, -12), C3dVector(0, 0, 0), 50.0);
  s.Sun(C3dVector(-3000, 4000, -2000), CRGBColor(1, 1, 1));
  C3dMatrix m;
  m.SetIdentity();
  Place(*s.Add(C3dPlane::Create(), Material(0.7f, 0.7f, 0.7f, 1.0f, 0.0f, 0.0f, 0.0f)), m);
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) {
      m.SetIdentity();
      m.Scale(0.4, 0.4, 0.4);
      m.Translate(-4.5 + i, 0.4, -4.5 + j);
      Place(*s.Add(C3dSphere::Create(), Material(0.8f, 0.3f, 0.2f, 1.0f, 0.0f, 0.4f, 0.0f)), m);
    }
}

// The generator's terrain: a binary PGM of 1024 x 1024 big-endian 16-bit samples.
bool ReadTerrain(std::vector<uint16_t>& samples, int32_t& side) {
  const std::string path =
      std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/terrain.pgm";
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    const std::string make = std::string("python3 ") + kBenchFolder + "/make_terrain.py 10 " + path;
    if (std::system(make.c_str()) != 0) return false;
    f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
  }
  int32_t w = 0, h = 0, maxval = 0;
  const bool header = std::fscanf(f, "P5 %d %d %d", &w, &h, &maxval) == 3 && std::fgetc(f) != EOF;
  if (!header || w != h || w <= 0 || w > 8192 || maxval != 65535) {
    std::fclose(f);
    return false;
  }
  std::vector<unsigned char> bytes(size_t(w) * size_t(h) * 2);
  const bool whole = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  std::fclose(f);
  if (!whole) return false;
  samples.resize(size_t(w) * size_t(h));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint16_t((bytes[2 * i] << 8) | bytes[2 * i + 1]);
  side = w;
  return true;
}

bool BuildSceneA(BenchScene& s) {
  std::vector<uint16_t> samples;
  int32_t side = 0;
  if (!ReadTerrain(samples, side)) return false;
  s.Camera(C3dVector(0.5, 0.32, -0.6), C3dVector(0.5, 0.08, 0.6), 55.0);
  s.Sun(C3dVector(-3000, 4000, -2000), CRGBColor(1.0f, 0.95f, 0.85f));
  auto* terrain = static_cast<C3dHeightField*>(C3dHeightField::CreatePlain());
  s.Add(terrain, Material(0.4f, 0.5f, 0.3f, 0.8f, 0.05f, 0.0f, 0.0f));
  // Rows of the picture run towards +z in the reference scene's frame.
  terrain->HeightMap().SetBytes(samples.data(), uint32_t(samples.size() * 2));
  terrain->HeightMap().SetGridSize(side);
  terrain->HeightMapChanged(0);
  const C3dBox& local = terrain->GetLocalBounds();
  // Onto the unit square, 0.25 high, with no scale kept in the origin matrix (Scale leaves the translation
  // alone, so it comes second).
  const double sx = 1.0 / (local.max.x - local.min.x), sy = 0.25 / (local.max.y - local.min.y),
               sz = 1.0 / (local.max.z - local.min.z);
  C3dMatrix m;
  m.SetIdentity();
  m.Scale(sx, sy, sz);
  m.Translate(-local.min.x * sx, -local.min.y * sy, -local.min.z * sz);
  C3dMatrix identity;
  identity.SetIdentity();
  terrain->Transform().SetOriginMatrix(identity);
  Place(*terrain, m);
  m.SetIdentity();
  m.Scale(0.05, 0.05, 0.05);
  m.Translate(0.55, 0.25, 0.45);
  Place(*s.Add(C3dSphere::Create(), Material(0.9f, 0.2f, 0.1f, 1.0f, 0.0f, 0.6f, 0.2f)), m);
  return true;
}

void WritePpm(const CImage& picture, const char* name) {
  const std::string path = std::string("/tmp/perf-") + name + "-ours.ppm";  // the last run's
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fprintf(f, "P6\n%d %d\n255\n", picture.Width(), picture.Height());
  std::vector<unsigned char> row(size_t(picture.Width()) * 3);
  for (int32_t y = 0; y < picture.Height(); ++y) {
    for (int32_t x = 0; x < picture.Width(); ++x) {
      const uint32_t p = picture.Pixel(x, y);
      row[size_t(x) * 3] = (p >> 16) & 0xFF;
      row[size_t(x) * 3 + 1] = (p >> 8) & 0xFF;
      row[size_t(x) * 3 + 2] = p & 0xFF;
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  std::fclose(f);
}

void RenderScene(benchmark::State& state, bool (*build)(BenchScene&), const char* name) {
  BenchScene scene(state.range(0) ? CRenderJob::kBspTree : 0);
  if (!build(scene) || !scene.Prepare()) {
    state.SkipWithError("scene could not be built");
    return;
  }
  CImage picture(kWidth, kHeight);
  CRenderStats last;
  for (auto _ : state) {
    scene.job.stats.Reset();
    scene.job.ResetRayTree();
    scene.Render(picture);
    last = scene.job.stats;
  }
  WritePpm(picture, name);
  const double rays = double(last.primaryRays + last.shadowRays);
  state.counters["camera rays"] = double(last.primaryRays);
  state.counters["shadow rays"] = double(last.shadowRays);
  state.counters["tests per ray"] = rays > 0 ? double(last.firstHitHits + last.firstHitMisses) / rays : 0.0;
}

bool SceneB(BenchScene& s) {
  BuildSceneB(s);
  return true;
}

// The passes as the user watches them, with the BSP tree: range 0 times the first progressive
// level (blocks of 16, until the pass first lets the interface in), range 1 the whole anti-aliased
// render.
class StopAtFirstPoll : public CRenderInterrupt {
 public:
  explicit StopAtFirstPoll(bool stop) : stop_(stop) {}
  bool Stop(bool) override { return stop_; }

 private:
  bool stop_;
};

void RenderWithPasses(benchmark::State& state, bool (*build)(BenchScene&)) {
  const bool whole = state.range(0) != 0;
  BenchScene scene(CRenderJob::kBspTree);
  if (whole) scene.settings.options |= CRenderSettings::kAntialiasPass;
  CImage picture(kWidth, kHeight);
  CRenderTarget target(&picture, QRect{});
  scene.job.target = &target;
  if (!build(scene) || !scene.Prepare()) {
    state.SkipWithError("scene could not be built");
    return;
  }
  const CRenderPasses::Rects rects{picture.Bounds(), picture.Bounds(), picture.Bounds()};
  for (auto _ : state) {
    scene.job.stats.Reset();
    scene.job.RestartPasses();
    StopAtFirstPoll interrupt(!whole);
    CRenderPasses passes(scene.job, interrupt);
    const int32_t result = passes.ProgressivePass(!whole, rects);
    if (result != CRenderPasses::kDone && result != CRenderPasses::kStopped)
      state.SkipWithError("pass failed");
  }
  state.counters["camera rays"] = double(scene.job.stats.primaryRays);
  state.counters["anti-aliased pixels"] = double(scene.job.stats.pixelsAntialiased);
}

void BM_PassesSceneA(benchmark::State& state) { RenderWithPasses(state, &BuildSceneA); }
void BM_PassesSceneB(benchmark::State& state) { RenderWithPasses(state, &SceneB); }

void BM_RenderSceneA(benchmark::State& state) { RenderScene(state, &BuildSceneA, "A"); }
void BM_RenderSceneB(benchmark::State& state) { RenderScene(state, &SceneB, "B"); }
BENCHMARK(BM_RenderSceneA)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RenderSceneB)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PassesSceneA)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PassesSceneB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
