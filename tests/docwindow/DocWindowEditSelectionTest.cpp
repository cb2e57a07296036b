// The selection's editors (through fake peers), the replicate dialog's copies and the selection
// by kind in the running document window.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "DocWindowFixture.h"
#include "app/CUIController.h"
#include "docwindow/CDocWindowPeers.h"
#include "editing/CReplicateParams.h"
#include "editing/CUndoRing.h"
#include "objects/C3dCube.h"
#include "objects/mesh/C3dTriMeshType2.h"

namespace {

// Editors that take what they are given with a set answer; the calls are recorded.
struct EditorPeers final : CDocWindowPeers {
  void ClearRenderButtonHighlight() override {}
  int32_t ShowRenderReport(const CDocSettings&, const CRenderStats&) override { return 0; }
  void ShowHelpLine(const CElementMessage&) override {}
  void SyncViewControls(const C3dBaseCamera*) override {}
  // The object is kept as well as the call, so that a test can compare it with the first selected
  // one.
  int32_t EditTerrain(C3dObject* object) override {
    calls.push_back("terrain");
    edited = object;
    return answer;
  }
  int32_t EditMeshes(CObjectTable&) override {
    calls.push_back("meshes");
    return answer;
  }
  int32_t EditSelectedTori() override {
    calls.push_back("tori");
    return answer;
  }
  // Unlike 0, which the window answers when nothing was edited, so a test can tell that the
  // editor's own answer came back.
  int32_t answer = 26;
  std::vector<std::string> calls;
  C3dObject* edited = nullptr;
};

// The base peers: no editor exists.
struct NoEditorPeers final : CDocWindowPeers {
  // The three editors are left to the base class; the table below expects 0 from them and no
  // warning.
  void ClearRenderButtonHighlight() override {}
  int32_t ShowRenderReport(const CDocSettings&, const CRenderStats&) override { return 0; }
  void ShowHelpLine(const CElementMessage&) override {}
  void SyncViewControls(const C3dBaseCamera*) override {}
};

// Runs the document window with the given peers. The factory keeps a reference to them, so they
// must outlive the program: the tests declare them first, and locals are destroyed in reverse
// order.
class EditorProgram : public DocProgram {
 public:
  explicit EditorProgram(CDocWindowPeers& windowPeers) {
    // Set in the constructor, so the factory is in place before RunWithWindow asks for a window.
    appl.Controller().SetCanvasFactory(
        kWordDocWindow, [this, &windowPeers](CUICommandFunction& f, CResourceEnv* env) {
          return NewCanvas<CDocWindow>(f, env, &windowPeers, &appl.Controller());
        });
  }
};

enum Made { kNothing, kCube, kTerrain, kMesh, kTorus, kLight };

// Makes one object and leaves it selected, answering 0 or the error of the step that failed.
// kNothing takes the default branch and makes nothing.
int32_t Make(CDocWindow& w, Made made) {
  switch (made) {
    case kCube:
      return w.CreateCube();
    case kTerrain:
      return w.CreateTerrain();
    case kTorus:
      return w.CreateTorus();
    case kLight:
      return w.CreateRadialLight();
    case kMesh: {
      // A mesh has no create command used here, so the steps are taken by hand: add the element,
      // rebuild the object lists, then select it.
      C3dObject* mesh = C3dTriMeshType2::Create();
      if (int32_t err = w.AddMadeElement(mesh)) return err;
      w.RebuildObjectLists(true);
      return w.Selection().Add(mesh, true);
    }
    default:
      return 0;
  }
}

// Each row makes one object and sends the edit command. The fakes answer 26, but the light's 26
// comes without a recorded call, so it is the window's own answer and not a peer's.
TEST(DocEditSelection, TheFirstSelectedObjectChoosesItsEditorOrAWarning) {
  const struct {
    const char* what;
    Made made;
    bool editors;
    int32_t want;
    const char* call;
    bool warned;
  } cases[] = {
      {"nothing selected", kNothing, true, 1, nullptr, true},
      {"a cube has no editor", kCube, true, 0, nullptr, true},
      {"a light", kLight, true, 26, nullptr, false},
      {"a terrain", kTerrain, true, 26, "terrain", false},
      {"a mesh", kMesh, true, 26, "meshes", false},
      {"a torus", kTorus, true, 26, "tori", false},
      {"a terrain, no editor", kTerrain, false, 0, nullptr, false},
      {"a torus, no editor", kTorus, false, 0, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EditorPeers fakes;
    NoEditorPeers none;
    // The two peers are unrelated siblings, so one side is cast to the base to give the
    // conditional a common type.
    CDocWindowPeers& windowPeers = c.editors ? static_cast<CDocWindowPeers&>(fakes) : none;
    EditorProgram p(windowPeers);
    int32_t result = -1;
    bool warned = false;
    C3dObject* first = nullptr;
    p.RunWithWindow([&](CDocWindow& w) {
      w.Selection().Clear();
      ASSERT_EQ(Make(w, c.made), 0);
      uint32_t cursor = 0;
      // Read before the command, for comparison with the object the editor was given. It is null
      // when nothing is selected, and after the run only the pointer is compared.
      first = w.Selection().Next(cursor);
      // Queued in every case, before the command, because a warning would wait for it while the
      // command runs.
      p.headless->QueueAnswer(1);  // the warning's OK
      // From the shell, as Edit > Edit Object sends it.
      result = p.peers.DocumentCommand(MakeFourCC("edit"));
      int32_t left = 0;
      // A warning uses up the queued answer. If it can still be taken here, no box came up; taking
      // it also leaves none behind.
      warned = !p.headless->TakeScriptedAnswer(left);
    });
    ASSERT_EQ(p.runResult, 0) << p.appl.StartUpFailure();
    EXPECT_EQ(result, c.want);
    EXPECT_EQ(warned, c.warned);
    // A null call means that no editor may have been reached, not that the row leaves it open.
    if (c.call) {
      ASSERT_EQ(fakes.calls.size(), 1u);
      EXPECT_EQ(fakes.calls[0], c.call);
    } else {
      EXPECT_TRUE(fakes.calls.empty());
    }
    if (c.made == kTerrain && c.editors) {
      EXPECT_EQ(fakes.edited, first);
    }
  }
}

TEST(DocEditSelection, AnEditorsSetUpErrorIsTheAnswer) {
  EditorPeers fakes;
  // An answer other than the default 26, so a fixed result in the window could not pass for the
  // editor's.
  fakes.answer = 9;
  EditorProgram p(fakes);
  int32_t result = -1;
  p.RunWithWindow([&](CDocWindow& w) {
    ASSERT_EQ(w.CreateTorus(), 0);
    result = w.EditSelection();
  });
  ASSERT_EQ(p.runResult, 0) << p.appl.StartUpFailure();
  EXPECT_EQ(result, 9);
}

TEST(DocEditSelection, TheEditChicletReachesTheEditorOnlyWhileShown) {
  EditorPeers fakes;
  EditorProgram p(fakes);
  int32_t hidden = -1, shown = -1;
  std::vector<std::string> callsWhileHidden;
  p.RunWithWindow([&](CDocWindow& w) {
    w.Selection().Clear();
    ASSERT_EQ(w.CreateTorus(), 0);
    // The same message is sent twice, so only the chiclets being hidden or shown can make the
    // answers differ.
    CElementMessage message(CElementMessage::kUsed, "edit chiclet", nullptr, CDocWindow::kDocImageName, 0);
    w.HideChiclets();
    hidden = w.HandleElementMessage(message);
    // Copied now, because the list goes on growing once the chiclets are shown.
    callsWhileHidden = fakes.calls;
    w.PlaceChiclets({4, 4}, 10, 0xFFFFFFFF);
    // Without this check, a chiclet that failed to appear would look like a message that was not
    // handled.
    ASSERT_TRUE(w.Chiclet(2) && w.Chiclet(2)->IsShown());
    shown = w.HandleElementMessage(message);
  });
  ASSERT_EQ(p.runResult, 0) << p.appl.StartUpFailure();
  EXPECT_EQ(hidden, 0);
  EXPECT_TRUE(callsWhileHidden.empty());
  EXPECT_EQ(shown, 26);
  // One call over the whole run: the hidden try added none and the shown one added exactly one.
  ASSERT_EQ(fakes.calls.size(), 1u);
  EXPECT_EQ(fakes.calls[0], "tori");
}

TEST(DocReplicate, TheDialogsCopiesAreSelectedAndUndoneInOneStep) {
  NoEditorPeers none;
  EditorProgram p(none);
  uint32_t before = 0, made = 0, selected = 0, afterUndo = 0;
  double lastX = 0.0;
  p.RunWithWindow([&](CDocWindow& w) {
    ASSERT_EQ(w.CreateCube(), 0);
    // Counted after the cube is made, so the cube is in `before` and undoing the copies must come
    // back to this number, not one less.
    before = w.ObjectTable().Count();
    CReplicateParams step;
    // Each step moves 2 along x, so three copies of a cube at 0 stand at 2, 4 and 6, and the
    // farthest gives lastX = 6. Offsets all taken from the cube would leave it at 2.
    step.offset.SetPosition(C3dVector(2.0, 0.0, 0.0));
    ASSERT_EQ(w.MultiReplicateCommand(3, step, false), 0);
    made = w.ObjectTable().Count() - before;
    selected = w.Selection().Count();
    C3dVector at;
    // Next moves the cursor on and answers null after the last selected object; the cursor must
    // start at 0 for each walk.
    uint32_t cursor = 0;
    for (C3dObject* o = w.Selection().Next(cursor); o; o = w.Selection().Next(cursor)) {
      o->GetWorldPosition(at);
      lastX = std::max(lastX, at.x);
    }
    // Undo is called once only, so all three copies have to be in a single action for the count to
    // return to `before`.
    ASSERT_EQ(w.EditBuffer().Ring().Undo(), 0);
    w.RebuildObjectLists(true);
    afterUndo = w.ObjectTable().Count();
  });
  ASSERT_EQ(p.runResult, 0) << p.appl.StartUpFailure();
  EXPECT_EQ(made, 3u);
  EXPECT_EQ(selected, 3u);
  EXPECT_NEAR(lastX, 6.0, 1e-6) << "each copy steps from the one before";
  EXPECT_EQ(afterUndo, before);
}

// No copies to make (the dialog takes 0, or nothing is selected): the selection and the one undo of
// the edit before stay as they were.
TEST(DocReplicate, NoCopiesLeaveTheSelectionAndTheUndoBefore) {
  const struct {
    const char* what;
    uint32_t copies;
    bool cubeSelected;
  } cases[] = {{"no copies of the cube", 0, true}, {"copies of nothing", 3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NoEditorPeers none;
    EditorProgram p(none);
    uint32_t before = 0, after = 0, selectedAfter = 0, afterUndo = 0;
    bool undoKept = false;
    p.RunWithWindow([&](CDocWindow& w) {
      ASSERT_EQ(w.CreateCube(), 0);
      // The creation is put in the ring while the cube is still selected, since it is recorded
      // from the selection; the second case clears the selection only afterwards.
      ASSERT_EQ(w.EditBuffer().PushCreationOfSelection(), 0);
      CUndoAction* creation = w.EditBuffer().Ring().LastAction();
      if (!c.cubeSelected) w.Selection().Clear();
      const uint32_t selectedBefore = w.Selection().Count();
      before = w.ObjectTable().Count();
      CReplicateParams step;
      step.offset.SetPosition(C3dVector(2.0, 0.0, 0.0));
      EXPECT_EQ(w.MultiReplicateCommand(c.copies, step, false), 0);
      after = w.ObjectTable().Count();
      selectedAfter = w.Selection().Count();
      EXPECT_EQ(selectedAfter, selectedBefore);
      // Compared by pointer and before Undo runs, so that an empty action pushed on top would
      // show.
      undoKept = w.EditBuffer().Ring().LastAction() == creation;
      ASSERT_EQ(w.EditBuffer().Ring().Undo(), 0);
      w.RebuildObjectLists(true);
      afterUndo = w.ObjectTable().Count();
    });
    ASSERT_EQ(p.runResult, 0) << p.appl.StartUpFailure();
    EXPECT_EQ(after, before) << "no object made";
    EXPECT_TRUE(undoKept) << "the cube's creation is still the edit to undo";
    // `before` includes the cube, so taking back its creation leaves one object fewer. Had the
    // command pushed an action of its own, Undo would have spent itself on that.
    EXPECT_EQ(afterUndo, before - 1) << "Undo takes the cube back";
  }
}

TEST(DocSelectKind, ExclusiveUnlessShiftIsHeld) {
  const struct {
    bool shift;
    bool sphereStays;
  } cases[] = {{false, false}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shift);
    NoEditorPeers none;
    EditorProgram p(none);
    uint32_t count = 0;
    // Starts opposite to the expected answer, so it has to be read in the lambda to pass.
    bool sphereSelected = !c.sphereStays;
    p.RunWithWindow([&](CDocWindow& w) {
      ASSERT_EQ(w.CreateCube(), 0);
      ASSERT_EQ(w.CreateCube(), 0);
      ASSERT_EQ(w.CreateSphere(), 0);
      uint32_t cursor = 0;
      // A new sphere replaces the cubes in the selection, so the first selected object is the
      // sphere. The pointer is kept to ask about it after the selection changes.
      C3dObject* sphere = w.Selection().Next(cursor);
      if (c.shift) {
        // Shift is given as a key-down event posted to the console, standing in the queue when
        // SelectKind runs.
        CEvent e;
        e.kind = CEvent::kKeyDown;
        e.key = kVkShift;
        e.modifiers = kModShift;
        p.appl.Console().Post(e);
      }
      w.SelectKind(C3dCube::kFamily, C3dCube::kKind);
      count = w.Selection().Count();
      sphereSelected = sphere->IsSelected();
      // Flushed only after both results are read, so that handling the queue cannot change them.
      p.appl.Console().FlushQueue();
    });
    ASSERT_EQ(p.runResult, 0) << p.appl.StartUpFailure();
    EXPECT_EQ(sphereSelected, c.sphereStays);
    // With Shift the two cubes join the sphere, 3 in all; without it they replace the sphere,
    // which leaves 2.
    EXPECT_EQ(count, c.sphereStays ? 3u : 2u);
  }
}

}  // namespace
