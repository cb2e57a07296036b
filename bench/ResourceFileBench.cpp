// Opening, looking up and saving resource files of 1,000 to 100,000 entries: the time per entry
// should stay flat (a scene with thousands of animated objects holds tens of thousands of entries).
// The second argument is the number of entry types: a few, as in scenes, or one per entry.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "quorl/CResourceEnv.h"

namespace {

class BenchFolder {
 public:
  BenchFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("tarnvale_resource_bench_" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

BenchFolder& Folder() {
  static BenchFolder folder;
  return folder;
}

std::string TypeName(int64_t i, int64_t types) {
  std::string name = std::to_string(i % types);
  return name.insert(0, 1, 'T');
}
int32_t EntryId(int64_t i) { return int32_t(i * 7 + 3); }

// Entries in type order i % types, each holding 24 bytes.
void Fill(CResourceEnv& env, int64_t count, int64_t types) {
  const char data[24] = "entry data of the bench";
  for (int64_t i = 0; i < count; ++i) {
    const std::string name = "entry " + std::to_string(i);
    env.PutEntryBytes(CResRef(TypeName(i, types).c_str(), EntryId(i), name.c_str()), data, sizeof data);
  }
}

// One file per shape, written once and reused by every benchmark of that shape.
const std::string& SampleFile(int64_t count, int64_t types) {
  static std::map<std::pair<int64_t, int64_t>, std::string> files;
  auto it = files.find({count, types});
  if (it != files.end()) return it->second;
  const std::string path =
      Folder().File("sample_" + std::to_string(count) + "_" + std::to_string(types) + ".res");
  CResourceEnv env(CResourceEnv::DefCreator, CResourceEnv::DefType);
  Fill(env, count, types);
  env.SaveAs(CFileSp(path));
  return files[{count, types}] = path;
}

void BM_ResourceFileOpen(benchmark::State& state) {
  const int64_t count = state.range(0), types = state.range(1);
  const CFileSp spec(SampleFile(count, types));
  for (auto _ : state) {
    CResourceEnv env(spec, CFile::kPermRead);
    if (!env.IsValid() || env.EntryCount() != uint32_t(count)) state.SkipWithError("open failed");
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_ResourceFileLookUp(benchmark::State& state) {
  const int64_t count = state.range(0), types = state.range(1);
  CResourceEnv env(CFileSp(SampleFile(count, types)), CFile::kPermRead);
  std::vector<CResRef> keys;
  for (int64_t i = 0; i < count; ++i) keys.emplace_back(TypeName(i, types).c_str(), EntryId(i));
  CResEntry entry;
  for (auto _ : state) {
    uint64_t found = 0;
    for (const CResRef& key : keys) found += env.GetResEntry(key, entry);
    if (found != uint64_t(count)) state.SkipWithError("an entry was not found");
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_ResourceFileSave(benchmark::State& state) {
  const int64_t count = state.range(0), types = state.range(1);
  CResourceEnv env(CResourceEnv::DefCreator, CResourceEnv::DefType);
  Fill(env, count, types);
  const CFileSp spec(Folder().File("saved.res"));
  for (auto _ : state)
    if (env.SaveAs(spec) != kResultOK) state.SkipWithError("save failed");
  state.SetItemsProcessed(state.iterations() * count);
}

void Shapes(benchmark::internal::Benchmark* b) {
  for (int64_t types : {8, 0})
    for (int64_t count : {1000, 10000, 100000}) b->Args({count, types ? types : count});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ResourceFileOpen)->Apply(Shapes);
BENCHMARK(BM_ResourceFileLookUp)->Apply(Shapes);
BENCHMARK(BM_ResourceFileSave)->Apply(Shapes);

}  // namespace
