/*
 * Checks which folder QuorlDataFolder picks as candidates come and go: TARNVALE_DATA_DIR first,
 * then data beside the program, then share/tarnvale3d/data next to the program's own folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "quorl/QuorlDataFolder.h"

namespace fs = std::filesystem;

namespace {

TEST(DataFolder, EnvironmentThenBesideThenInstalled) {
  // The process id keeps test runs going on side by side out of each other's tree.
  const fs::path root = fs::path(testing::TempDir()) / ("data_folder_" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "bin");
  fs::create_directories(root / "share" / "tarnvale3d" / "data");
  unsetenv("TARNVALE_DATA_DIR");
  const std::string program = (root / "bin").string();
  EXPECT_EQ(fs::path(QuorlDataFolder(program)), root / "share" / "tarnvale3d" / "data");
  fs::create_directories(root / "bin" / "data");
  EXPECT_EQ(fs::path(QuorlDataFolder(program)), root / "bin" / "data");
  const fs::path other = root / "elsewhere";
  fs::create_directories(other);
  setenv("TARNVALE_DATA_DIR", other.c_str(), 1);
  EXPECT_EQ(fs::path(QuorlDataFolder(program)), other);
  setenv("TARNVALE_DATA_DIR", (root / "missing").c_str(), 1);
  EXPECT_EQ(fs::path(QuorlDataFolder(program)), root / "bin" / "data") << "a missing folder is passed over";
  unsetenv("TARNVALE_DATA_DIR");
  // With the variable unset and neither folder near this path, the answer is an empty string.
  EXPECT_EQ(QuorlDataFolder((root / "nowhere").string()), "");
  fs::remove_all(root);
}

}  // namespace
