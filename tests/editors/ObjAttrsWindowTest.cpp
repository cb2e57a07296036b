// The object attributes dialog as the document window meets it in the program: a press in the
// window closes the open dialog and does nothing else; the window's boolean-mode keys record
// their undo with the dialog's record of each object; and an undo of the dialog's own edit gives
// back names as the objects stored them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorFixture.h"
#include "editors/CObjAttrsEditor.h"
#include "objects/C3dCube.h"
#include "objects/C3dSphere.h"
#include "quorl/CEvent.h"
#include "scene/C3dObject.h"

namespace {

// Mac Roman's e acute, as element names store it.
constexpr const char* kStoredName = "Caf\x8E";

C3dObject* WindowSphere(CDocWindow& w, const C3dVector& at, const char* name) {
  C3dObject* sphere = C3dSphere::Create();
  EXPECT_EQ(w.Model().Elements().Add(sphere), 0);
  sphere->SetName(name);
  sphere->SetWorldPosition(at);
  w.RebuildObjectLists(false);
  return sphere;
}

C3dVector WindowWorldAt(C3dObject* o) {
  C3dVector p;
  o->GetWorldPosition(p);
  return p;
}

class ObjAttrsWindowTest : public EditorTest {
 protected:
  CObjAttrsEditor* Editor() { return Dialog<CObjAttrsEditor>(kWordObjAttrsEditor); }
  static CEvent Typed(uint32_t character) {
    CEvent e;
    e.kind = CEvent::kKeyDown;
    e.key = int32_t(character >= 'a' ? character - 'a' + 'A' : character);
    e.character = character;
    return e;
  }
};

TEST_F(ObjAttrsWindowTest, APressInTheWindowClosesTheOpenDialogAndGoesNoFurther) {
  bool shownBefore = false, shownAfter = true;
  int32_t levelBefore = -1, levelAfter = -1;
  uint32_t selectedAfter = 0, lockedAfter = 1;
  std::string canvasUnder;
  RunEditors(
      [&](CDocWindow& w) {
        C3dObject* sphere = WindowSphere(w, {0, 0, 0}, "ball");
        w.Selection().Add(sphere, true);
        levelBefore = Level();
        appl.Controller().DoCommand(MakeFourCC("attr"));
        ASSERT_NE(Editor(), nullptr);
        shownBefore = Editor()->Visible();
        CScriptDriver s = Script();
        // A change in the dialog: the press beside it keeps it, as "ok" does.
        s.PressAt(*Editor(), "locked check").Release().WaitMs(30);
        // A click in an empty corner of the view beside the dialog, which would otherwise clear the
        // selection.
        const QRect view = w.LocalToQuorlDesktopRect(w.DocImage()->PhLocation());
        QPoint corner{view.left + 4, view.top + 4};
        for (QPoint at : {QPoint{view.left + 4, view.bottom - 4}, QPoint{view.right - 4, view.bottom - 4},
                          QPoint{view.right - 4, view.top + 4}, QPoint{view.left + 4, view.top + 4}}) {
          const CCanvas* under = appl.Console().CanvasAt(at);
          if (under && under->Name() == CDocWindow::kCanvasName) corner = at;
        }
        s.MoveTo(corner)
            .Then([&, corner](CConsole& c) {
              CCanvas* under = c.CanvasAt(corner);
              canvasUnder = under ? under->Name() : "";
            })
            .PressAt(corner)
            .WaitMs(20)
            .Release()
            .WaitMs(60)
            .Then([&, sphere](CConsole&) {
              shownAfter = Editor()->Visible();
              levelAfter = Level();
              selectedAfter = w.Selection().Count();
              lockedAfter = sphere->Flags() & C3dObject::kLocked;
            });
      },
      600);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_TRUE(shownBefore);
  EXPECT_EQ(canvasUnder, CDocWindow::kCanvasName) << "the press lands on the window";
  EXPECT_FALSE(shownAfter);
  EXPECT_EQ(levelAfter, levelBefore);
  EXPECT_EQ(selectedAfter, 1u) << "the press only closed the dialog";
  EXPECT_NE(lockedAfter, 0u) << "closed without keeping the change";
}

// P, N, I and O set one boolean bit (none for O) on each shown selected object; one undo brings
// back every object's mode and leaves its name, link, target and place as they were.
TEST_F(ObjAttrsWindowTest, TheBooleanKeysUndoWithTheDialogsRecordOfEachObject) {
  constexpr uint32_t kBits =
      C3dObject::kRenderBoolPositive | C3dObject::kRenderBoolNegative | C3dObject::kRenderBoolIntersect;
  struct Case {
    char key;
    uint32_t bit;
  };
  const Case cases[] = {{'p', C3dObject::kRenderBoolPositive},
                        {'n', C3dObject::kRenderBoolNegative},
                        {'i', C3dObject::kRenderBoolIntersect},
                        {'o', 0}};
  struct Seen {
    uint32_t keyed = 0, hiddenKeyed = 0, undone = 0, hiddenUndone = 0, redone = 0;
    std::string name;
    const C3dObject* parent = nullptr;
    const C3dObject* target = nullptr;
    C3dVector place;
  };
  std::vector<Seen> seen;
  const C3dObject* parent = nullptr;
  const C3dObject* target = nullptr;
  C3dVector placeBefore;
  RunEditors(
      [&](CDocWindow& w) {
        C3dObject* holder = WindowSphere(w, {0, 2, 0}, "holder");
        C3dObject* aim = WindowSphere(w, {5, 0, 0}, "aim");
        C3dObject* ball = WindowSphere(w, {1, 3, -2}, kStoredName);
        C3dObject* hidden = WindowSphere(w, {-3, 0, 0}, "hidden");
        ASSERT_EQ(holder->AttachChild(ball), 0);
        ball->SetTrackTarget(aim);
        ball->SetRenderFlags(C3dObject::kRenderBoolNegative, true);
        hidden->SetRenderFlags(C3dObject::kRenderBoolIntersect, true);
        hidden->SetFlags(C3dObject::kInactive, true);
        w.RebuildObjectLists(false);
        parent = ball->Parent();
        target = ball->TrackTarget();
        placeBefore = WindowWorldAt(ball);
        w.Selection().Add(ball, true);
        w.Selection().Add(hidden, false);
        for (const Case& c : cases) {
          Seen s;
          EXPECT_EQ(w.HandleKeyDown(Typed(uint32_t(c.key))), 0) << c.key;
          s.keyed = ball->RenderFlags() & kBits;
          s.hiddenKeyed = hidden->RenderFlags() & kBits;
          EXPECT_EQ(w.EditCommand(MakeFourCC("undo")), 0);
          s.undone = ball->RenderFlags() & kBits;
          s.hiddenUndone = hidden->RenderFlags() & kBits;
          s.name = ball->Name();
          s.parent = ball->Parent();
          s.target = ball->TrackTarget();
          s.place = WindowWorldAt(ball);
          EXPECT_EQ(w.EditCommand(MakeFourCC("undo")), 0) << "undo again redoes";
          s.redone = ball->RenderFlags() & kBits;
          EXPECT_EQ(w.EditCommand(MakeFourCC("undo")), 0);
          seen.push_back(s);
        }
      },
      300);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_EQ(seen.size(), std::size(cases));
  ASSERT_NE(parent, nullptr);
  ASSERT_NE(target, nullptr);
  for (size_t i = 0; i < seen.size(); ++i) {
    const Seen& s = seen[i];
    SCOPED_TRACE(cases[i].key);
    EXPECT_EQ(s.keyed, cases[i].bit);
    EXPECT_EQ(s.hiddenKeyed, uint32_t(C3dObject::kRenderBoolIntersect)) << "a hidden object keeps its mode";
    EXPECT_EQ(s.undone, uint32_t(C3dObject::kRenderBoolNegative));
    EXPECT_EQ(s.hiddenUndone, uint32_t(C3dObject::kRenderBoolIntersect));
    EXPECT_EQ(s.redone, cases[i].bit);
    EXPECT_EQ(s.name, kStoredName);
    EXPECT_EQ(s.parent, parent);
    EXPECT_EQ(s.target, target);
    EXPECT_NEAR(s.place.x, placeBefore.x, 1e-9);
    EXPECT_NEAR(s.place.y, placeBefore.y, 1e-9);
    EXPECT_NEAR(s.place.z, placeBefore.z, 1e-9);
  }
}

// The dialog shows a stored e acute as the interface's one; its "ok" leaves the name alone, and
// the undo of the edit must not write the shown form back into the object.
TEST_F(ObjAttrsWindowTest, UndoingTheDialogsEditKeepsTheStoredName) {
  std::string nameAfterOk, nameAfterUndo;
  uint32_t lockedAfterOk = 0, lockedAfterUndo = 1;
  RunEditors(
      [&](CDocWindow& w) {
        C3dObject* sphere = WindowSphere(w, {0, 0, 0}, kStoredName);
        w.Selection().Add(sphere, true);
        appl.Controller().DoCommand(MakeFourCC("attr"));
        ASSERT_NE(Editor(), nullptr);
        ASSERT_TRUE(Editor()->Visible());
        CScriptDriver s = Script();
        s.PressAt(*Editor(), "locked check").Release().WaitMs(30);
        s.PressAt(*Editor(), "ok").Release().WaitMs(60).Then([&, sphere](CConsole&) {
          nameAfterOk = sphere->Name();
          lockedAfterOk = sphere->Flags() & C3dObject::kLocked;
          EXPECT_EQ(w.EditCommand(MakeFourCC("undo")), 0);
          nameAfterUndo = sphere->Name();
          lockedAfterUndo = sphere->Flags() & C3dObject::kLocked;
        });
      },
      600);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_NE(lockedAfterOk, 0u);
  EXPECT_EQ(lockedAfterUndo, 0u);
  EXPECT_EQ(nameAfterOk, kStoredName);
  EXPECT_EQ(nameAfterUndo, kStoredName);
}

}  // namespace
