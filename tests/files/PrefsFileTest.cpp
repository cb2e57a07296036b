#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "files/CPrefsFile.h"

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
  std::string root_;
};

TEST_F(PrefsFile, MissingShortOrDamagedFilesGiveTheFirstStartValues) {
  struct Case {
    const char* what;
    bool create;
    size_t bytes;
    bool read;
  };
  const Case cases[] = {{"missing", false, 0, false},
                        {"empty", true, 0, false},
                        {"one byte short", true, CPrefsFile::kRecordBytes - 1, false},
                        {"whole", true, CPrefsFile::kRecordBytes, true},
                        {"longer", true, CPrefsFile::kRecordBytes + 10, true}};
  for (const Case& c : cases) {
    std::filesystem::remove_all(root_ + "/tarnvale3d");
    if (c.create) WriteRaw(std::string(c.bytes, '\x07'));
    CPrefsFile prefs;
    EXPECT_EQ(prefs.WasRead(), c.read) << c.what;
    EXPECT_EQ(prefs.Word(CPrefsFile::kPreviousState), c.read ? 0x07070707 : 0) << c.what;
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
  // A folder where the temporary copy would go makes the write fail.
  std::filesystem::create_directory(File() + ".new");
  std::filesystem::create_directory(File() + ".new/x");
  CPrefsFile second;
  second.SetWord(0, 2);
  EXPECT_FALSE(second.Write());
  CPrefsFile check;
  EXPECT_EQ(check.Word(0), 1);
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
  // A folder in the temporary copy's place makes every write fail: nothing at all may appear,
  // not even a file of zeros from a first write.
  std::filesystem::create_directories(File() + ".new/x");
  EXPECT_FALSE(CPrefsFile::MakeSureExists());
  EXPECT_FALSE(std::filesystem::exists(File()));
  std::filesystem::remove_all(File() + ".new");
  ASSERT_TRUE(CPrefsFile::MakeSureExists());
  EXPECT_EQ(CPrefsFile().Record(), CPrefsFile::Defaults());
}

TEST_F(PrefsFile, AFileThatIsThereButUnreadableIsNeverWrittenOver) {
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"empty", [&] { WriteRaw(""); }},
      {"short", [&] { WriteRaw(std::string(10, '\x05')); }},
      {"one byte short", [&] { WriteRaw(std::string(CPrefsFile::kRecordBytes - 1, '\x05')); }},
      {"a folder", [&] { std::filesystem::create_directories(File()); }},
      {"a pipe (never waited on)",
       [&] {
         std::filesystem::create_directories(root_ + "/tarnvale3d");
         ASSERT_EQ(mkfifo(File().c_str(), 0600), 0);
       }},
      {"a link",
       [&] {
         WriteRaw("");
         std::filesystem::rename(File(), root_ + "/elsewhere");
         std::filesystem::create_symlink(root_ + "/elsewhere", File());
       }},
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
