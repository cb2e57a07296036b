#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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
      {std::string("/a\0/b c\0", 8), true, 2},
      {"", true, 0},
      {twoFiftySeven, false, 0},
      {std::string("/a\0rel\0", 7), false, 0},  // every path absolute
      {std::string("/a\0/b", 5), false, 0},     // the last one unterminated
      {std::string("/a\0\0", 4), false, 0},     // an empty path
      // A file's name is bytes: any but "/" and NUL, whether they spell UTF-8 or not. Bytes
      // that would spell "/" in a longer UTF-8 form are no "/" to the system.
      {std::string("/\xC3\0", 3), true, 1},                    // cut UTF-8
      {"/Fj\xE4llbacka.tn3" + std::string(1, '\0'), true, 1},  // an older 8-bit set
      {"/\xC0\xAF" + std::string(1, '\0'), true, 1},           // "/" in two bytes (overlong)
      {"/\xED\xA0\x80" + std::string(1, '\0'), true, 1},       // a UTF-16 surrogate
      {"/\xF0\x9F\x8C\x84\xED\x9F\xBF\xEE\x80\x80" + std::string(1, '\0'), true, 1},  // U+1F304 U+D7FF U+E000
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

  // A length word over the limit is refused as soon as it is read.
  const int big = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(connect(big, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const uint8_t huge[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  ASSERT_EQ(write(big, huge, 4), 4);
  got = {"x"};
  EXPECT_TRUE(AwaitHandOver(first, got));
  EXPECT_TRUE(got.empty());
  close(big);
}

// A file manager opening a dozen files starts a dozen copies at once: each either hands its file
// to the running copy, which opens it, or is told it could not and opens it itself. None is lost.
TEST(SingleInstance, TwelveCopiesStartedTogetherAreAllOpenedOrAllTold) {
  constexpr int kCopies = 12;
  TempFolder t;
  const std::string folder = PrivateFolder(t);
  CSingleInstance first;
  ASSERT_EQ(first.Claim({}, folder), CSingleInstance::kListening);
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> copies;
  for (int i = 0; i < kCopies; ++i) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(go[1]);
      char byte;
      if (read(go[0], &byte, 1) != 0) _exit(99);  // all start when the pipe closes
      CSingleInstance copy;
      const auto role = copy.Claim({"/scenes/file " + std::to_string(i) + ".tn3"}, folder);
      _exit(role == CSingleInstance::kHandedOver ? 0 : role == CSingleInstance::kAlone ? 3 : 4);
    }
    copies.push_back(pid);
  }
  close(go[0]);
  close(go[1]);
  // The running copy is busy when they call (its loop draws, or renders), so that all of them
  // wait at once; then it polls on every pass until every copy has ended.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::vector<std::string> opened;
  std::vector<int> status(kCopies, -2);
  for (int running = kCopies; running > 0;) {
    std::vector<std::string> paths;
    if (first.Poll(paths)) opened.insert(opened.end(), paths.begin(), paths.end());
    for (int i = 0; i < kCopies; ++i) {
      int raw = 0;
      if (status[size_t(i)] != -2 || waitpid(copies[size_t(i)], &raw, WNOHANG) != copies[size_t(i)]) continue;
      status[size_t(i)] = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      --running;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  for (int i = 0; i < kCopies; ++i) {
    const std::string path = "/scenes/file " + std::to_string(i) + ".tn3";
    const auto times = std::count(opened.begin(), opened.end(), path);
    EXPECT_TRUE((status[size_t(i)] == 0 && times == 1) || (status[size_t(i)] == 3 && times == 0))
        << path << ": exit " << status[size_t(i)] << ", opened by the running copy " << times << " times";
  }
  // A running copy that polls on every pass takes all of them.
  EXPECT_EQ(opened.size(), size_t(kCopies));
}

// A running copy that does not answer in time (busy for longer than the sender waits): the sender
// runs on its own, and the running copy, reading the message later, drops it.
TEST(SingleInstance, ASenderWithoutAnAnswerRunsAloneAndItsMessageIsDropped) {
  TempFolder t;
  const std::string folder = PrivateFolder(t);
  CSingleInstance first;
  ASSERT_EQ(first.Claim({}, folder), CSingleInstance::kListening);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    CSingleInstance second;
    const auto role = second.Claim({"/late.tn3"}, folder, std::chrono::milliseconds(100));
    _exit(role == CSingleInstance::kHandedOver ? 0 : role == CSingleInstance::kAlone ? 3 : 4);
  }
  EXPECT_EQ(ExitStatus(pid), 3) << "told it was not handed over";
  bool delivered = false;
  for (int pass = 0; pass < 20 && !delivered; ++pass) {
    std::vector<std::string> paths;
    delivered = first.Poll(paths);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(delivered) << "the running copy would open the file a second time";
}

// A client of the same user that connects and then writes `bytes` one at a time, `gapMs` apart,
// in a thread of its own; it records when the running copy closes its end.
class SlowClient {
 public:
  SlowClient(const std::string& folder, std::string bytes, int gapMs) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/instance.sock", folder.c_str());
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    thread_ = std::thread([this, bytes = std::move(bytes), gapMs] {
      for (char c : bytes) {
        if (send(fd_, &c, 1, MSG_NOSIGNAL) != 1) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
      }
      // Waits for the running copy to close its end.
      char byte;
      while (recv(fd_, &byte, 1, 0) > 0) {}
      closed_ = true;
    });
  }
  ~SlowClient() {
    shutdown(fd_, SHUT_RDWR);
    thread_.join();
    close(fd_);
  }
  bool Connected() const { return connected_; }
  bool Closed() const { return closed_; }

 private:
  int fd_ = -1;
  bool connected_ = false;
  std::atomic<bool> closed_{false};
  std::thread thread_;
};

// The running copy polls on every pass of its loop: no client, however slow or silent, may hold it.
TEST(SingleInstance, SlowAndSilentClientsNeverHoldTheLoop) {
  TempFolder t;
  const std::string folder = PrivateFolder(t);
  CSingleInstance first;
  ASSERT_EQ(first.Claim({}, folder), CSingleInstance::kListening);
  std::vector<uint8_t> message;
  ASSERT_TRUE(CSingleInstance::Encode({"/slow.tn3"}, message));
  SlowClient slow(folder, std::string(message.begin(), message.end()), 900);
  SlowClient silent(folder, "", 0);
  ASSERT_TRUE(slow.Connected());
  ASSERT_TRUE(silent.Connected());

  const auto start = std::chrono::steady_clock::now();
  auto longest = std::chrono::steady_clock::duration::zero();
  pid_t good = -1;
  std::vector<std::vector<std::string>> handed;
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(3500)) {
    // A good copy calls while both are connected.
    if (good < 0 && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(300))
      good = SecondCopy(folder, {"/good.tn3"});
    std::vector<std::string> paths;
    const auto before = std::chrono::steady_clock::now();
    if (first.Poll(paths)) handed.push_back(paths);
    longest = std::max(longest, std::chrono::steady_clock::now() - before);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Far below the slow client's 900 ms gap, far above a loaded machine's scheduling delays.
  EXPECT_LT(longest, std::chrono::milliseconds(300)) << "a poll waited on a client";
  EXPECT_EQ(handed, std::vector<std::vector<std::string>>{{"/good.tn3"}}) << "the slow one never completed";
  EXPECT_EQ(ExitStatus(good), 0);
  // Past their deadline both are dropped: their ends are closed.
  EXPECT_TRUE(slow.Closed());
  EXPECT_TRUE(silent.Closed());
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
