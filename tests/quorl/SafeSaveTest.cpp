// Saves that replace a file: the old file's permission bits and group are kept, a new file follows
// the umask, a symbolic link is saved through and stays, the temporaries of saves that died are
// cleared away, a full disk has a code of its own, and pipes and devices are refused at once.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "quorl/CFile.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSafeSave.h"
#include "support/LongFileNames.h"
#include "support/QuorlTempDir.h"
#include "support/ResultWithin.h"

namespace {

using namespace std::chrono_literals;

const FourCC kSafeSaveCreator = MakeFourCC("Tnv3");
const FourCC kSafeSaveType = MakeFourCC("TFil");

// A document of one entry holding `text`, saved at `path`.
int32_t SaveDocument(const std::string& path, const std::string& text) {
  CResourceEnv env(kSafeSaveCreator, kSafeSaveType);
  if (!env.PutEntryBytes(CResRef("Note", 1), text.data(), uint32_t(text.size()))) return env.Error();
  return env.SaveAs(CFileSp(path));
}

std::string DocumentText(const std::string& path) {
  CResourceEnv env(CFileSp(path), CFile::kPermRead);
  std::vector<uint8_t> bytes;
  if (!env.IsValid() || !env.GetEntryBytes(CResRef("Note", 1), bytes)) return "<unreadable>";
  return std::string(bytes.begin(), bytes.end());
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// A process id that no process has: a child that has ended and been reaped.
pid_t DeadPid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

class SafeSaveTest : public ::testing::Test {
 protected:
  ~SafeSaveTest() override { umask(oldMask_); }
  QuorlTempDir dir;
  mode_t oldMask_ = umask(022);
};

TEST_F(SafeSaveTest, ASaveKeepsTheFilesModeAndANewFileFollowsTheUmask) {
  const std::string path = dir.File("doc.tn3");
  for (mode_t mode : {0600, 0640, 0604, 0755}) {
    ASSERT_EQ(SaveDocument(path, "first"), 0);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    ASSERT_EQ(SaveDocument(path, "second"), 0);
    EXPECT_EQ(ModeOf(path), mode) << std::oct << mode;
    EXPECT_EQ(DocumentText(path), "second");
    std::filesystem::remove(path);
  }
  for (mode_t mask : {022, 077, 002}) {
    umask(mask);
    ASSERT_EQ(SaveDocument(path, "new"), 0);
    EXPECT_EQ(ModeOf(path), 0666 & ~mask) << std::oct << mask;
    std::filesystem::remove(path);
  }
}

TEST_F(SafeSaveTest, SavingThroughALinkWritesItsTargetAndTheLinkStays) {
  std::filesystem::create_directory(dir.File("real"));
  const std::string real = dir.File("real/doc.tn3");
  ASSERT_EQ(SaveDocument(real, "old"), 0);
  ASSERT_EQ(chmod(real.c_str(), 0600), 0);
  // An absolute link, a relative one, and a link to that link.
  ASSERT_EQ(symlink(real.c_str(), dir.File("absolute.tn3").c_str()), 0);
  ASSERT_EQ(symlink("real/doc.tn3", dir.File("relative.tn3").c_str()), 0);
  ASSERT_EQ(symlink("relative.tn3", dir.File("chain.tn3").c_str()), 0);
  for (const char* name : {"absolute.tn3", "relative.tn3", "chain.tn3"}) {
    const std::string link = dir.File(name);
    ASSERT_EQ(SaveDocument(link, name), 0) << name;
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << name;
    EXPECT_EQ(DocumentText(real), name);
    EXPECT_EQ(ModeOf(real), 0600u) << name;
  }
  // No temporary is left in either folder.
  EXPECT_EQ(dir.Names().size(), 4u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("real")), {}), 1);
  // A link to a file not made yet makes that file.
  ASSERT_EQ(symlink("real/later.tn3", dir.File("later.tn3").c_str()), 0);
  ASSERT_EQ(SaveDocument(dir.File("later.tn3"), "made"), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("later.tn3")));
  EXPECT_EQ(DocumentText(dir.File("real/later.tn3")), "made");
  // Links that go round in a circle are refused, and nothing is written.
  ASSERT_EQ(symlink("loop-b", dir.File("loop-a").c_str()), 0);
  ASSERT_EQ(symlink("loop-a", dir.File("loop-b").c_str()), 0);
  EXPECT_EQ(SaveDocument(dir.File("loop-a"), "never"), kResultFileNotFound);
}

TEST_F(SafeSaveTest, TemporariesOfSavesThatDiedGoWithTheNextSave) {
  const std::string path = dir.File("doc.tn3");
  ASSERT_EQ(SaveDocument(path, "old"), 0);
  const std::string dead = ".doc.tn3." + std::to_string(DeadPid()) + "-3.tmp";
  const std::string alive = ".doc.tn3.1-7.tmp";                                    // process 1 lives
  const std::string own = ".doc.tn3." + std::to_string(getpid()) + "-900.tmp";     // this process's
  const std::string other = ".notes.tn3." + std::to_string(DeadPid()) + "-1.tmp";  // another file's
  const std::string odd = ".doc.tn3.x1-2.tmp";                                     // not a pid
  const std::string held = ".doc.tn3." + std::to_string(DeadPid()) + "-4.tmp";     // open in a save
  for (const std::string& name : {dead, alive, own, other, odd, held})
    QuorlTempDir::WriteAll(dir.File(name), {1, 2, 3});
  CFile holder{CFileSp(dir.File(held))};
  ASSERT_EQ(holder.Open(CFile::kPermWrite), 0);  // a save holds its temporary locked

  ASSERT_EQ(SaveDocument(path, "new"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.File(dead)));
  for (const std::string& name : {alive, own, other, odd, held})
    EXPECT_TRUE(std::filesystem::exists(dir.File(name))) << name;
  EXPECT_EQ(DocumentText(path), "new");
  holder.Close();
  EXPECT_EQ(CSafeSave::RemoveStaleTemporaries(CFileSp(path)), 1);  // the held one, now let go
}

TEST_F(SafeSaveTest, PipesDevicesAndFoldersAreRefusedAtOnce) {
  const std::string fifo = dir.File("pipe.tn3");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero"), dir.Path()}) {
    for (int32_t permission : {CFile::kPermRead, CFile::kPermWrite, CFile::kPermReadWrite}) {
      auto opened = ResultWithin(2000ms, [&] {
        CFile file{CFileSp(path)};
        return file.Open(permission);
      });
      ASSERT_TRUE(opened.has_value()) << path << " blocked, permission " << permission;
      EXPECT_EQ(*opened, kResultNotAFile) << path << " permission " << permission;
    }
    auto read = ResultWithin(2000ms, [&] { return CResourceEnv(CFileSp(path), CFile::kPermRead).Error(); });
    ASSERT_TRUE(read.has_value()) << path;
    EXPECT_EQ(*read, kResultNotAFile) << path;
  }
  // A save over a pipe does not replace it.
  EXPECT_EQ(SaveDocument(fifo, "text"), kResultNotAFile);
  struct stat st {};
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A name the file system takes is saved, however near its longest, and replaced again; its
// temporary leaves nothing beside it.
TEST_F(SafeSaveTest, ANameNearTheLongestIsSavedAndReplacedWithNothingLeftBeside) {
  for (const LongFileName& c : LongFileNames(".tn3")) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File(c.name);
    for (const std::string text : {"first", "the second, longer"}) {
      ASSERT_EQ(CSafeSave::WriteReplacing(CFileSp(path), text.data(), int64_t(text.size()), kSafeSaveCreator,
                                          kSafeSaveType),
                0)
          << text;
      const std::vector<uint8_t> bytes = QuorlTempDir::ReadAll(path);
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
      EXPECT_EQ(dir.Names(), std::vector<std::string>{c.name});
    }
    std::filesystem::remove(path);
  }
}

// A long name's temporaries keep its beginning; one an older save left under the whole name (where
// that fitted) goes too, and neither a living save's nor another file's is touched.
TEST_F(SafeSaveTest, TemporariesOfALongNameThatDiedGoWhicheverWayTheyWereNamed) {
  const std::string name = std::string(236, 'v') + ".tn3";
  const std::string path = dir.File(name);
  ASSERT_EQ(SaveDocument(path, "old"), 0);
  CFileSp made;
  ASSERT_EQ(CFile::MakeTemporarySpecSimilarTo(CFileSp(path), made), kResultOK);
  const std::string stem = made.Name().substr(0, made.Name().find('.', 1) + 1);  // ".<beginning>."
  ASSERT_LT(stem.size(), name.size()) << "the name was not cut";
  const std::string dead = std::to_string(DeadPid());
  const std::string cut = stem + dead + "-2.tmp";
  const std::string older = "." + name + "." + dead + "-1.tmp";
  const std::string living = stem + "1-5.tmp";
  const std::string other = "." + std::string(236, 'v') + ".tn4." + dead + "-1.tmp";  // another file's
  for (const std::string& left : {cut, older, living, other}) QuorlTempDir::WriteAll(dir.File(left), {7});

  ASSERT_EQ(SaveDocument(path, "new"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.File(cut)));
  EXPECT_FALSE(std::filesystem::exists(dir.File(older)));
  EXPECT_TRUE(std::filesystem::exists(dir.File(living)));
  EXPECT_TRUE(std::filesystem::exists(dir.File(other)));
  EXPECT_EQ(DocumentText(path), "new");
}

// A name longer than the file system takes is a name that cannot be used, and nothing is left.
TEST_F(SafeSaveTest, ANameTooLongForTheDiskIsABadName) {
  EXPECT_EQ(SaveDocument(dir.File(std::string(300, 'a') + ".tn3"), "text"), kResultBadName);
  EXPECT_TRUE(dir.Names().empty());
}

// A small file system of its own, mounted for the test where the process may mount.
class FullDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (mount("tarnvale-test", dir.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0700") != 0)
      GTEST_SKIP() << "a 1 MiB tmpfs cannot be mounted here (" << std::strerror(errno) << ")";
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) umount2(dir.Path().c_str(), MNT_DETACH);
  }
  QuorlTempDir dir;
  bool mounted_ = false;
};

TEST_F(FullDiskTest, AFullDiskGivesItsOwnCodeAndKeepsTheOldFile) {
  const std::string path = dir.File("doc.tn3");
  ASSERT_EQ(SaveDocument(path, "small"), 0);
  EXPECT_EQ(SaveDocument(path, std::string(2 << 20, 'x')), kResultDiskFull);
  EXPECT_EQ(DocumentText(path), "small");
  EXPECT_EQ(dir.Names().size(), 1u);  // the partial temporary is gone
}

}  // namespace
