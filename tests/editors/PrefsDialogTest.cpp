// The preferences dialog in the running program, against its file: the five fields it edits go
// through the file and back, every other byte of the record is kept, cancel leaves the file, and
// a file that is there but cannot be read is never written over (failed writes are told).
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DialogsFixture.h"
#include "editors/CPrefsDialog.h"
#include "files/CPrefsFile.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlResults.h"
#include "support/FileSizeLimit.h"

namespace {

using PrefsRecord = std::array<uint8_t, CPrefsFile::kRecordBytes>;
using PrefsShown = std::map<std::string, bool>;

// A record with every byte set to a pattern nothing else writes, the dialog's fields in place.
PrefsRecord FixtureRecord(int32_t startState, int32_t inView, int32_t image, int32_t spare, uint8_t copySky) {
  PrefsRecord r{};
  // The pattern fills the fields' bytes; the bytes no field uses stay 0, the layout and clock
  // fields hold values they can take, as in every file the program makes.
  for (size_t i = 0; i < CPrefsFile::kTimeStepChoice; ++i) r[i] = uint8_t(0x5A ^ (i * 7));
  r[CPrefsFile::kObjectSteppingMode + 1] = 0;
  for (size_t i = 0; i < 6; ++i) r[CPrefsFile::kMovedFlags + i] &= 1;
  for (size_t b = 0; b < 4; ++b) r[CPrefsFile::kDesktopWide + b] = 0;
  r[CPrefsFile::kAutoKey] &= 1;
  r[CPrefsFile::kSelectionHalfShown + 1] = 0;
  r[CPrefsFile::kTimeStepChoice] = 3;
  auto word = [&r](size_t at, int32_t v) {
    for (size_t b = 0; b < 4; ++b) r[at + b] = uint8_t(uint32_t(v) >> (8 * b));
  };
  word(CPrefsFile::kPreviousState, startState);
  word(CPrefsFile::kNewObjectsInView, inView);
  word(CPrefsFile::kImageWithScene, image);
  word(CPrefsFile::kSpare75, spare);
  r[CPrefsFile::kCopySky] = copySky;
  return r;
}

int32_t RecordWord(const std::string& bytes, size_t at) {
  return int32_t(uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
                 uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24);
}

// The program with its preferences file at hand.
class PrefsProgram : public DialogsProgram {
 public:
  std::string PrefsPath() const { return ConfigFolder() + "/" + CPrefsFile::kDefaultName; }
  void WriteRaw(const std::string& bytes) {
    std::filesystem::create_directories(ConfigFolder());
    std::ofstream(PrefsPath(), std::ios::binary) << bytes;
  }
  void WriteFile(const PrefsRecord& r) { WriteRaw(std::string(r.begin(), r.end())); }
  // The plain file's bytes ("" for a folder or nothing).
  std::string ReadFile() const {
    if (!std::filesystem::is_regular_file(PrefsPath())) return {};
    std::ifstream in(PrefsPath(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  CPrefsDialog* Dialog() { return Canvas<CPrefsDialog>(kWordPrefsDialog); }
  PrefsShown Shown() {
    PrefsShown on;
    for (const char* name : {"prev state", "def state", "objs in view", "objs in world center",
                             "image with scene", "copy sky"}) {
      CElement* e = nullptr;
      Dialog()->FindByName(name, &e);
      auto* im = dynamic_cast<CImElement*>(e);
      on[name] = im && im->ImOpacity() == 1.0;
    }
    return on;
  }
  // The 'pref' command as the menu gives it, presses on the named options and a last key
  // (Return "ok", Esc "cancel"); `after` runs once the dialog has closed.
  void OpenClickAndClose(const std::vector<std::string>& clicks, int32_t key, PrefsShown& shown,
                         const std::function<void()>& after = {}) {
    appl.Controller().DoCommand(MakeFourCC("pref"));
    ASSERT_NE(Dialog(), nullptr);
    ASSERT_TRUE(Dialog()->Visible());
    EXPECT_EQ(Level(), 1);
    shown = Shown();
    CScriptDriver script = Script();
    for (const std::string& c : clicks) script.PressAt(*Dialog(), c).Release().Wait(2);
    script.Key(key, uint32_t(key)).WaitMs(kSettleMs).Then([this, after](CConsole&) {
      EXPECT_FALSE(Dialog()->Visible());
      EXPECT_EQ(Level(), 0);
      if (after) after();
    });
  }
};

const PrefsShown kDefaultsShown = {{"prev state", true},       {"def state", false},
                                   {"objs in view", false},    {"objs in world center", true},
                                   {"image with scene", true}, {"copy sky", false}};

TEST(PrefsDialog, TheFiveFieldsRoundTripThroughTheFileAndEveryOtherByteIsKept) {
  struct Row {
    const char* what;
    PrefsRecord file;
    PrefsShown shown;
    std::vector<std::string> clicks;
    int32_t startState, inView, image;
    uint8_t copySky;
  };
  const Row rows[] = {
      {"first-start values, each changed",
       FixtureRecord(1, 0, 1, 75, 0),
       kDefaultsShown,
       {"def state", "objs in view", "image with scene", "copy sky"},
       0,
       1,
       0,
       1},
      {"the other way",
       FixtureRecord(0, 1, 0, 1234, 1),
       {{"prev state", false},
        {"def state", true},
        {"objs in view", true},
        {"objs in world center", false},
        {"image with scene", false},
        {"copy sky", true}},
       {"prev state", "objs in world center", "image with scene", "copy sky"},
       1,
       0,
       1,
       0},
      // A stored value outside a field's two choices takes the field's first-start value: the
      // dialog shows it and writes it back, as the program reads it.
      {"values past their choices, image toggled twice",
       FixtureRecord(7, 1, 5, -1, 9),
       {{"prev state", true},
        {"def state", false},
        {"objs in view", true},
        {"objs in world center", false},
        {"image with scene", true},
        {"copy sky", false}},
       {"image with scene", "image with scene", "copy sky"},
       1,
       1,
       1,
       1},
      {"values below their choices, nothing clicked",
       FixtureRecord(-1, -2, -7, 75, 255),
       kDefaultsShown,
       {},
       1,
       0,
       1,
       0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    PrefsProgram run;
    run.WriteFile(r.file);
    std::string atOpen, written;
    PrefsShown shown;
    run.RunDialogs(
        [&] {
          // The start-up may have written fields of its own (the palettes' states): the dialog
          // reads the file as it is when it opens.
          atOpen = run.ReadFile();
          run.OpenClickAndClose(r.clicks, kVkReturn, shown, [&] { written = run.ReadFile(); });
        },
        800);
    ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
    EXPECT_EQ(shown, r.shown);
    ASSERT_EQ(written.size(), CPrefsFile::kRecordBytes);
    ASSERT_EQ(atOpen.size(), CPrefsFile::kRecordBytes);
    EXPECT_EQ(RecordWord(written, CPrefsFile::kPreviousState), r.startState);
    EXPECT_EQ(RecordWord(written, CPrefsFile::kNewObjectsInView), r.inView);
    EXPECT_EQ(RecordWord(written, CPrefsFile::kImageWithScene), r.image);
    EXPECT_EQ(uint8_t(written[CPrefsFile::kCopySky]), r.copySky);
    size_t changed = 0;
    for (size_t i = CPrefsFile::kSpare75; i < written.size(); ++i)
      if (i != CPrefsFile::kCopySky) changed += written[i] != atOpen[i];
    EXPECT_EQ(changed, 0u) << "the bytes the dialog does not edit (75 at 12 too) go back as they were read";
    EXPECT_EQ(RecordWord(written, CPrefsFile::kSpare75),
              RecordWord(std::string(r.file.begin(), r.file.end()), 12));
    EXPECT_TRUE(run.appl.Loop().Told().empty());
  }
}

TEST(PrefsDialog, CancelLeavesTheFileAndTheNextOpeningShowsIt) {
  PrefsProgram run;
  const PrefsRecord file = FixtureRecord(1, 1, 0, 75, 1);
  run.WriteFile(file);
  std::string afterCancel;
  PrefsShown first, second;
  run.RunDialogs(
      [&] {
        run.OpenClickAndClose({"def state", "objs in world center", "image with scene", "copy sky"},
                              kVkEscape, first, [&] {
                                afterCancel = run.ReadFile();
                                run.appl.Controller().DoCommand(MakeFourCC("pref"));
                                second = run.Shown();
                                run.Dialog()->EndModal();
                              });
      },
      800);
  ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
  EXPECT_EQ(afterCancel, std::string(file.begin(), file.end()));
  EXPECT_EQ(second, first) << "reopened: the file's values, not the cancelled clicks";
  EXPECT_TRUE(second["prev state"] && second["objs in view"] && !second["image with scene"] &&
              second["copy sky"]);
}

TEST(PrefsDialog, WithoutAFileTheDefaultsAreShownAndTheFirstShutDownWritesThem) {
  PrefsProgram run;
  PrefsShown shown;
  run.RunDialogs([&] {
    ASSERT_FALSE(std::filesystem::exists(run.PrefsPath()));
    run.appl.Controller().DoCommand(MakeFourCC("pref"));
    shown = run.Shown();
    run.Dialog()->EndModal();
  });
  ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
  EXPECT_EQ(shown, kDefaultsShown);
  const std::string bytes = run.ReadFile();
  ASSERT_EQ(bytes.size(), CPrefsFile::kRecordBytes);
  EXPECT_EQ(RecordWord(bytes, CPrefsFile::kPreviousState), 1);
  EXPECT_EQ(RecordWord(bytes, CPrefsFile::kNewObjectsInView), 0);
  EXPECT_EQ(RecordWord(bytes, CPrefsFile::kImageWithScene), 1);
  EXPECT_EQ(RecordWord(bytes, CPrefsFile::kSpare75), 75);
  EXPECT_EQ(bytes[CPrefsFile::kCopySky], 0);
  EXPECT_TRUE(run.appl.Loop().Told().empty());
}

TEST(PrefsDialog, AFileThatCannotBeReadIsNeverWrittenOverAndTheRefusalIsTold) {
  struct Row {
    const char* what;
    std::function<void(PrefsProgram&)> make;
    int32_t problem;  // told at start-up
  };
  const Row rows[] = {
      {"short", [](PrefsProgram& p) { p.WriteRaw(std::string(100, '\x05')); }, kResultEndOfFile},
      {"noise", [](PrefsProgram& p) { p.WriteRaw(std::string(CPrefsFile::kRecordBytes, '\x05')); },
       kResultNotPreferences},
      {"a folder", [](PrefsProgram& p) { std::filesystem::create_directories(p.PrefsPath()); },
       kResultNotAFile},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    PrefsProgram run;
    r.make(run);
    const std::string before = run.ReadFile();
    const bool folder = std::filesystem::is_directory(run.PrefsPath());
    run.headless->QueueAnswer(1);  // the message at start-up
    PrefsShown shown;
    std::vector<int32_t> toldAtOk;
    std::string messageAtOk;
    run.RunDialogs([&] {
      run.OpenClickAndClose({"copy sky"}, kVkReturn, shown, [&] {
        toldAtOk = run.appl.Loop().Told();
        if (!run.appl.ErrorMessages().empty()) messageAtOk = run.appl.ErrorMessages().back();
      });
    });
    ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
    EXPECT_EQ(shown, kDefaultsShown);
    // "ok" cannot keep the choices: it names the file that stops it and why, as the start did.
    EXPECT_EQ(toldAtOk, (std::vector<int32_t>{r.problem, r.problem})) << "\"ok\" did not say why";
    EXPECT_NE(messageAtOk.find("\"" + run.PrefsPath() + "\" is kept as it is but not used"),
              std::string::npos)
        << messageAtOk;
    const auto& told = run.appl.Loop().Told();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front(), r.problem) << "the file is named at start-up";
    EXPECT_EQ(told.size(), 2u) << "the shut-down says nothing more";
    EXPECT_EQ(std::filesystem::is_directory(run.PrefsPath()), folder);
    EXPECT_EQ(run.ReadFile(), before) << "byte for byte as it was";
  }
}

TEST(PrefsDialog, AFailedWriteIsToldAndKeepsTheFile) {
  PrefsProgram run;
  const PrefsRecord file = FixtureRecord(1, 0, 1, 75, 0);
  run.WriteFile(file);
  PrefsShown shown;
  std::vector<int32_t> told;
  {
    // Every write of the run stops part of the way.
    const FileSizeLimit limit(1000);
    run.RunDialogs([&] {
      run.OpenClickAndClose({"def state"}, kVkReturn, shown, [&] { told = run.appl.Loop().Told(); });
    });
  }
  ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
  EXPECT_EQ(told, std::vector<int32_t>{kResultIOError});
  EXPECT_EQ(run.ReadFile(), std::string(file.begin(), file.end()));
}

}  // namespace
