// The material editor's shell: what 'emat' edits and what "ok" and "cancel" change, auto-keying a
// trackless material, the shading menus, the clipboard and undo keys, the popup closed by a canvas
// click with its value and the strip's requests.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "MaterialEditorFixture.h"
#include "app/widgets/CTextEditPopup.h"
#include "mateditors/material/TransformFields.h"
#include "materials/C3dTexture.h"
#include "math/C3dVector.h"
#include "objects/C3dGroupType.h"
#include "quorl/CConsole.h"

namespace {

// Queues one whole click: press, 20 ms held, release, then 150 ms before the next step, so that
// what follows reads the state after the button's action. Since the click is a script step, code
// written after the call in the same setup block does not see its effect; put that in a Then step.
void ClickOn(CScriptDriver& s, CMaterialEditor& editor, const char* element) {
  s.PressAt(editor, element).WaitMs(20).Release().WaitMs(150);
}

// The scene of one apply case: which objects exist, which are selected in which order.
enum class Scene { kNothingSelected, kCameraThenCube, kNestedGroup };

// One row pairs a scene with the button that closes the editor, so the same scene can be run once
// with "ok" and once with "cancel".
struct ApplyCase {
  const char* what;
  Scene scene;
  const char* button;
};

// Tags tell the materials apart: MaterialTag gives the first component of color channel 0 in
// hundredths, so 0.77 reads as 77. Defaults, cubes and the edit have different tags, and a tag
// read at the end shows which material it came from.
TEST_F(MaterialEditorTest, OkCopiesTheEditIntoTheSelectionAndTheDefaultsAndCancelChangesNothing) {
  const ApplyCase cases[] = {
      {"nothing selected, ok", Scene::kNothingSelected, "ok"},
      {"camera then cube, ok", Scene::kCameraThenCube, "ok"},
      {"a group inside a group, ok", Scene::kNestedGroup, "ok"},
      {"camera then cube, cancel", Scene::kCameraThenCube, "cancel"},
      {"a group inside a group, cancel", Scene::kNestedGroup, "cancel"},
  };
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh program for each case keeps defaults changed by an "ok" row from reaching the next
    // row.
    MaterialEditorProgram program;
    // The comparison goes through std::string because button is a char pointer, and == on two
    // pointers would compare addresses.
    const bool ok = std::string(c.button) == "ok";
    // The -1 values match no expected tag. An ASSERT inside the lambda leaves only the lambda, so
    // a setup that stops early still reaches the checks below and must fail there.
    int32_t openedTag = -1, defaultTag = -1;
    std::vector<int32_t> tags;
    // Starts as true so that the check for a camera without material fails if the reading step
    // never ran.
    bool cameraHasMaterial = true;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          // The defaults get tag 5, which no cube in these scenes uses.
          MaterialEditorProgram::Defaults(w)->ColorChannel(0).value[0] = 0.05f;
          std::vector<C3dObject*> cubes;
          C3dObject* camera = nullptr;
          if (c.scene == Scene::kNothingSelected) {
            cubes.push_back(MaterialEditorProgram::AddTaggedCube(w, 11, false));
          } else if (c.scene == Scene::kCameraThenCube) {
            camera = C3dBaseCamera::Create();
            ASSERT_EQ(w.Model().Elements().Add(camera), 0);
            ASSERT_EQ(w.RebuildObjectLists(true), 0);
            // The camera goes into the selection before the cube, because the case is about a
            // first selected object that has no material.
            w.Selection().Add(camera, false);
            cubes.push_back(MaterialEditorProgram::AddTaggedCube(w, 12, true));
          } else {
            // Cubes 21 and 22 form the inner group, then cube 23 and that group form the outer
            // one. The cubes are pushed in tag order, so index i holds tag 21 + i, which the
            // member check below relies on.
            for (int32_t tag : {21, 22}) cubes.push_back(MaterialEditorProgram::AddTaggedCube(w, tag, true));
            C3dObject* inner = nullptr;
            ASSERT_EQ(w.GroupSelection(&inner), 0);
            cubes.push_back(MaterialEditorProgram::AddTaggedCube(w, 23, true));
            w.Selection().Add(inner, false);
            C3dObject* outer = nullptr;
            ASSERT_EQ(w.GroupSelection(&outer), 0);
            ASSERT_NE(outer, nullptr);
            EXPECT_TRUE(outer->IsGroup());
          }
          CMaterialEditor* editor = program.OpenEditor();
          ASSERT_NE(editor, nullptr);
          // Read before the edit on the next line, so it shows which material the editor loaded.
          openedTag = MaterialTag(&editor->Working());
          editor->Working().ColorChannel(0).value[0] = 0.77f;
          CScriptDriver s = program.Script();
          ClickOn(s, *editor, c.button);
          // The cubes and the camera pointer are copied into the step because they are locals of
          // the setup lambda and may be gone when the step runs.
          s.Then([&, cubes, camera](CConsole&) {
            defaultTag = MaterialTag(MaterialEditorProgram::Defaults(w));
            for (C3dObject* cube : cubes) tags.push_back(MaterialTag(cube->Material()));
            cameraHasMaterial = camera && camera->Material();
          });
        },
        800);
    // A camera or a group first in the selection has no material: the defaults are edited.
    EXPECT_EQ(openedTag, 5);
    // With "ok" the defaults take the edit even when nothing is selected; with "cancel" they keep
    // 5.
    EXPECT_EQ(defaultTag, ok ? 77 : 5);
    // An empty list means the reading step never ran; stopping here also protects tags[0] below.
    ASSERT_FALSE(tags.empty());
    if (c.scene == Scene::kNothingSelected) {
      EXPECT_EQ(tags[0], 11) << "an object not selected is untouched";
    }
    if (c.scene == Scene::kCameraThenCube) {
      EXPECT_EQ(tags[0], ok ? 77 : 12);
      EXPECT_FALSE(cameraHasMaterial) << "the camera gets no material";
    }
    if (c.scene == Scene::kNestedGroup) {
      for (size_t i = 0; i < tags.size(); ++i) {
        // After "cancel" the members keep their own tags, for example 23 for i = 2, the cube that
        // lies directly in the outer group.
        EXPECT_EQ(tags[i], ok ? 77 : int32_t(21 + i)) << "member " << i;
      }
    }
  }
}

// Two selected cubes get the edit by one "ok", and a single undo must bring back both 31 and 32.
// With one undo step per object, one cube would still read 66.
TEST_F(MaterialEditorTest, OkIsOneUndoStepForEveryChangedObject) {
  std::vector<int32_t> afterUndo;
  RunWithWindow(
      [&](CDocWindow& w) {
        std::vector<C3dObject*> cubes;
        for (int32_t tag : {31, 32}) cubes.push_back(AddTaggedCube(w, tag, true));
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        editor->Working().ColorChannel(0).value[0] = 0.66f;
        CScriptDriver s = Script();
        ClickOn(s, *editor, "ok");
        s.Then([&, cubes](CConsole&) {
          // Checked before the undo, since an "ok" that changed nothing would also leave 31 and 32
          // at the end.
          EXPECT_EQ(MaterialTag(cubes[1]->Material()), 66);
          appl.Controller().DoCommand(MakeFourCC("undo"));
          for (C3dObject* cube : cubes) afterUndo.push_back(MaterialTag(cube->Material()));
        });
      },
      600);
  EXPECT_EQ(afterUndo, (std::vector<int32_t>{31, 32}));
}

TEST_F(MaterialEditorTest, OpeningATracklessMaterialWithAutoKeyKeysEveryParameter) {
  int32_t keyed = -1, tracks = -1;
  RunWithWindow(
      [&](CDocWindow& w) {
        AddTaggedCube(w, 40, true);
        CTimeContext& clock = w.Model().Clock();
        // Must be set before OpenEditor, because the keys under test are made by the opening
        // itself.
        clock.autoKey = true;
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        // The count starts from 0 only once the editor is open, so -1 at the end means that the
        // opening failed.
        tracks = 0;
        for (int32_t p = 0; p < editor->Working().GetParamCount(); ++p)
          if (editor->Working().Tracks().GetTrack(p)) ++tracks;
        keyed = editor->Working().Tracks().HasKeyAt(clock.documentTime) ? 1 : 0;
      },
      300);
  EXPECT_EQ(keyed, 1);
  // Every parameter but the flags word is animatable.
  EXPECT_EQ(tracks, C3dBaseMaterial::kParamCount - 1);
}

// A tray texture given in one opening and kept with "ok"; in the next opening the transform
// panel scales it to 3 and the editor closes with `button`; a third opening shows what the scene
// material now holds.
struct TrayEditCase {
  const char* button;
  double reopenedScale;  // the tray A texture's scale x in the third opening
};

// The edit goes through three openings: the first gives the scene material a texture, the second
// scales it and closes with the case's button, the third looks at the result. If the working copy
// shared its texture with the scene material, the scale of 3 would survive "cancel".
TEST_F(MaterialEditorTest, ACancelledTrayTransformLeavesTheSceneMaterialAsItWas) {
  const TrayEditCase cases[] = {{"cancel", 0.51}, {"ok", 3.0}};
  for (const TrayEditCase& c : cases) {
    SCOPED_TRACE(c.button);
    MaterialEditorProgram program;
    // The value -1 stands for a step that did not run and also for a missing texture; neither can
    // pass as 0.51 or 3.
    double reopened = -1.0, sceneScale = -1.0;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          C3dObject* cube = MaterialEditorProgram::AddTaggedCube(w, 8, true);
          w.Model().Clock().autoKey = true;
          CMaterialEditor* editor = program.OpenEditor();
          ASSERT_NE(editor, nullptr);
          MaterialEditorProgram::ShowInTrayA(*editor, C3dBaseMaterial::kDiffuseColor, C3dTexture::Create());
          editor->KeyMaterial(C3dBaseMaterial::kDiffuseColor);
          CScriptDriver s = program.Script();
          ClickOn(s, *editor, "ok");
          // The result of this and the later OpenEditor call is not used: the steps go on with the
          // pointer from the first opening, so the test relies on the editor object being the same
          // one each time.
          s.Then([&, editor](CConsole&) {
            program.OpenEditor();
            CElementMessage open =
                MaterialEditorProgram::Press("tray edit button", CMaterialEditor::kCanvasName, "0");
            // The message carries its press point in desktop coordinates, so the canvas point has
            // to be converted first.
            open.point1 = program.Desktop({20, 20});
            ASSERT_EQ(editor->HandleButtonMessage(open), kResultHandled);
            C3dBaseTexture* shown = editor->ShownPanelTexture();
            ASSERT_NE(shown, nullptr);
            // The texture is changed in place through the panel's own pointer and then keyed, so
            // the change is in the texture before the editor closes.
            shown->SetScale(C3dVector(3.0, 3.0, 3.0));
            editor->KeyElement(shown, kTextureScaleParameter);
          });
          ClickOn(s, *editor, c.button);
          s.Then([&, editor, cube](CConsole&) {
            const C3dBaseTexture* held =
                cube->Material()->GetChannelTexture(C3dBaseMaterial::kDiffuseColor, 0);
            // Taken from the cube before the third opening, so this reading cannot be affected by
            // what opening the editor does.
            sceneScale = held ? held->Scale().x : -1.0;
            program.OpenEditor();
            const C3dBaseTexture* tray = editor->TrayTexture(0);
            // The second reading comes through the editor's tray and shows that the new opening
            // did not keep a texture from the closed one.
            reopened = tray ? tray->Scale().x : -1.0;
          });
          ClickOn(s, *editor, "cancel");
        },
        1200);
    EXPECT_EQ(sceneScale, c.reopenedScale);
    EXPECT_EQ(reopened, c.reopenedScale) << "the next opening starts from the scene's material";
  }
}

struct ShadingCase {
  int32_t menu;
  uint32_t flags;
  std::vector<int32_t> checked;  // the items checked for the flags
};

// Items 1 to 4 of menu 703 and 1 to 3 of menu 704 are alternatives, one checked per row. Where
// bits compete, kThick wins over kClear and kGlow, and kGradientVolume over kScatteringVolume. The
// two shadow items work the other way round from their bits: they are checked while kNoShadowCast
// and kNoShadowReceive are clear.
TEST(MaterialShadingMenus, ItemsAreCheckedFromTheFlags) {
  using M = C3dBaseMaterial;
  const ShadingCase cases[] = {
      {703, 0, {1, 7, 8}},
      {703, M::kClear, {2, 7, 8}},
      {703, M::kClear | M::kThick, {3, 7, 8}},
      {703, M::kGlow | M::kThick, {3, 7, 8}},
      {703, M::kGlow, {4, 7, 8}},
      {703, M::kSeeThrough | M::kNoShadowCast | M::kNoShadowReceive | M::kBumpFades, {1, 6, 9}},
      {703, M::kByHeight | M::kDeepening, {1, 7, 8, 10, 11}},
      {704, M::kFlatVolume, {1, 6, 7}},
      {704, M::kGradientVolume | M::kScatteringVolume, {2, 6, 7}},
      {704, M::kScatteringVolume, {3, 6, 7}},
      {704, M::kFlatVolume | M::kSeeThrough | M::kNoShadowCast, {1, 5, 7}},
      {704, M::kFlatVolume | M::kByHeight | M::kDeepening | M::kNoShadowReceive, {1, 6, 8, 9}},
  };
  for (const ShadingCase& c : cases) {
    std::vector<int32_t> checked;
    // The range goes one past the highest expected item, 11, so an item number beyond the lists
    // that reports itself checked fails the comparison.
    for (int32_t item = 1; item <= 12; ++item)
      if (CMaterialEditor::ShadingItemChecked(c.menu, item, c.flags)) checked.push_back(item);
    EXPECT_EQ(checked, c.checked) << "menu " << c.menu << " flags 0x" << std::hex << c.flags;
  }
}

// The flags word before and after one menu choice; bits outside the chosen item's group must come
// through unchanged.
struct ShadingChoice {
  int32_t menu;
  int32_t item;
  uint32_t before;
  uint32_t after;
};

// Alternatives replace their whole group: item 2 of menu 703 turns 0x06 into 0x08, and item 1
// turns 0x200F into 0x2000, keeping the bit outside the group. Toggles flip one bit: item 6 takes
// 0 to 0x2000 and back. Item 5 of menu 703 and item 4 of menu 704 change nothing.
TEST(MaterialShadingMenus, ChoosingAnItemSetsClearsOrTogglesItsBits) {
  const ShadingChoice cases[] = {
      {703, 1, 0x0F | 0x2000, 0x2000},
      {703, 2, 0x06, 0x08},
      {703, 3, 0x0C, 0x02},
      {703, 4, 0x0B, 0x04},
      {703, 5, 0x1234, 0x1234},
      {703, 6, 0, 0x2000},
      {703, 6, 0x2000, 0},
      {703, 7, 0x80, 0},
      {703, 8, 0, 0x20},
      {703, 9, 0x10, 0},
      {703, 10, 0, 0x8000},
      {703, 11, 0, 0x4000},
      {704, 1, 0x600 | 0x10, 0x100 | 0x10},
      {704, 2, 0x500, 0x200},
      {704, 3, 0x300, 0x400},
      {704, 4, 0x100, 0x100},
      {704, 5, 0x100, 0x2100},
      {704, 6, 0x180, 0x100},
      {704, 7, 0x100, 0x120},
      {704, 8, 0x8100, 0x100},
      {704, 9, 0x100, 0x4100},
  };
  for (const ShadingChoice& c : cases)
    EXPECT_EQ(CMaterialEditor::ShadingItemFlags(c.menu, c.item, c.before), c.after)
        << "menu " << c.menu << " item " << c.item;
}

// Traced by tags: 51 is copied, the material becomes 52, and Ctrl+V brings 51 and keeps 52 for
// undo. The first Ctrl+Z swaps them to 52, the second swaps back to 51. The material then becomes
// 53, and the paste button brings 51 again and keeps 53.
TEST_F(MaterialEditorTest, ClipboardAndUndoKeys) {
  int32_t afterPaste = -1, undoAfterPaste = -1, afterUndo = -1, afterUndoTwice = -1, undoAfterButton = -1;
  int32_t afterButtonPaste = -1;
  RunWithWindow(
      [&](CDocWindow& w) {
        AddTaggedCube(w, 50, true);
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        editor->Working().ColorChannel(0).value[0] = 0.51f;
        CScriptDriver s = Script();
        s.Key('C', 'c', kModControl).WaitMs(40);
        // The change is a script step so that it comes after Ctrl+C; made directly in the setup,
        // it would come before the copy and the clipboard would hold 52.
        s.Then([editor](CConsole&) { editor->Working().ColorChannel(0).value[0] = 0.52f; });
        s.Key('V', 'v', kModControl).WaitMs(40);
        s.Then([&, editor](CConsole&) {
          afterPaste = MaterialTag(&editor->Working());
          undoAfterPaste = MaterialTag(&editor->UndoMaterial());
        });
        s.Key('Z', 'z', kModControl).WaitMs(40);
        s.Then([&, editor](CConsole&) { afterUndo = MaterialTag(&editor->Working()); });
        s.Key('Z', 'z', kModControl).WaitMs(40);
        s.Then([&, editor](CConsole&) {
          afterUndoTwice = MaterialTag(&editor->Working());
          // A value not used before, so an undo copy of 53 can only come from the button's paste
          // and not from the earlier key presses.
          editor->Working().ColorChannel(0).value[0] = 0.53f;
        });
        ClickOn(s, *editor, "paste");
        s.Then([&, editor](CConsole&) {
          afterButtonPaste = MaterialTag(&editor->Working());
          undoAfterButton = MaterialTag(&editor->UndoMaterial());
        });
      },
      800);
  EXPECT_EQ(afterPaste, 51) << "Ctrl+V takes the copy";
  EXPECT_EQ(undoAfterPaste, 52) << "Ctrl+V keeps an undo copy";
  EXPECT_EQ(afterUndo, 52);
  EXPECT_EQ(afterUndoTwice, 51) << "undo twice is the identity";
  EXPECT_EQ(afterButtonPaste, 51);
  EXPECT_EQ(undoAfterButton, 53)
      << "the paste button keeps the material before it for Ctrl+Z, as Ctrl+V does";
}

TEST_F(MaterialEditorTest, ACanvasClickClosesThePopupWithItsValueAsReturnDoes) {
  // A click beside the popup (another control, the editor's "ok") takes the number being typed,
  // as Return does: a press there must not drop what the user typed.
  struct Row {
    const char* what;
    bool byClick;
  };
  // Return stands first because seen[0] is the reference that the click's value is compared with
  // after the loop.
  const Row rows[] = {{"Return", false}, {"a click on the canvas", true}};
  struct Seen {
    bool popupShown = false, popupClosed = false;
    float before = -1, after = -2;
  };
  Seen seen[std::size(rows)];
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].what);
    MaterialEditorProgram program;
    Seen& o = seen[i];
    program.RunWithWindow(
        [&](CDocWindow& w) {
          MaterialEditorProgram::AddTaggedCube(w, 60, true);
          CMaterialEditor* editor = program.OpenEditor();
          ASSERT_NE(editor, nullptr);
          // Read before anything is typed, for the check that the number reached the working
          // material.
          o.before = editor->Working().ValueChannel(0).value;
          CScriptDriver s = program.Script();
          s.Key(kMatVkTab).WaitMs(60);
          s.Then([&](CConsole&) {
            CTextEditPopup* popup = CTextEditPopup::On(CConsole::Console());
            o.popupShown = popup && popup->Visible();
          });
          // The digits stay in the popup as typed text; the Return or the click after them is what
          // hands the value over.
          s.Key('1', '1').Key('2', '2').WaitMs(40);
          if (rows[i].byClick)
            s.PressAt(program.At("statustext")).WaitMs(20).Release().WaitMs(60);
          else
            s.Key(13, 13).WaitMs(60);
          s.Then([&, editor](CConsole&) {
            CTextEditPopup* popup = CTextEditPopup::On(CConsole::Console());
            // A popup that no longer exists counts as closed, just like one that is hidden.
            o.popupClosed = !popup || !popup->Visible();
            o.after = editor->Working().ValueChannel(0).value;
          });
        },
        600);
    // Needed beside the next check, which would also hold if no popup had ever opened.
    EXPECT_TRUE(o.popupShown) << "Tab opens the popup over the first slider";
    EXPECT_TRUE(o.popupClosed);
    EXPECT_NE(o.after, o.before) << "the typed value was dropped";
  }
  // Compared outside the loop because it needs both rows: the same typed "12" must end as the same
  // channel value.
  EXPECT_FLOAT_EQ(seen[1].after, seen[0].after) << "the click took another value than Return";
}

// The request numbers as the checks show them: 0 adds keys at the current time, 1 deletes them
// there or, with Shift, everywhere, 2 sets the targets, 4 and 5 go to the next and previous key,
// and 8 answers 26 if there is a key at the current time and 0 if not. The calls build on each
// other's keys and clock, so their order matters.
TEST_F(MaterialEditorTest, StripRequests) {
  // One record per request; -1 marks a value that was never set, and a request fills only the
  // fields its check needs.
  struct Outcome {
    int32_t result = -1;
    int32_t keys = -1;
    double time = -1;
    size_t targets = 0;
  };
  Outcome add, del, delAll, targets, next, prev, here, notHere;
  RunWithWindow(
      [&](CDocWindow& w) {
        AddTaggedCube(w, 70, true);
        CTimeContext& clock = w.Model().Clock();
        // A duration of 10 leaves room for the key times 2 and 5 and for the times in between.
        clock.SetDuration(10, false);
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        C3dBaseMaterial& m = editor->Working();
        for (double t : {2.0, 5.0}) {
          clock.SetTime(t);
          add.result = editor->HandleStripRequest(0);
        }
        // Counted after both rounds, so it covers the keys at 2 s and at 5 s together.
        add.keys = KeyCount(m);
        clock.SetTime(2.0);
        del.result = editor->HandleStripRequest(1);
        del.keys = KeyCount(m);
        clock.SetTime(3.0);
        // Starting from 3, with the keys at 2 s deleted, the next key is the one at 5.
        next.result = editor->HandleStripRequest(4);
        next.time = clock.documentTime;
        prev.result = editor->HandleStripRequest(5);
        prev.time = clock.documentTime;  // from 5: no key before it is left, so 0
        clock.SetTime(5.0);
        here.result = editor->HandleStripRequest(8);
        clock.SetTime(4.0);
        notHere.result = editor->HandleStripRequest(8);
        targets.result = editor->HandleStripRequest(2);
        targets.targets = editor->TimeControls().Targets().size();
        // The clock still stands at 4, so this adds keys there beside those at 5. With keys at two
        // times, a delete that ignored Shift would leave those at 5 and fail the last check.
        editor->HandleStripRequest(0);
        CScriptDriver s = Script();
        // The request takes no modifier argument, so the script has to hold Shift down while the
        // step below calls it.
        s.KeyDown(kVkShift, 0, kModShift).WaitMs(20);
        s.Then([&, editor](CConsole&) {
          delAll.result = editor->HandleStripRequest(1);
          delAll.keys = KeyCount(editor->Working());
        });
        s.KeyUp(kVkShift).WaitMs(20);
      },
      400);
  EXPECT_EQ(add.result, 0);
  const int32_t animatable = C3dBaseMaterial::kParamCount - 1;
  EXPECT_GE(add.keys, 2 * animatable) << "keys on every animatable parameter at 2 s and 5 s";
  // A difference is checked because the total above has only a lower limit: exactly one key per
  // animatable parameter must go.
  EXPECT_EQ(del.keys, add.keys - animatable) << "only the keys at 2 s went";
  EXPECT_DOUBLE_EQ(next.time, 5.0);
  EXPECT_DOUBLE_EQ(prev.time, 0.0);
  EXPECT_EQ(here.result, 26);
  EXPECT_EQ(notHere.result, 0);
  EXPECT_EQ(targets.result, 0);
  EXPECT_EQ(targets.targets, 1u) << "no tray holds a texture";
  EXPECT_EQ(delAll.keys, 0) << "with Shift every track goes";
}

TEST_F(MaterialEditorTest, TheStatusLineNamesTheElementUnderThePointer) {
  // The element under the pointer and what the line says over it. OK says what Undo takes back
  // (the selection's materials, not the one new objects get); Cancel says what Esc does while a
  // number is typed.
  const struct {
    const char* element;
    const char* said;
  } cases[] = {
      {"copy", "Copy the material"},
      {"volume text", ""},
      {"ok",
       "Give the selection this material; new objects get it too (Ctrl+Z takes it back from "
       "the selection only)"},
      {"cancel",
       "Close without changing any material (Esc; while a number is typed, the first Esc "
       "only drops the number)"},
  };
  std::vector<std::string> said;
  RunWithWindow(
      [&](CDocWindow& w) {
        AddTaggedCube(w, 1, true);
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        CScriptDriver s = Script();
        for (const auto& c : cases) {
          s.MoveTo(At(c.element)).WaitMs(200);
          // The text is read while the pointer still rests on the element, before the next move.
          // "volume text" comes right after "copy", so its empty text also shows that the earlier
          // line was cleared.
          s.Then([&, editor](CConsole&) { said.push_back(editor->StatusText()->TxString()); });
        }
      },
      1200);
  // Stops here on a wrong count, because the loop below uses the same index for both lists.
  ASSERT_EQ(said.size(), std::size(cases));
  for (size_t i = 0; i < said.size(); ++i) EXPECT_EQ(said[i], cases[i].said) << cases[i].element;
}

// One message to a color dot: name and cls pick the channel, and kind decides whether the color is
// also keyed. In these rows kind 2 leaves no key and kind 3 makes one.
struct DotCase {
  const char* name;
  const char* cls;
  int32_t kind;
  int32_t keyedParameter;  // -1: no key
};

// Auto-key is on in all rows, so the row with kind 2 shows that setting a color does not key it by
// itself.
TEST_F(MaterialEditorTest, ColourDotsSetTheirChannelAndKeyItWhenChosen) {
  const DotCase cases[] = {
      {"color dot", "2", 2, -1},
      {"color dot", "4", 3, 4},
      {"volume color", "m", 3, C3dBaseMaterial::kParamVolumeColor},
  };
  for (const DotCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.cls);
    MaterialEditorProgram program;
    std::vector<float> colour;
    bool keyed = false, othersKeyed = false;
    int32_t result = -1;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          MaterialEditorProgram::AddTaggedCube(w, 1, true);
          w.Model().Clock().autoKey = true;
          CMaterialEditor* editor = program.OpenEditor();
          ASSERT_NE(editor, nullptr);
          // Opening with auto-key on has already keyed the parameters; without this clearing,
          // othersKeyed would become true whatever the dot did.
          editor->Working().ClearAnimation();
          CElementMessage m(c.kind, c.name, c.cls, CMaterialEditor::kCanvasName, 0);
          // One packed color whose three bytes differ, so swapped components would be noticed:
          // 0x33 goes to component 0, 0x66 to 1 and 0x99 to 2.
          m.data[0] = 0x336699;
          result = editor->HandleElementMessage(m);
          const C3dBaseMaterial& mat = editor->Working();
          // The class text of a "color dot" is its channel number as a digit, so "4" gives channel
          // 4. The volume color has "m" there and must not reach the subtraction.
          const float* v = std::string(c.name) == "volume color" ? mat.VolumeColor()
                                                                 : mat.ColorChannel(c.cls[0] - '0').value;
          // The three floats are copied out because v points into the editor's material, while the
          // checks run after the program's run has ended.
          colour.assign(v, v + 3);
          const int32_t expected = c.keyedParameter;
          for (int32_t p = 0; p < mat.GetParamCount(); ++p) {
            const bool has = mat.Tracks().GetTrack(p) != nullptr;
            // With an expected parameter of -1 no index matches, so any track found counts as an
            // unwanted one.
            if (p == expected)
              keyed = has;
            else if (has)
              othersKeyed = true;
          }
        },
        300);
    EXPECT_EQ(result, 26);
    ASSERT_EQ(colour.size(), 3u);
    EXPECT_NEAR(colour[0], 0x33 * CMaterialEditor::kColorStep, 1e-6);
    EXPECT_NEAR(colour[1], 0x66 * CMaterialEditor::kColorStep, 1e-6);
    EXPECT_NEAR(colour[2], 0x99 * CMaterialEditor::kColorStep, 1e-6);
    EXPECT_EQ(keyed, c.keyedParameter >= 0);
    EXPECT_FALSE(othersKeyed);
  }
}

}  // namespace
