// The display palette in the program on the headless backend: its set-up against the document
// window, the background by menu and by key, its messages and its block of the preferences record.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "PaletteFixture.h"
#include "docwindow/CWireframeView.h"
#include "files/CPrefsFile.h"
#include "objects/C3dSphere.h"
#include "palettes/CDisplayPalette.h"

namespace {

// Looks up the palette by its word in the program's controller. The tests call it from inside the
// run, when the canvases are there.
CDisplayPalette& DisplayOf(PaletteProgram& program) {
  auto* palette = dynamic_cast<CDisplayPalette*>(program.appl.Controller().Canvas(kWordDisplayPalette));
  EXPECT_NE(palette, nullptr);
  return *palette;
}

// Gives null both for a name the palette does not have and for an element of another class, as a
// dynamic cast of null is null.
CImElement* DisplayImage(CDisplayPalette& p, const char* name) {
  CElement* e = nullptr;
  p.FindByName(name, &e);
  return dynamic_cast<CImElement*>(e);
}

// A kind-0 message of the palette's own element.
int32_t SendOwn(CDisplayPalette& p, const char* name, QPoint point = {300, 300}) {
  // The palette's own canvas name is given as the sender, because that is what makes it answer:
  // the same kind of message from another canvas gets 0. The handler is called directly, so its
  // answer can be checked at once.
  CElementMessage m(CElementMessage::kUsed, name, nullptr, CDisplayPalette::kCanvasName,
                    CElementMessage::kBroadcast);
  m.point1 = point;
  return p.HandleElementMessage(m);
}

TEST_F(PaletteTest, TheDisplayPaletteStartsWithItsDefaultsAndTheWindowsDetails) {
  RunPalette([&](CControlPalette&, CDocWindow& w) {
    CDisplayPalette& d = DisplayOf(*this);
    ASSERT_TRUE(d.IsSetUp());
    EXPECT_TRUE(d.Visible());
    EXPECT_EQ(d.BackgroundChoice(), 100);
    EXPECT_EQ(d.BackgroundColor(), 0xCACACAu);
    EXPECT_EQ(d.ContextCode(), MakeFourCC("defa"));
    EXPECT_EQ(d.ImageMode()->Index(), CDisplayPalette::kShowWireframe);
    // The window's details read back: 8 interactive, 32 full, 16 selected.
    EXPECT_EQ(d.InteractiveChoice(), 1);
    // The palette keeps item numbers, not the details themselves: 32 is item 3 of the full-detail
    // menu.
    EXPECT_EQ(d.FullChoice(), 3);
    EXPECT_EQ(d.SelectedChoice(), 2);
    // The control shows the view's strength in hundredths, so this is a strength of 0.5.
    EXPECT_EQ(DisplayImage(d, "depth cue control")->Value(2), 50.0);
    // Picture 100 of the window's resources lies behind the wires.
    CWireframeView* wire = w.WireframeView();
    EXPECT_FALSE(wire->PlainBackground());
    // Asserted before the width is read through the pointer; with a plain background there need
    // not be a picture.
    ASSERT_NE(wire->BackgroundImage(), nullptr);
    EXPECT_EQ(wire->BackgroundImage()->Width(), 64);
    // No time palette yet: nothing to keep.
    EXPECT_EQ(d.FindSelectionTools(nullptr), 0);
    EXPECT_EQ(d.SelectionTools(), nullptr);
  });
  EXPECT_EQ(runResult, 0);
}

// Each code leads either to a picture, with its number as the choice and the grey as its colour,
// or to a plain colour with choice 0. A code the palette does not know ends as plain grey.
TEST(DisplayPalette, TheBackgroundMenuTable) {
  const struct {
    FourCC code;
    int32_t choice;
    uint32_t color;
    bool plain;
    int32_t tileWidth;  // of the picture behind the wires
  } cases[] = {
      {MakeFourCC("bblc"), 0, 0x000000, true, 0},
      {MakeFourCC("bwht"), 0, 0xFFFFFF, true, 0},
      {MakeFourCC("bppr"), 100, 0xCACACA, false, 64},
      {MakeFourCC("bspr"), 101, 0xCACACA, false, 48},
      {MakeFourCC("bgrd"), 102, 0xCACACA, false, 40},
      {MakeFourCC("bpad"), 103, 0xCACACA, false, 24},
      {MakeFourCC("bpgr"), 104, 0xCACACA, false, 8},
      {MakeFourCC("bgrn"), 105, 0xCACACA, false, 8},
      // Without a colour picker 'bclr' is any other code.
      {MakeFourCC("bclr"), 0, 0xCACACA, true, 0},
      {MakeFourCC("zzzz"), 0, 0xCACACA, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int32_t(c.code));
    PaletteProgram program;
    int32_t choice = -1, tile = 0;
    // The starting colours match no row, so a run that never reached the callback would show up.
    uint32_t color = 1, viewColor = 1;
    bool plain = false;
    program.RunPalette([&](CControlPalette&, CDocWindow& w) {
      CDisplayPalette& d = DisplayOf(program);
      d.SetColorPicker(nullptr);     // the picker's own test covers 'bclr' with one
      // This colour is in no row either. Without it the start-up background, picture 100, would
      // let the 'bppr' row pass even if the choice did nothing.
      d.SetBackground(0, 0x123456);  // from a plain colour
      // Looks up the code's item number in the palette's own menu, so the test does not depend on
      // the order of the items. It gives 0 when the menu cannot be made.
      const int32_t item = [&] {
        std::unique_ptr<CMenuTable> menu;
        if (CMenuTable::Create(d.Environment(), CDisplayPalette::kBackgroundMenu, menu) != 0) return 0;
        return menu->FindCommand(intptr_t(c.code));
      }();
      // A code with an item goes the whole way through the selector's message and the popup menu;
      // one without an item can only be given to ChooseBackground directly.
      if (item > 0) {
        // Queued first, because the popup asks for its answer while the message is being handled.
        program.headless->QueueAnswer(item);
        EXPECT_EQ(SendOwn(d, "background selector"), 26);
      } else {
        EXPECT_EQ(d.ChooseBackground(c.code), 0);
      }
      choice = d.BackgroundChoice();
      color = d.BackgroundColor();
      plain = w.WireframeView()->PlainBackground();
      viewColor = w.WireframeView()->BackgroundColor();
      // For a plain background the width stays 0, which is what the table's plain rows expect.
      if (!plain && w.WireframeView()->BackgroundImage())
        tile = w.WireframeView()->BackgroundImage()->Width();
    });
    EXPECT_EQ(choice, c.choice);
    EXPECT_EQ(color, c.color);
    EXPECT_EQ(plain, c.plain);
    // Behind a picture the view's colour is the grey, while a plain background hands its own
    // colour to the view.
    EXPECT_EQ(viewColor, c.plain ? c.color : 0xCACACAu);
    EXPECT_EQ(tile, c.tileWidth);
  }
}

TEST_F(PaletteTest, CtrlAltDigitsSetTheBackgroundAndLeaveTheKey) {
  struct KeyCase {
    int32_t digit;
    int32_t choice;
    uint32_t color;
  };
  // Digits 3, 4 and 7 give plain grey, black and white; the others pick the pictures 100 to 105 in
  // rising order.
  const KeyCase cases[] = {{'1', 100, 0xCACACA}, {'2', 101, 0xCACACA}, {'3', 0, 0xCACACA},
                           {'4', 0, 0x000000},   {'5', 102, 0xCACACA}, {'6', 103, 0xCACACA},
                           {'7', 0, 0xFFFFFF},   {'8', 104, 0xCACACA}, {'9', 105, 0xCACACA}};
  std::vector<int32_t> answers, choices;
  std::vector<uint32_t> colors, viewColors;
  int32_t ctrlOnly = -1, noMods = -1;
  RunPalette([&](CControlPalette&, CDocWindow& w) {
    CDisplayPalette& d = DisplayOf(*this);
    // All nine keys go to one running palette, so each digit also has to replace what the one
    // before it left, such as 5 bringing a picture back after the plain black of 4.
    for (const KeyCase& c : cases) {
      CEvent key;
      key.kind = CEvent::kKeyDown;
      key.key = c.digit;
      key.character = uint32_t(c.digit);
      key.modifiers = kModControl | kModOption;
      answers.push_back(d.HandleKeyDown(key));
      choices.push_back(d.BackgroundChoice());
      colors.push_back(d.BackgroundColor());
      viewColors.push_back(w.WireframeView()->BackgroundColor());
    }
    // Ctrl alone and a plain digit do nothing.
    d.SetBackground(0, 0x123456);
    CEvent key;
    key.kind = CEvent::kKeyDown;
    key.key = '4';
    key.modifiers = kModControl;
    ctrlOnly = d.HandleKeyDown(key);
    key.modifiers = 0;
    noMods = d.HandleKeyDown(key);
    // Had Ctrl alone or the bare digit been taken, the 4 would have turned this colour black.
    EXPECT_EQ(d.BackgroundColor(), 0x123456u);
  });
  EXPECT_EQ(answers, std::vector<int32_t>(9, 0)) << "the key is not consumed";
  for (size_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(cases[i].digit);
    EXPECT_EQ(choices[i], cases[i].choice);
    EXPECT_EQ(colors[i], cases[i].color);
  }
  EXPECT_EQ(viewColors[3], 0x000000u) << "Ctrl+Alt+4 gives a black view";
  EXPECT_EQ(viewColors[2], 0xCACACAu);
  EXPECT_EQ(ctrlOnly, 0);
  EXPECT_EQ(noMods, 0);
}

TEST_F(PaletteTest, TheDisplayPalettesMessages) {
  std::vector<int32_t> plopAnswers;
  std::vector<uint32_t> nanoFlags;
  std::vector<double> nanoOpacity;
  bool shadowsAfter = true;
  int32_t peersAnswer = -1;
  RunPalette([&](CControlPalette&, CDocWindow& w) {
    CDisplayPalette& d = DisplayOf(*this);
    CImElement* plop = DisplayImage(d, "plop render mode");
    // This message is a question, so the answer is the state itself and not the 26 of a handled
    // message: 0 while the mode is on, 1 once the element's value 2 is cleared.
    plopAnswers.push_back(SendOwn(d, "is plopmode off?"));
    plop->SetValue(2, 0);
    plopAnswers.push_back(SendOwn(d, "is plopmode off?"));
    peersAnswer = peers.IsPlopModeOff();
    // "nano edit mode" toggles document flag 0x80 with the element's opacity.
    for (int32_t i = 0; i < 2; ++i) {
      // Sent twice, so the flag has to come on and go off again: 0x80 with opacity 1, then 0 with
      // opacity 0.
      EXPECT_EQ(SendOwn(d, "nano edit mode"), 26);
      nanoFlags.push_back(w.DocumentFlags() & CDocWindow::kNanoEditMode);
      nanoOpacity.push_back(DisplayImage(d, "nano edit mode")->ImOpacity());
    }
    // Value 2 set means no shadows.
    DisplayImage(d, "wireframe shadows")->SetValue(2, 1);
    EXPECT_EQ(SendOwn(d, "wireframe shadows"), 26);
    shadowsAfter = w.WireframeView()->Shadows();
    // The colour picker's answer: a plain background of its colour.
    CElementMessage picked(CElementMessage::kDragEnd, "background selector", nullptr, "color picker", 0);
    picked.data[0] = 0x112233;
    // Taken although the sender is another canvas: this message has the drag-end kind and comes
    // from the colour picker. The used message from the edit palette below is refused.
    EXPECT_EQ(d.HandleElementMessage(picked), 26);
    EXPECT_EQ(d.BackgroundChoice(), 0);
    EXPECT_EQ(w.WireframeView()->BackgroundColor(), 0x112233u);
    EXPECT_TRUE(w.WireframeView()->PlainBackground());
    // Another canvas's element of a shared name is not the palette's.
    CElementMessage other(CElementMessage::kUsed, "wireframe shadows", nullptr, "edit palette", 0);
    EXPECT_EQ(d.HandleElementMessage(other), 0);
  });
  EXPECT_EQ(plopAnswers, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(peersAnswer, 1) << "the window asks through its peers";
  EXPECT_EQ(nanoFlags, (std::vector<uint32_t>{0x80, 0}));
  EXPECT_EQ(nanoOpacity, (std::vector<double>{1.0, 0.0}));
  EXPECT_FALSE(shadowsAfter);
}

TEST_F(PaletteTest, ResetPutsTheWindowsDisplayOptionsBackAndTheNewDocumentTakesThePalettes) {
  float strengthAfterReset = 0.0f;
  bool nanoFlagAfterReset = true;
  int32_t choiceInNewWindow = -1;
  uint32_t colorInNewWindow = 0;
  RunPalette([&](CControlPalette&, CDocWindow& w) {
    CDisplayPalette& d = DisplayOf(*this);
    w.WireframeView()->SetDepthCueStrength(1.5f);
    SendOwn(d, "nano edit mode");
    // Strength and nano flag were both moved off their defaults above, so the reset has something
    // to undo in the view, in the document's flags and in the palette's control.
    ASSERT_EQ(appl.Controller().DoCommand(MakeFourCC("rese")), 26);
    strengthAfterReset = w.WireframeView()->DepthCueStrength();
    nanoFlagAfterReset = w.DocumentFlags() & CDocWindow::kNanoEditMode;
    EXPECT_EQ(DisplayImage(d, "depth cue control")->Value(2), 50.0);
    // A new window gets the palette's background.
    d.SetBackground(0, 0x00FF00);
    ASSERT_EQ(appl.Controller().NewDocument({480, 360}, {480, 360}, 0, 0), 0);
    CDocWindow* fresh = peers.Window();
    // Stops the test if the peers still give the old window, whose background the palette has
    // already set.
    ASSERT_NE(fresh, &w);
    // Here 0 just means plain and 1 a picture; it is not a picture number.
    choiceInNewWindow = fresh->WireframeView()->PlainBackground() ? 0 : 1;
    colorInNewWindow = fresh->WireframeView()->BackgroundColor();
  });
  EXPECT_FLOAT_EQ(strengthAfterReset, CWireframeView::kDefaultDepthCueStrength);
  EXPECT_FALSE(nanoFlagAfterReset);
  EXPECT_EQ(choiceInNewWindow, 0);
  EXPECT_EQ(colorInNewWindow, 0x00FF00u);
}

// The block of the preferences record, offsets 44 to 71.
void WriteDisplayPrefs(int32_t previous, const std::vector<uint8_t>& bytes,
                       const std::vector<int32_t>& words) {
  // Has to run before RunPalette, since the palette loads the block at start-up. The bytes go to
  // 44 onwards, the words to 48 onwards in steps of 4: choice, colour, depth cue, full, selected
  // and interactive detail. A shorter list leaves the later fields unset.
  CPrefsFile prefs;
  prefs.SetWord(CPrefsFile::kPreviousState, previous);
  for (size_t i = 0; i < bytes.size(); ++i) prefs.SetByte(44 + i, bytes[i]);
  for (size_t i = 0; i < words.size(); ++i) prefs.SetWord(48 + 4 * i, words[i]);
  // An assert in a helper returns only from the helper; the calling test goes on, with the failure
  // recorded.
  ASSERT_TRUE(prefs.Write());
}

TEST_F(PaletteTest, TheDisplayPalettesSavedStateIsLoadedWhenThePreferenceSaysSo) {
  // Nano on, plop off, no shadows, underground shown; plain green; depth 120; full 4 (64),
  // selected 0 (kept), interactive 5 (32).
  WriteDisplayPrefs(1, {1, 0, 1, 0}, {0, 0x00FF00, 120, 4, 0, 5});
  RunPalette([&](CControlPalette&, CDocWindow& w) {
    CDisplayPalette& d = DisplayOf(*this);
    CWireframeView* wire = w.WireframeView();
    EXPECT_EQ(d.BackgroundChoice(), 100) << "a stored 0 keeps the default picture";
    EXPECT_EQ(d.BackgroundColor(), 0x00FF00u);
    // The depth word is in hundredths: 120 becomes 1.2.
    EXPECT_FLOAT_EQ(wire->DepthCueStrength(), 1.2f);
    EXPECT_EQ(wire->FullDetail(), 64);
    // The stored 0 is no item of the menu, so the window keeps its own 16.
    EXPECT_EQ(wire->SelectedDetail(), 16);
    EXPECT_EQ(wire->InteractiveDetail(), 32);
    EXPECT_FALSE(wire->Shadows());
    EXPECT_FALSE(wire->HideUnderground());
    EXPECT_TRUE(w.DocumentFlags() & CDocWindow::kNanoEditMode);
    // The stored byte tells whether the mode is on, the question whether it is off, so a 0 in the
    // record gives 1 here.
    EXPECT_EQ(d.IsPlopModeOff(), 1);
  });
  EXPECT_EQ(runResult, 0);
}

// What the program shows of each stored choice of the block, in the order of the record.
std::vector<double> DisplayStateAfterStart(const std::vector<uint8_t>& bytes,
                                           const std::vector<int32_t>& words, int32_t previous = 1) {
  PaletteProgram program;
  // Written when the program object exists but has not run yet, so that start-up finds this
  // record.
  WriteDisplayPrefs(previous, bytes, words);
  std::vector<double> state;
  program.RunPalette([&](CControlPalette&, CDocWindow& w) {
    CDisplayPalette& d = DisplayOf(program);
    CWireframeView* wire = w.WireframeView();
    // Everything is held as double so that flags, colours and details fit in one vector; integers
    // of 32 bits and floats convert without loss. The order must match kFields, whose names label
    // the failures.
    state = {double((w.DocumentFlags() & CDocWindow::kNanoEditMode) != 0),
             double(d.IsPlopModeOff()),
             double(wire->Shadows()),
             double(wire->HideUnderground()),
             double(d.BackgroundChoice()),
             double(d.BackgroundColor()),
             double(wire->DepthCueStrength()),
             double(wire->FullDetail()),
             double(wire->SelectedDetail()),
             double(wire->InteractiveDetail())};
  });
  EXPECT_EQ(program.runResult, 0);
  return state;
}

TEST(DisplayPalette, StoredChoicesNoMenuOrFieldOffersKeepTheDefaults) {
  const char* const kFields[] = {
      "nano edit mode",    "plop render mode", "wireframe shadows", "hide underground", "background choice",
      "background colour", "depth cue",        "full detail",       "selected detail",  "interactive detail"};
  // The defaults: a start that loads nothing (the window's own settings).
  const std::vector<double> defaults = DisplayStateAfterStart({1, 0, 1, 1}, {105, 0x00FF00, 120, 4, 4, 5}, 0);
  // An empty list would mean that the callback never ran, and the comparisons below would then
  // check nothing.
  ASSERT_EQ(defaults.size(), std::size(kFields));
  // The rows lie around the accepted ranges: flags 0 or 1, pictures 100 to 105, colours up to
  // 0xFFFFFF, depth 0 to 200 and detail items 1 to 5. In the first row 106, 0x1000000, 201 and 6
  // are each the first value too high.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<int32_t> words;
  } kRecords[] = {
      {"each just past its range", {2, 2, 2, 2}, {106, 0x1000000, 201, 6, 6, 6}},
      {"each below its range", {2, 2, 2, 2}, {99, -1, -1, -1, -1, -1}},
      {"each far outside", {255, 128, 77, 200}, {INT32_MAX, INT32_MIN, 5000, 16, 28, INT32_MIN}},
  };
  for (const auto& record : kRecords) {
    const std::vector<double> got = DisplayStateAfterStart(record.bytes, record.words);
    ASSERT_EQ(got.size(), defaults.size()) << record.what;
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(got[i], defaults[i]) << kFields[i] << ", " << record.what;
  }
  // And a block in range is taken: every field then differs from its default.
  const std::vector<double> taken = DisplayStateAfterStart({1, 0, 1, 0}, {105, 0x00FF00, 120, 5, 5, 5});
  // The record above is picked to differ everywhere. Item 5, for example, gives 128 for the full
  // and selected details against the window's 32 and 16, and 32 for the interactive one against 8.
  ASSERT_EQ(taken.size(), defaults.size());
  for (size_t i = 0; i < taken.size(); ++i)
    EXPECT_NE(taken[i], defaults[i]) << kFields[i] << " was not taken";
}

// The full-detail word at byte 60 set to 16 once asked the preview meshes for 2 to the 18th
// segments at start-up: the program grew past a gigabyte and never showed its view.
TEST(DisplayPalette, AFullDetailWordOf16StartsWithTheDefaultDetail) {
  uint32_t defaultPoints = 0;
  // The 0 has to come first: it is no menu item, so it leaves the default detail, and its point
  // count is what the run with 16 is compared with.
  for (const int32_t full : {0, 16}) {
    PaletteProgram program;
    // The full detail is the fourth word: 48 plus 3 times 4 is byte 60.
    WriteDisplayPrefs(1, {}, {0, 0, 0, full});
    int32_t detail = 0;
    uint32_t points = 0;
    program.RunPalette([&](CControlPalette&, CDocWindow& w) {
      detail = w.WireframeView()->FullDetail();
      const CPreviewMesh* standard = C3dSphere::PreviewMeshes().Standard();
      // A missing standard mesh counts as 0 points, which the last check of the loop rejects;
      // otherwise two runs without a mesh would agree.
      points = standard ? standard->Vertices().Count() : 0;
    });
    EXPECT_EQ(program.runResult, 0);
    EXPECT_EQ(detail, CWireframeView::kFullDetail) << full;
    if (full == 0) defaultPoints = points;
    EXPECT_EQ(points, defaultPoints) << full;
    EXPECT_GT(points, 0u);
  }
}

TEST(DisplayPalette, WithThePreferenceOffStartUpWritesTheDefaultsAndShutDownTheState) {
  PaletteProgram program;
  // The stored values differ from the defaults, so the test can tell that start-up ignored them
  // and wrote over them.
  WriteDisplayPrefs(0, {1, 0, 1, 1}, {105, 0x00FF00, 120, 4, 4, 5});
  std::vector<int32_t> atStart;
  program.RunPalette([&](CControlPalette&, CDocWindow&) {
    // Made inside the callback, so it shows the record as start-up left it, before the change
    // below.
    const CPrefsFile prefs;
    for (size_t offset : {48u, 52u}) atStart.push_back(prefs.Word(offset));
    for (size_t offset : {44u, 45u, 46u, 47u}) atStart.push_back(prefs.Byte(offset));
    // Changed only after the record was read, so this blue can reach the file only through
    // shut-down.
    DisplayOf(program).SetBackground(0, 0x0000FF);
  });
  EXPECT_EQ(atStart, (std::vector<int32_t>{100, 0xCACACA, 0, 1, 0, 0}));
  // Shut-down writes what the palette holds then.
  const CPrefsFile atEnd;
  // Choice 0 with the blue in the next word is the plain background set above. The details are
  // stored as item numbers, so 3, 2 and 1 stand for 32, 16 and 8.
  EXPECT_EQ(atEnd.Word(48), 0);
  EXPECT_EQ(atEnd.Word(52), 0x0000FF);
  EXPECT_EQ(atEnd.Word(56), 50);
  EXPECT_EQ(atEnd.Word(60), 3);
  EXPECT_EQ(atEnd.Word(64), 2);
  EXPECT_EQ(atEnd.Word(68), 1);
}

}  // namespace

namespace {

// 'm' typed anywhere brings the marker pen's overlay over the console until a key ends it;
// not while a dialog is up.
TEST_F(PaletteTest, TheMKeyStartsTheMarkerPenUntilAKeyEndsIt) {
  std::vector<std::string> over;
  // Starts true, so the test fails if the last script step is never reached.
  bool penDuringModal = true;
  RunPalette(
      [&](CControlPalette&, CDocWindow&) {
        CDisplayPalette& d = DisplayOf(*this);
        auto look = [&](CConsole& c) {
          // Asks for the canvas on top at one fixed point; while the pen is active its overlay
          // must be the one found there. With no canvas at the point an empty name is kept, so
          // there is one entry per look.
          CCanvas* top = c.CanvasAt({500, 700});
          over.push_back(top ? top->Name() : "");
        };
        Script().WaitMs(20).Key('M', 'm').WaitMs(40).Then(look).Key(27).WaitMs(40).Then(look).Then(
            [&](CConsole&) {
              // Raises the modal level by hand instead of opening a dialog, and lowers it again
              // after the key so that the program can go on to its normal end.
              d.Function().RaiseModalLevel();
              CEvent key;
              key.kind = CEvent::kKeyDown;
              key.key = 'M';
              key.character = 'm';
              penDuringModal = d.HandleKeyDown(key) != 0;
              d.Function().LowerModalLevel();
            });
      },
      400);
  EXPECT_EQ(runResult, 0);
  ASSERT_EQ(over.size(), 2u);
  EXPECT_EQ(over[0], "marker pen");
  // Only the overlay's absence counts; which canvas lies under it does not matter.
  EXPECT_NE(over[1], "marker pen");
  EXPECT_FALSE(penDuringModal);
}

}  // namespace
