// The shipped PNG writer called directly through its entry: what it refuses, and libpng's errors
// coming back as answers (a jump out of the entry would end the test program).
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "PluginFixture.h"

namespace {

class PngWriterTest : public ::testing::Test {
 public:
  PngWriterTest() {
    handle_ =
        dlopen((std::string(TARNVALE_SHIPPED_PLUGINS) + "/pngwriter.tni").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_) entry_ = reinterpret_cast<TnPluginEntry>(dlsym(handle_, "TNIMAGEPLUGINENTRY"));
  }
  ~PngWriterTest() override {
    if (entry_) entry_(Plug_eTerminate, nullptr, nullptr);
    if (handle_) dlclose(handle_);
  }

  int32_t Send(int32_t message, PlugOutputBlock& block) { return entry_(message, nullptr, &block); }

  // A still-image block as render to disk fills it.
  static PlugOutputBlock Block(const std::string& path, int32_t width, int32_t height) {
    PlugOutputBlock block;
    std::memset(&block, 0, sizeof block);
    std::strncpy(block.path, path.c_str(), sizeof block.path - 1);
    block.dpi = 72.0f;
    block.bitsPerPixel = 32;
    block.width = width;
    block.height = height;
    block.rowCount = 1;
    return block;
  }

  QuorlTempDir temp;
  void* handle_ = nullptr;
  TnPluginEntry entry_ = nullptr;
};

TEST_F(PngWriterTest, OneFormatAndTheBlocksItRefuses) {
  ASSERT_NE(entry_, nullptr) << dlerror();
  PlugInfoBlock info;
  std::memset(&info, 0, sizeof info);
  ASSERT_EQ(entry_(Plug_eCountFormats, nullptr, &info), 0);
  EXPECT_EQ(info.number, 1);
  info.number = 0;
  ASSERT_EQ(entry_(Plug_eDescribeFormat, nullptr, &info), 0);
  EXPECT_STREQ(info.extension, ".png");

  const std::string path = temp.File("refused.png");
  struct Case {
    const char* what;
    PlugOutputBlock block;
    int32_t result;
  };
  std::vector<Case> cases = {
      {"16 bits per pixel", Block(path, 4, 4), TN_ERR_BAD_RECORD},
      {"no width", Block(path, 0, 4), TN_ERR_BAD_RECORD},
      {"a negative height", Block(path, 4, -1), TN_ERR_BAD_RECORD},
      {"two rows at a time", Block(path, 4, 4), TN_ERR_BAD_RECORD},
      {"no path", Block("", 4, 4), TN_ERR_BAD_RECORD},
      {"a folder that does not exist", Block(temp.File("absent/x.png"), 4, 4), TN_ERR_IO},
  };
  cases[0].block.bitsPerPixel = 16;
  cases[3].block.rowCount = 2;
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Send(Plug_eBeginOutput, c.block), c.result);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(Send(Plug_eEndOutput, c.block), 0) << "nothing open to finish";
  }
}

TEST_F(PngWriterTest, RowsOutOfStepAreRefusedAndAnEarlyEndOnlyCloses) {
  ASSERT_NE(entry_, nullptr) << dlerror();
  const std::string path = temp.File("short.png");
  PlugOutputBlock block = Block(path, 3, 2);
  const uint32_t row[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  EXPECT_EQ(Send(Plug_eWriteImage, block), TN_ERR_BAD_RECORD) << "no picture begun";
  ASSERT_EQ(Send(Plug_eBeginOutput, block), 0);
  EXPECT_EQ(Send(Plug_eWriteImage, block), TN_ERR_BAD_RECORD) << "no pixels";
  block.pixels = row;
  block.rowsDelivered = 1;
  EXPECT_EQ(Send(Plug_eWriteImage, block), TN_ERR_BAD_RECORD) << "a count that skips a row";
  block.rowsDelivered = 0;
  ASSERT_EQ(Send(Plug_eWriteImage, block), 0);
  EXPECT_FALSE(std::filesystem::exists(path)) << "the picture takes its name only when finished";
  // One row of two: the unfinished picture never takes the destination's name, and goes.
  EXPECT_EQ(Send(Plug_eEndOutput, block), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(std::filesystem::is_empty(temp.Path())) << "nothing is left beside it";
}

// A full disk fails libpng's writes inside a row; the answer says so and the entry returns.
TEST_F(PngWriterTest, AWriteErrorInsideLibpngIsAnAnswer) {
  ASSERT_NE(entry_, nullptr) << dlerror();
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const int32_t width = 4096, height = 256;
  PlugOutputBlock block = Block("/dev/full", width, height);
  ASSERT_EQ(Send(Plug_eBeginOutput, block), 0);
  std::vector<uint32_t> row(width);
  uint32_t seed = 12345;
  int32_t failed = 0;
  for (int32_t y = 0; y < height && failed == 0; ++y) {
    for (uint32_t& p : row) p = (seed = seed * 1664525u + 1013904223u) >> 8;  // noise does not compress
    block.pixels = row.data();
    block.rowsDelivered = y;
    failed = Send(Plug_eWriteImage, block);
  }
  EXPECT_EQ(failed, TN_ERR_IO);
  Send(Plug_eEndOutput, block);
  EXPECT_TRUE(std::filesystem::exists("/dev/full")) << "a device is never removed";
}

}  // namespace
