// The preset library dialog in the program: the palettes' popup mode (a quick click, a drag onto
// a well, a release elsewhere, a category hovered on the way), re-capturing a preset, the paging
// strip across categories, and what a requesting editor hears. The grid's own rules are tested
// for every kind of preset dialog in PresetGridDialogTest.cpp.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "PresetDialogFixture.h"
#include "editing/CMaterialUndo.h"
#include "editing/CNullUndo.h"
#include "editing/CUndoRing.h"
#include "files/documents/CPresetDescr.h"
#include "mateditors/presets/PresetNameFields.h"
#include "mateditors/presets/PresetPreview.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dGroupType.h"
#include "app/widgets/CPopupMenuWindow.h"
#include "quorl/CEvent.h"
#include "quorl/CHeadlessBackend.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlClock.h"
#include "support/CountingUndo.h"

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
    int32_t tagA = -1, tagMember = -1, tagAside = -1;
    const CUndoAction* lastBefore = nullptr;
    // The undo action dies with the program's window: only what the test needs of it is kept.
    bool undoPushed = false;
    uint32_t undoCount = 0;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          program.Seed(kPresetMaterial, kGround, {11, 12, 13});
          program.Seed(kPresetMaterial, kStone, {21, 22});
          CPresetLibrary* library = program.PlacedLibrary();
          ASSERT_NE(library, nullptr);
          CHoCanvas* create = program.CreatePalette();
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
          s.WaitMs(100).Then([&, library, a, member, aside](CConsole&) {
            upAfterRelease = library->Visible();
            levelAfter = program.Level();
            chosenCategory = library->ChosenCategory(kPresetMaterial);
            tagA = MaterialTag(a->Material());
            tagMember = MaterialTag(member->Material());
            tagAside = MaterialTag(aside->Material());
            const CUndoAction* last = program.peers.Window()->EditBuffer().Ring().LastAction();
            const auto* undo = last != lastBefore ? dynamic_cast<const CMaterialUndo*>(last) : nullptr;
            undoPushed = undo != nullptr;
            undoCount = undo ? undo->Count() : 0;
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
    if (c.expectedTag < 0) {
      EXPECT_EQ(tagA, 0);
      EXPECT_EQ(tagMember, 0);
      EXPECT_FALSE(undoPushed) << "nothing applied, nothing to undo";
      continue;
    }
    EXPECT_EQ(tagA, c.expectedTag);
    EXPECT_EQ(tagMember, c.expectedTag) << "a group passes the preset to its members";
    ASSERT_TRUE(undoPushed) << "a material undo pushed";
    EXPECT_EQ(undoCount, 3u) << "one undo for the cube and both group members";
  }
}

// Clicks on the grid of a library opened as a dialog: the marks they leave, the frames drawn and
// the preset shown.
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

// The paging strip follows the category chosen: a category whose presets fit hides it.
TEST_F(PresetLibraryTest, ChoosingACategoryThatFitsHidesThePagingStrip) {
  std::vector<int32_t> tags;
  for (int32_t i = 0; i < 40; ++i) tags.push_back(100 + i);
  bool shownWhenMany = false, hiddenWhenFew = false;
  RunWithWindow(
      [&](CDocWindow&) {
        Seed(kPresetMaterial, kGround, tags);
        Seed(kPresetMaterial, kStone, {1, 2});
        CPresetLibrary* library = Library();
        ASSERT_NE(library, nullptr);
        ASSERT_EQ(library->OpenForMaterial(nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(library->PlaceAndShow(true), 0);
        library->BringUpModal(false);
        shownWhenMany = library->ScrollItem()->IsShown();
        library->SelectCategory(library->CategoryElement(1)->Name());
        hiddenWhenFew = !library->ScrollItem()->IsShown();
        library->EndModal();
      },
      400);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_TRUE(shownWhenMany) << "40 presets, 30 wells";
  EXPECT_TRUE(hiddenWhenFew) << "two presets fit: no paging strip";
}

// An editor that asked for a material: "ok" gives it "record undo", the preset in its material,
// its pending byte set and then its answer along the bus; "cancel" clears the byte alone. The
// light editor asks through the editors' peers for its gel.
TEST_F(PresetLibraryTest, ARequesterHearsRecordUndoThenItsBroadcastAnswer) {
  struct Case {
    const char* requester;
    int32_t kind;
    const char* button;
    int32_t tag;  // of the requester's material, or of the library's texture that it copies
    uint8_t changed;
    std::vector<std::string> heard;
  };
  const Case cases[] = {{"mat comp", kPresetMaterial, "ok", 12, 1, {"record undo", "mat comp"}},
                        {"mat comp", kPresetMaterial, "cancel", 0, 0, {}},
                        {"edit light", kPresetMaterial, "ok", 12, 1, {"record undo", "edit light"}},
                        {"dte", kPresetTexture, "ok", 12, 1, {"record undo", "dte"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.requester) + " " + c.button);
    LibraryProgram program;
    std::unique_ptr<C3dBaseMaterial> target(C3dBaseMaterial::Create());
    target->ColorChannel(0).value[0] = 0.0f;
    uint8_t changed = 7;
    std::vector<std::string> heard;
    std::vector<int32_t> answerFlags;
    std::vector<bool> broadcast;
    bool closed = false;
    int32_t textureTag = -1;
    program.RunWithWindow(
        [&](CDocWindow&) {
          if (c.kind == kPresetTexture)
            program.Seed(kPresetTexture, "Ground Textures.ttnt", {11, 12});
          else
            program.Seed(kPresetMaterial, kGround, {11, 12});
          program.recorder->onMessage = [&](CElementMessage& m) {
            if (m.GroupIs(c.requester) || m.GroupIs(CPresetLibrary::kCanvasName)) {
              const std::string name = m.elementName ? m.elementName : "";
              if (name == "record undo" || name == c.requester) {
                heard.push_back(name);
                answerFlags.push_back(m.AnswerFlag());
                broadcast.push_back(m.IsBroadcast());
              }
            }
          };
          CPresetLibrary* library = program.Library();
          ASSERT_NE(library, nullptr);
          if (std::string(c.requester) == "edit light") {
            CEditorPeers& editors = program.peers;
            ASSERT_EQ(editors.OpenGelLibrary(target.get(), &changed), 0);
            ASSERT_EQ(editors.GelLibraryMaterial(), library->LibraryMaterial());
          } else if (c.kind == kPresetTexture) {
            ASSERT_EQ(library->OpenForTexture(c.requester, nullptr, &changed), 0);
            ASSERT_EQ(library->PlaceAndShow(true), 0);
            library->BringUpModal(false);
          } else {
            ASSERT_EQ(library->OpenForMaterial(c.requester, target.get(), &changed), 0);
            ASSERT_EQ(library->PlaceAndShow(true), 0);
            library->BringUpModal(false);
          }
          ASSERT_TRUE(library->Visible());
          CScriptDriver s = program.Script();
          const QPoint well = program.WellCentre(*library, 1);
          s.MoveTo(well).PressAt(well).WaitMs(20).Release().WaitMs(40);
          s.PressAt(*library, c.button).WaitMs(30).Release().WaitMs(80).Then([&, library](CConsole&) {
            closed = !library->Visible();
            textureTag = int32_t(library->LibraryTexture()->TextureData().colorMap.colorA);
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
    EXPECT_EQ(c.kind == kPresetTexture ? textureTag : MaterialTag(target.get()), c.tag);
    EXPECT_EQ(changed, c.changed);
  }
}

// Deleting the chosen material preset takes it out of reach: "ok" then leaves the asking editor's
// material as it was (it once gave it the deleted preset).
TEST_F(PresetLibraryTest, OkAfterDeletingTheChosenMaterialPresetLeavesTheMaterialAsItWas) {
  std::unique_ptr<C3dBaseMaterial> target(C3dBaseMaterial::Create());
  target->ColorChannel(0).value[0] = 0.05f;  // tag 5
  uint8_t changed = 0;
  int32_t presetsLeft = -1;
  bool closed = false;
  RunWithWindow(
      [&](CDocWindow&) {
        Seed(kPresetMaterial, kGround, {11, 12});
        CPresetLibrary* library = Library();
        ASSERT_NE(library, nullptr);
        ASSERT_EQ(library->OpenForMaterial("mat comp", target.get(), &changed), 0);
        ASSERT_EQ(library->PlaceAndShow(true), 0);
        library->BringUpModal(false);
        CScriptDriver s = Script();
        const QPoint well = WellCentre(*library, 1);
        s.MoveTo(well).PressAt(well).WaitMs(20).Release().WaitMs(40);
        s.PressAt(*library, "delete").WaitMs(30).Release().WaitMs(80);
        s.Key(kVkReturn).WaitMs(80);  // the question's Delete
        s.Then([&, library](CConsole&) { presetsLeft = library->Category()->Count(); });
        s.PressAt(*library, "ok").WaitMs(30).Release().WaitMs(80).Then([&, library](CConsole&) {
          closed = !library->Visible();
        });
      },
      600);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_EQ(presetsLeft, 1) << "the chosen preset was not deleted";
  EXPECT_TRUE(closed);
  EXPECT_EQ(MaterialTag(target.get()), 5) << "ok gave the editor the deleted preset";
}

// "create plopup": the object presets, the selected object shown; a drag onto a preset adds that
// preset's object to the document, selected alone; the wireframe category draws its preview.
// The object preset comes in with no undo of its own: Undo right after it takes back nothing,
// not the edit made before it.
TEST_F(PresetLibraryTest, ObjectPopupDragAddsThePresetObjectSelectedAndLeavesNothingToUndo) {
  int32_t earlierUndone = 0, undoneAfterUndo = -1;
  bool undoOffered = true;
  bool libraryUp = true;
  int32_t kind = -1, added = -1;
  std::string selectedName;
  uint32_t selectedCount = 0;
  bool wireframeDrawn = false;
  RunWithWindow(
      [&](CDocWindow& w) {
        Seed(kPresetObject, "Rocks.tobp", {31, 32});
        CPresetLibrary* library = PlacedLibrary();
        ASSERT_NE(library, nullptr);
        CHoCanvas* create = CreatePalette();
        ASSERT_NE(create, nullptr);
        w.Selection().Clear();
        LibraryProgram::AddCube(w, true);
        const uint32_t before = w.ObjectTable().Count();
        ASSERT_EQ(w.PushUndo(std::make_unique<CountingUndo>(earlierUndone)), 0);
        CScriptDriver s = Script();
        const QPoint button = LibraryProgram::CanvasCentre(*create, "create plopup");
        s.MoveTo(button).WaitMs(20).PressAt(button).WaitMs(100);
        s.MoveTo(WellCentre(*library, 1)).WaitMs(200).Release().WaitMs(100);
        s.Then([&, library, before](CConsole&) {
          CDocWindow& doc = *peers.Window();
          libraryUp = library->Visible();
          kind = library->Kind();
          added = int32_t(doc.ObjectTable().Count() - before);
          selectedCount = doc.Selection().Count();
          uint32_t cursor = 0;
          if (C3dObject* chosen = doc.Selection().Next(cursor)) selectedName = chosen->Name();
          // The fourth object category: its preview is the document's wireframe drawing.
          CImage* picture = library->Preview().Picture();
          picture->SetIVs(0xFF00FF00u);
          library->SetChosenCategory(kPresetObject, 0);
          library->SelectCategory(library->CategoryElement(CPresetLibrary::kWireframeCategory)->Name());
          wireframeDrawn = picture->Pixel(1, 1) != 0xFF00FF00u;
          library->Category()->CloseCategory();
          doc.EditCommand(MakeFourCC("undo"));
          const CUndoAction* last = doc.EditBuffer().Ring().LastAction();
          undoOffered = last && !dynamic_cast<const CNullUndo*>(last);
          undoneAfterUndo = earlierUndone;
        });
      },
      800);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_FALSE(libraryUp);
  EXPECT_EQ(kind, kPresetObject);
  EXPECT_EQ(added, 1);
  EXPECT_EQ(selectedCount, 1u) << "the new object alone";
  EXPECT_EQ(selectedName, "preset 32");
  EXPECT_TRUE(wireframeDrawn);
  EXPECT_EQ(undoneAfterUndo, 0) << "Undo after the preset took back the edit before it";
  EXPECT_FALSE(undoOffered) << "Undo still offers an edit to take back";
}

// The material library's preview option set to Cube; the object library previews the selected cube
// as a copy of the library's own; the material library opened next shows its own cube, and a preset clicked
// there and cancelled leaves the document's cube its material. Once the document deleted the cube, the
// material library on Current Object shows the sphere of an empty selection.
TEST_F(PresetLibraryTest, ThePreviewShowsCopiesAndLeavesTheDocumentsObjectItsMaterial) {
  const C3dObject* objectShown = nullptr;
  const C3dObject* materialShown = nullptr;
  const C3dObject* cube = nullptr;
  FourCC objectKind = 0, materialKind = 0, afterDeleteKind = 0;
  int32_t cubeTag = -1, libraryTag = -1;
  bool ownMaterial = false;
  RunWithWindow(
      [&](CDocWindow& w) {
        Seed(kPresetMaterial, kGround, {11, 12});
        CPresetLibrary* library = PlacedLibrary();
        ASSERT_NE(library, nullptr);
        CHoCanvas* create = CreatePalette();
        ASSERT_NE(create, nullptr);
        w.Selection().Clear();
        C3dObject* selected = LibraryProgram::AddCube(w, true);
        cube = selected;
        const C3dBaseMaterial* own = selected->Material();
        const QPoint objects = LibraryProgram::CanvasCentre(*create, "create plopup");
        const QPoint materials = LibraryProgram::CanvasCentre(*create, "edit plopup");
        const QPoint cancel = ElementCentre(*library, "cancel");
        CScriptDriver s = Script();
        // The material library's preview options set to Cube, then the object library.
        s.MoveTo(materials).PressAt(materials).WaitMs(10).Release().WaitMs(60);
        s.Then(
            [library](CConsole&) { ASSERT_EQ(library->Preview().ChooseMenuCode(CPreviewScene::kBox), 0); });
        s.MoveTo(cancel).PressAt(cancel).WaitMs(10).Release().WaitMs(60);
        s.MoveTo(objects).PressAt(objects).WaitMs(10).Release().WaitMs(60);
        s.Then([&, library](CConsole&) {
          objectShown = library->Preview().ShownObject();
          objectKind = objectShown ? objectShown->GetKind() : 0;
        });
        s.MoveTo(cancel).PressAt(cancel).WaitMs(10).Release().WaitMs(60);
        s.MoveTo(materials).PressAt(materials).WaitMs(10).Release().WaitMs(60);
        const QPoint well = WellCentre(*library, 1);
        s.MoveTo(well).PressAt(well).WaitMs(10).Release().WaitMs(60);
        s.Then([&, library](CConsole&) {
          materialShown = library->Preview().ShownObject();
          materialKind = materialShown ? materialShown->GetKind() : 0;
          libraryTag = MaterialTag(library->LibraryMaterial());
        });
        s.MoveTo(cancel).PressAt(cancel).WaitMs(10).Release().WaitMs(60);
        s.Then([&, library, selected, own](CConsole&) {
          ownMaterial = selected->Material() == own;
          cubeTag = MaterialTag(selected->Material());
          CDocWindow& doc = *peers.Window();
          doc.Selection().Clear();
          ASSERT_EQ(doc.Model().Elements().Remove(selected, true, false), 0);
          ASSERT_EQ(doc.RebuildObjectLists(true), 0);
          ASSERT_EQ(library->Preview().ChooseMenuCode(CPreviewScene::kCurrent), 0);
        });
        s.MoveTo(materials).PressAt(materials).WaitMs(10).Release().WaitMs(60);
        s.Then([&, library](CConsole&) {
          const C3dObject* shown = library->Preview().ShownObject();
          afterDeleteKind = shown ? shown->GetKind() : 0;
          library->EndModal();
        });
      },
      1500);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(objectKind, C3dCube::kKind) << "the object library previews the selected cube";
  EXPECT_NE(objectShown, cube) << "the object library shows the document's own cube, not a copy";
  EXPECT_EQ(materialKind, C3dCube::kKind) << "the preview option Cube is not shown";
  EXPECT_NE(materialShown, cube) << "the material library previews the document's own cube";
  EXPECT_EQ(libraryTag, 12) << "the clicked preset";
  EXPECT_TRUE(ownMaterial) << "the cube wears the library's material after Cancel";
  EXPECT_EQ(cubeTag, 0) << "the cube's material changed after Cancel";
  EXPECT_EQ(afterDeleteKind, MakeFourCC("sphr")) << "an empty selection shows the sphere";
}

// An object preset clicked in the object library: its stored picture shows, and the preview's
// options then draw that preset (what OK adds), not the selected object the library opened on.
// Another category brings the selection back.
TEST_F(PresetLibraryTest, TheObjectLibrarysOptionsRedrawTheClickedPresetNotTheSelection) {
  const FourCC options[] = {CPreviewScene::kOwnSkyAndSun, CPreviewScene::kCloseUp,
                            CPreviewScene::kNeutralGround, CPreviewScene::kNormalView,
                            CPreviewScene::kOwnSkyAndSun};
  std::string selectedName, shownAtClick, shownAtOtherCategory;
  uint32_t pictureAtClick = 0;
  bool renderingAtClick = true;
  std::vector<std::string> shownAfter;
  std::vector<bool> renderingAfter;
  RunWithWindow(
      [&](CDocWindow& w) {
        Seed(kPresetObject, "Rocks.tobp", {31, 32});
        CPresetLibrary* library = PlacedLibrary();
        ASSERT_NE(library, nullptr);
        CHoCanvas* create = CreatePalette();
        ASSERT_NE(create, nullptr);
        w.Selection().Clear();
        selectedName = LibraryProgram::AddCube(w, true)->Name();
        library->SetChosenCategory(kPresetObject, 0);
        const QPoint objects = LibraryProgram::CanvasCentre(*create, "create plopup");
        const QPoint well = WellCentre(*library, 1);
        CScriptDriver s = Script();
        s.MoveTo(objects).PressAt(objects).WaitMs(10).Release().WaitMs(60);
        s.MoveTo(well).PressAt(well).WaitMs(10).Release().WaitMs(60);
        s.Then([&, library](CConsole&) {
          CPreviewScene& preview = library->Preview();
          const auto name = [&] {
            return preview.ShownObject() ? preview.ShownObject()->Name() : std::string();
          };
          shownAtClick = name();
          pictureAtClick = preview.Picture()->Pixel(1, 1);
          renderingAtClick = preview.Renderer().Pending();
          for (FourCC code : options) {
            ASSERT_EQ(preview.ChooseMenuCode(code), 0);
            shownAfter.push_back(name());
            renderingAfter.push_back(preview.Renderer().Pending());
          }
          library->SelectCategory(library->CategoryElement(1)->Name());
          shownAtOtherCategory = name();
          library->EndModal();
        });
      },
      800);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(pictureAtClick, LibraryTagColour(32)) << "the click shows the preset's stored picture";
  EXPECT_FALSE(renderingAtClick) << "the stored picture is drawn over at once";
  EXPECT_EQ(shownAtClick, "preset 32");
  ASSERT_EQ(shownAfter.size(), std::size(options));
  for (size_t i = 0; i < shownAfter.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shownAfter[i], "preset 32") << "the options draw another object than the preset chosen";
    EXPECT_TRUE(renderingAfter[i]) << "the option did not draw the preview again";
  }
  EXPECT_EQ(shownAtOtherCategory, selectedName) << "another category keeps the preset of the last";
}

// Applying the library's material object by object: a cube takes it, a camera keeps its own, a
// group hands it to its members.
TEST_F(PresetLibraryTest, ApplyingAMaterialSkipsCamerasAndReachesGroupMembers) {
  int32_t cubeTag = -1, cameraTag = -1, memberTag = -1;
  RunWithWindow([&](CDocWindow& w) {
    CPresetLibrary* library = Library();
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->EnsureSetUp(), 0);
    library->LibraryMaterial()->ColorChannel(0).value[0] = 0.42f;
    w.Selection().Clear();
    C3dObject* cube = LibraryProgram::AddCube(w, false);
    std::unique_ptr<C3dObject> camera(C3dBaseCamera::Create());
    ASSERT_NE(camera, nullptr);
    C3dBaseMaterial* own = C3dBaseMaterial::Create();
    own->ColorChannel(0).value[0] = 0.0f;
    camera->SetMaterial(own);
    C3dObject* member = LibraryProgram::AddCube(w, true);
    LibraryProgram::AddCube(w, true);  // a group holds two at least
    C3dObject* group = nullptr;
    ASSERT_EQ(w.GroupSelection(&group), 0);
    ASSERT_NE(group, nullptr);
    for (C3dObject* o : {cube, camera.get(), group}) EXPECT_EQ(library->ApplyMaterialToObject(o), 0);
    cubeTag = MaterialTag(cube->Material());
    cameraTag = MaterialTag(camera->Material());
    memberTag = MaterialTag(member->Material());
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(cubeTag, 42);
  EXPECT_EQ(cameraTag, 0);
  EXPECT_EQ(memberTag, 42);
}

// The texture preview's options: the shape items choose the preview shape, "Bump" toggles the
// bump preview, and every choice asks for the preview again.
TEST_F(PresetLibraryTest, TexturePreviewOptionsChooseTheShapeAndToggleBump) {
  struct Case {
    const char* what;
    int32_t row;  // of menu 444: cube, flat, sphere, a separator, bump
    int32_t shape, bump;
  };
  const Case cases[] = {
      {"cube", 0, 1, 0}, {"bump on", 4, 1, 1}, {"sphere", 2, 2, 1}, {"bump off", 4, 2, 0}, {"flat", 1, 0, 0}};
  struct Seen {
    int32_t result, shape, bump, step;
  };
  std::vector<Seen> seen;
  // On a heartbeat, outside any scripted step, so that the clicks come while the menu is up.
  RunOnHeartbeat([&](CDocWindow&) {
    CPresetLibrary* library = Library();
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->OpenForTexture("dte", nullptr, nullptr), 0);
    for (const Case& c : cases) {
      CScriptDriver s = Script();
      s.WaitMs(5).Then([row = c.row](CConsole& console) {
        CPopupMenuWindow* open = CPopupMenuWindow::OpenPopup(console, 0);
        ASSERT_NE(open, nullptr);
        const QRect r = open->WindowRect();
        const QPoint at{r.left + 20, r.top + 1 + row * open->RowHeight() + open->RowHeight() / 2};
        console.MoveCursorTo(at);
        CEvent e;
        e.kind = CEvent::kButtonDown, e.where = at, e.button = 1;
        console.Post(e);
        e.kind = CEvent::kButtonUp;
        console.Post(e);
      });
      library->RequestTexturePreview(0);
      const int32_t result = library->RunPreviewOptions({300, 200});
      seen.push_back({result, library->PreviewShape(), library->BumpPreview(), library->TextureStep()});
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(seen[i].result, kResultHandled);
    EXPECT_EQ(seen[i].shape, cases[i].shape);
    EXPECT_EQ(seen[i].bump, cases[i].bump);
    EXPECT_EQ(seen[i].step, CPresetLibrary::kFineStep) << "the preview asked for again";
  }
}

}  // namespace
