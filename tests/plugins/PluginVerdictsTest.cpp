// The kept verdicts of the plug-in tries: a verdict holds for the very file it was made for, is
// read back by the next run, and a damaged or foreign verdicts file is ignored, never trusted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "files/plugins/CPluginVerdicts.h"
#include "PluginFixture.h"
#include "support/QuorlTempDir.h"

namespace {

CPluginVerdicts::Stamp VerdictStamp(int64_t size, int64_t seconds) {
  CPluginVerdicts::Stamp s;
  s.size = size;
  s.seconds = seconds;
  s.nanoseconds = 7;
  s.device = 64769;
  s.inode = 1234;
  return s;
}

}  // namespace

TEST(PluginVerdicts, AVerdictHoldsOnlyForTheFileItWasMadeForAndOutlivesTheRun) {
  QuorlTempDir dir;
  const std::string file = dir.Path() + "/cache/tarnvale3d/plugin-checks";
  const CPluginVerdicts::Stamp tried = VerdictStamp(4096, 1700000000);
  {
    CPluginVerdicts verdicts(file);
    verdicts.Remember("/p/broken.tni", tried, false, "it failed when tried (Illegal instruction)");
    verdicts.Remember("/p/good.tni", VerdictStamp(100, 5), true, "");
  }
  CPluginVerdicts next(file);
  bool passed = true;
  std::string reason;
  ASSERT_TRUE(next.Find("/p/broken.tni", tried, passed, reason));
  EXPECT_FALSE(passed);
  EXPECT_EQ(reason, "it failed when tried (Illegal instruction)");
  ASSERT_TRUE(next.Find("/p/good.tni", VerdictStamp(100, 5), passed, reason));
  EXPECT_TRUE(passed);

  // Another size, time or file under that name is tried again.
  struct Changed {
    const char* what;
    CPluginVerdicts::Stamp stamp;
  } changes[] = {{"size", VerdictStamp(4097, 1700000000)}, {"time", VerdictStamp(4096, 1700000001)}};
  for (const Changed& c : changes)
    EXPECT_FALSE(next.Find("/p/broken.tni", c.stamp, passed, reason)) << c.what;
  CPluginVerdicts::Stamp otherInode = tried;
  otherInode.inode = 99;
  EXPECT_FALSE(next.Find("/p/broken.tni", otherInode, passed, reason));
  EXPECT_FALSE(next.Find("/p/other.tni", tried, passed, reason));

  // A new verdict for the path replaces the old one.
  next.Remember("/p/broken.tni", VerdictStamp(5000, 1700000100), true, "");
  CPluginVerdicts third(file);
  EXPECT_FALSE(third.Find("/p/broken.tni", tried, passed, reason));
  ASSERT_TRUE(third.Find("/p/broken.tni", VerdictStamp(5000, 1700000100), passed, reason));
  EXPECT_TRUE(passed);
}

TEST(PluginVerdicts, ADamagedVerdictsFileIsIgnoredLineByLine) {
  QuorlTempDir dir;
  const std::string file = dir.Path() + "/plugin-checks";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"no header", "pass\t4096\t1700000000\t7\t64769\t1234\t/p/a.tni\t\n"},
      {"another header", "something else\npass\t4096\t1700000000\t7\t64769\t1234\t/p/a.tni\t\n"},
      // A pass of an earlier check, which never unloaded the library it tried, is tried again.
      {"an earlier check's verdicts",
       "tarnvale3d plug-in checks 2\npass\t4096\t1700000000\t7\t64769\t1234\t/p/a.tni\t\n"},
      {"a word not a number",
       "tarnvale3d plug-in checks 3\npass\t40x6\t1700000000\t7\t64769\t1234\t/p/a.tni\t\n"},
      {"a field missing", "tarnvale3d plug-in checks 3\npass\t4096\t1700000000\t7\t64769\t/p/a.tni\n"},
      {"an unknown verdict",
       "tarnvale3d plug-in checks 3\nmaybe\t4096\t1700000000\t7\t64769\t1234\t/p/a.tni\t\n"},
      {"cut short", "tarnvale3d plug-in checks 3\npass\t4096\t17000"},
  };
  for (const auto& c : cases) {
    std::ofstream(file, std::ios::trunc) << c.text;
    CPluginVerdicts verdicts(file);
    bool passed = false;
    std::string reason;
    EXPECT_FALSE(verdicts.Find("/p/a.tni", VerdictStamp(4096, 1700000000), passed, reason)) << c.what;
  }
  // The well-formed line among damaged ones still counts.
  std::ofstream(file, std::ios::trunc) << "tarnvale3d plug-in checks 3\nfail\tx\n"
                                       << "pass\t4096\t1700000000\t7\t64769\t1234\t/p/a.tni\t\n";
  CPluginVerdicts verdicts(file);
  bool passed = false;
  std::string reason;
  ASSERT_TRUE(verdicts.Find("/p/a.tni", VerdictStamp(4096, 1700000000), passed, reason));
  EXPECT_TRUE(passed);
}

// Libraries the loader maps but that are no plug-in of this version are refused by name, as the
// damaged ones are: the user learns why a format is missing.
TEST_F(PluginFolderTest, ALibraryWithoutAnEntryOfThisVersionIsRefusedByName) {
  for (const char* file : {"newabi.tno", "noabi.tno", "noentry.tno"}) {
    SCOPED_TRACE(file);
    services.refused.clear();
    fs::remove_all(folder);
    fs::create_directory(folder);
    chmod(folder.c_str(), 0755);
    Install(file);
    Load(".tno");
    ASSERT_EQ(services.refused.size(), 1u);
    EXPECT_NE(
        services.refused[0].find(std::string("/") + file + ": it has no entry of a plug-in of this version"),
        std::string::npos)
        << services.refused[0];
    host.FreePlugins();
  }
}
