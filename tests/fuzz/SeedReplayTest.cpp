// Replays every seed and every kept finding of each fuzz target through its harness: a finding,
// once fixed, stays fixed, and under the sanitizer build any report fails the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzHarness.h"

namespace {

struct Target {
  const char* name;
  int (*harness)(const uint8_t*, size_t);
};

#define TN_FUZZ_DECLARE(name) {#name, &FuzzHarness_##name},
const Target kTargets[] = {
#include "FuzzTargetList.inc"
};
#undef TN_FUZZ_DECLARE

class SeedReplay : public testing::TestWithParam<Target> {};

TEST_P(SeedReplay, EverySeedAndFindingRunsCleanly) {
  const std::filesystem::path folder = std::filesystem::path(TARNVALE_FIXTURE_DIR) / "fuzz" / GetParam().name;
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder << " holds no seeds";
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(GetParam().harness(bytes.data(), bytes.size()), 0);
    ++replayed;
  }
  EXPECT_GT(replayed, 0) << "a fuzz target without seeds starts blind";
}

INSTANTIATE_TEST_SUITE_P(Targets, SeedReplay, testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<Target>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
