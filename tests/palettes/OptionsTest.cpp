// The palette's option menus and its block of the preferences record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PaletteFixture.h"
#include "files/CPrefsFile.h"

namespace {

// Queues the menu answer before the message goes out, because the menu is popped up and answered
// while the palette handles it. Items count from 1: in the view menu, item 5 gives view index 4.
// The result is whatever HandleElementMessage returns.
int32_t Choose(PaletteProgram& program, CControlPalette& p, const char* menu, int32_t item) {
  program.headless->QueueAnswer(item);
  CElementMessage m(CElementMessage::kUsed, menu, nullptr, CControlPalette::kCanvasName, 0);
  m.point1 = {300, 300};
  return p.HandleElementMessage(m);
}

// Keeps only the first data word of messages of this name whose group is "doc window", in recorded
// order. Messages of that name to other groups drop out, and so does the variant, so tests that
// need the variant go through Named directly.
std::vector<intptr_t> SentTo(const PaletteRecorder& r, const char* name) {
  std::vector<intptr_t> out;
  for (const auto& m : r.Named(name))
    if (m.GroupIs("doc window")) out.push_back(m.data[0]);
  return out;
}

TEST(PaletteOptions, TheViewMenu) {
  // `sent` holds the command codes the window gets, which are not view indices: item 5 sends 3 but
  // leaves index 4. Items 1 and 10 both end at index 0 and are told apart only by their codes, 7
  // and 8.
  const struct {
    const char* what;
    uint32_t start;
    int32_t item;
    std::vector<intptr_t> sent;
    uint32_t index;
  } cases[] = {
      {"the marked view again sends nothing", 3, 4, {}, 3},
      {"'rset' resets to the director", 3, 10, {8}, 0},
      {"the director", 3, 1, {7}, 0},
      {"the front view", 0, 5, {3}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh program for each case keeps the view and the recorded messages of one case out of
    // the next.
    PaletteProgram program;
    // 99 matches no expected index, so the check below fails if the lambda never runs.
    uint32_t index = 99;
    int32_t answer = 0;
    program.RunPalette([&](CControlPalette& p, CDocWindow&) {
      p.SetViewIndex(c.start, false);
      // Cleared after the starting view is set, so that only messages caused by the menu choice
      // are compared.
      program.recorder->messages.clear();
      answer = Choose(program, p, "view options menu", c.item);
      index = p.ViewIndex();
    });
    // The answer is the same in every case, including the one that sends nothing.
    EXPECT_EQ(answer, 26);
    EXPECT_EQ(SentTo(*program.recorder, "view control"), c.sent);
    EXPECT_EQ(index, c.index);
  }
}

TEST_F(PaletteTest, TheTrackballAndRenderMenus) {
  std::vector<intptr_t> trackball, render;
  std::vector<int32_t> reportStates;
  RunPalette([&](CControlPalette& p, CDocWindow&) {
    recorder->messages.clear();
    // The main camera turns freely: its mode, chosen again, is sent again.
    Choose(*this, p, "trackball options menu", 3);
    Choose(*this, p, "trackball options menu", 3);
    trackball = SentTo(*recorder, "trackball options menu");
    EXPECT_EQ(p.TrackballMode(), MakeFourCC("free"));
    // 'rprt' toggles the report and carries the new state.
    recorder->messages.clear();
    // Read before the choice, since the item flips the flag rather than setting it.
    const bool before = p.ReportFlag();
    Choose(*this, p, "render options menu", 9);
    EXPECT_NE(p.ReportFlag(), before);
    // Copied out here, before the later choices add messages of the same name. Named is used
    // without the group filter because the new report state travels in the variant.
    for (const auto& m : recorder->Named("render options menu")) {
      render.push_back(m.data[0]);
      reportStates.push_back(m.Variant());
    }
    // An anti-aliasing item is kept as the code, a size only sent.
    Choose(*this, p, "render options menu", 3);
    EXPECT_EQ(p.AntiAliasingCode(), MakeFourCC("anl1"));
    Choose(*this, p, "render options menu", 12);
    EXPECT_EQ(p.ProjectionCode(), MakeFourCC("mask"));
    // Item 17 is a size: it goes to the window, but the projection chosen just before must survive
    // it.
    Choose(*this, p, "render options menu", 17);
    EXPECT_EQ(p.ProjectionCode(), MakeFourCC("mask"));
  });
  EXPECT_EQ(trackball, (std::vector<intptr_t>{MakeFourCC("free"), MakeFourCC("free")}));
  // Stops the test before the first elements are read if the toggle sent nothing, and fails it if
  // the toggle sent more than one message.
  ASSERT_EQ(render.size(), 1u);
  EXPECT_EQ(FourCC(render[0]), MakeFourCC("rprt"));
  EXPECT_EQ(reportStates[0], 0) << "the report was on in a new document";
  // The list runs from the 'rprt' toggle onwards, as the recorder was last cleared just before it,
  // so the size chosen last is at the back.
  const auto sizes = SentTo(*recorder, "render options menu");
  EXPECT_EQ(FourCC(sizes.back()), MakeFourCC("res0"));
}

TEST_F(PaletteTest, TheNanoPreviewMenu) {
  RunPalette([&](CControlPalette& p, CDocWindow& w) {
    // Item 3 is 'wire': the mode and the window's wireframe-preview flag.
    Choose(*this, p, "nano preview options menu", 3);
    EXPECT_EQ(p.PreviewMode(), MakeFourCC("wire"));
    EXPECT_TRUE(w.DocumentFlags() & CDocWindow::kWirePreview);
    Choose(*this, p, "nano preview options menu", 1);
    EXPECT_EQ(p.PreviewMode(), MakeFourCC("full"));
    EXPECT_FALSE(w.DocumentFlags() & CDocWindow::kWirePreview);
    // Item 8 is the top view; item 15 'auto' toggles auto-update.
    Choose(*this, p, "nano preview options menu", 8);
    EXPECT_EQ(p.PreviewCameraCode(), MakeFourCC("top "));
    Choose(*this, p, "nano preview options menu", 15);
    // One toggle leaves auto-update off, which shows that it starts on.
    EXPECT_FALSE(p.AutoUpdate());
  });
}

// A preferences record with the start-with-previous-state word and the palette's block.
void WritePrefs(int32_t previous, FourCC mode, FourCC camera, FourCC trackball, FourCC aa, FourCC spo,
                FourCC projection, uint8_t textures, uint8_t autoUpdate, uint8_t report) {
  // Constructing the object reads the stored record, so fields not set here keep the values they
  // already have.
  CPrefsFile prefs;
  prefs.SetWord(CPrefsFile::kPreviousState, previous);
  prefs.SetByte(CPrefsFile::kControlButtons, textures);
  // Auto-update and report are neighbouring single bytes in this order.
  prefs.SetByte(CPrefsFile::kControlStateBytes, autoUpdate);
  prefs.SetByte(CPrefsFile::kControlStateBytes + 1, report);
  // Offsets count bytes, so the consecutive 32-bit codes lie 4 apart: mode, camera, trackball. The
  // anti-aliasing code has an offset of its own outside this run.
  prefs.SetWord(CPrefsFile::kControlStateWords, int32_t(mode));
  prefs.SetWord(CPrefsFile::kControlStateWords + 4, int32_t(camera));
  prefs.SetWord(CPrefsFile::kControlStateWords + 8, int32_t(trackball));
  prefs.SetWord(CPrefsFile::kAntiAliasingCommand, int32_t(aa));
  prefs.SetWord(CPrefsFile::kControlMoreWords, int32_t(spo));
  prefs.SetWord(CPrefsFile::kControlMoreWords + 4, int32_t(projection));
  // A fatal assertion leaves only this helper, and the calling test carries on. It also requires
  // the helper to return void.
  ASSERT_TRUE(prefs.Write());
}

TEST_F(PaletteTest, SavedStateIsLoadedWhenThePreferenceSaysSo) {
  // The leading 1 asks for the saved state. The record must be on disk before RunPalette, since
  // the palette loads it while starting.
  WritePrefs(1, MakeFourCC("skyo"), MakeFourCC("top "), MakeFourCC("free"), MakeFourCC("anti"),
             MakeFourCC("spop"), 0, 1, 0, 0);
  RunPalette([&](CControlPalette& p, CDocWindow&) {
    EXPECT_EQ(p.PreviewMode(), MakeFourCC("skyo"));
    EXPECT_EQ(p.PreviewCameraCode(), MakeFourCC("top "));
    EXPECT_EQ(p.TrackballMode(), MakeFourCC("free"));
    EXPECT_EQ(p.SpoCode(), MakeFourCC("spop"));
    EXPECT_EQ(p.ProjectionCode(), MakeFourCC("pers")) << "a stored 0 keeps the default";
    EXPECT_FALSE(p.AutoUpdate());
    // The image index is not the stored byte: a stored 1 shows as index 2 here.
    EXPECT_EQ(PaletteProgram::Image(p, "textures on/off button")->Index(), 2);
  });
  // The loaded choices went to the window (which the palette then reads its render options from).
  const auto options = SentTo(*recorder, "render options menu");
  // 'pers' is looked for although 0 was stored, because the default that stays in force is sent as
  // well. The order of the three is left open.
  for (FourCC code : {MakeFourCC("anti"), MakeFourCC("spop"), MakeFourCC("pers")})
    EXPECT_NE(std::find(options.begin(), options.end(), intptr_t(code)), options.end());
  const auto reports = recorder->Named("render options menu");
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(FourCC(reports[0].data[0]), MakeFourCC("rprt"));
  EXPECT_EQ(reports[0].Variant(), 1) << "set-up's report flag, before the load";
  bool reportOff = false;
  // Starts at 1 to skip set-up's own report message, then accepts a report-off message anywhere
  // after it.
  for (size_t i = 1; i < reports.size(); ++i)
    reportOff |= FourCC(reports[i].data[0]) == MakeFourCC("rprt") && reports[i].Variant() == 0;
  EXPECT_TRUE(reportOff) << "the loaded report flag";
  EXPECT_FALSE(SentTo(*recorder, "trackball options menu").empty());
}

TEST_F(PaletteTest, WithoutThePreferenceTheDefaultsAreWrittenAndTheWindowsAntiAliasingSaved) {
  // The stored mode, projection and auto-update byte differ from the defaults, so finding the
  // defaults in the file later proves that the start overwrote them.
  WritePrefs(0, MakeFourCC("skyo"), MakeFourCC("top "), MakeFourCC("free"), MakeFourCC("anti"),
             MakeFourCC("spop"), MakeFourCC("mask"), 1, 0, 0);
  bool writtenAtStart = false;
  RunPalette([&](CControlPalette& p, CDocWindow& w) {
    EXPECT_EQ(p.PreviewMode(), MakeFourCC("full")) << "the defaults kept";
    // A second object reads the file while the palette is still running, so it sees what the start
    // wrote and not what the exit will write.
    const CPrefsFile atStart;
    writtenAtStart = atStart.Word(CPrefsFile::kControlStateWords) == int32_t(MakeFourCC("full")) &&
                     atStart.Word(CPrefsFile::kControlMoreWords + 4) == int32_t(MakeFourCC("pers")) &&
                     atStart.Byte(CPrefsFile::kControlStateBytes) == 1;
    // The window renders with the best anti-aliasing, whatever the palette's menu showed.
    w.Settings().Record().antiAliasing = 2;
  });
  EXPECT_TRUE(writtenAtStart);
  // Read after the run has ended: the window's value 2 must come back as 'anl1', replacing the
  // stored 'anti'.
  const CPrefsFile atEnd;
  ASSERT_TRUE(atEnd.WasRead());
  EXPECT_EQ(FourCC(atEnd.Word(CPrefsFile::kAntiAliasingCommand)), MakeFourCC("anl1"));
  EXPECT_EQ(atEnd.Word(CPrefsFile::kPreviousState), 0);
}

// What the palette holds of each stored choice after a start with the block.
std::vector<int64_t> ControlStateAfterStart(int32_t previous, const std::vector<FourCC>& codes,
                                            uint8_t bytes) {
  PaletteProgram program;
  // `codes` needs six entries, in the order mode, camera, trackball, anti-aliasing, partition,
  // projection. The one byte value fills the textures, auto-update and report flags alike.
  WritePrefs(previous, codes[0], codes[1], codes[2], codes[3], codes[4], codes[5], bytes, bytes, bytes);
  {
    // Reads the record just written and adds the second button's byte, leaving the rest as it was.
    // The expectation is non-fatal because a fatal one cannot be used in a function that returns a
    // value.
    CPrefsFile prefs;
    prefs.SetByte(CPrefsFile::kControlButtons + 1, bytes);
    EXPECT_TRUE(prefs.Write());
  }
  std::vector<int64_t> state;
  program.RunPalette([&](CControlPalette& p, CDocWindow&) {
    // The order must match kFields in the test below, which labels failures by position.
    state = {p.PreviewMode(),
             p.PreviewCameraCode(),
             p.TrackballMode(),
             p.AntiAliasingCode(),
             p.SpoCode(),
             p.ProjectionCode(),
             p.AutoUpdate(),
             p.ReportFlag(),
             PaletteProgram::Image(p, "textures on/off button")->Index(),
             PaletteProgram::Image(p, "preview mode button")->Index()};
  });
  EXPECT_EQ(program.runResult, 0);
  return state;
}

// A code is taken only from its own group of its menu, a flag only as 0 or 1: anything else
// keeps the palette's default.
TEST(PaletteOptions, StoredChoicesNoMenuOffersInTheirPlaceKeepTheDefaults) {
  const char* const kFields[] = {"preview mode",    "preview camera",     "trackball",   "anti-aliasing",
                                 "sky partition",   "projection",         "auto-update", "report",
                                 "textures button", "preview mode button"};
  // The defaults are taken from a run with the preference at 0, where the block is not loaded,
  // instead of being spelled out here.
  const std::vector<int64_t> defaults =
      ControlStateAfterStart(0, std::vector<FourCC>(6, MakeFourCC("zzzz")), 2);
  ASSERT_EQ(defaults.size(), std::size(kFields));
  const struct {
    const char* what;
    // Same slot order as in WritePrefs. In the second record, for instance, 'top ' is a real
    // camera code placed in the mode slot, so a check against the whole menu would wrongly accept
    // it.
    std::vector<FourCC> codes;
    uint8_t bytes;
  } kRecords[] = {
      {"codes of no menu", std::vector<FourCC>(6, MakeFourCC("zzzz")), 2},
      {"codes of the neighbouring group",
       {MakeFourCC("top "), MakeFourCC("auto"), MakeFourCC("pers"), MakeFourCC("spop"), MakeFourCC("anti"),
        MakeFourCC("res1")},
       255},
      {"codes of the menu's other groups",
       {MakeFourCC("curv"), MakeFourCC("skyo"), MakeFourCC("rprt"), MakeFourCC("spo1"), MakeFourCC("mask"),
        MakeFourCC("rprt")},
       128},
  };
  for (const auto& record : kRecords) {
    // The preference is 1 this time, so the block is really read and each value has to be turned
    // down on its own.
    const std::vector<int64_t> got = ControlStateAfterStart(1, record.codes, record.bytes);
    ASSERT_EQ(got.size(), defaults.size()) << record.what;
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(got[i], defaults[i]) << kFields[i] << ", " << record.what;
  }
}

// The palette takes the document's own render choices (a document opened with them, say), so that
// its menu ticks what the window renders with.
TEST_F(PaletteTest, ThePaletteTakesTheDocumentsRenderChoices) {
  struct Case {
    int32_t antiAliasing, partition;
    FourCC aaCode, partitionCode;
  };
  // Taken as 0, 2, 1, so each step changes both choices and a sync that did nothing would show up.
  const Case cases[] = {{0, 0, MakeFourCC("anti"), MakeFourCC("spop")},
                        {2, 2, MakeFourCC("anl1"), MakeFourCC("spo1")},
                        {1, 1, MakeFourCC("anl0"), MakeFourCC("spo0")}};
  RunPalette([&](CControlPalette& p, CDocWindow& w) {
    for (const Case& c : cases) {
      w.Settings().Record().antiAliasing = c.antiAliasing;
      w.Settings().Record().partition = c.partition;
      // The settings are written directly into the window's record, and this call makes the
      // palette pick them up.
      p.SyncWithDocument(false);
      EXPECT_EQ(p.AntiAliasingCode(), c.aaCode) << c.antiAliasing;
      EXPECT_EQ(p.SpoCode(), c.partitionCode) << c.partition;
    }
  });
}

TEST_F(PaletteTest, ResetPutsTheViewAndThePreviewBack) {
  RunPalette([&](CControlPalette& p, CDocWindow& w) {
    // Moves the mode, the camera, auto-update and then the view away from their defaults, so that
    // each later check shows something Reset restored.
    Choose(*this, p, "nano preview options menu", 3);
    Choose(*this, p, "nano preview options menu", 8);
    Choose(*this, p, "nano preview options menu", 15);
    p.SetViewIndex(4, false);
    recorder->messages.clear();
    p.Reset(true);
    EXPECT_EQ(p.ViewIndex(), 0u);
    EXPECT_EQ(p.PreviewMode(), MakeFourCC("full"));
    EXPECT_EQ(p.PreviewCameraCode(), MakeFourCC("curv"));
    EXPECT_TRUE(p.AutoUpdate());
    EXPECT_FALSE(w.DocumentFlags() & CDocWindow::kWirePreview);
    // One message covers the whole preview, although its mode, camera and auto-update all change.
    EXPECT_EQ(recorder->Named("nano preview").size(), 1u);
  });
}

TEST_F(PaletteTest, APressOnAMenuButtonPopsItsMenuUp) {
  uint32_t index = 99;
  RunPalette(
      [&](CControlPalette& p, CDocWindow&) {
        p.SetViewIndex(0, false);
        recorder->messages.clear();
        // The answer is queued before the press because the press itself opens the menu. The index
        // is read in the last step, after the release has been handled.
        Script()
            .WaitMs(20)
            .AnswerNext(5)
            .PressAt(At(p, "view options menu"))
            .WaitMs(20)
            .Release()
            .WaitMs(20)
            .Then([&](CConsole&) { index = p.ViewIndex(); });
      },
      300);
  // Item 5 gives index 4 and sends 3, the same outcome as when the message is handed to the
  // palette directly.
  EXPECT_EQ(index, 4u);
  EXPECT_EQ(SentTo(*recorder, "view control"), (std::vector<intptr_t>{3}));
}

}  // namespace
