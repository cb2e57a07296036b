#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "quorl/CFileDialog.h"
#include "quorl/CFileSp.h"
#include "quorl/CHeadlessBackend.h"
#include "quorl/CMenuWindow.h"
#include "quorl/CScriptDriver.h"
#include "quorl/CWinAppl.h"
#include "quorl/QuorlTypes.h"
#include "support/FilePermissionsHonoured.h"

namespace fs = std::filesystem;

namespace {

class TestAppl : public CWinAppl {
 public:
  explicit TestAppl(CHeadlessBackend*& headless) : CWinAppl(Make(headless), 640, 480) {}
  int32_t RunBegin() override {
    if (stopInBegin) Stop();
    return beginError;
  }
  void RunEnd() override { ended = true; }
  void HandleMenuCommand(int32_t command) override {
    commands.push_back(command);
    if (onCommand) onCommand();
  }

  int32_t beginError = 0;
  bool stopInBegin = false;
  bool ended = false;
  std::vector<int32_t> commands;
  std::function<void()> onCommand;  // called as each menu command arrives

 private:
  static std::unique_ptr<CBackend> Make(CHeadlessBackend*& out) {
    auto b = std::make_unique<CHeadlessBackend>();
    out = b.get();
    return b;
  }
};

class WinAppl : public ::testing::Test {
 public:
  WinAppl() : appl(headless), script(appl.Console(), *headless) {}
  void RunScript(uint32_t extraTicks = 2) {
    script.Wait(extraTicks).Then([this](CConsole&) { appl.Stop(); });
    appl.Run();
  }
  CHeadlessBackend* headless = nullptr;
  TestAppl appl;
  CScriptDriver script;
};

struct ApplSeen {
  bool button = false, shift = false;
  QPoint pointer{};
  int beats = 0;
};

int32_t Watch(void* data, CCFEntryParms*) {
  auto* s = static_cast<ApplSeen*>(data);
  CAppl* a = CAppl::Appl();
  s->beats++;
  if (a->ButtonDown()) {
    s->button = true;
    s->shift = a->ShiftDown();
    s->pointer = a->PointerLoc();
  }
  return 0;
}

TEST_F(WinAppl, ApplicationAnswersInputStateAndHeartbeats) {
  ASSERT_EQ(CAppl::Appl(), &appl);
  ApplSeen seen;
  ASSERT_TRUE(CAppl::Appl()->SubscribeToHCF(&seen, Watch));
  script.KeyDown(kVkShift, 0, kModShift).PressAt({33, 44}).Wait(5).Release().KeyUp(kVkShift);
  RunScript();
  EXPECT_TRUE(appl.ended);
  EXPECT_TRUE(seen.button);
  EXPECT_TRUE(seen.shift);
  EXPECT_EQ(seen.pointer, (QPoint{33, 44}));
  EXPECT_GT(seen.beats, 5);
  EXPECT_FALSE(appl.ShiftDown());
  appl.SetPointerBusy();
  EXPECT_TRUE(appl.PointerBusy());
  EXPECT_EQ(headless->CursorKind(), CConsole::kBusy);
  appl.SetPointerReady();
  EXPECT_EQ(headless->CursorKind(), CConsole::kArrow);
  appl.HidePointer();
  EXPECT_TRUE(appl.PointerHidden());
  appl.ShowPointer();
  EXPECT_FALSE(appl.PointerHidden());
}

TEST_F(WinAppl, FailedRunBeginEndsAtOnce) {
  appl.beginError = 13;
  EXPECT_EQ(appl.Run(), 13);
  EXPECT_FALSE(appl.ended);
}

TEST_F(WinAppl, StopAskedDuringRunBeginEndsTheLoopAndALaterRunStartsAfresh) {
  ApplSeen seen;
  ASSERT_TRUE(CAppl::Appl()->SubscribeToHCF(&seen, Watch));
  appl.stopInBegin = true;
  EXPECT_EQ(appl.Run(), 0);
  EXPECT_TRUE(appl.ended);
  EXPECT_EQ(seen.beats, 0) << "no pass of the loop after the stop";
  appl.stopInBegin = false;
  appl.ended = false;
  RunScript();
  EXPECT_TRUE(appl.ended);
  EXPECT_GT(seen.beats, 0) << "the stop was not kept for the next run";
}

TEST_F(WinAppl, ErrorBoxShowsUntilOkAndSilentCodesShowNothing) {
  appl.Tell(kResultCancelled);
  appl.Tell(kResultHandled);
  EXPECT_EQ(headless->Beeps(), 0);
  const QPoint centre{320, 240};
  uint32_t during = 0;
  const uint32_t before = (appl.Console().Update(), appl.Console().ReadPixel(centre));
  // The box is centred: its OK button sits 90..14 pixels from its right, 36..12 from its bottom.
  const QPoint ok{(640 - 360) / 2 + 360 - 50, (480 - 110) / 2 + 110 - 24};
  script.Wait(3).Then([&](CConsole& c) { c.Update(), during = c.ReadPixel(centre); }).PressAt(ok).Release();
  appl.Tell(kResultOutOfMemory);
  EXPECT_EQ(headless->Beeps(), 1);
  EXPECT_NE(during, before) << "the box was on the console";
  appl.Console().Update();
  EXPECT_EQ(appl.Console().ReadPixel(centre), before) << "and is gone after OK";
  EXPECT_TRUE(headless->ScriptDone());
  EXPECT_EQ(appl.Modality(), 0);
}

class FileDialogs : public WinAppl {
 protected:
  void SetUp() override {
    // Tests run in parallel processes: each gets a folder of its own.
    dir = fs::path(testing::TempDir()) /
          ("file_dialog_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    for (const char* n : {"a.tn3", "b.txt", ".hidden.tn3"}) std::ofstream(dir / n) << "x";
    appl.SetDialogFolder(dir.string());
  }
  void TearDown() override { fs::remove_all(dir); }
  void Type(const std::string& text) {
    for (char ch : text) script.Key(0, uint32_t(uint8_t(ch)));
  }
  fs::path dir;
};

TEST_F(FileDialogs, ListsFoldersFirstThenMatchingFiles) {
  CFileDialog d(CFileDialog::kOpen, dir.string(), ".tn3;.tnc", {}, {}, &appl.Console());
  const std::vector<std::string> expected = {"../", "sub/", "a.tn3"};
  EXPECT_EQ(d.Entries(), expected);
}

TEST_F(FileDialogs, OpenAndSaveByKeysAndCancel) {
  struct Case {
    const char* what;
    bool save;
    std::string typed;
    int32_t result;
    std::string path;  // relative to dir
    bool exists;
  };
  const Case cases[] = {
      {"open an existing file", false, "a.tn3\r", kResultOK, "a.tn3", true},
      {"open a missing file stays, then Esc", false, "nope.tn3\r\x1b", kResultCancelled, "", false},
      {"save adds the extension", true, "new\r", kResultOK, "new.tn3", false},
      {"save over an existing file asks first", true, "a.tn3\r\r", kResultOK, "a.tn3", true},
      {"a replace not confirmed stays, then Esc", true, "a.tn3\r\x1b", kResultCancelled, "", false},
      {"another name after the question asks again", true, "a.tn3\r\b3\r\x1b", kResultCancelled, "", false},
      {"a relative path is taken as typed", true, "sub/../sub/x\r", kResultOK, "sub/x.tn3", false},
      {"into a folder, then a name", true, "sub/\rinner\r", kResultOK, "sub/inner.tn3", false},
      {"a typed path to a file in a folder opens it", false, "sub/../a.tn3\r", kResultOK, "a.tn3", true},
  };
  for (const Case& c : cases) {
    appl.SetDialogFolder(dir.string());
    for (char ch : c.typed) {
      if (ch == '\r')
        script.Key(kVkReturn, 13);
      else if (ch == '\x1b')
        script.Key(kVkEscape, 27);
      else if (ch == '\b')
        script.Key(kVkBack, 8);
      else
        script.Key(0, uint32_t(uint8_t(ch)));
    }
    CFileSp spec;
    bool exists = !c.exists;
    const int32_t r = c.save ? appl.PutFile(spec, exists, ".tn3", ".tn3") : appl.GetFile(spec, ".tn3");
    EXPECT_EQ(r, c.result) << c.what;
    if (r != kResultOK) continue;
    EXPECT_EQ(fs::path(spec.Path()), fs::weakly_canonical(dir) / c.path) << c.what;
    if (c.save) {
      EXPECT_EQ(exists, c.exists) << c.what;
    }
  }
}

// Callers give the ending a save adds with or without its dot ("lst" for picture lists): either
// way the name gets it after a dot.
TEST_F(FileDialogs, ASaveAddsTheEndingAfterADot) {
  struct Case {
    const char* ending;
    const char* typed;
    const char* saved;
  } const cases[] = {
      {".tn3", "new", "new.tn3"}, {"lst", "pics", "pics.lst"}, {"lst", "keep.lst", "keep.lst"}};
  for (const Case& c : cases) {
    appl.SetDialogFolder(dir.string());
    for (char ch : std::string(c.typed)) script.Key(0, uint32_t(uint8_t(ch)));
    script.Key(kVkReturn, 13);
    CFileSp spec;
    bool exists = true;
    ASSERT_EQ(appl.PutFile(spec, exists, c.ending, c.ending), kResultOK) << c.ending << " " << c.typed;
    EXPECT_EQ(fs::path(spec.Path()), fs::weakly_canonical(dir) / c.saved) << c.ending << " " << c.typed;
  }
}

// Characters beyond ASCII arrive in the Windows character set; the path names the file in UTF-8,
// as the file system and every other program do. Backspace takes a whole character back.
TEST_F(FileDialogs, TypedCharactersBeyondAsciiNameTheFileInUtf8) {
  struct Case {
    const char* what;
    std::string typed;  // Windows characters; \b is Backspace
    std::string file;   // the saved name's bytes
  } const cases[] = {
      {"a Latin-1 letter", "Fj\xE4llbacka", "Fj\xC3\xA4llbacka.tn3"},
      {"a letter of the Windows set's own", "\x80uro", "\xE2\x82\xACuro.tn3"},
      {"Backspace after a two-byte letter", "S\xF6\b\xE5s", "S\xC3\xA5s.tn3"},
      {"Backspace after a three-byte letter", "a\x80\bb", "ab.tn3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    appl.SetDialogFolder(dir.string());
    for (char ch : c.typed) {
      if (ch == '\b')
        script.Key(kVkBack, 8);
      else
        script.Key(0, uint32_t(uint8_t(ch)));
    }
    script.Key(kVkReturn, 13);
    CFileSp spec;
    bool exists = true;
    ASSERT_EQ(appl.PutFile(spec, exists, ".tn3", ".tn3"), kResultOK);
    EXPECT_EQ(fs::path(spec.Path()), fs::weakly_canonical(dir) / c.file);
  }
}

// A file whose name is not UTF-8 (made by an older program) is still chosen from the list, by
// its own bytes.
TEST_F(FileDialogs, AFileNamedOutsideUtf8IsChosenFromTheList) {
  const std::string name = "Fj\xE4llbacka.tn3";
  std::ofstream(dir / name) << "x";
  {
    CFileDialog d(CFileDialog::kOpen, dir.string(), ".tn3", {}, {}, &appl.Console());
    ASSERT_EQ(d.Entries(), (std::vector<std::string>{"../", "sub/", name, "a.tn3"}));
  }
  for (int i = 0; i < 3; ++i) script.Key(kVkDown, 0);
  script.Key(kVkReturn, 13);
  CFileSp spec;
  ASSERT_EQ(appl.GetFile(spec, ".tn3"), kResultOK);
  EXPECT_EQ(fs::path(spec.Path()), fs::weakly_canonical(dir) / name);
}

// Typed paths stand as typed: absolute, from the home folder, or relative to the folder shown.
TEST(FileDialogPaths, ATypedPathIsResolvedAsTyped) {
  const std::string home = CFileDialog::HomeFolder();
  struct Case {
    std::string typed, expected;
  } const cases[] = {
      {"name.tn3", "/shown/folder/name.tn3"},
      {"sub/name.tn3", "/shown/folder/sub/name.tn3"},
      {"../up.tn3", "/shown/up.tn3"},
      {"/elsewhere/abs.tn3", "/elsewhere/abs.tn3"},
      {"/elsewhere/folder/", "/elsewhere/folder"},
      {"~/in/home.tn3", (fs::path(home) / "in/home.tn3").lexically_normal().string()},
      {"~", home},
      {"./here.tn3", "/shown/folder/here.tn3"},
      {"a~b", "/shown/folder/a~b"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CFileDialog::ResolveTyped("/shown/folder", c.typed), c.expected) << c.typed;
}

// Return after a typed path chooses it wherever it points; the folder shown does not matter.
TEST_F(FileDialogs, TypedAbsoluteAndHomePathsChooseTheirOwnFolder) {
  const fs::path elsewhere = dir / "sub";
  const char* oldHome = std::getenv("HOME");
  const std::string keptHome = oldHome ? oldHome : "";
  setenv("HOME", dir.c_str(), 1);
  struct Case {
    bool save;
    std::string typed;
    fs::path expected;
  } const cases[] = {
      {true, (elsewhere / "abs").string(), elsewhere / "abs.tn3"},
      {true, "~/sub/tilde", elsewhere / "tilde.tn3"},
      {false, (dir / "a.tn3").string(), dir / "a.tn3"},
  };
  for (const Case& c : cases) {
    appl.SetDialogFolder("/");  // shows a folder far from the typed one
    for (char ch : c.typed) script.Key(0, uint32_t(uint8_t(ch)));
    script.Key(kVkReturn, 13);
    CFileSp spec;
    bool exists = false;
    const int32_t r = c.save ? appl.PutFile(spec, exists, ".tn3", ".tn3") : appl.GetFile(spec, ".tn3");
    ASSERT_EQ(r, kResultOK) << c.typed;
    EXPECT_EQ(fs::weakly_canonical(spec.Path()), fs::weakly_canonical(c.expected)) << c.typed;
    EXPECT_EQ(fs::weakly_canonical(appl.DialogFolder()), fs::weakly_canonical(c.expected.parent_path()))
        << "the folder of the choice is remembered: " << c.typed;
  }
  if (oldHome)
    setenv("HOME", keptHome.c_str(), 1);
  else
    unsetenv("HOME");
}

// What stops a choice is said on the dialog's message line, and the dialog stays up.
TEST_F(FileDialogs, WhatStopsAChoiceIsSaidInTheDialog) {
  fs::create_directories(dir / "locked");
  fs::create_directories(dir / "box.tn3");
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  std::ofstream(dir / "secret.tn3") << "x";
  fs::permissions(dir / "secret.tn3", fs::perms::none);
  // Run by the superuser too, the dialog is held to the permission bits as a user is.
  const FilePermissionsHonoured asAnyUser;
  struct Case {
    bool save;
    std::string typed, said;
  } const cases[] = {
      {false, "", "Choose a file"},
      {true, "", "Type a name"},
      {false, "nope.tn3", "There is no file \"nope.tn3\" in"},
      {true, "missing/x", "There is no folder"},
      {false, "missing/", "There is no folder"},
      {true, "a.tn3", "\"a.tn3\" exists. Save again to replace it."},
      {true, "box", "\"box.tn3\" is a folder."},
      {true, "locked/x", "cannot be written to: no permission"},
      {false, "secret.tn3", "cannot be read: no permission"},
      {false, "a.tn3/x", "\"a.tn3\" is a file, not a folder"},
      {true, "a.tn3/x", "\"a.tn3\" is a file, not a folder"},
      {true, "   ", "Type a name"},
  };
  for (const Case& c : cases) {
    CFileDialog d(c.save ? CFileDialog::kSave : CFileDialog::kOpen, dir.string(), ".tn3", ".tn3", {},
                  &appl.Console());
    for (char ch : c.typed) script.Key(0, uint32_t(uint8_t(ch)));
    script.Key(kVkReturn, 13).Key(kVkEscape, 27);
    std::string path;
    EXPECT_EQ(d.Run(path), kResultCancelled) << c.typed;
    EXPECT_NE(d.Message().find(c.said), std::string::npos) << c.typed << ": " << d.Message();
  }
  fs::permissions(dir / "locked", fs::perms::owner_all);
}

// A save proposes a name, shown selected: the first key typed replaces it whole, BackSpace clears
// it, Return keeps it; a name picked from the list is edited in place. Ctrl+A selects the whole
// name again, so that a path typed then replaces it.
TEST_F(FileDialogs, AProposedNameIsReplacedByWhatIsTyped) {
  struct Press {
    int32_t key;
    uint32_t character;
    uint32_t modifiers = 0;
  };
  struct Case {
    const char* what;
    std::vector<Press> keys;
    std::string chosen;  // relative to dir
  } const cases[] = {
      {"typing replaces it", {{0, 'n'}, {0, 'e'}, {0, 'w'}, {kVkReturn, 13}}, "new.tn3"},
      {"Return keeps it", {{kVkReturn, 13}}, "Untitled.tn3"},
      {"BackSpace clears it", {{kVkBack, 8}, {0, 'b'}, {kVkReturn, 13}}, "b.tn3"},
      {"a path typed over it",
       {{0, 's'}, {0, 'u'}, {0, 'b'}, {0, '/'}, {0, 'x'}, {kVkReturn, 13}},
       "sub/x.tn3"},
      {"after one key the rest appends",
       {{0, 'a'}, {0, 'b'}, {kVkBack, 8}, {0, 'c'}, {kVkReturn, 13}},
       "ac.tn3"},
      {"Ctrl+A selects a typed name for the next key to replace",
       {{0, 'a'}, {0, 'b'}, {'A', 0, kModControl}, {0, 'z'}, {kVkReturn, 13}},
       "z.tn3"},
      {"Ctrl+A then BackSpace clears the name",
       {{0, 'a'}, {0, 'b'}, {'A', 0, kModControl}, {kVkBack, 8}, {0, 'q'}, {kVkReturn, 13}},
       "q.tn3"},
  };
  for (const Case& c : cases) {
    CFileDialog d(CFileDialog::kSave, dir.string(), ".tn3", ".tn3", "Untitled.tn3", &appl.Console());
    EXPECT_TRUE(d.NameProposed()) << c.what;
    for (const Press& k : c.keys) script.Key(k.key, k.character, k.modifiers);
    std::string path;
    ASSERT_EQ(d.Run(path), kResultOK) << c.what << ": " << d.Message();
    EXPECT_EQ(fs::path(path), fs::weakly_canonical(dir) / c.chosen) << c.what;
  }
  // Open proposes nothing: a typed name is all there is.
  CFileDialog open(CFileDialog::kOpen, dir.string(), ".tn3", {}, {}, &appl.Console());
  EXPECT_FALSE(open.NameProposed());
}

// With no folder to start in, or one that is gone, the dialog starts in the home folder.
TEST_F(FileDialogs, StartsInTheHomeFolderWithoutAFolderToShow) {
  const std::string home = fs::weakly_canonical(CFileDialog::HomeFolder()).string();
  for (const std::string& folder : {std::string(), (dir / "gone").string()}) {
    CFileDialog d(CFileDialog::kOpen, folder, {}, {}, {}, &appl.Console());
    EXPECT_EQ(d.Folder(), home) << folder;
  }
  CFileDialog shown(CFileDialog::kOpen, (dir / "sub").string(), {}, {}, {}, &appl.Console());
  EXPECT_EQ(shown.Folder(), fs::weakly_canonical(dir / "sub").string());
}

TEST_F(FileDialogs, PickedByDoubleClickOrScripted) {
  CFileDialog probe(CFileDialog::kOpen, dir.string(), ".tn3", {}, {}, &appl.Console());
  const QRect row = probe.RowRect(2);  // "a.tn3" after "../" and "sub/"
  const QRect at = probe.Location();
  const QPoint p{at.left + row.left + 20, at.top + row.top + 5};
  script.PressAt(p).Release().WaitMs(100).PressAt(p).Release();
  CFileSp spec;
  ASSERT_EQ(appl.GetFile(spec, ".tn3"), kResultOK);
  EXPECT_EQ(fs::path(spec.Path()).filename(), "a.tn3");

  headless->QueuePath("/somewhere/else.tn3");
  ASSERT_EQ(appl.GetFile(spec), kResultOK);
  EXPECT_EQ(std::string(spec.Path()), "/somewhere/else.tn3");
  headless->QueuePath("");
  EXPECT_EQ(appl.GetFile(spec), kResultCancelled);
}

// Save over an existing file: a double click on Save is one press, which asks; only a press of
// its own, once the question could be read, replaces the file.
TEST_F(FileDialogs, ADoubleClickOnSaveOverAFileAsksAndDoesNotReplaceIt) {
  CFileDialog probe(CFileDialog::kSave, dir.string(), ".tn3", ".tn3", {}, &appl.Console());
  const QRect ok = CFileDialog::OkRect(), at = probe.Location();
  const QPoint save{at.left + ok.left + 10, at.top + ok.top + 5};
  struct Case {
    const char* what;
    uint32_t gapMs;  // between the two presses on Save
    int32_t result;
  } const cases[] = {
      {"a double click only asks", 100, kResultCancelled},
      {"a second press after the question replaces", 900, kResultOK},
  };
  for (const Case& c : cases) {
    appl.SetDialogFolder(dir.string());
    Type("a.tn3");
    script.PressAt(save).Release().WaitMs(c.gapMs).PressAt(save).Release().WaitMs(900).Key(kVkEscape, 27);
    CFileSp spec;
    bool exists = false;
    EXPECT_EQ(appl.PutFile(spec, exists, ".tn3", ".tn3"), c.result) << c.what;
    if (c.result == kResultOK) {
      EXPECT_EQ(fs::path(spec.Path()), fs::weakly_canonical(dir) / "a.tn3") << c.what;
    }
    // What the script left unread goes before the next case.
    appl.Console().FlushQueue();
  }
}

// A termination request under a file dialog cancels it and still ends the application.
TEST_F(FileDialogs, ATerminationRequestCancelsTheDialogAndEndsTheApplication) {
  bool lost = false;
  script.Terminate().Wait(30).Then([&](CConsole&) {
    lost = true;
    appl.Stop();
  });
  CFileSp spec;
  EXPECT_EQ(appl.GetFile(spec, ".tn3"), kResultCancelled);
  appl.Run();
  EXPECT_FALSE(lost) << "the request reached the application's loop";
  EXPECT_TRUE(appl.ended);
}

TEST_F(WinAppl, ClipboardDropsQuitAndMinimise) {
  CImage none;
  EXPECT_EQ(appl.ClipboardPicture(none), kResultNotFound);
  CImage pic(3, 2);
  pic.SetPixel(2, 1, 0xFF123456u);
  appl.SetClipboardPicture(pic);
  pic.SetPixel(2, 1, 0);
  CImage back;
  ASSERT_EQ(appl.ClipboardPicture(back), kResultOK);
  EXPECT_EQ(back.Pixel(2, 1), 0xFF123456u) << "the clipboard keeps its own copy";
  ASSERT_TRUE(appl.SetClipboardText("Text"));
  std::string text;
  ASSERT_TRUE(appl.ClipboardText(text));
  EXPECT_EQ(text, "Text");
  appl.Minimise();
  EXPECT_EQ(headless->Minimised(), 1);

  script.Drop("/tmp/one.tn3").Drop("/tmp/two.tn3").Wait(2).Quit();
  appl.Run();
  EXPECT_EQ(appl.DroppedFiles(), (std::vector<std::string>{"/tmp/one.tn3", "/tmp/two.tn3"}));
  EXPECT_TRUE(appl.ended);
}

TEST_F(WinAppl, MenuBarCommandReachesTheApplication) {
  auto menu = std::make_unique<CNativeMenu>("File");
  menu->InsertItem(-1, "Open", MakeFourCC("open"), "Ctrl+O");
  menu->InsertItem(-1, "Save", MakeFourCC("save"));
  appl.MenuBar().InsertMenu(std::move(menu));
  EXPECT_TRUE(appl.MenuBarHidden()) << "hidden at start";
  appl.ShowMenuBar();
  EXPECT_FALSE(appl.MenuBarHidden());
  EXPECT_EQ(appl.MenuBarRect().bottom, CConsoleMenuBar::kHeight);
  EXPECT_TRUE(appl.MenuBar().EnableCommand(MakeFourCC("save"), false));
  EXPECT_FALSE(appl.MenuBar().CheckCommand(MakeFourCC("none"), true));
  // The menu opens below its title; its second item is 20 pixels below the first. Releasing on
  // the greyed item leaves the menu open until Esc.
  script.PressAt({20, 10}).Wait(2).MoveTo({30, CConsoleMenuBar::kHeight + 2 + 30}).Wait(2).Release();
  script.Wait(2)
      .Key(kVkEscape, 27)
      .Wait(2)
      .PressAt({20, 10})
      .Wait(2)
      .MoveTo({30, CConsoleMenuBar::kHeight + 2 + 10})
      .Wait(2)
      .Release();
  RunScript();
  EXPECT_EQ(appl.commands, std::vector<int32_t>{MakeFourCC("open")}) << "greyed Save never reaches it";
  CCanvas palette("palette", {100, 100, 200, 200});
  palette.Show();
  appl.ShowMenuBar();
  EXPECT_EQ(appl.Console().KeyCanvas(), &palette) << "the menu bar in front takes no keys";
  appl.HideMenuBar();
  EXPECT_TRUE(appl.MenuBarHidden());
}

// The File menu: Open, Save (greyed), a separator, Close; then an Edit menu with Undo.
class MenuClicks : public WinAppl {
 public:
  MenuClicks() {
    auto file = std::make_unique<CNativeMenu>("File");
    file->InsertItem(-1, "Open", MakeFourCC("open"));
    file->InsertItem(-1, "Save", MakeFourCC("save"));
    file->InsertSeparator();
    file->InsertItem(-1, "Close", MakeFourCC("clos"));
    appl.MenuBar().InsertMenu(std::move(file));
    auto edit = std::make_unique<CNativeMenu>("Edit");
    edit->InsertItem(-1, "Undo", MakeFourCC("undo"));
    appl.MenuBar().InsertMenu(std::move(edit));
    appl.MenuBar().EnableCommand(MakeFourCC("save"), false);
    appl.ShowMenuBar();
  }
  static constexpr QPoint kFileTitle{20, 10};
  // The centre of item `index` of a menu opened below the bar (separators are 7 pixels high).
  static QPoint Item(int32_t index, int32_t x = 30) {
    const int32_t above = index > 2 ? 20 * (index - 1) + CMenuWindow::kSeparatorHeight : 20 * index;
    return {x, CConsoleMenuBar::kHeight + 2 + above + 10};
  }
  // Whether a popup menu is open over the point, seen from inside the menu's own loop.
  CScriptDriver& ExpectOpen(bool open, QPoint at = Item(0)) {
    return script.Then([this, open, at](CConsole& c) {
      const CCanvas* canvas = c.CanvasAt(at);
      EXPECT_EQ(canvas && canvas->Name() == "popup menu", open) << "at " << script.EndTime();
      ++checks;
    });
  }
  int checks = 0;
};

TEST_F(MenuClicks, AClickOnATitleKeepsTheMenuOpenUntilTheNextClick) {
  struct Case {
    const char* what;
    std::function<void(MenuClicks&)> after;  // what happens once the menu is open from a click
    std::vector<int32_t> commands;
  };
  const std::vector<Case> cases = {
      {"a click on an item chooses it",
       [](MenuClicks& t) { t.script.PressAt(Item(3)).Wait(2).Release(); },
       {MakeFourCC("clos")}},
      {"a click on a greyed item leaves it open; a click on another chooses that",
       [](MenuClicks& t) {
         t.script.PressAt(Item(1)).Wait(2).Release().Wait(5);
         t.ExpectOpen(true).PressAt(Item(0)).Wait(2).Release();
       },
       {MakeFourCC("open")}},
      {"a click outside closes it without a choice",
       [](MenuClicks& t) {
         t.script.PressAt({400, 300}).Wait(2).Release().Wait(5);
         t.ExpectOpen(false).PressAt(Item(0)).Wait(2).Release();
       },
       {}},
      {"a click on the title closes it",
       [](MenuClicks& t) {
         t.script.PressAt(kFileTitle).Wait(2).Release().Wait(5);
         t.ExpectOpen(false).PressAt(Item(0)).Wait(2).Release();
       },
       {}},
      {"Down skips greyed items and separators; Enter chooses",
       [](MenuClicks& t) { t.script.Key(kVkDown).Wait(2).Key(kVkDown).Wait(2).Key(kVkReturn); },
       {MakeFourCC("clos")}},
      {"Up from the top wraps to the last item",
       [](MenuClicks& t) { t.script.Key(kVkDown).Wait(2).Key(kVkUp).Wait(2).Key(kVkReturn); },
       {MakeFourCC("clos")}},
      {"Right moves to the next menu",
       [](MenuClicks& t) { t.script.Key(kVkRight).Wait(2).Key(kVkDown).Wait(2).Key(kVkReturn); },
       {MakeFourCC("undo")}},
      {"Escape closes it",
       [](MenuClicks& t) {
         t.script.Key(kVkEscape, 27).Wait(5);
         t.ExpectOpen(false).Key(kVkReturn);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    appl.commands.clear();
    checks = 0;
    script.Wait(2).PressAt(kFileTitle).Wait(2).Release().Wait(10);
    ExpectOpen(true).Wait(2);
    c.after(*this);
    RunScript(10);
    EXPECT_EQ(appl.commands, c.commands);
    EXPECT_GE(checks, 1) << "the menu's state was looked at";
  }
}

// A command may take a while before it shows anything (a dialog that loads plug-ins first): the
// screen no longer shows the menu once it is chosen, by keys or by the pointer.
TEST_F(MenuClicks, AChosenCommandStartsWithTheMenuGoneFromTheScreen) {
  std::vector<uint32_t> seen;
  appl.onCommand = [&] { seen.push_back(appl.Console().ReadPixel(Item(0))); };
  const uint32_t desktop = appl.Console().BackgroundColor();
  script.Wait(2).PressAt(kFileTitle).Wait(2).Release().Wait(10);
  ExpectOpen(true).Wait(2).Key(kVkDown).Wait(2).Key(kVkReturn).Wait(5);
  script.PressAt(kFileTitle).Wait(2).MoveTo(Item(3)).Wait(2).Release().Wait(5);
  RunScript(10);
  EXPECT_EQ(appl.commands, (std::vector<int32_t>{MakeFourCC("open"), MakeFourCC("clos")}));
  EXPECT_EQ(seen, (std::vector<uint32_t>{desktop, desktop})) << "the menu was still on the screen";
}

TEST_F(MenuClicks, PressDragReleaseStillChooses) {
  script.PressAt(kFileTitle).Wait(2).MoveTo(Item(1)).Wait(2).MoveTo(Item(3)).Wait(2).Release().Wait(2);
  // Dragged off the menu and released elsewhere: closed without a choice.
  script.PressAt(kFileTitle).Wait(2).MoveTo({400, 300}).Wait(2).Release().Wait(5);
  ExpectOpen(false);
  RunScript();
  EXPECT_EQ(appl.commands, std::vector<int32_t>{MakeFourCC("clos")});
  EXPECT_EQ(checks, 1);
}

}  // namespace
