// The grid dialog's own rules, the same for every kind of preset and tested on each: clicks on the
// grid and the marks they leave, the chosen preset's name and description, paging by the scroll
// item (pressed and held), the name edited in place, and "delete" without a mark.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "PresetDialogFixture.h"
#include "quorl/CEvent.h"
#include "quorl/CHeadlessBackend.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlClock.h"

namespace {

namespace sp = skypresets_test;

constexpr const char* kGridGround = "Ground Materials.tmat";

// One kind of preset dialog: its program, and how presets tagged 1..n come to show in it.
struct GridKind {
  const char* name;
  std::function<std::unique_ptr<PresetDialogProgram>()> program;
  // The kind's dialog of the program (not set up yet).
  std::function<CPresetGridDialog*(PresetDialogProgram&)> dialog;
  // The presets seeded and the dialog up on them as a modal dialog; null when that failed.
  std::function<CPresetGridDialog*(PresetDialogProgram&, int32_t n)> open;
  // The dialog's category opened again after it closed.
  std::function<int32_t(CPresetGridDialog&)> reopen;
  // The tag of the preset the dialog read into its own item (what its preview shows).
  std::function<int32_t(CPresetGridDialog&)> shownTag;
  const char* namePrefix;  // a seeded preset's name: the prefix and its tag
};

// Failures name the kind, not the bytes of its functions.
void PrintTo(const GridKind& kind, std::ostream* out) { *out << kind.name; }

std::vector<int32_t> Tags(int32_t n) {
  std::vector<int32_t> tags;
  for (int32_t i = 1; i <= n; ++i) tags.push_back(i);
  return tags;
}

const GridKind kGridKinds[] = {
    {"MaterialLibrary", [] { return std::unique_ptr<PresetDialogProgram>(new LibraryProgram); },
     [](PresetDialogProgram& p) -> CPresetGridDialog* { return static_cast<LibraryProgram&>(p).Library(); },
     [](PresetDialogProgram& p, int32_t n) -> CPresetGridDialog* {
       auto& program = static_cast<LibraryProgram&>(p);
       program.Seed(kPresetMaterial, kGridGround, Tags(n));
       CPresetLibrary* library = program.Library();
       if (!library || library->OpenForMaterial(nullptr, nullptr, nullptr) != 0 ||
           library->PlaceAndShow(true) != 0)
         return nullptr;
       library->BringUpModal(false);
       return library;
     },
     [](CPresetGridDialog& d) { return d.Category()->OpenCategory(kGridGround, true, CFile::kPermRead); },
     [](CPresetGridDialog& d) { return MaterialTag(static_cast<CPresetLibrary&>(d).LibraryMaterial()); },
     "preset "},
    {"SkyPresets", [] { return std::unique_ptr<PresetDialogProgram>(new sp::SkyPresetsProgram); },
     [](PresetDialogProgram& p) -> CPresetGridDialog* {
       return static_cast<sp::SkyPresetsProgram&>(p).Dialog();
     },
     [](PresetDialogProgram& p, int32_t n) -> CPresetGridDialog* {
       auto& program = static_cast<sp::SkyPresetsProgram&>(p);
       CSkyPresetsDialog* d = program.Dialog();
       if (!d || d->OpenPresetsFile() != 0) return nullptr;
       program.AddTagged(*d, Tags(n));
       d->ClosePresetsFile();
       if (d->PrepareFromDocument() != 0) return nullptr;
       d->BringUpModal(false);
       return d->PlaceAndShow(true) == 0 ? d : nullptr;
     },
     [](CPresetGridDialog& d) { return static_cast<CSkyPresetsDialog&>(d).OpenPresetsFile(); },
     [](CPresetGridDialog& d) { return sp::SkyTag(*static_cast<CSkyPresetsDialog&>(d).OwnSky()); }, "sky "},
};

class PresetGridDialogTest : public ::testing::TestWithParam<GridKind> {
 protected:
  void SetUp() override { program = GetParam().program(); }
  std::string NameOf(int32_t tag) const { return GetParam().namePrefix + std::to_string(tag); }
  // The dialog's wells, counted on it set up before any preset is seeded.
  int32_t Wells() {
    CPresetGridDialog* d = GetParam().dialog(*program);
    return d && d->EnsureSetUp() == 0 ? d->WellCount() : 0;
  }

  std::unique_ptr<PresetDialogProgram> program;
};

struct GridClickCase {
  const char* what;
  int32_t well;  // -1: between the first two wells
  uint32_t modifiers;
  std::vector<int32_t> marked;
  int32_t shownTag;
};

TEST_P(PresetGridDialogTest, ClicksMarkPlainShiftRangeCommandToggleAndShowThePreset) {
  const GridClickCase cases[] = {
      {"plain on the second", 1, 0, {1}, 2},
      {"Shift on the fourth", 3, kModShift, {1, 2, 3}, 4},
      {"Command on the third", 2, kModCommand, {1, 3}, 3},
      {"Command on the third again", 2, kModCommand, {1, 2, 3}, 3},
      {"plain on the first", 0, 0, {0}, 1},
      {"Shift on the first: nothing before it", 0, kModShift, {0}, 1},
      // Nothing is read: the last preset shown stays shown.
      {"plain between the wells", -1, 0, {}, 1},
  };
  struct Seen {
    std::vector<int32_t> marked, framed;
    bool shown;
    std::string name;
    int32_t read;
  };
  std::vector<Seen> seen;
  bool strip = true;
  program->RunWithWindow(
      [&](CDocWindow&) {
        CPresetGridDialog* d = GetParam().open(*program, 5);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->Category()->Count(), 5);
        strip = d->ScrollItem()->IsShown();
        CScriptDriver s = program->Script();
        for (const GridClickCase& c : cases) {
          // The gap right of the first well.
          const QRect grid = d->GridElement()->PhLocation();
          const QRect first = d->Well(0)->Location();
          const QPoint between =
              d->LocalToQuorlDesktop({grid.left + first.right + 2, grid.top + first.top + 10});
          const QPoint at = c.well >= 0 ? PresetDialogProgram::WellCentre(*d, c.well) : between;
          if (c.modifiers) s.KeyDown(kVkShift, 0, c.modifiers);
          s.MoveTo(at).WaitMs(20).PressAt(at).WaitMs(20).Release().WaitMs(40);
          if (c.modifiers) s.KeyUp(kVkShift, 0);
          s.WaitMs(20).Then([&, d](CConsole&) {
            Seen v;
            for (int32_t i = 0; i < d->Category()->Count(); ++i)
              if (d->Category()->MarkAt(i) > 0) v.marked.push_back(i);
            // The frame one pixel outside each well, in the grid's own picture.
            for (int32_t w = 0; w < 5; ++w) {
              const QRect r = d->Well(w)->Location();
              if ((d->GridPicture()->Pixel(r.left - 1, r.top - 1) & 0xFFFFFF) == CPresetGrid::kSelectedFrame)
                v.framed.push_back(w);
            }
            v.shown = d->NameElement()->IsShown();
            v.name = d->NameElement()->TxString();
            v.read = GetParam().shownTag(*d);
            seen.push_back(v);
          });
        }
        s.Then([d](CConsole&) { d->EndModal(); });
      },
      2500);
  ASSERT_EQ(program->runResult, 0) << program->appl.StartUpFailure();
  EXPECT_FALSE(strip) << "five presets fit: no paging strip";
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(seen[i].marked, cases[i].marked);
    EXPECT_EQ(seen[i].framed, cases[i].marked) << "red frames on the marked wells alone";
    EXPECT_TRUE(seen[i].shown);
    EXPECT_EQ(seen[i].name, NameOf(cases[i].shownTag));
    EXPECT_EQ(seen[i].read, cases[i].shownTag) << "the preset is read for the preview";
  }
}

struct GridScrollCase {
  const char* what;
  int32_t firstBefore;
  double down;  // where the press is, as a share of the item's height from its top
  int32_t firstAfter;
  int32_t stateAfter;
};

TEST_P(PresetGridDialogTest, TheScrollItemPagesByTheHalfPressedAndStopsAtBothEnds) {
  // Four presets more than wells: the end is at 4.
  const GridScrollCase cases[] = {
      {"start, upper half: nothing", 0, 0.25, 0, 0},
      {"start, just above the middle: nothing", 0, 0.45, 0, 0},
      {"start, lower half: on", 0, 0.75, 1, 1},
      {"middle, upper half: back", 2, 0.25, 1, 1},
      {"middle, just above the middle: back", 2, 0.45, 1, 1},
      {"middle, just below the middle: on", 2, 0.55, 3, 1},
      {"middle, lower half: on to the end", 3, 0.75, 4, 2},
      {"end, lower half: nothing", 4, 0.75, 4, 2},
      {"end, just below the middle: nothing", 4, 0.55, 4, 2},
      {"end, upper half: back", 4, 0.25, 3, 1},
  };
  struct Seen {
    int32_t first, state;
  };
  std::vector<Seen> seen;
  int32_t initialState = -1, upAtStart = -1, afterOneOn = -1, stateBetween = -1, pastEnd = -1;
  program->RunWithWindow(
      [&](CDocWindow&) {
        const int32_t wells = Wells();
        ASSERT_GT(wells, 0);
        CPresetGridDialog* d = GetParam().open(*program, wells + 4);
        ASSERT_NE(d, nullptr);
        initialState = d->ScrollItem()->Index();
        // Paging by steps: none before the start or past the end.
        d->ScrollGrid(-1, false);
        upAtStart = d->Category()->FirstShown();
        d->ScrollGrid(1, false);
        afterOneOn = d->Category()->FirstShown();
        stateBetween = d->ScrollItem()->Index();
        d->Category()->SetFirstShown(4);
        d->ScrollGrid(1, false);
        pastEnd = d->Category()->FirstShown();
        CScriptDriver s = program->Script();
        for (const GridScrollCase& c : cases) {
          s.Then([d, c](CConsole&) {
            d->Category()->SetFirstShown(c.firstBefore);
            d->UpdateScrollItem();
            d->FillGrid();
          });
          const QRect r = d->ScrollItem()->PhLocation();
          const QPoint at =
              d->LocalToQuorlDesktop({(r.left + r.right) / 2, r.top + int32_t(c.down * r.Height())});
          s.MoveTo(at).WaitMs(20).PressAt(at).Wait(1).Release().WaitMs(40).Then([&, d](CConsole&) {
            seen.push_back({d->Category()->FirstShown(), d->ScrollItem()->Index()});
          });
        }
        s.Then([d](CConsole&) { d->EndModal(); });
      },
      2500);
  ASSERT_EQ(program->runResult, 0) << program->appl.StartUpFailure();
  EXPECT_EQ(initialState, 0) << "more presets than wells: shown at the start";
  EXPECT_EQ(upAtStart, 0);
  EXPECT_EQ(afterOneOn, 1);
  EXPECT_EQ(stateBetween, 1);
  EXPECT_EQ(pastEnd, 4);
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(seen[i].first, cases[i].firstAfter);
    EXPECT_EQ(seen[i].state, cases[i].stateAfter);
  }
}

TEST_P(PresetGridDialogTest, AHeldScrollStepsAtOnceThenAfterThirtyTwentyNineTicksDownToNoDelay) {
  struct Sample {
    uint32_t ms;
    int32_t first;
  };
  std::vector<Sample> samples;
  int32_t wells = 0, atEnd = -1, stateAtEnd = -1;
  // More steps than the delay has ticks, so that the end comes without delay.
  constexpr int32_t kSteps = 36;
  program->RunWithWindow(
      [&](CDocWindow&) {
        wells = Wells();
        ASSERT_GT(wells, 0);
        CPresetGridDialog* d = GetParam().open(*program, wells + kSteps);
        ASSERT_NE(d, nullptr);
        const QRect r = d->ScrollItem()->PhLocation();
        const QPoint lower = d->LocalToQuorlDesktop({(r.left + r.right) / 2, r.bottom - 5});
        CScriptDriver s = program->Script();
        s.MoveTo(lower).PressAt(lower);
        // The pointer stays pressed while a probe every 10 ms notes where the grid stands.
        for (int i = 0; i < 900; ++i)
          s.WaitMs(10).Then([&, d](CConsole&) {
            samples.push_back({QuorlClock::Milliseconds(), d->Category()->FirstShown()});
          });
        s.Release().WaitMs(50).Then([&, d](CConsole&) {
          atEnd = d->Category()->FirstShown();
          stateAtEnd = d->ScrollItem()->Index();
          d->EndModal();
        });
      },
      10000);
  ASSERT_EQ(program->runResult, 0) << program->appl.StartUpFailure();
  // The first 20 steps, one well each, at the press and then after 30, 29 ... ticks.
  std::vector<uint32_t> stepAt;
  int32_t shown = 0;
  for (const Sample& sample : samples) {
    if (sample.first == shown) continue;
    if (shown < 20) {
      EXPECT_EQ(sample.first, shown + 1) << "one well a step while the delay is long";
    }
    shown = sample.first;
    stepAt.push_back(sample.ms);
  }
  ASSERT_GE(stepAt.size(), 20u);
  for (size_t k = 1; k < 20; ++k) {
    const double ticks = (stepAt[k] - stepAt[k - 1]) * 60.0 / 1000.0;
    EXPECT_NEAR(ticks, 31.0 - double(k), 1.5) << "the wait before step " << k + 1;
  }
  EXPECT_EQ(atEnd, kSteps) << "held to the end, and no further";
  EXPECT_EQ(stateAtEnd, 2);
  // Past 30 steps the delay is gone: the last steps come within a few ticks of each other.
  const uint32_t lastSpan = stepAt.back() - stepAt[stepAt.size() - 3];
  EXPECT_LT(lastSpan * 60 / 1000, 8u) << "no delay left at the end";
}

// The name of a shown preset is edited in place: a press opens its field with the whole name
// selected, typing replaces it, and the next click on the grid writes it to the preset; "ok"
// writes what is edited too. Without a preset shown the press opens nothing.
TEST_P(PresetGridDialogTest, TheNameIsEditedInPlaceOnlyForAShownPresetAndWrittenWhenTheEditEnds) {
  bool fieldBeforeAnyPreset = true, fieldShown = false, fieldReopened = false;
  std::string fieldText, secondName;
  std::vector<std::string> namesAfterClick, namesAfterOk;
  const char* canvas = GetParam().name == std::string("SkyPresets") ? CSkyPresetsDialog::kCanvasName
                                                                    : CPresetLibrary::kCanvasName;
  program->RunWithWindow(
      [&](CDocWindow&) {
        CPresetGridDialog* d = GetParam().open(*program, 2);
        ASSERT_NE(d, nullptr);
        CElementMessage early(CElementMessage::kUsed, "preset name", nullptr, canvas, 0);
        EXPECT_EQ(d->HandleElementMessage(early), 0) << "nothing shown: the press does nothing";
        fieldBeforeAnyPreset = d->NameField()->Window()->IsShown();
        CScriptDriver s = program->Script();
        const QPoint first = PresetDialogProgram::WellCentre(*d, 0);
        const QPoint second = PresetDialogProgram::WellCentre(*d, 1);
        const QPoint name = PresetDialogProgram::ElementCentre(*d, "preset name");
        s.MoveTo(first).PressAt(first).WaitMs(20).Release().WaitMs(40);
        s.MoveTo(name).PressAt(name).WaitMs(20).Release().WaitMs(40);
        for (char c : std::string("Slate"))
          s.Key(std::toupper(static_cast<unsigned char>(c)), uint32_t(c)).WaitMs(10);
        // The virtual clock moves a millisecond per poll: every canvas of the program adds to the
        // time a key takes, so the field is read well after the last one.
        s.WaitMs(40).Then([&, d](CConsole&) {
          fieldShown = d->NameField()->Window()->IsShown();
          fieldText = d->NameField()->Window()->Text();
        });
        s.MoveTo(second).PressAt(second).WaitMs(20).Release().WaitMs(40).Then([&, d](CConsole&) {
          namesAfterClick = PresetDialogProgram::Names(*d);
          secondName = d->NameElement()->TxString();
          CElementMessage again(CElementMessage::kUsed, "preset name", nullptr, canvas, 0);
          d->HandleElementMessage(again);
          fieldReopened = d->NameField()->Window()->IsShown();
          d->NameField()->Window()->SetText("Evening");
          CElementMessage ok(CElementMessage::kUsed, "ok", nullptr, canvas, 0);
          d->HandleElementMessage(ok);
          ASSERT_EQ(GetParam().reopen(*d), 0);
          namesAfterOk = PresetDialogProgram::Names(*d);
          d->Category()->CloseCategory();
        });
      },
      1000);
  ASSERT_EQ(program->runResult, 0) << program->appl.StartUpFailure();
  EXPECT_FALSE(fieldBeforeAnyPreset);
  EXPECT_TRUE(fieldShown);
  EXPECT_EQ(fieldText, "Slate") << "typing replaced the selected name";
  EXPECT_EQ(namesAfterClick, (std::vector<std::string>{"Slate", NameOf(2)})) << "written on the next click";
  EXPECT_EQ(secondName, NameOf(2));
  EXPECT_TRUE(fieldReopened) << "the second preset's name opens in its turn";
  EXPECT_EQ(namesAfterOk, (std::vector<std::string>{"Slate", "Evening"})) << "written on ok";
}

TEST_P(PresetGridDialogTest, DeleteWithoutAMarkBeepsAndOpensNothing) {
  int32_t beeps = -1, count = -1;
  bool deleteUp = true;
  program->RunWithWindow(
      [&](CDocWindow&) {
        CPresetGridDialog* d = GetParam().open(*program, 2);
        ASSERT_NE(d, nullptr);
        const int32_t before = program->headless->Beeps();
        CScriptDriver s = program->Script();
        s.PressAt(*d, "delete").WaitMs(30).Release().WaitMs(60).Then([&, d, before](CConsole&) {
          beeps = program->headless->Beeps() - before;
          CPaletteCanvas* dialog = program->appl.Controller().Canvas(kWordDeletePreset);
          deleteUp = dialog && dialog->Visible();
          count = d->Category()->Count();
          d->EndModal();
        });
      },
      400);
  ASSERT_EQ(program->runResult, 0) << program->appl.StartUpFailure();
  EXPECT_EQ(beeps, 1);
  EXPECT_FALSE(deleteUp);
  EXPECT_EQ(count, 2) << "nothing deleted";
}

// Save Preset (the add dialog) shows in its well the picture the dialog's own preview shows, and
// lets it go once it is closed.
TEST_P(PresetGridDialogTest, SavePresetShowsTheDialogsPreviewInItsWell) {
  intptr_t shown = 0, own = 0, afterClose = -1;
  bool up = false;
  program->RunWithWindow(
      [&](CDocWindow&) {
        CPresetGridDialog* d = GetParam().open(*program, 2);
        ASSERT_NE(d, nullptr);
        CElement* preview = nullptr;
        ASSERT_EQ(d->FindByName("preview image", &preview), 0);
        own = preview->UserData(kImageSlot);
        CScriptDriver s = program->Script();
        s.PressAt(*d, "add").WaitMs(30).Release().WaitMs(60).Then([&, d](CConsole&) {
          CAddPresetDialog* add = program->AddDialog();
          ASSERT_NE(add, nullptr);
          up = add->Visible();
          shown = add->PreviewElement()->UserData(kImageSlot);
          CElementMessage cancel(CElementMessage::kUsed, "cancel", nullptr, CAddPresetDialog::kCanvasName,
                                 CElementMessage::kBroadcast);
          program->appl.Controller().Function().Broadcast(cancel);
          afterClose = add->PreviewElement()->UserData(kImageSlot);
          d->EndModal();
        });
      },
      400);
  ASSERT_EQ(program->runResult, 0) << program->appl.StartUpFailure();
  EXPECT_TRUE(up);
  EXPECT_NE(own, 0);
  EXPECT_EQ(shown, own) << "the well shows no picture (blank grey)";
  EXPECT_EQ(afterClose, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PresetGridDialogTest, ::testing::ValuesIn(kGridKinds),
                         [](const ::testing::TestParamInfo<GridKind>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
