// The document setup dialog in the running program: opened by the shell's commands for the open
// document and for a new one, its presets, typed sizes, resolutions and checks driven by the
// pointer and the keys, and "ok" queuing the size for the document window.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "app/widgets/CEditField.h"
#include "app/TextEditFocus.h"
#include "editors/CDocSetupDialog.h"
#include "palettes/CControlPalette.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"

namespace {

constexpr int32_t kDocSetupAnti = int32_t(MakeFourCC("anti"));
constexpr int32_t kDocSetupNormal = int32_t(MakeFourCC("anl0"));
constexpr int32_t kDocSetupFine = int32_t(MakeFourCC("anl1"));

// What the resolution entries offer: "w x h" of each shown one, "" for a hidden one.
using DocSetupOffered = std::vector<std::string>;

class DocSetupProgram : public EditorProgram {
 public:
  CDocSetupDialog* Dialog() { return EditorProgram::Dialog<CDocSetupDialog>(kWordDocSetup); }
  int32_t Beeps() { return headless->Beeps(); }
  // 'dset' for the open document, 'ndoc' for a new one.
  void OpenFor(bool newDocument) { appl.Controller().DoCommand(MakeFourCC(newDocument ? "ndoc" : "dset")); }
  CEditField* Field(const char* name) {
    CElement* e = nullptr;
    Dialog()->FindByName(name, &e);
    return ElementEditField(e);
  }
  void Click(CScriptDriver& s, const char* element) { s.PressAt(*Dialog(), element).Release().WaitMs(120); }
  // Clicks into the field, selects its text and types the new one.
  void Type(CScriptDriver& s, const char* field, const char* text) {
    s.PressAt(*Dialog(), field).Release().WaitMs(20).Then([this, field](CConsole&) {
      Field(field)->SetSelection(0, CEditField::kSelectAll);
    });
    for (const char* c = text; *c; ++c) s.Key(*c == '.' ? 190 : int32_t(*c), uint32_t(*c)).WaitMs(40);
    s.WaitMs(20);
  }
  DocSetupOffered OfferedSizes() {
    DocSetupOffered out;
    for (int32_t i = 0; i < CDocSetupDialog::kResolutionCount; ++i) {
      const CDocSetupDialog::Resolution& r = Dialog()->Entry(i);
      out.push_back(r.choice && r.choice->IsShown() ? r.choice->ShownText() : "");
    }
    return out;
  }
  std::vector<int32_t> Selected() {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < CDocSetupDialog::kResolutionCount; ++i)
      if (Dialog()->Entry(i).selected) out.push_back(i);
    return out;
  }
  bool Lit(const char* check) {
    CElement* e = nullptr;
    Dialog()->FindByName(check, &e);
    auto* im = dynamic_cast<CImElement*>(e);
    return im && im->ImOpacity() == 1.0;
  }
};

struct DocSetupShown {
  int32_t width = 0, height = 0;
  float aspectX = 0, aspectY = 0;
  std::string widthText, heightText, aspectXText, aspectYText;
  DocSetupOffered offered;
  std::vector<int32_t> selected;
  int32_t beeps = 0;
};

DocSetupShown DocSetupShownBy(DocSetupProgram& p, int32_t beepsBefore) {
  CDocSetupDialog* d = p.Dialog();
  DocSetupShown s;
  s.width = d->Width(), s.height = d->Height(), s.aspectX = d->AspectX(), s.aspectY = d->AspectY();
  s.widthText = p.Field("doc res x")->GetText();
  s.heightText = p.Field("doc res y")->GetText();
  s.aspectXText = p.Field("doc aspect x")->GetText();
  s.aspectYText = p.Field("doc aspect y")->GetText();
  s.offered = p.OfferedSizes();
  s.selected = p.Selected();
  s.beeps = p.Beeps() - beepsBefore;
  return s;
}

// Each preset pressed in the dialog: its size and aspect in the fields, the resolutions its size
// allows, and the x1 entry chosen. The window is the 1024 x 768 console less the palettes' room.
TEST(DocSetupDialog, APresetShowsItsSizeAndTheResolutionsItAllows) {
  struct Row {
    const char* preset;
    int32_t width, height;
    const char *aspectX, *aspectY;
    DocSetupOffered offered;
  };
  const Row rows[] = {
      {"doc size0",
       480,
       360,
       "4",
       "3",
       {"120 x 90", "240 x 180", "480 x 360", "720 x 540", "960 x 720", "1440 x 1080", "1920 x 1440"}},
      {"doc size3",
       864,
       864,
       "1",
       "1",
       {"216 x 216", "432 x 432", "864 x 864", "1296 x 1296", "1728 x 1728", "2592 x 2592", "3456 x 3456"}},
      {"doc size1",
       864,
       650,
       "1.33",
       "1",
       {"216 x 162", "432 x 325", "864 x 650", "1296 x 975", "1728 x 1300", "2592 x 1950", "3456 x 2600"}},
      {"doc size20",
       864,
       394,
       "46",
       "21",
       {"216 x 98", "432 x 197", "864 x 394", "1296 x 591", "1728 x 788", "2592 x 1182", "3456 x 1576"}},
      {"doc size6",
       1248,
       384,
       "13",
       "4",
       {"312 x 96", "624 x 192", "1248 x 384", "1872 x 576", "2496 x 768", "3744 x 1152", ""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.preset);
    DocSetupProgram program;
    DocSetupShown shown;
    bool hidden = true;
    program.RunEditors(
        [&](CDocWindow&) {
          program.OpenFor(false);
          ASSERT_TRUE(program.Dialog() && program.Dialog()->Visible());
          // Away from x1 first, so that the preset must choose it again.
          CScriptDriver s = program.Script();
          program.Click(s, "render res 0");
          program.Click(s, row.preset);
          s.Then([&](CConsole&) {
            shown = DocSetupShownBy(program, 0);
            CElement* highlight = nullptr;
            program.Dialog()->FindByName(row.preset, &highlight);
            hidden = dynamic_cast<CImElement*>(highlight)->ImOpacity() == 0.0;
          });
        },
        800);
    EXPECT_EQ(shown.width, row.width);
    EXPECT_EQ(shown.height, row.height);
    EXPECT_EQ(shown.widthText, std::to_string(row.width));
    EXPECT_EQ(shown.heightText, std::to_string(row.height));
    EXPECT_EQ(shown.aspectXText, row.aspectX);
    EXPECT_EQ(shown.aspectYText, row.aspectY);
    EXPECT_EQ(shown.offered, row.offered);
    EXPECT_EQ(shown.selected, std::vector<int32_t>{CDocSetupDialog::kUnitResolution});
    EXPECT_TRUE(hidden) << "the preset's highlight stays lit";
  }
}

// Sizes and aspects typed from 640 x 480 (4 : 3): the other side follows the aspect while the
// proportions are kept, the aspect follows the size when they are not, and a value out of range
// is held at its limit, shown and announced.
TEST(DocSetupDialog, ATypedSizeKeepsTheAspectOrMakesANewOneAndIsHeldToItsRange) {
  struct Row {
    const char* what;
    bool keepAspect;
    const char *field, *typed;
    int32_t width, height;
    const char *aspectX, *aspectY;
    const char* typedShows;
    bool beeps;
    DocSetupOffered offered;
  };
  const DocSetupOffered all1000 = {"250 x 187",   "500 x 375",   "1000 x 750", "1500 x 1125",
                                   "2000 x 1500", "3000 x 2250", "4000 x 3000"};
  const Row rows[] = {
      {"a width keeps 4 : 3", true, "doc res x", "1000", 1000, 750, "4", "3", "1000", false, all1000},
      {"a width above 4000",
       true,
       "doc res x",
       "5000",
       4000,
       3000,
       "4",
       "3",
       "4000",
       true,
       {"1000 x 750", "2000 x 1500", "4000 x 3000", "", "", "", ""}},
      {"1200 wide has no x4",
       true,
       "doc res x",
       "1200",
       1200,
       900,
       "4",
       "3",
       "1200",
       false,
       {"300 x 225", "600 x 450", "1200 x 900", "1800 x 1350", "2400 x 1800", "3600 x 2700", ""}},
      {"3000 wide offers up to x1",
       true,
       "doc res x",
       "3000",
       3000,
       2250,
       "4",
       "3",
       "3000",
       false,
       {"750 x 562", "1500 x 1125", "3000 x 2250", "", "", "", ""}},
      {"a height without the aspect kept",
       false,
       "doc res y",
       "400",
       640,
       400,
       "8",
       "5",
       "400",
       false,
       {"160 x 100", "320 x 200", "640 x 400", "960 x 600", "1280 x 800", "1920 x 1200", "2560 x 1600"}},
      {"a width of 0",
       true,
       "doc res x",
       "0",
       1,
       1,
       "4",
       "3",
       "1",
       true,
       {"", "", "1 x 1", "1 x 1", "2 x 2", "3 x 3", "4 x 4"}},
      {"an aspect of 0",
       true,
       "doc aspect x",
       "0",
       2,
       480,
       "0.01",
       "3",
       "0.01",
       true,
       {"", "1 x 240", "2 x 480", "3 x 720", "4 x 960", "6 x 1440", "8 x 1920"}},
      {"an aspect makes the width",
       true,
       "doc aspect x",
       "16",
       2560,
       480,
       "16",
       "3",
       "16",
       false,
       {"640 x 120", "1280 x 240", "2560 x 480", "3840 x 720", "", "", ""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    DocSetupProgram program;
    DocSetupShown shown;
    std::string typedShows;
    int32_t beepsBefore = 0;
    program.RunEditors(
        [&](CDocWindow&) {
          program.OpenFor(false);
          ASSERT_TRUE(program.Dialog() && program.Dialog()->Visible());
          CScriptDriver s = program.Script();
          program.Click(s, "doc size4");
          if (!row.keepAspect) program.Click(s, "constrain prop");
          s.Then([&](CConsole&) { beepsBefore = program.Beeps(); });
          program.Type(s, row.field, row.typed);
          // Left by Tab: a value out of range shows held, with a beep, only now.
          s.Key(kVkTab, 9).WaitMs(40).Then([&](CConsole&) {
            shown = DocSetupShownBy(program, beepsBefore);
            typedShows = program.Field(row.field)->GetText();
          });
        },
        1000);
    EXPECT_EQ(shown.width, row.width);
    EXPECT_EQ(shown.height, row.height);
    EXPECT_EQ(shown.widthText,
              row.field == std::string("doc res x") ? row.typedShows : std::to_string(row.width));
    EXPECT_EQ(shown.heightText, std::to_string(row.height));
    if (row.field != std::string("doc aspect x")) {
      EXPECT_EQ(shown.aspectXText, row.aspectX);
      EXPECT_EQ(shown.aspectYText, row.aspectY);
    }
    EXPECT_EQ(typedShows, row.typedShows);
    EXPECT_EQ(shown.beeps > 0, row.beeps) << shown.beeps;
    EXPECT_EQ(shown.offered, row.offered);
  }
}

// Values on their way are left as typed: "0." of an aspect of 0.5 is not held to the smallest
// aspect, and nothing beeps. A value out of range typed and left by a click on another field is
// held then, with a beep.
TEST(DocSetupDialog, AValueIsHeldToItsRangeWhenItsFieldIsLeftNotWhileTyped) {
  struct Row {
    const char* what;
    const char* typed;
    const char* leaveBy;  // the field clicked after typing
    float aspectX;
    std::string shown;
    bool beeps;
  };
  const Row rows[] = {
      {"0.5 typed", "0.5", "doc res y", 0.5f, "0.5", false},
      {"0 typed and left", "0", "doc res y", 0.01f, "0.01", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    DocSetupProgram program;
    std::string whileTyped;
    int32_t beepsTyping = -1;
    DocSetupShown shown;
    int32_t before = 0;
    program.RunEditors(
        [&](CDocWindow&) {
          program.OpenFor(false);
          ASSERT_TRUE(program.Dialog() && program.Dialog()->Visible());
          CScriptDriver s = program.Script();
          program.Click(s, "doc size4");
          s.Then([&](CConsole&) { before = program.Beeps(); });
          program.Type(s, "doc aspect x", row.typed);
          s.Then([&](CConsole&) {
            whileTyped = program.Field("doc aspect x")->GetText();
            beepsTyping = program.Beeps() - before;
          });
          program.Click(s, row.leaveBy);
          s.Then([&](CConsole&) { shown = DocSetupShownBy(program, before); });
        },
        1000);
    EXPECT_EQ(whileTyped, row.typed);
    EXPECT_EQ(beepsTyping, 0);
    EXPECT_FLOAT_EQ(shown.aspectX, row.aspectX);
    EXPECT_EQ(shown.aspectXText, row.shown);
    EXPECT_EQ(shown.beeps > 0, row.beeps) << shown.beeps;
  }
}

// A size below one pixel (a pasted or stepped fraction, its field left) is held to 1 with a beep:
// the aspect computed from it then never divides by 0.
TEST(DocSetupDialog, ASizeBelowOnePixelIsHeldToOne) {
  struct Row {
    const char* field;
    double value;
    int32_t width, height;
    float aspectX, aspectY;
  };
  const Row rows[] = {{"doc res y", 0.5, 640, 1, 640, 1}, {"doc res x", 0.25, 1, 480, 1.0f / 480.0f, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    DocSetupProgram program;
    DocSetupShown shown;
    program.RunEditors(
        [&](CDocWindow&) {
          program.OpenFor(false);
          ASSERT_TRUE(program.Dialog() && program.Dialog()->Visible());
          CScriptDriver s = program.Script();
          program.Click(s, "doc size4");
          program.Click(s, "constrain prop");
          s.Then([&](CConsole&) {
            CDocSetupDialog* d = program.Dialog();
            const int32_t before = program.Beeps();
            d->Fields().SetLastValue(row.value);
            d->StoreTypedValue(row.field, true);
            shown = DocSetupShownBy(program, before);
          });
        },
        600);
    EXPECT_EQ(shown.width, row.width);
    EXPECT_EQ(shown.height, row.height);
    EXPECT_FLOAT_EQ(shown.aspectX, row.aspectX);
    EXPECT_FLOAT_EQ(shown.aspectY, row.aspectY);
    EXPECT_TRUE(std::isfinite(shown.aspectX));
    EXPECT_EQ(shown.beeps, 1);
  }
}

// A press on an entry the size does not allow beeps and changes nothing; a press on an offered
// one chooses it alone.
TEST(DocSetupDialog, AResolutionNotOfferedBeepsAndAnOfferedOneIsChosen) {
  DocSetupProgram program;
  int32_t hiddenBeeps = -1, hiddenCurrent = -1, chosenCurrent = -1;
  std::vector<int32_t> afterHidden, afterChosen;
  program.RunEditors(
      [&](CDocWindow&) {
        program.OpenFor(false);
        ASSERT_TRUE(program.Dialog() && program.Dialog()->Visible());
        CScriptDriver s = program.Script();
        program.Type(s, "doc res x", "1200");
        s.Then([&](CConsole&) {
          CDocSetupDialog* d = program.Dialog();
          CElement* x4 = d->Entry(6).choice;
          ASSERT_FALSE(x4->IsShown());
          const int32_t before = program.Beeps();
          CElement* claimed = nullptr;
          CEvent press;
          x4->ButtonDownProc()(x4, &claimed, {1, 1}, press);
          hiddenBeeps = program.Beeps() - before;
          hiddenCurrent = d->CurrentResolution();
          afterHidden = program.Selected();
        });
        program.Click(s, "render res 4");
        s.Then([&](CConsole&) {
          chosenCurrent = program.Dialog()->CurrentResolution();
          afterChosen = program.Selected();
        });
      },
      800);
  EXPECT_EQ(hiddenBeeps, 1);
  EXPECT_EQ(hiddenCurrent, CDocSetupDialog::kUnitResolution);
  EXPECT_EQ(afterHidden, std::vector<int32_t>{CDocSetupDialog::kUnitResolution});
  EXPECT_EQ(chosenCurrent, 4);
  EXPECT_EQ(afterChosen, std::vector<int32_t>{4});
}

// The anti-aliasing checks from the document's setting, and the code "ok" hands the window.
TEST(DocSetupDialog, TheAntiAliasingChecksGiveTheCodeOkHandsTheWindow) {
  struct Row {
    const char* what;
    int32_t documentCode;
    std::vector<const char*> clicks;
    bool normalLit, fineLit;
    int32_t sent;
  };
  const Row rows[] = {
      {"on with no mode is normal", kDocSetupAnti, {"check aa"}, true, false, kDocSetupNormal},
      {"fine chosen", kDocSetupAnti, {"check aa", "check aa fine"}, false, true, kDocSetupFine},
      {"off again", kDocSetupNormal, {"check aa"}, false, false, kDocSetupAnti},
      {"a mode is not chosen while off", kDocSetupAnti, {"check aa fine"}, false, false, kDocSetupAnti},
      {"the document's fine kept", kDocSetupFine, {}, false, true, kDocSetupFine},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    DocSetupProgram program;
    bool normalLit = false, fineLit = false;
    int32_t sent = 0;
    program.RunEditors(
        [&](CDocWindow& w) {
          CElementMessage set(CElementMessage::kUsed, "render options menu", nullptr, "doc window", 0);
          set.data[0] = row.documentCode;
          w.SetRenderOption(set);
          program.OpenFor(false);
          ASSERT_TRUE(program.Dialog() && program.Dialog()->Visible());
          CScriptDriver s = program.Script();
          for (const char* click : row.clicks) program.Click(s, click);
          s.Then([&](CConsole&) {
            normalLit = program.Lit("check aa normal");
            fineLit = program.Lit("check aa fine");
          });
          s.Key(kVkReturn, '\r').WaitMs(100).Then([&](CConsole&) { sent = w.GetRenderOption(0); });
        },
        1000);
    EXPECT_EQ(normalLit, row.normalLit);
    EXPECT_EQ(fineLit, row.fineLit);
    EXPECT_EQ(sent, row.sent);
  }
}

// Opening for a new document chooses x1 and shows the new document's title; opening for the
// open one chooses the entry of its render size and shows its title.
TEST(DocSetupDialog, OpeningChoosesX1ForANewDocumentAndTheRenderSizeForTheOpenOne) {
  struct Row {
    bool newDocument;
    std::vector<int32_t> selected;
    const char* title;
  };
  const Row rows[] = {{true, {CDocSetupDialog::kUnitResolution}, "Untitled"}, {false, {4}, nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.newDocument ? "new" : "open");
    DocSetupProgram program;
    std::vector<int32_t> selected;
    std::string title, windowTitle;
    bool focused = false;
    program.RunEditors(
        [&](CDocWindow& w) {
          ASSERT_EQ(w.SetDocumentSize({640, 480}, {1280, 960}), 0);
          windowTitle = w.Title();
          program.OpenFor(row.newDocument);
          ASSERT_TRUE(program.Dialog() && program.Dialog()->Visible());
          selected = program.Selected();
          CElement* e = nullptr;
          program.Dialog()->FindByName("doc title", &e);
          title = dynamic_cast<CTxElement*>(e)->ShownText();
          focused = FieldHasFocus(program.Field("doc res x"));
        },
        200);
    EXPECT_EQ(selected, row.selected);
    EXPECT_EQ(title, row.title ? std::string(row.title) : windowTitle);
    EXPECT_TRUE(focused);
  }
}

// A document's name shows whole in the title line when it fits; a longer one (250 characters, as a
// file may be named) is cut at its end with "...", inside the line's room, not run to the edge.
TEST(DocSetupDialog, ALongDocumentNameIsCutWithDotsInsideTheTitleLine) {
  const struct {
    const char* what;
    std::string title;
    bool cut;
  } cases[] = {{"a usual name", "Valley at dusk", false}, {"250 characters", std::string(250, 'v'), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DocSetupProgram program;
    std::string shown;
    QRect line, text;
    program.RunEditors(
        [&](CDocWindow&) {
          program.OpenFor(false);
          ASSERT_TRUE(program.Dialog() && program.Dialog()->Visible());
          program.Dialog()->SetTitle(c.title.c_str(), false);
          CElement* e = nullptr;
          program.Dialog()->FindByName("doc title", &e);
          auto* title = dynamic_cast<CTxElement*>(e);
          ASSERT_NE(title, nullptr);
          shown = title->ShownText();
          line = title->PhLocation();
          text = title->TxCoverage();
        },
        200);
    if (c.cut) {
      ASSERT_GT(shown.size(), 3u);
      EXPECT_EQ(shown.substr(shown.size() - 3), "...");
      EXPECT_EQ(c.title.rfind(shown.substr(0, shown.size() - 3), 0), 0u) << "not the name's beginning";
    } else {
      EXPECT_EQ(shown, c.title);
    }
    EXPECT_GE(text.left, line.left) << shown;
    EXPECT_LE(text.right, line.right) << shown;
  }
}

// A "doc setup" request from a palette (the control palette's double click) opens the dialog on
// the open document as it is now, not with the values of an earlier opening.
TEST(DocSetupDialog, ARequestFromAPaletteShowsTheOpenDocument) {
  DocSetupProgram program;
  int32_t width = 0, height = 0, answer = 0, level = 0;
  bool up = false, newDocument = true;
  program.RunEditors(
      [&](CDocWindow& w) {
        program.OpenFor(true);
        ASSERT_TRUE(program.Dialog() && program.Dialog()->Visible());
        program.Dialog()->EndModal();
        ASSERT_EQ(w.SetDocumentSize({800, 600}, {800, 600}), 0);
        CElementMessage m(CElementMessage::kUsed, "doc setup", nullptr, "menu bar",
                          CElementMessage::kBroadcast);
        answer = program.appl.Controller().Function().Broadcast(m);
        up = program.Dialog()->Visible();
        width = program.Dialog()->Width(), height = program.Dialog()->Height();
        newDocument = program.Dialog()->NewDocument();
        // Asked again while up: still one modal level.
        CElementMessage again(CElementMessage::kUsed, "doc setup", nullptr, "menu bar",
                              CElementMessage::kBroadcast);
        program.appl.Controller().Function().Broadcast(again);
        level = program.Level();
      },
      200);
  EXPECT_EQ(level, 1);
  EXPECT_EQ(answer, kResultHandled);
  EXPECT_TRUE(up);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  EXPECT_FALSE(newDocument);
}

// A new document asked for while the open one has changes waits for the save prompt; its answer
// brings the dialog up for a new document. A revert's message only readies it.
TEST(DocSetupDialog, ANewDocumentAfterTheSavePromptOpensTheDialog) {
  DocSetupProgram program;
  bool upAfterRevert = true, upAfterPrompt = false, newDocument = false;
  program.RunEditors(
      [&](CDocWindow& w) {
        CElementMessage revert(CElementMessage::kUsed, "doc setup", nullptr, "doc setup",
                               CElementMessage::kBroadcast);
        program.appl.Controller().Function().Broadcast(revert);
        upAfterRevert = program.Dialog() && program.Dialog()->Visible();
        w.SetDocumentFlags(w.DocumentFlags() | kDocChanged);
        program.OpenFor(true);
        ASSERT_FALSE(program.Dialog()->Visible()) << "the save prompt comes first";
        CElementMessage answer(CElementMessage::kUsed, "dont save", nullptr, "save changes",
                               CElementMessage::kBroadcast);
        program.appl.Controller().Function().Broadcast(answer);
        ASSERT_FALSE(program.Dialog()->Visible()) << "queued behind the answer";
        program.appl.Controller().Function().RunDeferredMessages();
        upAfterPrompt = program.Dialog()->Visible();
        newDocument = program.Dialog()->NewDocument();
      },
      200);
  EXPECT_FALSE(upAfterRevert);
  EXPECT_TRUE(upAfterPrompt);
  EXPECT_TRUE(newDocument);
}

// "ok" queues the size for the document window ("size document" for the open one, "new
// document" for a new one) with both sizes, the anti-aliasing code and the report flag, hands
// the window the options and closes; the queued size reaches the window.
TEST(DocSetupDialog, OkQueuesTheSizeWithBothSizesAndTheOptions) {
  for (bool newDocument : {false, true}) {
    SCOPED_TRACE(newDocument ? "new" : "open");
    DocSetupProgram program;
    std::vector<CElementMessage> sizes;
    bool closed = false, changed = false, controlReport = true;
    int32_t report = -1;
    QPoint documentSize, renderSize;
    program.RunEditors(
        [&](CDocWindow& w) {
          CElementMessage off(CElementMessage::kUsed, "render options menu", nullptr, "doc window", 0);
          off.data[0] = kDocSetupAnti;
          w.SetRenderOption(off);
          program.OpenFor(newDocument);
          ASSERT_TRUE(program.Dialog() && program.Dialog()->Visible());
          const bool reportBefore = program.Dialog()->Report();
          CScriptDriver s = program.Script();
          program.Click(s, "doc size0");
          program.Click(s, "render res 4");
          program.Click(s, "check aa");
          if (reportBefore) program.Click(s, "check report");
          program.Click(s, "ok");
          s.WaitMs(200).Then([&](CConsole&) {
            CDocWindow* now = program.peers.Window();
            closed = !program.Dialog()->Visible() && program.Level() == 0;
            sizes = program.recorder->Named(newDocument ? "new document" : "size document");
            documentSize = now->DocumentSize();
            renderSize = now->RenderSize();
            report = now->GetRenderOption(2);
            changed = !newDocument && (now->DocumentFlags() & kDocChanged);
            controlReport = program.peers.ControlPalette()->ReportFlag();
          });
        },
        1000);
    EXPECT_TRUE(closed);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].point1, (QPoint{480, 360}));
    EXPECT_EQ(sizes[0].point2, (QPoint{960, 720}));
    EXPECT_EQ(sizes[0].Variant(), kDocSetupNormal);
    EXPECT_EQ(sizes[0].VariantValue(), 0);
    EXPECT_TRUE(sizes[0].GroupIs("doc window"));
    EXPECT_EQ(documentSize, (QPoint{480, 360}));
    EXPECT_EQ(renderSize, (QPoint{960, 720}));
    EXPECT_EQ(report, 0);
    EXPECT_FALSE(controlReport);
    EXPECT_EQ(changed, !newDocument);
  }
}

// Keys typed ahead into a new document's dialog (a path's "-e.3", a sign alone, the field emptied)
// and Return at once: what is no number is not taken, so the document keeps the size the dialog
// proposed, with a beep; a number out of range is held to it with a beep, as when its field is
// left.
TEST(DocSetupDialog, TextThatIsNoNumberIsNotTakenAndOkSaysWhatItHeld) {
  struct Row {
    const char* what;
    bool backspace;
    const char* typed;
    QPoint size;
    bool beeps;
  };
  const Row rows[] = {
      {"a path's -e.3", false, "-e.3", {480, 360}, true}, {"a sign alone", false, "-", {480, 360}, true},
      {"the width emptied", true, "", {480, 360}, true},  {"0 is held to 1", false, "0", {1, 1}, true},
      {"640 is taken", false, "640", {640, 480}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    DocSetupProgram program;
    std::vector<CElementMessage> sizes;
    int32_t beeps = -1;
    bool closed = false;
    program.RunEditors(
        [&](CDocWindow&) {
          program.OpenFor(true);
          ASSERT_TRUE(program.Dialog() && program.Dialog()->Visible());
          const int32_t before = program.Beeps();
          CScriptDriver s = program.Script();
          if (row.backspace) s.Key(kVkBack, 8).WaitMs(20);
          for (const char* c = row.typed; *c; ++c)
            s.Key(*c == '.' ? 190 : int32_t(*c), uint32_t(*c)).WaitMs(20);
          s.Key(kVkReturn, '\r').WaitMs(200).Then([&, before](CConsole&) {
            sizes = program.recorder->Named("new document");
            beeps = program.Beeps() - before;
            closed = !program.Dialog()->Visible();
          });
        },
        1000);
    EXPECT_TRUE(closed);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].point1, row.size);
    EXPECT_EQ(beeps > 0, row.beeps) << beeps;
  }
}

// A size that cannot be queued: a beep, the refusal told, nothing applied, the dialog still up.
TEST(DocSetupDialog, ASizeThatCannotBeQueuedLeavesTheDialogUpAndTheDocumentAsItWas) {
  DocSetupProgram program;
  bool up = false;
  int32_t beeps = 0, antiAliasing = 0, level = 0;
  std::vector<int32_t> told;
  QPoint documentSize, before;
  size_t refused = 0;
  program.RunEditors(
      [&](CDocWindow& w) {
        before = w.DocumentSize();
        CElementMessage off(CElementMessage::kUsed, "render options menu", nullptr, "doc window", 0);
        off.data[0] = kDocSetupAnti;
        w.SetRenderOption(off);
        program.OpenFor(false);
        ASSERT_TRUE(program.Dialog() && program.Dialog()->Visible());
        program.Dialog()->SetDeferral([&](const CElementMessage&) {
          ++refused;
          return false;
        });
        CScriptDriver s = program.Script();
        program.Click(s, "doc size4");
        program.Click(s, "check aa");
        s.Then([&](CConsole&) { beeps = program.Beeps(); });
        program.Click(s, "ok");
        s.WaitMs(100).Then([&](CConsole&) {
          up = program.Dialog()->Visible();
          level = program.Level();
          beeps = program.Beeps() - beeps;
          told = program.appl.Loop().Told();
          antiAliasing = w.GetRenderOption(0);
          documentSize = w.DocumentSize();
        });
      },
      800);
  EXPECT_EQ(refused, 1u);
  EXPECT_TRUE(up);
  EXPECT_EQ(level, 1);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(told, std::vector<int32_t>{kResultOutOfMemory});
  EXPECT_EQ(antiAliasing, kDocSetupAnti);
  EXPECT_EQ(documentSize, before);
}
}  // namespace
