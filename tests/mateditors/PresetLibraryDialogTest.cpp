// The preset library dialog in the program: the palettes' popup mode (a quick click, a drag onto
// a well, a release elsewhere, a category hovered on the way), clicks on the grid, re-capturing a
// preset, paging, "delete" without a mark, and what a requesting editor hears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PresetLibraryFixture.h"
#include "editing/CMaterialUndo.h"
#include "files/documents/CPresetDescr.h"
#include "mateditors/presets/PresetPreview.h"
#include "objects/C3dGroupType.h"
#include "quorl/CEvent.h"
#include "quorl/CHeadlessBackend.h"
#include "quorl/CTxElement.h"

namespace {

constexpr const char* kGround = "Ground Materials.tmat";
constexpr const char* kStone = "Stone Materials.tmat";

// The create palette's "edit plopup": pressed, then what the pointer does before the release.
struct PopupCase {
  const char* what;
  int32_t moveToCategory;  // -1: none; else the category element crossed first
  int32_t well;            // the well released over, -1 for a release beside the grid
  uint32_t holdMs;         // 0: released at once (a quick click)
  int32_t expectedTag;     // the tag the selection takes, -1 for none
};

TEST_F(PresetLibraryTest, PopupClickStaysModalAndADragAppliesTheWellUnderTheRelease) {
  const PopupCase cases[] = {
      {"quick click", -1, -1, 0, -1},
      {"drag onto the second well", -1, 1, 400, 12},
      {"release beside the grid", -1, -1, 400, -1},
      {"hover the second category, then its first well", 1, 0, 400, 21},
  };
  for (const PopupCase& c : cases) {
    SCOPED_TRACE(c.what);
    LibraryProgram program;
    bool upAfterRelease = false;
    int32_t levelBefore = -1, levelAfter = -1, chosenCategory = -1;
    int32_t tagA = -1, tagMember = -1, tagAside = -1, tagCamera = -1;
    const CUndoAction* lastBefore = nullptr;
    const CMaterialUndo* undo = nullptr;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          program.Seed(kPresetMaterial, kGround, {11, 12, 13});
          program.Seed(kPresetMaterial, kStone, {21, 22});
          CPresetLibrary* library = program.Library();
          ASSERT_NE(library, nullptr) << "built with the program's canvases";
          ASSERT_EQ(library->EnsureSetUp(), 0);
          ASSERT_EQ(library->PlaceAndShow(false), 0);
          auto* create = dynamic_cast<CHoCanvas*>(program.appl.Controller().Canvas(kWordCreatePalette));
          ASSERT_NE(create, nullptr);
          w.Selection().Clear();
          C3dObject* a = LibraryProgram::AddCube(w, true);
          C3dObject* member = LibraryProgram::AddCube(w, true);
          C3dObject* other = LibraryProgram::AddCube(w, true);
          C3dObject* group = nullptr;
          w.Selection().Remove(a);
          ASSERT_EQ(w.GroupSelection(&group), 0);  // member and other in one group
          w.Selection().Add(a, false);
          C3dObject* aside = LibraryProgram::AddCube(w, false);
          C3dObject* camera = w.CameraTable().Count() ? w.CameraTable().At(0) : nullptr;
          C3dBaseMaterial* cameraMaterial = camera ? camera->Material() : nullptr;
          const int32_t cameraTagBefore = MaterialTag(cameraMaterial);
          if (camera) w.Selection().Add(camera, false);
          levelBefore = program.Level();
          lastBefore = w.EditBuffer().Ring().LastAction();
          CScriptDriver s = program.Script();
          s.MoveTo(LibraryProgram::CanvasCentre(*create, "edit plopup")).WaitMs(20);
          s.PressAt(LibraryProgram::CanvasCentre(*create, "edit plopup"));
          if (c.holdMs == 0) {
            s.WaitMs(10).Release();
          } else {
            s.WaitMs(100);
            if (c.moveToCategory >= 0)
              s.MoveTo(program.DesktopCentre(*library, library->CategoryElement(c.moveToCategory)))
                  .WaitMs(100);
            const QPoint target = c.well >= 0 ? program.WellCentre(*library, c.well)
                                              : program.ElementCentre(*library, "preview options");
            s.MoveTo(target).WaitMs(c.holdMs).Release();
          }
          s.WaitMs(100).Then(
              [&, library, a, member, aside, camera, cameraMaterial, cameraTagBefore](CConsole&) {
                upAfterRelease = library->Visible();
                levelAfter = program.Level();
                chosenCategory = library->ChosenCategory(kPresetMaterial);
                tagA = MaterialTag(a->Material());
                tagMember = MaterialTag(member->Material());
                tagAside = MaterialTag(aside->Material());
                tagCamera = camera && camera->Material() == cameraMaterial
                                ? MaterialTag(cameraMaterial) - cameraTagBefore
                                : -1000;
                const CUndoAction* last = program.peers.Window()->EditBuffer().Ring().LastAction();
                undo = last != lastBefore ? dynamic_cast<const CMaterialUndo*>(last) : nullptr;
                if (library->Visible()) library->EndModal();
              });
          (void)other;
        },
        1500);
    ASSERT_EQ(program.runResult, 0) << program.appl.StartUpFailure();
    if (c.holdMs == 0) {
      EXPECT_TRUE(upAfterRelease) << "a quick click leaves the library up";
      EXPECT_EQ(levelAfter, levelBefore + 1) << "as a modal dialog";
      EXPECT_EQ(tagA, 0) << "nothing applied";
      continue;
    }
    EXPECT_FALSE(upAfterRelease);
    EXPECT_EQ(levelAfter, levelBefore);
    EXPECT_EQ(chosenCategory, c.moveToCategory >= 0 ? c.moveToCategory : 0);
    EXPECT_EQ(tagAside, 0) << "an object left out of the selection keeps its material";
    EXPECT_EQ(tagCamera, 0) << "a selected camera is skipped";
    if (c.expectedTag < 0) {
      EXPECT_EQ(tagA, 0);
      EXPECT_EQ(tagMember, 0);
      EXPECT_EQ(undo, nullptr) << "nothing applied, nothing to undo";
      continue;
    }
    EXPECT_EQ(tagA, c.expectedTag);
    EXPECT_EQ(tagMember, c.expectedTag) << "a group passes the preset to its members";
    ASSERT_NE(undo, nullptr) << "a material undo pushed";
    EXPECT_EQ(undo->Count(), 3u) << "one undo for the cube and both group members";
  }
}

// Clicks on the grid of a library opened as a dialog: the marks they leave, the frames drawn and
// the preset shown.
struct ClickCase {
  const char* what;
  int32_t well;
  uint32_t modifiers;
  std::vector<int32_t> marked;
  const char* shownName;
};

TEST_F(PresetLibraryTest, GridClicksMarkPlainShiftRangeAndCommandToggle) {
  const ClickCase cases[] = {
      {"plain on the second", 1, 0, {1}, "preset 2"},
      {"Shift on the fourth", 3, kModShift, {1, 2, 3}, "preset 4"},
      {"Command on the third", 2, kModCommand, {1, 3}, "preset 3"},
      {"Command on the third again", 2, kModCommand, {1, 2, 3}, "preset 3"},
      {"plain on the first", 0, 0, {0}, "preset 1"},
      {"Shift on the first: nothing before it", 0, kModShift, {0}, "preset 1"},
      // Nothing is loaded: the last preset shown stays shown.
      {"plain between the wells", -1, 0, {}, "preset 1"},
  };
  struct Seen {
    std::vector<int32_t> marked;
    std::vector<int32_t> framedRed;
    bool shown;
    std::string name;
  };
  std::vector<Seen> seen;
  RunWithWindow(
      [&](CDocWindow&) {
        Seed(kPresetMaterial, kGround, {1, 2, 3, 4, 5});
        CPresetLibrary* library = Library();
        ASSERT_NE(library, nullptr);
        ASSERT_EQ(library->OpenForMaterial(nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(library->PlaceAndShow(true), 0);
        library->BringUpModal(false);
        ASSERT_EQ(library->Category()->Count(), 5);
        CScriptDriver s = Script();
        for (const ClickCase& c : cases) {
          const QRect grid = library->GridElement()->PhLocation();
          const QRect first = library->Well(0)->Location();
          const QPoint between =
              library->LocalToQuorlDesktop({grid.left + first.right + 2, grid.top + first.top + 10});
          const QPoint at = c.well >= 0 ? WellCentre(*library, c.well) : between;
          if (c.modifiers) s.KeyDown(kVkShift, 0, c.modifiers);
          s.MoveTo(at).WaitMs(20).PressAt(at).WaitMs(20).Release().WaitMs(40);
          if (c.modifiers) s.KeyUp(kVkShift, 0);
          s.WaitMs(20).Then([&, library](CConsole&) {
            Seen v;
            for (int32_t i = 0; i < library->Category()->Count(); ++i)
              if (library->Category()->MarkAt(i) > 0) v.marked.push_back(i);
            // The frame one pixel outside each well, in the grid's own picture.
            for (int32_t w = 0; w < 5; ++w) {
              const QRect r = library->Well(w)->Location();
              if ((library->GridPicture()->Pixel(r.left - 1, r.top - 1) & 0xFFFFFF) ==
                  CPresetLibrary::kSelectedFrame)
                v.framedRed.push_back(w);
            }
            v.shown = library->NameElement()->IsShown();
            v.name = library->NameElement()->TxString();
            seen.push_back(v);
          });
        }
        s.Then([library](CConsole&) { library->EndModal(); });
      },
      2500);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(seen[i].marked, cases[i].marked);
    EXPECT_EQ(seen[i].framedRed, cases[i].marked) << "red frames on the marked wells alone";
    EXPECT_TRUE(seen[i].shown);
    EXPECT_EQ(seen[i].name, cases[i].shownName);
  }
}

TEST_F(PresetLibraryTest, CommandShiftClickRecapturesPreviewAndTextsInPlace) {
  std::string nameAfter, descriptionAfter;
  uint32_t previewPixel = 0, otherPixel = 0;
  int32_t countAfter = -1, tagAfter = -1;
  RunWithWindow(
      [&](CDocWindow&) {
        Seed(kPresetMaterial, kGround, {1, 2, 3});
        CPresetLibrary* library = Library();
        ASSERT_NE(library, nullptr);
        ASSERT_EQ(library->OpenForMaterial(nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(library->PlaceAndShow(true), 0);
        library->BringUpModal(false);
        CScriptDriver s = Script();
        const QPoint first = WellCentre(*library, 0), second = WellCentre(*library, 1);
        s.MoveTo(first).PressAt(first).WaitMs(20).Release().WaitMs(40);
        s.Then([library](CConsole&) {
          // What the user would see after editing the texts and the preview.
          SetAlignedText(library->NameElement(), "Basalt", 0, true);
          SetAlignedText(library->DescriptionElement(), "Dark and rough", 0, true);
          library->Preview().Picture()->SetIVs(0xFF123456u);
          library->Preview().Renderer().Restart(false);
        });
        s.KeyDown(kVkShift, 0, kModShift | kModCommand).MoveTo(second).PressAt(second).WaitMs(20).Release();
        s.WaitMs(40).KeyUp(kVkShift, 0).WaitMs(20).Then([&, library](CConsole&) {
          CPresetCategory& category = *library->Category();
          countAfter = category.Count();
          CPresetDescr d;
          EXPECT_EQ(category.ReadDescription(category.IdAt(1), d), 0);
          nameAfter = d.Name(), descriptionAfter = d.Description();
          CImage stored;
          const char* type = PresetKindNamesOf(kPresetMaterial).previewType;
          if (ReadPresetPreview(*category.File(), type, category.IdAt(1), stored) == 0)
            previewPixel = stored.Pixel(2, 2);
          if (ReadPresetPreview(*category.File(), type, category.IdAt(2), stored) == 0)
            otherPixel = stored.Pixel(2, 2);
          std::unique_ptr<C3dBaseMaterial> m(C3dBaseMaterial::Create());
          int32_t id = 0;
          category.ReadMaterialPreset(*m, 1, id);
          tagAfter = MaterialTag(m.get());
          library->EndModal();
        });
      },
      800);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(countAfter, 3) << "the preset stays where it was";
  EXPECT_EQ(nameAfter, "Basalt");
  EXPECT_EQ(descriptionAfter, "Dark and rough");
  EXPECT_EQ(previewPixel & 0xFFFFFF, 0x123456u);
  EXPECT_EQ(otherPixel, LibraryTagColour(3)) << "the others keep their previews";
  EXPECT_EQ(tagAfter, 2) << "the material itself is untouched";
}

TEST_F(PresetLibraryTest, PagingStopsAtBothEndsAndRepeatsFasterWhileHeld) {
  std::vector<int32_t> tags;
  for (int32_t i = 0; i < 40; ++i) tags.push_back(100 + i);
  int32_t upAtTop = -1, stateAtTop = -1, afterOneDown = -1, stateMiddle = -1;
  std::vector<int32_t> firstShownWhileHeld;
  int32_t atEnd = -1, stateAtEnd = -1, pastEnd = -1;
  bool hiddenWhenFew = false;
  RunWithWindow(
      [&](CDocWindow&) {
        Seed(kPresetMaterial, kGround, tags);
        Seed(kPresetMaterial, kStone, {1, 2});
        CPresetLibrary* library = Library();
        ASSERT_NE(library, nullptr);
        ASSERT_EQ(library->OpenForMaterial(nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(library->PlaceAndShow(true), 0);
        library->BringUpModal(false);
        CPresetCategory& category = *library->Category();
        library->ScrollGrid(-1, false);
        upAtTop = category.FirstShown();
        stateAtTop = library->ScrollItem()->Index();
        library->ScrollGrid(1, false);
        afterOneDown = category.FirstShown();
        stateMiddle = library->ScrollItem()->Index();
        library->ScrollGrid(-1, false);
        // Held on the lower half: a step at once, the next after 30 ticks, then 29, 28 ...
        const QRect r = library->ScrollItem()->PhLocation();
        const QPoint lower = library->LocalToQuorlDesktop({(r.left + r.right) / 2, r.bottom - 5});
        CScriptDriver s = Script();
        s.MoveTo(lower).PressAt(lower);
        const uint32_t probes[] = {250, 750, 1210, 1660};  // ms after the press
        uint32_t last = 0;
        for (uint32_t at : probes) {
          s.WaitMs(at - last).Then(
              [&, library](CConsole&) { firstShownWhileHeld.push_back(library->Category()->FirstShown()); });
          last = at;
        }
        s.WaitMs(6000).Release().WaitMs(50).Then([&, library](CConsole&) {
          atEnd = library->Category()->FirstShown();
          stateAtEnd = library->ScrollItem()->Index();
          library->ScrollGrid(1, false);
          pastEnd = library->Category()->FirstShown();
          library->SelectCategory(library->CategoryElement(1)->Name());
          hiddenWhenFew = !library->ScrollItem()->IsShown();
          library->EndModal();
        });
      },
      9000);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(upAtTop, 0);
  EXPECT_EQ(stateAtTop, 0);
  EXPECT_EQ(afterOneDown, 1);
  EXPECT_EQ(stateMiddle, 1);
  // 0 ms: step 1; 500 ms (30 ticks): step 2; +483 ms (29 ticks): step 3; +467 ms: step 4.
  EXPECT_EQ(firstShownWhileHeld, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(atEnd, 10) << "40 presets, 30 wells";
  EXPECT_EQ(stateAtEnd, 2);
  EXPECT_EQ(pastEnd, 10);
  EXPECT_TRUE(hiddenWhenFew) << "two presets fit: no paging strip";
}

TEST_F(PresetLibraryTest, DeleteWithoutAMarkBeepsAndOpensNothing) {
  int32_t beeps = -1;
  bool deleteUp = true;
  RunWithWindow(
      [&](CDocWindow&) {
        Seed(kPresetMaterial, kGround, {1, 2});
        CPresetLibrary* library = Library();
        ASSERT_NE(library, nullptr);
        ASSERT_EQ(library->OpenForMaterial(nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(library->PlaceAndShow(true), 0);
        library->BringUpModal(false);
        const int32_t before = headless->Beeps();
        CScriptDriver s = Script();
        s.PressAt(*library, "delete").WaitMs(30).Release().WaitMs(60).Then([&, library, before](CConsole&) {
          beeps = headless->Beeps() - before;
          CPaletteCanvas* dialog = appl.Controller().Canvas(kWordDeletePreset);
          deleteUp = dialog && dialog->Visible();
          library->EndModal();
        });
      },
      400);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(beeps, 1);
  EXPECT_FALSE(deleteUp);
}

// An editor that asked for a material: "ok" gives it "record undo", the preset in its material,
// its pending byte set and then its answer along the bus; "cancel" clears the byte alone.
TEST_F(PresetLibraryTest, ARequesterHearsRecordUndoThenItsBroadcastAnswer) {
  struct Case {
    const char* button;
    int32_t tag;
    uint8_t changed;
    std::vector<std::string> heard;
  };
  const Case cases[] = {{"ok", 12, 1, {"record undo", "mat comp"}}, {"cancel", 0, 0, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    LibraryProgram program;
    std::unique_ptr<C3dBaseMaterial> target(C3dBaseMaterial::Create());
    target->ColorChannel(0).value[0] = 0.0f;
    uint8_t changed = 7;
    std::vector<std::string> heard;
    std::vector<int32_t> answerFlags;
    std::vector<bool> broadcast;
    bool closed = false;
    program.RunWithWindow(
        [&](CDocWindow&) {
          program.Seed(kPresetMaterial, kGround, {11, 12});
          program.recorder->onMessage = [&](CElementMessage& m) {
            if (m.GroupIs("mat comp") || m.GroupIs(CPresetLibrary::kCanvasName)) {
              const std::string name = m.elementName ? m.elementName : "";
              if (name == "record undo" || name == "mat comp") {
                heard.push_back(name);
                answerFlags.push_back(m.AnswerFlag());
                broadcast.push_back(m.IsBroadcast());
              }
            }
          };
          CPresetLibrary* library = program.Library();
          ASSERT_NE(library, nullptr);
          ASSERT_EQ(library->OpenForMaterial("mat comp", target.get(), &changed), 0);
          ASSERT_EQ(library->PlaceAndShow(true), 0);
          library->BringUpModal(false);
          CScriptDriver s = program.Script();
          const QPoint well = program.WellCentre(*library, 1);
          s.MoveTo(well).PressAt(well).WaitMs(20).Release().WaitMs(40);
          s.PressAt(*library, c.button).WaitMs(30).Release().WaitMs(80).Then([&, library](CConsole&) {
            closed = !library->Visible();
          });
        },
        600);
    ASSERT_EQ(program.runResult, 0) << program.appl.StartUpFailure();
    EXPECT_TRUE(closed);
    EXPECT_EQ(heard, c.heard);
    for (size_t i = 0; i < heard.size(); ++i) {
      EXPECT_EQ(answerFlags[i], 0) << heard[i];
      EXPECT_TRUE(broadcast[i]) << heard[i] << " goes along the bus";
    }
    EXPECT_EQ(MaterialTag(target.get()), c.tag);
    EXPECT_EQ(changed, c.changed);
  }
}

}  // namespace
