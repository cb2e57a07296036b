// The writers' partial files: made for a destination of any name the file system takes, and
// named so that the program recognises one a writer left when it died and removes it, while a
// living writer's stays.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "plugins/include/tn_partial.h"
#include "quorl/CSafeSave.h"
#include "support/LongFileNames.h"
#include "support/QuorlTempDir.h"

namespace {

std::vector<std::string> PartialFolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  return names;
}

// A writer in a process of its own that makes the partial file of `path`; with pipes given it
// says on `ready` that it made it and holds it until `release` is closed. Its exit status says
// whether the file was made.
pid_t StartPartialWriter(const std::string& path, const int* ready = nullptr, const int* release = nullptr) {
  const pid_t child = fork();
  if (child != 0) return child;
  char partial[4096];
  const int fd = TnCreatePartialFile(path.c_str(), partial, sizeof partial);
  if (fd < 0) _exit(1);
  if (ready && release) {
    close(ready[0]);
    close(release[1]);
    char byte = 1;
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    while (read(release[0], &byte, 1) > 0) {}
  }
  _exit(0);  // a writer that dies: its partial file stays behind
}

bool EndedWell(pid_t child) {
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(PartialFileName, IsMadeForAnyNameTheFileSystemTakes) {
  QuorlTempDir dir;
  char partial[4096];
  const std::string shortPath = dir.File("a.png");
  const int shortFd = TnCreatePartialFile(shortPath.c_str(), partial, sizeof partial);
  ASSERT_GE(shortFd, 0);
  EXPECT_EQ(std::string(partial), dir.File(".a.png." + std::to_string(getpid()) + "-0.tmp"));
  close(shortFd);
  unlink(partial);

  for (const LongFileName& c : LongFileNames(".png")) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File(c.name);
    const int fd = TnCreatePartialFile(path.c_str(), partial, sizeof partial);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    close(fd);
    const std::filesystem::path made(partial);
    EXPECT_EQ(made.parent_path().string(), dir.Path());
    EXPECT_LE(made.filename().string().size(), 255u);
    EXPECT_TRUE(IsWholeUtf8(made.filename().string())) << "a character was cut";
    EXPECT_TRUE(std::filesystem::exists(made));
    unlink(partial);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// The program and the writers agree on the partial file's name: the program finds what a writer
// left, for a short name and a long one alike.
TEST(PartialFileName, OneADeadWriterLeftIsRemovedAndALivingWritersStays) {
  std::vector<LongFileName> names = LongFileNames(".png");
  names.insert(names.begin(), {"a short name", "valley.png"});
  for (const LongFileName& c : names) {
    SCOPED_TRACE(c.what);
    QuorlTempDir dir;
    const std::string path = dir.File(c.name);
    ASSERT_TRUE(EndedWell(StartPartialWriter(path))) << "the dead writer made no partial file";
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t living = StartPartialWriter(path, ready, release);
    close(ready[1]);
    close(release[0]);
    char byte = 0;
    const bool made = read(ready[0], &byte, 1) == 1;  // no byte: the writer ended without its file
    close(ready[0]);
    if (!made) {
      close(release[1]);
      waitpid(living, nullptr, 0);
      FAIL() << "the living writer made no partial file";
    }
    EXPECT_EQ(CSafeSave::RemoveStaleTemporaries(CFileSp(path)), 1);
    const std::vector<std::string> left = PartialFolderNames(dir.Path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0].find("." + std::to_string(living) + "-"), std::string::npos) << left[0];

    close(release[1]);
    ASSERT_TRUE(EndedWell(living));
    EXPECT_EQ(CSafeSave::RemoveStaleTemporaries(CFileSp(path)), 1);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  }
}

}  // namespace
