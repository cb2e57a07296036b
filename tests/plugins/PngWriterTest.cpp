// The shipped PNG writer called directly through its entry: what it refuses, and libpng's errors
// coming back as answers (a jump out of the entry would end the test program).
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "PluginFixture.h"
#include "files/plugins/CPluginHost.h"
#include "support/LongFileNames.h"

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

  // Sends the two rows of a begun 2 x 2 picture and ends it; the names then in `folder`.
  std::vector<std::string> FinishTwoRows(PlugOutputBlock& block, const std::string& folder) {
    const uint32_t row[2] = {0x102030, 0x405060};
    block.pixels = row;
    for (int32_t y = 0; y < 2; ++y) {
      block.rowsDelivered = y;
      EXPECT_EQ(Send(Plug_eWriteImage, block), 0) << "row " << y;
    }
    EXPECT_EQ(Send(Plug_eEndOutput, block), 0);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      names.push_back(e.path().filename().string());
    return names;
  }

  // Writes a picture of `name` in `folder` after a killed writer left its partial file there.
  void WriteLongNamedPicture(const QuorlTempDir& folder, const std::string& name);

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

// A file that grows past what the system allows fails libpng's writes inside a row; the answer
// says so, the entry returns and nothing is left.
TEST_F(PngWriterTest, AWriteErrorInsideLibpngIsAnAnswer) {
  ASSERT_NE(entry_, nullptr) << dlerror();
  const int32_t width = 4096, height = 256;
  PlugOutputBlock block = Block(temp.File("large.png"), width, height);
  ASSERT_EQ(Send(Plug_eBeginOutput, block), 0);
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  void (*savedSignal)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::vector<uint32_t> row(width);
  uint32_t seed = 12345;
  int32_t failed = 0;
  for (int32_t y = 0; y < height && failed == 0; ++y) {
    for (uint32_t& p : row) p = (seed = seed * 1664525u + 1013904223u) >> 8;  // noise does not compress
    block.pixels = row.data();
    block.rowsDelivered = y;
    failed = Send(Plug_eWriteImage, block);
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, savedSignal);
  EXPECT_EQ(failed, TN_ERR_IO);
  Send(Plug_eEndOutput, block);
  EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
}

// A destination that is there and no plain file is refused before the writer opens anything: an
// open of a pipe without a reader would wait for good, a device would take the picture's bytes.
TEST_F(PngWriterTest, ADestinationThatIsNoPlainFileIsRefusedUnopened) {
  ASSERT_NE(entry_, nullptr) << dlerror();
  const std::string pipe = temp.File("pipe.png");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // A reader, so that a writer that opened the pipe would not wait but write into it.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  struct Case {
    const char* what;
    std::string path;
  };
  const Case cases[] = {{"a pipe", pipe}, {"a device", "/dev/null"}};
  const uint32_t pixel = 0xFF8000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlugOutputBlock block = Block(c.path, 1, 1);
    block.pixels = &pixel;
    EXPECT_EQ(Send(Plug_eBeginOutput, block), TN_ERR_IO);
    Send(Plug_eWriteImage, block);
    Send(Plug_eEndOutput, block);
  }
  char got[8];
  EXPECT_LE(read(reader, got, sizeof got), 0) << "bytes went into the pipe";
  close(reader);
  struct stat st;
  ASSERT_EQ(lstat(pipe.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A picture is written as a partial file that names its destination and its writer and is held
// locked; a writer killed meanwhile leaves its partial file, which the next write of the same
// destination removes, while a living writer's stays.
TEST_F(PngWriterTest, APartialFileLeftByAKilledWriterGoesAtTheNextWrite) {
  ASSERT_NE(entry_, nullptr) << dlerror();
  const std::string path = temp.File("target.png");
  PlugOutputBlock block = Block(path, 2, 2);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Killed while writing: begun, never ended.
    _exit(Send(Plug_eBeginOutput, block) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string killed = temp.File(".target.png." + std::to_string(child) + "-0.tmp");
  EXPECT_TRUE(std::filesystem::exists(killed)) << "the partial file is not named for its writer";

  ASSERT_EQ(Send(Plug_eBeginOutput, block), 0);
  const std::string own = temp.File(".target.png." + std::to_string(getpid()) + "-0.tmp");
  EXPECT_TRUE(std::filesystem::exists(own));
  char field[TN_PATH_BYTES] = {};
  std::strncpy(field, path.c_str(), sizeof field - 1);
  EXPECT_EQ(CPluginHost::PrepareOutputPath(field), 0);
  EXPECT_FALSE(std::filesystem::exists(killed)) << "the killed writer's partial file stayed";
  EXPECT_TRUE(std::filesystem::exists(own)) << "a living writer's partial file was removed";
  EXPECT_EQ(FinishTwoRows(block, temp.Path()), std::vector<std::string>{"target.png"});
}

// A picture whose name is as long as the path field and the file system take is written whole:
// its partial file can be made, and one a killed writer left for it goes at the next write.
TEST_F(PngWriterTest, APictureOfANameNearTheLongestIsWrittenWhole) {
  ASSERT_NE(entry_, nullptr) << dlerror();
  // A short folder leaves the name the most of the path field: 245 bytes.
  const QuorlTempDir near("/tmp", "tv");
  ASSERT_FALSE(near.Path().empty());
  const size_t room = TN_PATH_BYTES - 1 - (near.Path().size() + 1);
  for (const std::string& name :
       {FillFileName("", "n", ".png", std::min<size_t>(room, 255)),
        FillFileName("ab", "\xF0\x9F\x8F\x94", ".png", std::min<size_t>(room, 255))}) {
    SCOPED_TRACE(name);
    WriteLongNamedPicture(near, name);
  }
}

void PngWriterTest::WriteLongNamedPicture(const QuorlTempDir& folder, const std::string& name) {
  const std::string path = folder.File(name);
  PlugOutputBlock block = Block(path, 2, 2);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(Send(Plug_eBeginOutput, block) == 0 ? 0 : 1);  // killed while writing
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the killed writer could not begin";

  char field[TN_PATH_BYTES] = {};
  std::strncpy(field, path.c_str(), sizeof field - 1);
  ASSERT_EQ(CPluginHost::PrepareOutputPath(field), 0);
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << "the killed writer's partial file stayed";
  ASSERT_EQ(Send(Plug_eBeginOutput, block), 0);
  EXPECT_EQ(FinishTwoRows(block, folder.Path()), std::vector<std::string>{name});
  const std::vector<uint8_t> bytes = QuorlTempDir::ReadAll(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 4)), "\x89PNG");
  std::filesystem::remove(path);
}

}  // namespace
