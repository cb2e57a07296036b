// The camera dialog in the running program over small scenes: what it shows of a camera, what
// typed values do once "ok" applies them, auto-key, the view camera from the control palette,
// the drag-through from the attr chiclet and the main camera's links and animation.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "app/CMenuTable.h"
#include "app/widgets/CEditField.h"
#include "docwindow/CDocWindow.h"
#include "editing/CUndoAction.h"
#include "editing/CUndoRing.h"
#include "editors/CCameraEditor.h"
#include "palettes/CControlPalette.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSphere.h"
#include "quorl/CImElement.h"
#include "scene/C3dObject.h"
#include "scene/animation/CAnimTrack.h"

namespace {

std::string CamFieldText(CCameraEditor& e, const char* name) {
  for (int32_t i = 0; i < CCameraEditor::kFieldCount; ++i)
    if (std::string(CCameraEditor::kFieldNames[i]) == name) {
      CEditField* f = e.Fields().Field(i);
      return f && f->GetText() ? f->GetText() : "";
    }
  return "?";
}

int32_t CamFieldIndex(const char* name) {
  for (int32_t i = 0; i < CCameraEditor::kFieldCount; ++i)
    if (std::string(CCameraEditor::kFieldNames[i]) == name) return i;
  return -1;
}

bool CamShown(CCameraEditor& e, const char* name) {
  CElement* el = nullptr;
  return e.FindByName(name, &el) == 0 && el->IsShown();
}

// Focuses a field with all its text selected and types `text` over it.
CScriptDriver& CamTypeInto(CScriptDriver& s, CTextFieldSet& set, int32_t index, const std::string& text) {
  s.Then([&set, index](CConsole&) {
    CEditField* f = set.Field(index);
    ASSERT_NE(f, nullptr);
    f->Focus(true);
    f->SetSelection(0, CEditField::kSelectAll);
  });
  for (char c : text)
    s.WaitMs(5).Key(c == '.'   ? 0xBE
                    : c == '-' ? 0xBD
                               : std::toupper(static_cast<unsigned char>(c)),
                    uint32_t(c));
  return s.WaitMs(20);
}

C3dVector CamWorldAt(C3dObject* o) {
  C3dVector p;
  o->GetWorldPosition(p);
  return p;
}

class CameraEditorTest : public EditorTest {};

// Opens the dialog on the main camera as the attributes command does, after `prepare`; runs the
// typed steps, presses "ok" and hands the camera to `check`.
struct CamRun {
  std::function<void(CDocWindow&, C3dBaseCamera&)> prepare;
  std::function<void(CScriptDriver&, CCameraEditor&)> steps;
  std::function<void(CDocWindow&, C3dBaseCamera&, CCameraEditor&)> beforeOk;
  std::function<void(CDocWindow&, C3dBaseCamera&, CCameraEditor&)> check;
};

// Answers the beeps heard while the dialog was open.
int32_t RunCameraEditor(const CamRun& run) {
  EditorProgram program;
  bool ran = false;
  int32_t beeps = -1;
  program.RunEditors(
      [&](CDocWindow& w) {
        C3dBaseCamera* cam = w.Camera(CDocWindow::kMainCamera);
        ASSERT_NE(cam, nullptr);
        if (run.prepare) run.prepare(w, *cam);
        w.Selection().Clear();
        ASSERT_EQ(w.Selection().Add(cam, false), 0);
        program.appl.Controller().DoCommand(MakeFourCC("attr"));
        auto* editor = program.Dialog<CCameraEditor>(kWordCameraEditor);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->Visible());
        CScriptDriver s = program.Script();
        s.WaitMs(30);
        if (run.steps) run.steps(s, *editor);
        s.Then([&, editor, cam](CConsole&) {
           if (run.beforeOk) run.beforeOk(w, *cam, *editor);
         })
            .PressAt(*editor, "ok")
            .Release()
            .WaitMs(150)
            .Then([&, editor, cam](CConsole&) {
              EXPECT_FALSE(editor->Visible());
              EXPECT_EQ(program.Level(), 0);
              if (run.check) run.check(w, *cam, *editor);
              beeps = program.headless->Beeps();
              ran = true;
            });
      },
      1500);
  EXPECT_EQ(program.runResult, 0);
  EXPECT_TRUE(ran);
  return beeps;
}

TEST_F(CameraEditorTest, ShowsTheCameraInDisplayUnitsAndDegrees) {
  std::vector<std::string> shown;
  RunCameraEditor(
      {[](CDocWindow&, C3dBaseCamera& cam) {
         cam.SetWorldPosition(C3dVector(1, 2, 3));
         cam.SetFieldOfView(double(3.14159265f) / 3.0);
         cam.SetZoom(2, 2);
       },
       nullptr,
       [&](CDocWindow&, C3dBaseCamera&, CCameraEditor& e) {
         for (const char* name : {"offset x", "offset y", "offset z", "origin x", "field of view", "scale"})
           shown.push_back(CamFieldText(e, name));
       },
       nullptr});
  EXPECT_EQ(shown, (std::vector<std::string>{"10.24", "20.48", "30.72", "10.24", "60", "50"}));
}

// Typed values, each applied by "ok": the camera's values after, and what the fields show.
TEST_F(CameraEditorTest, TypedValuesAreHeldToTheirRangesAndApplied) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> typed;
    bool lock;
    int32_t beeps;  // heard while typing
    std::function<void(CDocWindow&, C3dBaseCamera&, CCameraEditor&)> check;
  };
  const double pi = double(3.14159265f);
  const Case cases[] = {
      {"offset x moves the camera",
       {{"offset x", "102.4"}},
       false,
       0,
       [](CDocWindow&, C3dBaseCamera& cam, CCameraEditor&) { EXPECT_NEAR(CamWorldAt(&cam).x, 10.0, 1e-6); }},
      {"a view angle of 0 is held at 1",
       {{"field of view", "0"}},
       false,
       1,
       [pi](CDocWindow&, C3dBaseCamera& cam, CCameraEditor& e) {
         EXPECT_EQ(CamFieldText(e, "field of view"), "1");
         EXPECT_NEAR(cam.FieldOfView(), pi / 180.0, 1e-9);
       }},
      {"scale 50 doubles both zooms",
       {{"scale", "50"}},
       false,
       0,
       [](CDocWindow&, C3dBaseCamera& cam, CCameraEditor&) {
         EXPECT_DOUBLE_EQ(cam.ZoomX(), 2.0);
         EXPECT_DOUBLE_EQ(cam.ZoomY(), 2.0);
       }},
      {"with the lock the offset follows the origin",
       {{"origin x", "4"}, {"offset x", "6"}, {"origin x", "10"}},
       true,
       0,
       [](CDocWindow&, C3dBaseCamera&, CCameraEditor& e) {
         EXPECT_DOUBLE_EQ(e.State().offset[0], 12.0);
         EXPECT_EQ(CamFieldText(e, "offset x"), "12");
       }},
      {"without the lock the offset stays",
       {{"origin x", "4"}, {"offset x", "6"}, {"origin x", "10"}},
       false,
       0,
       [](CDocWindow&, C3dBaseCamera&, CCameraEditor& e) { EXPECT_DOUBLE_EQ(e.State().offset[0], 6.0); }},
      {"a rotation past 999 is held",
       {{"rotate y", "2000"}},
       false,
       1,
       [pi](CDocWindow&, C3dBaseCamera& cam, CCameraEditor& e) {
         EXPECT_EQ(CamFieldText(e, "rotate y"), "999");
         // The camera keeps its own whole turns: the direction is what counts.
         EXPECT_NEAR(std::remainder(cam.Yaw() - 999 * CCameraEditor::kRadiansPerDegree, 2 * pi), 0.0, 1e-6);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t beeps = RunCameraEditor(
        {[](CDocWindow&, C3dBaseCamera& cam) { cam.SetWorldPosition(C3dVector(0, 0, 0)); },
         [&c](CScriptDriver& s, CCameraEditor& e) {
           for (size_t i = 0; i < c.typed.size(); ++i) {
             // Named copies: a lambda below captures the name.
             const char* const name = c.typed[i].first;
             const char* const text = c.typed[i].second;
             // The lock is set just before the last value, after the others were placed.
             if (i + 1 == c.typed.size() && c.lock != e.ConstrainLock())
               s.PressAt(e, "constrain lock").Release().WaitMs(20);
             // The origin fields take no typing on the main camera: store as its notice
             // would.
             if (std::string(name).rfind("origin", 0) == 0) {
               const std::string value = text;
               s.Then([&e, name, value](CConsole&) {
                 e.Fields().SetLastValue(std::stod(value));
                 e.StoreTypedValue(name, true);
               });
             } else {
               // Leaving the field holds the value to its range.
               CamTypeInto(s, e.Fields(), CamFieldIndex(name), text).Key(kVkTab, 9).WaitMs(20);
             }
           }
         },
         nullptr, c.check});
    EXPECT_EQ(beeps, c.beeps);
  }
}

int32_t CamKeyCount(C3dBaseCamera& cam, int32_t parameter) {
  const CAnimTrack* track = cam.Tracks().GetTrack(parameter);
  return track ? track->KeyCount() : 0;
}

// A value outside its range is shown as typed, without a beep, while its field keeps the keys (the
// way to a value may pass through one out of range: an emptied field is 0); leaving the field
// shows it held, with one beep. "ok" applies the held value either way.
TEST_F(CameraEditorTest, AValueOnItsWayStaysAsTypedUntilItsFieldIsLeft) {
  struct Case {
    const char* what;
    bool leave;
    const char* shown;
    int32_t beeps;
  };
  const Case cases[] = {{"still typing", false, "0", 0}, {"left by Tab", true, "1", 1}};
  const double pi = double(3.14159265f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string shown;
    double fov = 0;
    const int32_t beeps = RunCameraEditor(
        {[](CDocWindow&, C3dBaseCamera&) {},
         [&c](CScriptDriver& s, CCameraEditor& e) {
           CamTypeInto(s, e.Fields(), CamFieldIndex("field of view"), "0");
           if (c.leave) s.Key(kVkTab, 9).WaitMs(20);
         },
         [&](CDocWindow&, C3dBaseCamera&, CCameraEditor& e) { shown = CamFieldText(e, "field of view"); },
         [&](CDocWindow&, C3dBaseCamera& cam, CCameraEditor&) { fov = cam.FieldOfView(); }});
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(beeps, c.beeps);
    EXPECT_NEAR(fov, pi / 180.0, 1e-9) << "ok did not apply the held view angle";
  }
}

// Auto-key adds keys (at a time with none yet) to the changed parameters only.
TEST_F(CameraEditorTest, AutoKeyKeysOnlyWhatChanged) {
  struct Case {
    const char* what;
    bool autoKey;
    int32_t addedY, addedX;
  };
  const Case cases[] = {{"auto-key on", true, 1, 0}, {"auto-key off", false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t beforeY = 0, beforeX = 0, afterY = -1, afterX = -1;
    RunCameraEditor(
        {[&](CDocWindow& w, C3dBaseCamera& cam) {
           w.Model().Clock().autoKey = c.autoKey;
           w.Model().Clock().documentTime = 2.0;
           beforeY = CamKeyCount(cam, C3dBaseCamera::kParamPanY);
           beforeX = CamKeyCount(cam, C3dBaseCamera::kParamPanX);
         },
         [](CScriptDriver& s, CCameraEditor& e) { CamTypeInto(s, e.Fields(), CamFieldIndex("pan v"), "20"); },
         nullptr,
         [&](CDocWindow&, C3dBaseCamera& cam, CCameraEditor&) {
           afterY = CamKeyCount(cam, C3dBaseCamera::kParamPanY);
           afterX = CamKeyCount(cam, C3dBaseCamera::kParamPanX);
         }});
    EXPECT_EQ(afterY - beforeY, c.addedY);
    EXPECT_EQ(afterX - beforeX, c.addedX);
  }
}

// The hidden check hides the camera (render bit 0x1, kRenderHidden) and locks nothing: render
// bit 0x2 is kRenderLocked, and the camera's own lock stays as its check says.
TEST_F(CameraEditorTest, TheHiddenCheckHidesTheCameraWithoutLockingIt) {
  struct Case {
    const char* what;
    bool hiddenBefore, lockedBefore, hiddenAfter;
  };
  const Case cases[] = {{"hiding a shown camera", false, false, true},
                        {"hiding a locked camera keeps its lock", false, true, true},
                        {"showing a hidden camera", true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint32_t renderFlags = 0xFFFFFFFFu, flags = 0xFFFFFFFFu;
    bool shown = c.hiddenAfter;
    RunCameraEditor(
        {[&](CDocWindow&, C3dBaseCamera& cam) {
           cam.SetShown(!c.hiddenBefore);
           cam.SetRenderFlags(C3dObject::kRenderHidden, c.hiddenBefore);
           cam.SetRenderFlags(C3dObject::kRenderLocked, false);
           cam.SetFlags(C3dObject::kLocked, c.lockedBefore);
         },
         [](CScriptDriver& s, CCameraEditor& e) { s.PressAt(e, "hidden check").Release().WaitMs(20); },
         nullptr,
         [&](CDocWindow&, C3dBaseCamera& cam, CCameraEditor&) {
           renderFlags = cam.RenderFlags();
           flags = cam.Flags();
           shown = cam.IsShown();
         }});
    EXPECT_EQ(renderFlags & C3dObject::kRenderHidden,
              c.hiddenAfter ? uint32_t(C3dObject::kRenderHidden) : 0u);
    EXPECT_EQ(renderFlags & C3dObject::kRenderLocked, 0u) << "hiding is not locking";
    EXPECT_EQ(flags & C3dObject::kLocked, c.lockedBefore ? uint32_t(C3dObject::kLocked) : 0u);
    EXPECT_EQ(shown, !c.hiddenAfter);
  }
}

TEST_F(CameraEditorTest, TheViewCameraFromTheControlPaletteHasTheFirstTabOnly) {
  bool tab2 = true, tab3 = true, disabled = false, originEnabled = true, isTop = false;
  RunEditors([&](CDocWindow& w) {
    w.SetViewCamera(w.Camera(CDocWindow::kTopCamera));
    ASSERT_EQ(peers.CameraEditorLoad(false), 0);
    ASSERT_EQ(peers.CameraEditorOpen(), 0);
    auto* e = Dialog<CCameraEditor>(kWordCameraEditor);
    ASSERT_NE(e, nullptr);
    isTop = e->Camera() == w.Camera(CDocWindow::kTopCamera);
    tab2 = CamShown(*e, "tab 2");
    tab3 = CamShown(*e, "tab 3");
    disabled = CamShown(*e, "disabled");
    originEnabled = e->Fields().Field(0)->Enabled();
  });
  EXPECT_TRUE(isTop);
  EXPECT_FALSE(tab2);
  EXPECT_FALSE(tab3);
  EXPECT_TRUE(disabled);
  EXPECT_FALSE(originEnabled);
}

// The director camera's navigation radios, reached as a user reaches the dialog for the view
// camera (a double click on a control palette camera control): "ok" sets the chosen mode's flag
// alone, and the turning flag for every mode but free.
TEST_F(CameraEditorTest, TheDirectorsModeRadiosSetItsModeFlags) {
  constexpr uint32_t kModes = 0x2000 | 0x4000 | 0x8000 | 0x10000 | 0x20000;
  const struct {
    const char* radio;
    uint32_t flags;
  } cases[] = {{"trackball check", 0x2000 | 0x20000},
               {"center check", 0x4000 | 0x20000},
               {"tripod check", 0x8000 | 0x20000},
               {"free check", 0x10000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radio);
    EditorProgram program;
    uint32_t flags = 0;
    bool opened = false, closed = false;
    program.RunEditors(
        [&](CDocWindow& w) {
          C3dBaseCamera* director = w.Camera(CDocWindow::kDirectorCamera);
          ASSERT_NE(director, nullptr);
          w.SetViewCamera(director);
          CControlPalette* palette = program.peers.ControlPalette();
          ASSERT_NE(palette, nullptr);
          auto* e = program.Dialog<CCameraEditor>(kWordCameraEditor);
          ASSERT_NE(e, nullptr);
          const QPoint at = PaletteProgram::At(*palette, "camera XZ control");
          CScriptDriver s = program.Script();
          s.WaitMs(20).PressAt(at).WaitMs(20).Release().WaitMs(100).PressAt(at).WaitMs(20).Release().WaitMs(
              60);
          s.Then([&, e, director](CConsole&) { opened = e->Visible() && e->Camera() == director; })
              .PressAt(*e, c.radio)
              .Release()
              .WaitMs(30)
              .PressAt(*e, "ok")
              .Release()
              .WaitMs(150)
              .Then([&, e, director](CConsole&) {
                closed = !e->Visible();
                flags = director->Flags() & kModes;
              });
        },
        1500);
    ASSERT_EQ(program.runResult, 0);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(closed);
    EXPECT_EQ(flags, c.flags);
  }
}

// "hidden" on the main camera also makes it inactive and takes it out of the selection; showing it
// again makes it active.
TEST_F(CameraEditorTest, AHiddenMainCameraIsInactiveAndLeavesTheSelection) {
  for (const bool hiddenBefore : {false, true}) {
    SCOPED_TRACE(hiddenBefore ? "hidden before" : "shown before");
    bool selected = true;
    uint32_t inactive = 0;
    RunCameraEditor(
        {[hiddenBefore](CDocWindow&, C3dBaseCamera& cam) {
           cam.SetShown(!hiddenBefore);
           cam.SetFlags(C3dObject::kInactive, hiddenBefore);
           cam.SetRenderFlags(C3dObject::kRenderHidden, hiddenBefore);
         },
         [](CScriptDriver& s, CCameraEditor& e) { s.PressAt(e, "hidden check").Release().WaitMs(30); },
         nullptr,
         [&](CDocWindow& w, C3dBaseCamera& cam, CCameraEditor&) {
           selected = w.Selection().Contains(&cam);
           inactive = cam.Flags() & C3dObject::kInactive;
         }});
    EXPECT_EQ(inactive != 0, !hiddenBefore);
    if (!hiddenBefore) {
      EXPECT_FALSE(selected) << "a hidden camera leaves the selection";
    }
  }
}

// A press on the attr chiclet held past the delay opens the dialog at the pointer; moving over
// "locked check" toggles it and the release applies and closes.
TEST_F(CameraEditorTest, ADragThroughFromTheChicletTogglesAppliesAndCloses) {
  bool opened = false, closed = false;
  uint32_t locked = 0;
  int32_t level = -1;
  RunEditors(
      [&](CDocWindow& w) {
        C3dBaseCamera* cam = w.Camera(CDocWindow::kMainCamera);
        w.Selection().Clear();
        ASSERT_EQ(w.Selection().Add(cam, false), 0);
        w.Redraw(true);
        auto* editor = Dialog<CCameraEditor>(kWordCameraEditor);
        ASSERT_NE(editor, nullptr);
        CScriptDriver s = Script();
        s.WaitMs(100).PressAt(w, "attr chiclet").WaitMs(400).Then([&, editor](CConsole&) {
          opened = editor->Visible();
          CEvent e;
          e.kind = CEvent::kPointerMove;
          e.where = PaletteProgram::At(*editor, "locked check");
          appl.Console().Post(e);
        });
        s.WaitMs(60).Release().WaitMs(100).Then([&, editor, cam](CConsole&) {
          closed = !editor->Visible();
          level = Level();
          locked = cam->Flags() & C3dObject::kLocked;
        });
      },
      2000);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(closed);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(locked, uint32_t(C3dObject::kLocked));
}

// An edit made before the dialog, which counts its undos.
class CamEarlierEdit : public CUndoAction {
 public:
  explicit CamEarlierEdit(int32_t& undone) : undone_(undone) {}
  int32_t Undo() override { return ++undone_, 0; }
  int32_t Redo() override { return --undone_, 0; }

 private:
  int32_t& undone_;
};

// The dialog's OK has no undo of its own: it leaves none of an older edit either, so Ctrl+Z
// cannot take that edit back in its place.
TEST_F(CameraEditorTest, OkLeavesNoOlderEditForUndoToTakeBack) {
  int32_t earlierUndone = 0;
  bool offeredBefore = false, offeredAfter = true;
  CamRun run;
  run.prepare = [&](CDocWindow& w, C3dBaseCamera&) {
    ASSERT_EQ(w.PushUndo(std::make_unique<CamEarlierEdit>(earlierUndone)), 0);
  };
  run.steps = [&](CScriptDriver& s, CCameraEditor& e) {
    CamTypeInto(s, e.Fields(), CamFieldIndex("field of view"), "40");
  };
  run.beforeOk = [&](CDocWindow& w, C3dBaseCamera&, CCameraEditor&) {
    offeredBefore = w.EditBuffer().Ring().LastAction() != nullptr;
  };
  run.check = [&](CDocWindow& w, C3dBaseCamera&, CCameraEditor&) {
    w.EditCommand(MakeFourCC("undo"));
    offeredAfter = w.EditBuffer().Ring().LastAction() != nullptr &&
                   dynamic_cast<CamEarlierEdit*>(w.EditBuffer().Ring().LastAction()) != nullptr;
  };
  RunCameraEditor(run);
  EXPECT_TRUE(offeredBefore);
  EXPECT_EQ(earlierUndone, 0) << "Undo after the dialog took back the older edit";
  EXPECT_FALSE(offeredAfter) << "the older edit is still the one Undo takes back";
}

}  // namespace
