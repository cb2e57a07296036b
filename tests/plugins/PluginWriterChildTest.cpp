// A movie writer's output runs in a child process hosting the writer: what the program sends
// comes back as the writer left it, and a writer that faults in the middle of a movie ends only
// that child. The program then answers the failure, keeps the older file of the movie's name,
// leaves no partial file and refuses the writer by name at its next load.
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PluginFixture.h"
#include "quorl/QuorlResults.h"

namespace {

class MovieWriterChild : public PluginFolderTest {
 public:
  MovieWriterChild() {
    // The verdicts go to the test's own cache, never the user's.
    if (const char* old = std::getenv("XDG_CACHE_HOME")) oldCache_ = old, hadCache_ = true;
    setenv("XDG_CACHE_HOME", temp.File("cache").c_str(), 1);
    services.checkProgram = TARNVALE_PLUGIN_CHECK_CHILD;
    fs::create_directory(movies);
  }
  ~MovieWriterChild() override {
    if (hadCache_)
      setenv("XDG_CACHE_HOME", oldCache_.c_str(), 1);
    else
      unsetenv("XDG_CACHE_HOME");
  }

  // A movie block of frames width x height at `target`.
  PlugOutputBlock MovieBlock(const std::string& target, std::vector<uint32_t>& pixels) {
    PlugOutputBlock block;
    std::memset(&block, 0, sizeof block);
    std::strncpy(block.path, target.c_str(), sizeof block.path - 1);
    block.dpi = 72.0f;
    block.bitsPerPixel = 32;
    block.width = kWidth;
    block.height = kHeight;
    block.movieWord = kWidth * 4;
    block.rowCount = kHeight;
    block.framesPerSecond = 24.0f;
    pixels.assign(size_t(kWidth) * kHeight, 0);
    block.pixels = pixels.data();
    return block;
  }
  // Frame n's pixels, different in every frame and word.
  static void Paint(std::vector<uint32_t>& pixels, int32_t n) {
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(n * 7919 + int(i) * 31) & 0xFFFFFFu;
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  static constexpr int32_t kWidth = 6, kHeight = 4;
  std::string movies = temp.File("movies");

 private:
  std::string oldCache_;
  bool hadCache_ = false;
};

TEST_F(MovieWriterChild, WhatTheWriterIsSentAndAnswersCrossesToTheChildAndBack) {
  Install("ratemovie.tnm");
  ASSERT_EQ(Load(".tnm"), 0);
  ASSERT_TRUE(services.refused.empty());
  std::vector<uint32_t> pixels;
  PlugOutputBlock block = MovieBlock(movies + "/rate.avi", pixels);
  // The dialog's frame rate and the compression text come back in the block.
  ASSERT_EQ(host.CallPlugin(Plug_eCompressionDialog, &block, 0), 0);
  EXPECT_EQ(block.framesPerSecond, 99.0f);
  block.framesPerSecond = 24.0f;
  std::string description;
  ASSERT_EQ(host.QueryCompressionInfo(block, 0, description), 0);
  EXPECT_EQ(description, "Plain frames, no compression");
  EXPECT_STREQ(block.reserved520, ".avi");
  EXPECT_EQ(block.pixels, pixels.data()) << "the program's own frame stays the block's";

  std::string expected;
  ASSERT_EQ(host.CallPlugin(Plug_eBeginOutput, &block, 0), 0);
  for (int32_t n = 0; n < 3; ++n) {
    Paint(pixels, n);
    expected.append(reinterpret_cast<const char*>(pixels.data()), pixels.size() * 4);
    block.frame = 10 + n;
    ASSERT_EQ(host.CallPlugin(Plug_eWriteImage, &block, 0), 0) << "frame " << n;
  }
  ASSERT_EQ(host.CallPlugin(Plug_eEndOutput, &block, 0), 0);
  EXPECT_EQ(Bytes(movies + "/rate.avi"), expected) << "every frame's pixels, in order";
  const std::vector<std::string> writes = Lines("ratemovie", "write");
  ASSERT_GE(writes.size(), 3u);
  EXPECT_NE(writes.back().find("size 6x4 word 24 delivered 0 rows 4"), std::string::npos) << writes.back();
  EXPECT_NE(writes.back().find("frame 12 pixels set"), std::string::npos) << writes.back();
  EXPECT_TRUE(host.FailedWriter().empty());
}

// A writer that passes its try (one frame) and faults at the second frame of a movie over an older
// movie.
TEST_F(MovieWriterChild, AWriterThatFaultsMidMovieEndsOnlyItsChildAndKeepsTheOlderFile) {
  const std::string library = Install("faultmovie.tnm");
  const std::string target = movies + "/island.flt";
  {
    std::ofstream old(target, std::ios::binary);
    old << "the older movie";
  }
  // The movie runs in a process of the test's own: were the writer called in it, its fault would
  // end only that case. Its exit status: the step that answered the failure, or why not.
  enum : int { kFailedAtTheSecondFrame = 0, kNoFailure = 1, kFailedElsewhere = 2, kNotLoaded = 3 };
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (Load(".tnm") != 0 || !services.refused.empty()) _exit(kNotLoaded);
    std::vector<uint32_t> pixels;
    PlugOutputBlock block = MovieBlock(target, pixels);
    if (host.CallPlugin(Plug_eBeginOutput, &block, 0) != 0) _exit(kFailedElsewhere);
    int32_t failedAt = -1;
    for (int32_t n = 0; n < 5 && failedAt < 0; ++n) {
      Paint(pixels, n);
      block.frame = n;
      const int32_t r = host.CallPlugin(Plug_eWriteImage, &block, 0);
      if (r == kResultPluginFailed)
        failedAt = n;
      else if (r != 0)
        _exit(kFailedElsewhere);
    }
    // Its end answers the failure again, and the library that failed is known by its path.
    if (host.CallPlugin(Plug_eEndOutput, &block, 0) != kResultPluginFailed) _exit(kFailedElsewhere);
    if (host.FailedWriter() != library) _exit(kFailedElsewhere);
    _exit(failedAt == 1 ? kFailedAtTheSecondFrame : failedAt < 0 ? kNoFailure : kFailedElsewhere);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_FALSE(WIFSIGNALED(status)) << "the program faulted (signal " << WTERMSIG(status) << ")";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kFailedAtTheSecondFrame);
  EXPECT_EQ(Lines("faultmovie", "write").size(), 1u + 2u) << "the try's frame, then frames 0 and 1";

  EXPECT_EQ(Bytes(target), "the older movie");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(movies)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"island.flt"}) << "no partial file beside it";

  // The next load refuses it by name, with why.
  ASSERT_NE(Load(".tnm"), 0);
  ASSERT_EQ(services.refused.size(), 1u);
  EXPECT_EQ(services.refused[0].rfind(library + ": it failed while writing", 0), 0u) << services.refused[0];
}

}  // namespace
