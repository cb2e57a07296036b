#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ShellFixture.h"
#include "app/CSingleInstance.h"
#include "app/CSpoolFiles.h"

namespace {

// A private folder as the runtime folder would be.
std::string PrivateFolder(const TempFolder& t) {
  const std::string f = t.Path() + "/run";
  mkdir(f.c_str(), 0700);
  return f;
}

// The running copy takes hand-overs until one arrives or two seconds pass.
bool AwaitHandOver(CSingleInstance& first, std::vector<std::string>& paths) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < until) {
    if (first.Poll(paths)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// A second process claims with `paths`; its exit status is 0 when it handed over.
pid_t SecondCopy(const std::string& folder, const std::vector<std::string>& paths) {
  const pid_t pid = fork();
  if (pid == 0) {
    CSingleInstance second;
    _exit(second.Claim(paths, folder) == CSingleInstance::kHandedOver ? 0 : 3);
  }
  return pid;
}

int ExitStatus(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SingleInstance, SecondCopyHandsItsPathsOverAndEnds) {
  TempFolder t;
  const std::string folder = PrivateFolder(t);
  CSingleInstance first;
  ASSERT_EQ(first.Claim({}, folder), CSingleInstance::kListening);
  struct Case {
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {{"/home/u/My Scenes/valley one.tn3", "/tmp/b.tn3"}},  // names with blanks stay whole
      {{}},                                                  // no files: the window is only raised
      {{"/srv/Ünïcode/ß.tn3"}},
  };
  for (const Case& c : cases) {
    const pid_t pid = SecondCopy(folder, c.paths);
    std::vector<std::string> got{"unchanged"};
    EXPECT_TRUE(AwaitHandOver(first, got));
    EXPECT_EQ(got, c.paths);
    EXPECT_EQ(ExitStatus(pid), 0) << "the second copy ends with 0";
  }
  struct stat st {};
  ASSERT_EQ(lstat((folder + "/instance.sock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u) << "the socket is the user's alone";
}

TEST(SingleInstance, UnsafeFoldersGiveNoHandOver) {
  TempFolder t;
  const std::string open = t.Path() + "/open";
  mkdir(open.c_str(), 0700);
  chmod(open.c_str(), 0755);
  const std::string link = t.Path() + "/link";
  const std::string target = PrivateFolder(t);
  symlink(target.c_str(), link.c_str());
  std::vector<std::string> unsafe = {open, link, t.Path() + "/missing"};
  if (getuid() == 0) {
    const std::string foreign = t.Path() + "/foreign";
    mkdir(foreign.c_str(), 0700);
    chown(foreign.c_str(), 4242, 4242);
    unsafe.push_back(foreign);
  }
  for (const std::string& f : unsafe) {
    EXPECT_FALSE(CSingleInstance::FolderIsSafe(f)) << f;
    CSingleInstance copy;
    EXPECT_EQ(copy.Claim({"/a.tn3"}, f), CSingleInstance::kAlone) << f;
    struct stat st {};
    EXPECT_NE(lstat((f + "/instance.sock").c_str(), &st), 0) << "no socket in " << f;
  }
  EXPECT_TRUE(CSingleInstance::FolderIsSafe(target));
}

TEST(SingleInstance, StaleSocketIsReplacedUnderTheLock) {
  TempFolder t;
  const std::string folder = PrivateFolder(t);
  // A copy that died left its socket behind, with nobody listening.
  const std::string sock = folder + "/instance.sock";
  const int dead = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock.c_str());
  ASSERT_EQ(bind(dead, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  close(dead);
  CSingleInstance first;
  ASSERT_EQ(first.Claim({}, folder), CSingleInstance::kListening);
  const pid_t pid = SecondCopy(folder, {"/x.tn3"});
  std::vector<std::string> got;
  EXPECT_TRUE(AwaitHandOver(first, got));
  EXPECT_EQ(got, std::vector<std::string>{"/x.tn3"});
  EXPECT_EQ(ExitStatus(pid), 0);
}

TEST(SingleInstance, MessagesOverTheLimitsAreRefused) {
  std::vector<std::string> many(CSingleInstance::kMaxPaths, "/f.tn3");
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(CSingleInstance::Encode(many, bytes));
  many.push_back("/f.tn3");
  EXPECT_FALSE(CSingleInstance::Encode(many, bytes)) << "257 paths";
  EXPECT_FALSE(CSingleInstance::Encode({std::string(70001, 'a').replace(0, 1, "/")}, bytes)) << "over 64 KiB";
  EXPECT_FALSE(CSingleInstance::Encode({"relative.tn3"}, bytes));

  struct Case {
    std::string raw;
    bool ok;
    size_t count;
  };
  std::string twoFiftySeven;
  for (int i = 0; i < 257; ++i) twoFiftySeven += std::string("/f") + '\0';
  const Case cases[] = {
      {std::string("/a\0/b c\0", 8), true, 2}, {"", true, 0}, {twoFiftySeven, false, 0},
      {std::string("/a\0rel\0", 7), false, 0},  // every path absolute
      {std::string("/a\0/b", 5), false, 0},     // the last one unterminated
      {std::string("/a\0\0", 4), false, 0},     // an empty path
      {std::string("/\xC3\0", 3), false, 0},    // broken UTF-8
  };
  for (const Case& c : cases) {
    std::vector<std::string> paths{"x"};
    EXPECT_EQ(CSingleInstance::Decode(reinterpret_cast<const uint8_t*>(c.raw.data()), c.raw.size(), paths),
              c.ok)
        << c.raw.size();
    EXPECT_EQ(paths.size(), c.count);
  }

  // Sent to the running copy as it is, 257 paths are dropped whole.
  TempFolder t;
  const std::string folder = PrivateFolder(t);
  CSingleInstance first;
  ASSERT_EQ(first.Claim({}, folder), CSingleInstance::kListening);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/instance.sock", folder.c_str());
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const uint32_t n = uint32_t(twoFiftySeven.size());
  const uint8_t head[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
  ASSERT_EQ(write(fd, head, 4), 4);
  ASSERT_EQ(write(fd, twoFiftySeven.data(), n), ssize_t(n));
  std::vector<std::string> got{"x"};
  EXPECT_TRUE(AwaitHandOver(first, got)) << "a copy of ours still raises the window";
  EXPECT_TRUE(got.empty());
  close(fd);
}

TEST(SpoolFiles, ThreeAnonymousPrivateFilesInTheRuntimeFolder) {
  TempFolder t;
  const std::string folder = PrivateFolder(t);
  CSpoolFiles a, b;
  ASSERT_EQ(a.Create(folder), 0);
  ASSERT_EQ(b.Create(folder), 0);
  std::vector<ino_t> inodes;
  for (const CSpoolFiles* s : {&a, &b})
    for (int i = 0; i < CSpoolFiles::kCount; ++i) {
      const int fd = s->Descriptor(i);
      ASSERT_GE(fd, 0);
      struct stat st {};
      ASSERT_EQ(fstat(fd, &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u);
      EXPECT_EQ(st.st_nlink, 0u) << "no name on disk";
      inodes.push_back(st.st_ino);
      char where[512] = {};
      const std::string link = "/proc/self/fd/" + std::to_string(fd);
      ASSERT_GT(readlink(link.c_str(), where, sizeof where - 1), 0);
      EXPECT_EQ(std::string(where).rfind(folder + "/", 0), 0u)
          << where << ": not in the shared temporary folder";
    }
  std::sort(inodes.begin(), inodes.end());
  EXPECT_EQ(std::unique(inodes.begin(), inodes.end()), inodes.end()) << "six distinct files";
  EXPECT_EQ(CSpoolFiles().Create(""), -36);
}

}  // namespace
