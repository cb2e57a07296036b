#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/CPrefsFile.h"
#include "quorl/QuorlResults.h"
#include "support/FileSizeLimit.h"

namespace {

class PrefsFile : public ::testing::Test {
 protected:
  PrefsFile() {
    std::string t = std::filesystem::temp_directory_path().string() + "/tarnvale-prefs-XXXXXX";
    root_ = mkdtemp(t.data());
    setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
  }
  ~PrefsFile() override { std::filesystem::remove_all(root_); }
  std::string File(const std::string& name = CPrefsFile::kDefaultName) const {
    return root_ + "/tarnvale3d/" + name;
  }
  // The plain file's bytes ("" for anything else).
  std::string ReadRaw() const {
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(File()))) return {};
    std::ifstream in(File(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void WriteRaw(const std::string& bytes) {
    std::filesystem::create_directories(root_ + "/tarnvale3d");
    std::ofstream(File(), std::ios::binary) << bytes;
  }
  // The names in the preferences folder, sorted.
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_ + "/tarnvale3d"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string root_;
};

// The palettes' places, a block of 48 bytes that any value fits: filled with one byte, a record
// that was written whole shows that byte throughout the block.
constexpr size_t kPlacesBegin = CPrefsFile::kPalettePositions, kPlacesEnd = CPrefsFile::kCopySky;
void FillPlaces(CPrefsFile& prefs, uint8_t byte) {
  std::fill(prefs.Record().begin() + kPlacesBegin, prefs.Record().begin() + kPlacesEnd, byte);
}
bool PlacesWhole(CPrefsFile& prefs) {
  const auto& r = prefs.Record();
  return std::count(r.begin() + kPlacesBegin, r.begin() + kPlacesEnd, r[kPlacesBegin]) ==
         long(kPlacesEnd - kPlacesBegin);
}

TEST_F(PrefsFile, MissingShortOrDamagedFilesGiveTheFirstStartValues) {
  std::array<uint8_t, CPrefsFile::kRecordBytes> made = CPrefsFile::Defaults();
  made[CPrefsFile::kPreviousState] = 0;
  made[CPrefsFile::kMovedFlags + 2] = 1;
  const std::string record(made.begin(), made.end());
  std::array<uint8_t, CPrefsFile::kRecordBytes> strayByte = made;
  strayByte[CPrefsFile::kRecordBytes - 1] = 1;
  struct Case {
    const char* what;
    bool create;
    std::string bytes;
    bool read;
    int32_t problem;
  };
  const Case cases[] = {
      {"missing", false, "", false, 0},
      {"empty", true, "", false, kResultEndOfFile},
      {"one byte short", true, record.substr(0, CPrefsFile::kRecordBytes - 1), false, kResultEndOfFile},
      {"whole", true, record, true, 0},
      {"longer", true, record + std::string(10, '\x07'), true, 0},
      {"noise of the whole length", true, std::string(CPrefsFile::kRecordBytes, '\x07'), false,
       kResultNotPreferences},
      {"text of the whole length", true, std::string(CPrefsFile::kRecordBytes, 'a'), false,
       kResultNotPreferences},
      {"a byte no field uses", true, std::string(strayByte.begin(), strayByte.end()), false,
       kResultNotPreferences},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(root_ + "/tarnvale3d");
    if (c.create) WriteRaw(c.bytes);
    CPrefsFile prefs;
    EXPECT_EQ(prefs.WasRead(), c.read);
    EXPECT_EQ(prefs.Refused(), c.problem != 0);
    EXPECT_EQ(prefs.Problem(), c.problem);
    EXPECT_EQ(prefs.Byte(CPrefsFile::kMovedFlags + 2), c.read ? 1 : 0) << "the record is used only when read";
    // A file that gave no record is kept as it is.
    prefs.SetWord(CPrefsFile::kDesktopWide, 1);
    EXPECT_EQ(prefs.Write(), c.problem == 0);
    if (c.problem != 0) {
      EXPECT_EQ(ReadRaw(), c.bytes);
    }
  }
}

TEST_F(PrefsFile, WritesTheWholeRecordLittleEndianAndPrivately) {
  CPrefsFile prefs;
  ASSERT_FALSE(prefs.WasRead());
  prefs.SetWord(CPrefsFile::kPreviousState, 1);
  prefs.SetWord(CPrefsFile::kSpare75, 75);
  prefs.SetWord(CPrefsFile::kPalettePositions + 8, -12);
  prefs.SetByte(CPrefsFile::kCopySky, 1);
  prefs.SetWord(CPrefsFile::kRecordBytes - 2, 5);  // would run past the record: ignored
  ASSERT_TRUE(prefs.Write());
  EXPECT_TRUE(prefs.WasRead());
  EXPECT_EQ(std::filesystem::file_size(File()), CPrefsFile::kRecordBytes);
  struct stat st {};
  ASSERT_EQ(stat(File().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  std::ifstream in(File(), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.substr(12, 4), std::string("\x4B\0\0\0", 4));
  EXPECT_EQ(bytes.substr(92, 4), std::string("\xF4\xFF\xFF\xFF", 4));
  CPrefsFile again;
  ASSERT_TRUE(again.WasRead());
  EXPECT_EQ(again.Word(CPrefsFile::kPalettePositions + 8), -12);
  EXPECT_EQ(again.Byte(CPrefsFile::kCopySky), 1);
  EXPECT_EQ(again.Word(CPrefsFile::kRecordBytes - 2), 0);
}

TEST_F(PrefsFile, AFailedWriteKeepsThePreviousFile) {
  CPrefsFile first;
  first.SetWord(0, 1);
  ASSERT_TRUE(first.Write());
  CPrefsFile second;
  second.SetWord(0, 2);
  {
    const FileSizeLimit limit(1000);  // the record stops a third of the way in
    EXPECT_FALSE(second.Write());
  }
  CPrefsFile check;
  EXPECT_EQ(check.Word(0), 1);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{CPrefsFile::kDefaultName}) << "no temporary left";
}

// Two copies of the program writing their preferences at once, again and again: every write
// succeeds, and whoever reads meanwhile finds one writer's whole record, never a mixture.
TEST_F(PrefsFile, TwoCopiesWritingAtOnceBothSucceedAndTheFileStaysWhole) {
  constexpr int kWrites = 150;
  const auto fill = [](uint8_t byte) {
    CPrefsFile prefs;
    FillPlaces(prefs, byte);
    return prefs;
  };
  ASSERT_TRUE(fill(0x11).Write());
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  std::vector<pid_t> writers;
  for (const uint8_t byte : {uint8_t(0xA1), uint8_t(0xB2)}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      char go;
      close(ready[1]);
      if (read(ready[0], &go, 1) != 0) _exit(99);  // both start when the pipe closes
      int failed = 0;
      CPrefsFile prefs = fill(byte);
      for (int i = 0; i < kWrites; ++i) failed += !prefs.Write();
      _exit(failed > 99 ? 99 : failed);
    }
    writers.push_back(pid);
  }
  close(ready[0]);
  close(ready[1]);
  int mixed = 0, reads = 0;
  std::vector<int> failures(writers.size(), -2);
  for (size_t running = writers.size(); running > 0;) {
    for (size_t i = 0; i < writers.size(); ++i) {
      int status = 0;
      if (failures[i] != -2 || waitpid(writers[i], &status, WNOHANG) != writers[i]) continue;
      failures[i] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      --running;
    }
    CPrefsFile now;
    if (!now.WasRead()) continue;
    ++reads;
    mixed += !PlacesWhole(now);
  }
  EXPECT_EQ(failures, (std::vector<int>{0, 0})) << "failed writes of each copy";
  EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
  CPrefsFile last;
  ASSERT_TRUE(last.WasRead());
  EXPECT_TRUE(last.Byte(kPlacesBegin) == 0xA1 || last.Byte(kPlacesBegin) == 0xB2);
  EXPECT_TRUE(PlacesWhole(last));
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{CPrefsFile::kDefaultName}) << "no temporary left";
}

// Two threads of one process writing at once: each has a temporary of its own too.
TEST_F(PrefsFile, TwoThreadsWritingAtOnceBothSucceed) {
  std::atomic<int> failed{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (const uint8_t byte : {uint8_t(0xC3), uint8_t(0xD4)})
    threads.emplace_back([&, byte] {
      CPrefsFile prefs;
      FillPlaces(prefs, byte);
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < 100; ++i) failed += !prefs.Write();
    });
  go.store(true);
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failed.load(), 0);
  CPrefsFile last;
  ASSERT_TRUE(last.WasRead());
  EXPECT_TRUE(PlacesWhole(last));
}

TEST_F(PrefsFile, FieldsLieAtTheirGoldenOffsets) {
  struct Field {
    size_t offset;
    bool word;
  };
  const Field fields[] = {{CPrefsFile::kPreviousState, true},
                          {CPrefsFile::kNewObjectsInView, true},
                          {CPrefsFile::kImageWithScene, true},
                          {CPrefsFile::kSpare75, true},
                          {CPrefsFile::kControlButtons, false},
                          {CPrefsFile::kControlStateBytes, false},
                          {CPrefsFile::kControlStateWords, true},
                          {CPrefsFile::kAntiAliasingCommand, true},
                          {CPrefsFile::kControlMoreWords, true},
                          {CPrefsFile::kDisplayOptionShown, false},
                          {CPrefsFile::kDisplayChoices, false},
                          {CPrefsFile::kDisplayStateWords, true},
                          {CPrefsFile::kDisplayFourthControl, true},
                          {CPrefsFile::kDisplayMoreWords, true},
                          {CPrefsFile::kObjectSteppingMode, false},
                          {CPrefsFile::kMovedFlags, false},
                          {CPrefsFile::kDesktopWide, true},
                          {CPrefsFile::kPalettePositions, true},
                          {CPrefsFile::kCopySky, false},
                          {CPrefsFile::kAutoKey, false},
                          {CPrefsFile::kSelectionHalfShown, false},
                          {CPrefsFile::kTimeStepChoice, true}};
  const size_t golden[] = {0,  4,  8,  12, 16, 18, 20, 32,  36,  44,  45,
                           48, 56, 60, 72, 74, 80, 84, 132, 133, 134, 136};
  ASSERT_EQ(std::size(fields), std::size(golden));
  CPrefsFile prefs;
  for (size_t i = 0; i < std::size(fields); ++i) {
    EXPECT_EQ(fields[i].offset, golden[i]);
    if (fields[i].word) {
      prefs.SetWord(fields[i].offset, int32_t(0x01020300 + i));
    } else {
      prefs.SetByte(fields[i].offset, uint8_t(0x80 + i));
    }
  }
  ASSERT_TRUE(prefs.Write());
  std::ifstream in(File(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), CPrefsFile::kRecordBytes);
  size_t nonZero = 0;
  for (char c : bytes) nonZero += c != 0;
  for (size_t i = 0; i < std::size(fields); ++i) {
    const size_t at = golden[i];
    if (fields[i].word) {
      EXPECT_EQ(bytes.substr(at, 4), std::string({char(i), 3, 2, 1})) << at;  // little-endian
    } else {
      EXPECT_EQ(uint8_t(bytes[at]), 0x80 + i) << at;
    }
  }
  size_t expected = 0;
  for (const Field& f : fields) expected += f.word ? 3 + (f.offset != 0) : 1;
  EXPECT_EQ(nonZero, expected);  // nothing is written anywhere else
}

// The dialog's four choices as the program reads them: 0 and 1 as stored, anything else the
// first-start value.
TEST_F(PrefsFile, TheDialogsChoicesOutsideTheirTwoValuesTakeTheFirstStartValue) {
  const struct {
    int32_t stored;
    bool previous, inView, image, copySky;
  } kCases[] = {
      {0, false, false, false, false}, {1, true, true, true, true},     {2, true, false, true, false},
      {-1, true, false, true, false},  {255, true, false, true, false}, {INT32_MIN, true, false, true, false},
  };
  for (const auto& c : kCases) {
    CPrefsFile prefs;
    for (size_t offset :
         {CPrefsFile::kPreviousState, CPrefsFile::kNewObjectsInView, CPrefsFile::kImageWithScene})
      prefs.SetWord(offset, c.stored);
    prefs.SetByte(CPrefsFile::kCopySky, uint8_t(c.stored));
    ASSERT_TRUE(prefs.Write());
    const CPrefsFile read;
    EXPECT_EQ(read.PreviousState(), c.previous) << c.stored;
    EXPECT_EQ(read.NewObjectsInView(), c.inView) << c.stored;
    EXPECT_EQ(read.ImageWithScene(), c.image) << c.stored;
    EXPECT_EQ(read.CopySky(), c.copySky) << c.stored;
    EXPECT_EQ(read.Choice(CPrefsFile::kPreviousState, -5, 5, 42),
              c.stored >= -5 && c.stored <= 5 ? c.stored : 42);
  }
}

TEST_F(PrefsFile, TheFirstShutDownWritesTheFirstStartValues) {
  {
    CPrefsFile none;
    EXPECT_TRUE(none.ImageWithScene());  // no file: the picture travels with the scene
  }
  ASSERT_TRUE(CPrefsFile::MakeSureExists());
  CPrefsFile made;
  ASSERT_TRUE(made.WasRead());
  EXPECT_EQ(made.Word(CPrefsFile::kPreviousState), 1);
  EXPECT_EQ(made.Word(CPrefsFile::kNewObjectsInView), 0);
  EXPECT_EQ(made.Word(CPrefsFile::kImageWithScene), 1);
  EXPECT_EQ(made.Word(CPrefsFile::kSpare75), 75);
  for (size_t at = 16; at < CPrefsFile::kRecordBytes; ++at) ASSERT_EQ(made.Byte(at), 0) << at;
  // A file that is there is left as it is.
  made.SetWord(CPrefsFile::kImageWithScene, 0);
  ASSERT_TRUE(made.Write());
  ASSERT_TRUE(CPrefsFile::MakeSureExists());
  CPrefsFile kept;
  EXPECT_EQ(kept.Word(CPrefsFile::kImageWithScene), 0);
  EXPECT_FALSE(kept.ImageWithScene());
}

TEST_F(PrefsFile, AMissingFileIsMadeInOneWriteHoldingTheFirstStartValues) {
  // A write that fails part of the way: nothing at all may appear, not even a file of zeros from
  // a first write.
  {
    const FileSizeLimit limit(1000);
    EXPECT_FALSE(CPrefsFile::MakeSureExists());
  }
  EXPECT_FALSE(std::filesystem::exists(File()));
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{}) << "no temporary left";
  ASSERT_TRUE(CPrefsFile::MakeSureExists());
  EXPECT_EQ(CPrefsFile().Record(), CPrefsFile::Defaults());
}

TEST_F(PrefsFile, AFileThatIsThereButUnreadableIsNeverWrittenOver) {
  struct Case {
    const char* what;
    std::function<void()> make;
    int32_t problem;  // the reason given
  };
  const Case cases[] = {
      {"empty", [&] { WriteRaw(""); }, kResultEndOfFile},
      {"short", [&] { WriteRaw(std::string(10, '\x05')); }, kResultEndOfFile},
      {"one byte short", [&] { WriteRaw(std::string(CPrefsFile::kRecordBytes - 1, '\x05')); },
       kResultEndOfFile},
      {"noise", [&] { WriteRaw(std::string(CPrefsFile::kRecordBytes, '\x05')); }, kResultNotPreferences},
      {"a folder", [&] { std::filesystem::create_directories(File()); }, kResultNotAFile},
      {"a pipe (never waited on)",
       [&] {
         std::filesystem::create_directories(root_ + "/tarnvale3d");
         ASSERT_EQ(mkfifo(File().c_str(), 0600), 0);
       },
       kResultNotAFile},
      {"a link",
       [&] {
         WriteRaw("");
         std::filesystem::rename(File(), root_ + "/elsewhere");
         std::filesystem::create_symlink(root_ + "/elsewhere", File());
       },
       kResultNotAFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(root_ + "/tarnvale3d");
    std::filesystem::remove_all(root_ + "/elsewhere");
    c.make();
    const auto before = std::filesystem::symlink_status(File()).type();
    const std::string bytes = ReadRaw();
    CPrefsFile prefs;
    EXPECT_FALSE(prefs.WasRead());
    EXPECT_TRUE(prefs.Refused());
    EXPECT_EQ(prefs.Problem(), c.problem);
    prefs.SetWord(CPrefsFile::kPreviousState, 1);
    EXPECT_FALSE(prefs.Write());
    EXPECT_FALSE(CPrefsFile::MakeSureExists());
    EXPECT_EQ(std::filesystem::symlink_status(File()).type(), before);
    EXPECT_EQ(ReadRaw(), bytes);
  }
}

TEST_F(PrefsFile, NamesThatCouldLeaveTheFolderAreNotUsed) {
  for (const char* name : {"../escape", "", "..", "a/b"}) {
    CPrefsFile prefs(name);
    EXPECT_EQ(prefs.Path(), File()) << name;
  }
  CPrefsFile own("Other Prefs");
  EXPECT_EQ(own.Path(), File("Other Prefs"));
}

}  // namespace
