// The folder last chosen in a file dialog, kept beside the preferences for the next start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/LastFolder.h"

namespace {

// Points the configuration folder at a fresh temporary one for each test, so the user's own
// preferences are neither read nor changed.
class LastFolder : public ::testing::Test {
 protected:
  LastFolder() {
    std::string t = std::filesystem::temp_directory_path().string() + "/tarnvale-lastfolder-XXXXXX";
    // mkdtemp writes the final name over the X letters in place, so it needs a writable string.
    root_ = mkdtemp(t.data());
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);  // not there yet
  }
  ~LastFolder() override { std::filesystem::remove_all(root_); }
  // Must match the path LastFolder.h's functions use, since the tests plant damaged files here
  // directly.
  std::string Stored() const { return root_ + "/config/tarnvale3d/" + kLastFolderName; }
  std::string root_;
};

TEST_F(LastFolder, AChosenFolderIsReadBackAtTheNextStart) {
  EXPECT_EQ(ReadLastFolder(), "") << "none kept yet";
  ASSERT_TRUE(WriteLastFolder("/data/my scenes")) << "the configuration folder is made";
  EXPECT_EQ(ReadLastFolder(), "/data/my scenes");
  ASSERT_TRUE(WriteLastFolder("/data/other"));
  EXPECT_EQ(ReadLastFolder(), "/data/other") << "the newer choice replaces the older";
}

TEST_F(LastFolder, NoSaneAbsoluteFolderIsNone) {
  struct Case {
    const char* what;
    std::string bytes;
  } const cases[] = {
      {"a relative path", "scenes\n"},
      {"an empty file", ""},
      {"a path with a zero byte", std::string("/data\0/x\n", 9)},
      {"a file far too long", "/" + std::string(70000, 'a') + "\n"},
  };
  // Nothing has called WriteLastFolder in this test, so the folder has to be made by hand.
  std::filesystem::create_directories(root_ + "/config/tarnvale3d");
  for (const Case& c : cases) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before they are read.
    std::ofstream(Stored(), std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_EQ(ReadLastFolder(), "") << c.what;
  }
  std::filesystem::remove(Stored());
  std::filesystem::create_directory(Stored());
  EXPECT_EQ(ReadLastFolder(), "") << "a folder in its place";
  // Refused when writing too: a relative path, one with a line break, and an empty one.
  for (const std::string& bad : {std::string("relative/x"), std::string("/a\nb"), std::string()})
    EXPECT_FALSE(WriteLastFolder(bad)) << bad;
}

}  // namespace
