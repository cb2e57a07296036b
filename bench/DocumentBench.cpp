// Saving and opening a scene document whose terrain has 1024 x 1024 samples (a smooth landscape,
// so the packed height map is what a real terrain gives), with a camera, a light and a sun.
// Save: the whole document written to disk through its temporary file. Open: read back into a
// new document model. The parts (the container in memory, the scene read from it) show that the
// rest of a save or an open is the file and the large blocks it needs: where the allocator hands
// blocks of this size back to the system at every free, each save and open pays the page faults
// of fresh ones. The program keeps large blocks for reuse (KeepLargeBlocksForReuse at start):
// the ..Reused variants time save and open with that setting, the others with the allocator's
// defaults (run them in separate processes with --benchmark_filter: the setting stays).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "files/documents/CDocSettings.h"
#include "files/documents/SceneDocument.h"
#include "files/documents/SceneFormat.h"
#include "math/C3dVector.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSphereLight.h"
#include "objects/C3dSunLight.h"
#include "quorl/CAppl.h"
#include "quorl/CFile.h"
#include "quorl/CResourceEnv.h"
#include "quorl/QuorlMemory.h"
#include "scene/CDocumentModel.h"
#include "terrain/C3dHeightField.h"

namespace {

struct Fixture {
  static constexpr int32_t kSide = 1024;
  CAppl appl;
  CDocumentModel document;
  CDocSettings settings;
  std::string path;

  Fixture() {
    path = (std::filesystem::temp_directory_path() / ("tarnvale-bench-" + std::to_string(getpid()) + ".tn3"))
               .string();
    std::vector<uint16_t> samples(size_t(kSide) * kSide);
    for (int32_t z = 0; z < kSide; ++z)
      for (int32_t x = 0; x < kSide; ++x)
        samples[size_t(z) * kSide + size_t(x)] = uint16_t(
            32768 + 12000 * std::sin(x * 0.013) * std::cos(z * 0.021) + 3000 * std::sin((x + z) * 0.07));
    auto* terrain = static_cast<C3dHeightField*>(C3dHeightField::CreatePlain());
    terrain->HeightMap().SetBytes(samples.data(), uint32_t(samples.size() * 2));
    terrain->HeightMap().SetGridSize(kSide);
    terrain->HeightMapChanged(0);
    terrain->SetName("Terrain");
    document.Elements().Add(terrain);
    C3dObject* extras[] = {C3dBaseCamera::Create(), C3dSphereLight::Create(), C3dSunLight::Create()};
    for (C3dObject* object : extras) {
      object->SetWorldPosition(C3dVector(0.2, 1.0, -2.0));
      document.Elements().Add(object);
    }
    settings.SetNewDocumentOptions();
    settings.SetSizes(640, 480, 640, 480);
  }
  ~Fixture() { std::filesystem::remove(path); }
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

void BM_SaveDocument1024(benchmark::State& state) {
  if (state.range(0) != 0 && !KeepLargeBlocksForReuse()) state.SkipWithError("allocator setting refused");
  Fixture& f = TheFixture();
  for (auto _ : state) {
    if (SceneDocument::Save(f.document, f.settings, f.path) != 0) state.SkipWithError("save failed");
  }
  state.counters["bytes"] = double(std::filesystem::file_size(f.path));
}
BENCHMARK(BM_SaveDocument1024)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDocument1024)->Name("BM_SaveDocument1024Reused")->Arg(1)->Unit(benchmark::kMillisecond);

// The same save without the file: the scene's entries written into a container in memory.
void BM_WriteDocumentInMemory1024(benchmark::State& state) {
  Fixture& f = TheFixture();
  for (auto _ : state) {
    CResourceEnv file(SceneDocument::kCreator, SceneDocument::kFileType);
    if (SceneDocument::WriteTo(f.document, f.settings, file) != 0) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_WriteDocumentInMemory1024)->Unit(benchmark::kMillisecond);

void BM_OpenDocument1024(benchmark::State& state) {
  if (state.range(0) != 0 && !KeepLargeBlocksForReuse()) state.SkipWithError("allocator setting refused");
  Fixture& f = TheFixture();
  if (SceneDocument::Save(f.document, f.settings, f.path) != 0) state.SkipWithError("save failed");
  for (auto _ : state) {
    CDocumentModel opened;
    CDocSettings settings;
    if (SceneDocument::Open(opened, settings, f.path, kLoadOpen) != 0) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(opened.Elements().Count());
  }
}
BENCHMARK(BM_OpenDocument1024)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDocument1024)->Name("BM_OpenDocument1024Reused")->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The open's parts: the container parsed from bytes in memory, and the scene read from it.
void BM_ParseContainer1024(benchmark::State& state) {
  Fixture& f = TheFixture();
  if (SceneDocument::Save(f.document, f.settings, f.path) != 0) state.SkipWithError("save failed");
  std::ifstream in(f.path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (auto _ : state) {
    CResourceEnv file(bytes.data(), bytes.size(), CFile::kPermRead);
    benchmark::DoNotOptimize(file.IsValid());
  }
}
BENCHMARK(BM_ParseContainer1024)->Unit(benchmark::kMillisecond);

void BM_ReadSceneInMemory1024(benchmark::State& state) {
  Fixture& f = TheFixture();
  CResourceEnv file(SceneDocument::kCreator, SceneDocument::kFileType);
  if (SceneDocument::WriteTo(f.document, f.settings, file) != 0) state.SkipWithError("write failed");
  for (auto _ : state) {
    CDocumentModel opened;
    CDocSettings settings;
    if (SceneDocument::ReadFrom(opened, settings, file, kLoadOpen) != 0) state.SkipWithError("read failed");
  }
}
BENCHMARK(BM_ReadSceneInMemory1024)->Unit(benchmark::kMillisecond);

}  // namespace
