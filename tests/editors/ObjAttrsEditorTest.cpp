// The object attributes dialog in the running program over small scenes: the quick edit from an
// object's attr chiclet, typed values with the origin/offset lock, the path position, the
// coordinates menu, groups, the parent and track menus and the placing at the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "app/CMenuTable.h"
#include "app/widgets/CEditField.h"
#include "editors/CObjAttrsEditor.h"
#include "editors/ObjAttrsRecord.h"
#include "editors/ObjectMenus.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSphere.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"
#include "scene/C3dObject.h"
#include "scene/C3dPath.h"
#include "scene/CObjectTable.h"
#include "scene/animation/CAnimTrack.h"

namespace {

C3dObject* AttrSphere(CDocWindow& w, const C3dVector& at, const char* name, bool select = true) {
  C3dObject* sphere = C3dSphere::Create();
  EXPECT_EQ(w.Model().Elements().Add(sphere), 0);
  sphere->SetName(name);
  sphere->SetWorldPosition(at);
  // The menus list what the window's object table holds.
  w.RebuildObjectLists(false);
  if (select) {
    EXPECT_EQ(w.Selection().Add(sphere, false), 0);
  }
  return sphere;
}

C3dVector AttrWorldAt(C3dObject* o) {
  C3dVector p;
  o->GetWorldPosition(p);
  return p;
}

double AttrOpacity(CObjAttrsEditor& e, const char* name) {
  CImElement* im = PaletteProgram::Image(e, name);
  return im ? im->ImOpacity() : -1.0;
}

bool AttrShown(CObjAttrsEditor& e, const char* name) {
  CElement* el = nullptr;
  e.FindByName(name, &el);
  return el && el->Visible();
}

std::string AttrFieldText(CObjAttrsEditor& e, int32_t index) {
  CEditField* f = e.Fields().Field(index);
  return f && f->GetText() ? f->GetText() : "";
}

// Focuses a field with all its text selected and types `text` over it.
CScriptDriver& AttrTypeInto(CScriptDriver& s, CTextFieldSet& set, int32_t index, const std::string& text) {
  s.Then([&set, index](CConsole&) {
    CEditField* f = set.Field(index);
    ASSERT_NE(f, nullptr);
    f->Focus(true);
    f->SetSelection(0, CEditField::kSelectAll);
  });
  for (char c : text)
    s.WaitMs(5).Key(c == '.' ? 0xBE : std::toupper(static_cast<unsigned char>(c)), uint32_t(c));
  return s.WaitMs(20);
}

// A pointer move to the centre of an element of a canvas, posted now.
void AttrMoveOver(CMainAppl& appl, CPaletteCanvas& canvas, const char* element) {
  CEvent e;
  e.kind = CEvent::kPointerMove;
  e.where = PaletteProgram::At(canvas, element);
  appl.Console().Post(e);
}

class ObjAttrsEditorTest : public EditorTest {
 protected:
  CObjAttrsEditor* Editor() { return Dialog<CObjAttrsEditor>(kWordObjAttrsEditor); }
  // The 'attr' command as the menu gives it.
  void OpenByCommand() {
    appl.Controller().DoCommand(MakeFourCC("attr"));
    ASSERT_NE(Editor(), nullptr);
    ASSERT_TRUE(Editor()->Visible());
  }
  // Opens the editor on its link tab and has both link menus built, choosing nothing from them.
  CScriptDriver OpenWithLinkMenusBuilt() {
    OpenByCommand();
    CObjAttrsEditor* editor = Editor();
    CScriptDriver s = Script();
    s.WaitMs(20).PressAt(*editor, "tab 2").Release().WaitMs(30);
    s.AnswerNext(CObjectMenu::kNoChangeItem).PressAt(*editor, "link text parent").Release().WaitMs(30);
    s.AnswerNext(CObjectMenu::kNoChangeItem).PressAt(*editor, "link text track").Release().WaitMs(30);
    return s;
  }
};

// Pressing the attr chiclet and moving over "locked check" while the button is held: each
// entry toggles once, however the pointer moves about inside; the release applies with an undo
// that one 'undo' takes back.
TEST_F(ObjAttrsEditorTest, QuickEditTogglesOncePerEntryAndAppliesWithOneUndo) {
  struct Case {
    const char* what;
    std::vector<const char*> path;  // elements the pointer goes to, in order
    bool locked;
  };
  const Case cases[] = {
      {"into the check and about inside it",
       {"locked check", "locked check box", "locked check caption"},
       true},
      {"in, out and in again", {"locked check", "display heading", "locked check"}, false},
      {"in, out, in, out, in",
       {"locked check", "display heading", "locked check", "display heading", "locked check"},
       true},
  };
  for (const Case& c : cases) {
    EditorProgram program;
    bool opened = false, quick = false, closed = false;
    std::vector<uint32_t> lockedAfter, lockedUndone;
    bool pushed = false;
    int32_t level = -1;
    program.RunEditors(
        [&](CDocWindow& w) {
          w.Selection().Clear();
          std::vector<C3dObject*> balls = {AttrSphere(w, C3dVector(-1, 0, 0), "Ball"),
                                           AttrSphere(w, C3dVector(1, 0, 0), "Rock")};
          w.Redraw(true);
          auto* editor =
              dynamic_cast<CObjAttrsEditor*>(program.appl.Controller().Canvas(kWordObjAttrsEditor));
          ASSERT_NE(editor, nullptr);
          const CUndoAction* before = w.EditBuffer().Ring().LastAction();
          CScriptDriver s = program.Script();
          s.WaitMs(100).PressAt(w, "attr chiclet").WaitMs(400).Then([&, editor](CConsole&) {
            opened = editor->Visible();
            quick = editor->QuickEditing();
          });
          for (const char* element : c.path)
            s.Then([&program, editor, element](CConsole&) {
               AttrMoveOver(program.appl, *editor, element);
             }).WaitMs(60);
          s.Release().WaitMs(100).Then([&, editor, balls, before](CConsole&) {
            closed = !editor->Visible();
            level = program.Level();
            pushed = w.EditBuffer().Ring().LastAction() != before;
            for (C3dObject* b : balls) lockedAfter.push_back(b->Flags() & C3dObject::kLocked);
            w.EditCommand(MakeFourCC("undo"));
            for (C3dObject* b : balls) lockedUndone.push_back(b->Flags() & C3dObject::kLocked);
          });
        },
        2000);
    ASSERT_EQ(program.runResult, 0) << c.what;
    EXPECT_TRUE(opened) << c.what;
    EXPECT_TRUE(quick) << c.what;
    EXPECT_TRUE(closed) << c.what;
    EXPECT_EQ(level, 0) << c.what;
    EXPECT_TRUE(pushed) << c.what;
    const uint32_t want = c.locked ? uint32_t(C3dObject::kLocked) : 0u;
    EXPECT_EQ(lockedAfter, std::vector<uint32_t>({want, want})) << c.what;
    EXPECT_EQ(lockedUndone, std::vector<uint32_t>({0u, 0u})) << c.what;
  }
}

// A repeat radio clicked with Alt held makes the mode mixed: no radio lit, the objects keep
// their modes; clicked plainly it lights and applies.
TEST_F(ObjAttrsEditorTest, AltOnARepeatRadioLightsNothingAndKeepsTheModes) {
  struct Case {
    const char* what;
    bool alt;
    double pendulumOpacity;
    int32_t record;
    int32_t trackMode;
  };
  const Case cases[] = {
      {"plain", false, 1.0, CObjAttrs::kRepeatPendulum, CAnimTrack::kRepeatPendulum},
      {"with Alt", true, 0.0, CObjAttrs::kMixedChoice, CAnimTrack::kRepeatOpen},
  };
  for (const Case& c : cases) {
    EditorProgram program;
    double pendulum = -1, repeat = -1;
    int32_t record = 99, mode = -1;
    program.RunEditors(
        [&](CDocWindow& w) {
          w.Selection().Clear();
          C3dObject* ball = AttrSphere(w, C3dVector(0, 0, 0), "Ball");
          bool changed = false;
          ASSERT_EQ(ball->SetKey(0.0, changed, C3dObject::kParamPosition), 0);
          ball->SetWorldPosition(C3dVector(2, 0, 0));
          ASSERT_EQ(ball->SetKey(1.0, changed, C3dObject::kParamPosition), 0);
          CAnimTrack* track = ball->Tracks().GetTrack(C3dObject::kParamPosition);
          ASSERT_NE(track, nullptr);
          ASSERT_EQ(track->SetRepeatMode(CAnimTrack::kRepeatOpen, 0.0, 1.0), 0);
          program.appl.Controller().DoCommand(MakeFourCC("attr"));
          auto* editor =
              dynamic_cast<CObjAttrsEditor*>(program.appl.Controller().Canvas(kWordObjAttrsEditor));
          ASSERT_NE(editor, nullptr);
          ASSERT_TRUE(editor->Visible());
          CScriptDriver s = program.Script();
          s.WaitMs(20).PressAt(*editor, "tab 3").Release().WaitMs(30);
          if (c.alt) s.KeyDown(0x12, 0, kModOption).WaitMs(5);
          s.PressAt(*editor, "anim check pendulum").Release().WaitMs(30);
          if (c.alt) s.KeyUp(0x12).WaitMs(5);
          s.Then([&, editor](CConsole&) {
             pendulum = AttrOpacity(*editor, "anim check pendulum");
             repeat = AttrOpacity(*editor, "anim check repeat");
             record = editor->Record().repeatMode;
           })
              .PressAt(*editor, "ok")
              .Release()
              .WaitMs(60)
              .Then([&, ball](CConsole&) {
                mode = ball->Tracks().GetTrack(C3dObject::kParamPosition)->RepeatMode();
              });
        },
        800);
    ASSERT_EQ(program.runResult, 0) << c.what;
    EXPECT_EQ(pendulum, c.pendulumOpacity) << c.what;
    EXPECT_EQ(repeat, 0.0) << c.what << ": the radio read from the track is dark after the click";
    EXPECT_EQ(record, c.record) << c.what;
    EXPECT_EQ(mode, c.trackMode) << c.what;
  }
}

// A boolean radio pressed: it alone is lit, the transfer option is offered only for negative, and
// "ok" gives the object that mode.
TEST_F(ObjAttrsEditorTest, ABooleanRadioLightsAloneAndOffersTransferOnlyWhenNegative) {
  struct Case {
    const char* radio;
    uint32_t bits;
    bool transferShown;
    double indicator;
  };
  const Case cases[] = {{"positive check", C3dObject::kRenderBoolPositive, false, 0.5},
                        {"negative check", C3dObject::kRenderBoolNegative, true, 1.0},
                        {"intersect check", C3dObject::kRenderBoolIntersect, false, 0.5},
                        {"neutral check", 0, false, 0.5}};
  constexpr uint32_t kBoolBits =
      C3dObject::kRenderBoolPositive | C3dObject::kRenderBoolNegative | C3dObject::kRenderBoolIntersect;
  for (const Case& c : cases) {
    EditorProgram program;
    std::vector<std::string> lit;
    bool transferShown = !c.transferShown;
    double indicator = -1;
    uint32_t bits = 0xFFFF;
    program.RunEditors(
        [&](CDocWindow& w) {
          w.Selection().Clear();
          C3dObject* ball = AttrSphere(w, C3dVector(0, 0, 0), "Ball");
          // Starts intersecting, so that each press is a change (neutral's too).
          ball->SetRenderFlags(c.bits == C3dObject::kRenderBoolIntersect ? C3dObject::kRenderBoolPositive
                                                                         : C3dObject::kRenderBoolIntersect,
                               true);
          program.appl.Controller().DoCommand(MakeFourCC("attr"));
          auto* editor =
              dynamic_cast<CObjAttrsEditor*>(program.appl.Controller().Canvas(kWordObjAttrsEditor));
          ASSERT_NE(editor, nullptr);
          program.Script()
              .WaitMs(20)
              .PressAt(*editor, c.radio)
              .Release()
              .WaitMs(30)
              .Then([&, editor](CConsole&) {
                for (const char* r : {"neutral check", "positive check", "negative check", "intersect check"})
                  if (AttrOpacity(*editor, r) == 1.0) lit.push_back(r);
                transferShown = AttrShown(*editor, "transfer check");
                indicator = AttrOpacity(*editor, "transfer negative");
              })
              .PressAt(*editor, "ok")
              .Release()
              .WaitMs(60)
              .Then([&, ball](CConsole&) { bits = ball->RenderFlags() & kBoolBits; });
        },
        600);
    EXPECT_EQ(lit, std::vector<std::string>({c.radio}));
    EXPECT_EQ(transferShown, c.transferShown) << c.radio;
    EXPECT_EQ(indicator, c.indicator) << c.radio;
    EXPECT_EQ(bits, c.bits) << c.radio;
  }
}

// Up and Down in the dialog's fields: the size and offset rows step in interface lengths with
// Ctrl, the rotation row by whole degrees; each step is stored as typed. The name takes no step,
// so an arrow there stores nothing either.
TEST_F(ObjAttrsEditorTest, ArrowsStepLengthsInSizeAndOffsetAndLeaveTheNameAlone) {
  struct Case {
    const char* what;
    int32_t field;  // index among the dialog's fields
    const char* start;
    const char* expected;
    double stored;  // the record's component afterwards (NaN: the name field)
  };
  const Case cases[] = {{"Ctrl Up in size x", 10, "100", "105.12", 105.12},
                        {"Ctrl Up in offset z", 6, "100", "105.12", 105.12},
                        {"Ctrl Up in rotate y", 8, "100", "101", 101},
                        {"Ctrl Up in the name", 0, "Rock", "Rock", std::nan("")}};
  std::vector<std::string> got(std::size(cases));
  std::vector<double> stored(std::size(cases), -1);
  std::string recordName;
  RunEditors(
      [&](CDocWindow& w) {
        w.Selection().Clear();
        AttrSphere(w, C3dVector(0, 0, 0), "Ball");
        OpenByCommand();
        CObjAttrsEditor* editor = Editor();
        CScriptDriver s = Script();
        for (size_t i = 0; i < std::size(cases); ++i) {
          const Case c = cases[i];
          s.Then([editor, c](CConsole&) {
            CEditField* f = editor->Fields().Field(c.field);
            f->SetText(c.start);
            f->Focus(true);
          });
          s.WaitMs(5).Key(kVkUp, 0, kModControl).WaitMs(30).Then([&, editor, i, c](CConsole&) {
            got[i] = AttrFieldText(*editor, c.field);
            const CObjAttrs& r = editor->Record();
            const CAttrVector* rows[] = {&r.origin, &r.offset, &r.rotation, &r.size};
            if (c.field > 0)
              stored[i] = rows[(c.field - 1) / 3]->value[(c.field - 1) % 3];
            else
              recordName = r.name;
          });
        }
      },
      600);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(got[i], cases[i].expected) << cases[i].what;
    if (!std::isnan(cases[i].stored)) {
      EXPECT_NEAR(stored[i], cases[i].stored, 1e-6) << cases[i].what;
    }
  }
  EXPECT_EQ(recordName, "Ball") << "the name read, not the one set into the field";
}

// A name typed over two objects names both once Return presses "ok"; a name of 32 characters is
// cut to 31 with a beep.
TEST_F(ObjAttrsEditorTest, ATypedNameNamesEverySelectedObjectAndIsCutTo31) {
  struct Case {
    std::string typed;
    std::string expected;
    int32_t beeps;
  };
  const Case cases[] = {{"MOON", "MOON", 0}, {std::string(32, 'A'), std::string(31, 'A'), 1}};
  for (const Case& c : cases) {
    EditorProgram program;
    std::vector<std::string> names;
    std::string shown;
    int32_t beeps = -1;
    bool closed = false;
    program.RunEditors(
        [&](CDocWindow& w) {
          w.Selection().Clear();
          std::vector<C3dObject*> balls = {AttrSphere(w, C3dVector(0, 0, 0), "Ball"),
                                           AttrSphere(w, C3dVector(1, 0, 0), "Rock")};
          program.appl.Controller().DoCommand(MakeFourCC("attr"));
          auto* editor =
              dynamic_cast<CObjAttrsEditor*>(program.appl.Controller().Canvas(kWordObjAttrsEditor));
          ASSERT_NE(editor, nullptr);
          const int32_t before = program.headless->Beeps();
          CScriptDriver s = program.Script();
          AttrTypeInto(s, editor->Fields(), 0, c.typed);
          s.Then([&, editor, before](CConsole&) {
             shown = AttrFieldText(*editor, 0);
             beeps = program.headless->Beeps() - before;
           })
              .Key(kVkReturn, '\r')
              .WaitMs(100)
              .Then([&, editor, balls](CConsole&) {
                closed = !editor->Visible();
                for (C3dObject* b : balls) names.push_back(b->Name());
              });
        },
        1500);
    EXPECT_EQ(shown, c.expected);
    EXPECT_EQ(beeps, c.beeps);
    EXPECT_TRUE(closed);
    EXPECT_EQ(names, std::vector<std::string>({c.expected, c.expected}));
  }
}

// With the lock on, a typed origin moves the offset by as much (and the reverse); without it the
// other field stays. The object ends at the offset the fields show.
TEST_F(ObjAttrsEditorTest, TheLockCarriesATypedOriginOntoTheOffset) {
  struct Case {
    const char* what;
    bool lock;
    std::string offsetShown;
    double offsetRecord;
  };
  const Case cases[] = {{"locked", true, "13", 13}, {"free", false, "10", 10}};
  for (const Case& c : cases) {
    EditorProgram program;
    std::string shown;
    double recorded = -1;
    CObjAttrs reread;
    bool lockShown = !c.lock;
    program.RunEditors(
        [&](CDocWindow& w) {
          w.Selection().Clear();
          C3dObject* ball = AttrSphere(w, C3dVector(0, 0, 0), "Ball");
          program.appl.Controller().DoCommand(MakeFourCC("attr"));
          auto* editor =
              dynamic_cast<CObjAttrsEditor*>(program.appl.Controller().Canvas(kWordObjAttrsEditor));
          ASSERT_NE(editor, nullptr);
          CScriptDriver s = program.Script();
          AttrTypeInto(s, editor->Fields(), 1, "2");
          AttrTypeInto(s, editor->Fields(), 4, "10");
          if (c.lock) s.PressAt(*editor, "constrain lock").Release().WaitMs(30);
          AttrTypeInto(s, editor->Fields(), 1, "5");
          s.Then([&, editor](CConsole&) {
             shown = AttrFieldText(*editor, 4);
             recorded = editor->Record().offset.value[0];
             lockShown = AttrOpacity(*editor, "constrain lock") == 1.0;
           })
              .PressAt(*editor, "ok")
              .Release()
              .WaitMs(60)
              .Then([&, ball, editor](CConsole&) { editor->ReadAttributes(reread, ball); });
        },
        1200);
    ASSERT_EQ(program.runResult, 0) << c.what;
    EXPECT_EQ(lockShown, c.lock) << c.what;
    EXPECT_EQ(shown, c.offsetShown) << c.what;
    EXPECT_DOUBLE_EQ(recorded, c.offsetRecord) << c.what;
    // Read back from the object, the fields come out as typed.
    EXPECT_NEAR(reread.offset.value[0], c.offsetRecord, 1e-9) << c.what;
    EXPECT_NEAR(reread.origin.value[0], 5.0, 1e-9) << c.what;
  }
}

// The lock switched in the same apply as a typed offset: locking moves the object first, then
// locks it; unlocking frees it first, then moves it.
TEST_F(ObjAttrsEditorTest, LockAndOffsetAppliedTogetherBothTakeEffect) {
  struct Case {
    const char* what;
    bool lockedBefore;
  };
  const Case cases[] = {{"locking", false}, {"unlocking", true}};
  for (const Case& c : cases) {
    EditorProgram program;
    C3dVector at(-1, -1, -1);
    uint32_t locked = 99;
    program.RunEditors(
        [&](CDocWindow& w) {
          w.Selection().Clear();
          C3dObject* ball = AttrSphere(w, C3dVector(0, 0, 0), "Ball");
          ball->SetFlags(C3dObject::kLocked, c.lockedBefore);
          program.appl.Controller().DoCommand(MakeFourCC("attr"));
          auto* editor =
              dynamic_cast<CObjAttrsEditor*>(program.appl.Controller().Canvas(kWordObjAttrsEditor));
          ASSERT_NE(editor, nullptr);
          CScriptDriver s = program.Script();
          AttrTypeInto(s, editor->Fields(), 4, "10");
          s.PressAt(*editor, "locked check").Release().WaitMs(30);
          s.PressAt(*editor, "ok").Release().WaitMs(60).Then([&, ball](CConsole&) {
            at = AttrWorldAt(ball);
            locked = ball->Flags() & C3dObject::kLocked;
          });
        },
        1200);
    ASSERT_EQ(program.runResult, 0) << c.what;
    EXPECT_NEAR(at.x, 10.0 * ObjAttrsRecord::kSceneUnitsPerInterfaceUnit, 1e-9) << c.what;
    EXPECT_EQ(locked, c.lockedBefore ? 0u : uint32_t(C3dObject::kLocked)) << c.what;
  }
}

// What the fields cannot take is not taken: a sign or a point typed alone is no number (it used
// to read as 0 and sink the ball into the ground), a size of 0 makes no object, and an emptied
// field holds nothing. Left by Tab the field shows its value again with a beep; with "ok"
// straight away the object keeps its place and size.
TEST_F(ObjAttrsEditorTest, ASignAloneOrASizeOfNothingIsNotTaken) {
  constexpr int32_t kOffsetY = 5, kSizeX = 10;
  struct Case {
    const char* what;
    int32_t field;
    const char* typed;
    bool leave;  // Tab before "ok"
  };
  const Case cases[] = {{"a minus sign, then ok", kOffsetY, "-", false},
                        {"a minus sign, left", kOffsetY, "-", true},
                        {"a point, left", kOffsetY, ".", true},
                        {"a size of 0, left", kSizeX, "0", true},
                        {"a size of 0, then ok", kSizeX, "0", false},
                        {"an emptied offset, left", kOffsetY, "\b", true},
                        {"an emptied offset, then ok", kOffsetY, "\b", false},
                        {"an emptied size, left", kSizeX, "\b", true}};
  for (const Case& c : cases) {
    EditorProgram program;
    std::string before, shown;
    int32_t beeps = -1;
    C3dVector at(-1, -1, -1), size(-1, -1, -1);
    program.RunEditors(
        [&](CDocWindow& w) {
          w.Selection().Clear();
          C3dObject* ball = AttrSphere(w, C3dVector(0, 2, 0), "Ball");
          program.appl.Controller().DoCommand(MakeFourCC("attr"));
          auto* editor =
              dynamic_cast<CObjAttrsEditor*>(program.appl.Controller().Canvas(kWordObjAttrsEditor));
          ASSERT_NE(editor, nullptr);
          CScriptDriver s = program.Script();
          s.Then([&, editor](CConsole&) {
            before = AttrFieldText(*editor, c.field);
            CEditField* f = editor->Fields().Field(c.field);
            ASSERT_NE(f, nullptr);
            f->Focus(true);
            f->SetSelection(0, CEditField::kSelectAll);
            beeps = program.headless->Beeps();
          });
          for (const char* k = c.typed; *k; ++k)
            s.WaitMs(5).Key(*k == '.'    ? 0xBE
                            : *k == '-'  ? 0xBD
                            : *k == '\b' ? kVkBack
                                         : int32_t(*k),
                            uint32_t(*k));
          s.WaitMs(20);
          if (c.leave) s.Key(kVkTab, '\t').WaitMs(20);
          s.Then([&, editor](CConsole&) {
             shown = AttrFieldText(*editor, c.field);
             beeps = program.headless->Beeps() - beeps;
           })
              .PressAt(*editor, "ok")
              .Release()
              .WaitMs(60)
              .Then([&, ball](CConsole&) {
                at = AttrWorldAt(ball);
                ball->GetSize(size);
              });
        },
        1200);
    ASSERT_EQ(program.runResult, 0) << c.what;
    if (c.leave) {
      EXPECT_EQ(shown, before) << c.what;
      EXPECT_EQ(beeps, 1) << c.what;
    }
    EXPECT_NEAR(at.y, 2.0, 1e-9) << c.what;
    EXPECT_NEAR(size.x, 2.0, 1e-9) << c.what;
  }
}

// On a path of three knots: the parent chosen from the menu, the constraint switched on, 120
// typed as the position: the field shows 100.0 with a beep and "ok" puts the ball at the last knot.
TEST_F(ObjAttrsEditorTest, APathPositionOverAHundredIsHeldAtTheLastKnot) {
  std::string shown;
  int32_t beeps = -1;
  bool posShown = false;
  C3dVector at(-1, -1, -1);
  RunEditors(
      [&](CDocWindow& w) {
        auto* path = static_cast<C3dPath*>(C3dPath::Create());
        ASSERT_EQ(w.Model().Elements().Add(path), 0);
        path->SetName("Track path");
        w.RebuildObjectLists(false);
        for (double x : {0.0, 4.0, 8.0}) {
          PathKnot knot;
          knot.Init(C3dVector(x, 0, 0));
          ASSERT_TRUE(path->AppendKnots(knot, 1));
        }
        w.Selection().Clear();
        C3dObject* ball = AttrSphere(w, C3dVector(0, 3, 0), "Ball");
        OpenByCommand();
        CObjAttrsEditor* editor = Editor();
        // The parent menu as the popup builds it, to find the path's item.
        ASSERT_EQ(BuildObjectMenu(editor->ParentMenu(), *editor, w, nullptr), 0);
        CMenuTable* table = editor->ParentMenu().Table();
        ASSERT_NE(table, nullptr);
        int32_t item = 0;
        for (int32_t i = 0; i < table->Count(); ++i)
          if (table->ItemCommand(i) == reinterpret_cast<intptr_t>(path)) item = i + 1;
        ASSERT_GT(item, 0);
        CScriptDriver s = Script();
        s.WaitMs(20).PressAt(*editor, "tab 2").Release().WaitMs(30);
        s.AnswerNext(item).PressAt(*editor, "link text parent").Release().WaitMs(30);
        s.PressAt(*editor, "link check constrain").Release().WaitMs(30);
        s.Then([&, editor](CConsole&) {
          posShown = AttrShown(*editor, "link pos back");
          beeps = headless->Beeps();
        });
        AttrTypeInto(s, editor->PathFields(), 0, "120");
        s.Then([&, editor](CConsole&) {
           CEditField* f = editor->PathFields().Field(0);
           shown = f && f->GetText() ? f->GetText() : "";
           beeps = headless->Beeps() - beeps;
         })
            .PressAt(*editor, "ok")
            .Release()
            .WaitMs(60)
            .Then([&, ball](CConsole&) { at = AttrWorldAt(ball); });
      },
      1200);
  ASSERT_EQ(runResult, 0);
  EXPECT_TRUE(posShown);
  EXPECT_EQ(shown, "100.0");
  EXPECT_EQ(beeps, 1);
  EXPECT_NEAR(at.x, 8.0, 1e-6);
  EXPECT_NEAR(at.y, 0.0, 1e-6);
  EXPECT_NEAR(at.z, 0.0, 1e-6);
}

// One object: its name shown and the origin transform offered; two: the name field empty and the
// origin transform greyed.
TEST_F(ObjAttrsEditorTest, SeveralObjectsLeaveTheNameEmptyAndTheOriginTransformGreyed) {
  struct Case {
    int objects;
    std::string name;
    bool greyed;
  };
  const Case cases[] = {{1, "Ball", false}, {2, "", true}};
  for (const Case& c : cases) {
    EditorProgram program;
    std::string name = "unread";
    bool greyed = !c.greyed;
    program.RunEditors([&](CDocWindow& w) {
      w.Selection().Clear();
      AttrSphere(w, C3dVector(0, 0, 0), "Ball");
      if (c.objects == 2) AttrSphere(w, C3dVector(1, 0, 0), "Rock");
      program.appl.Controller().DoCommand(MakeFourCC("attr"));
      auto* editor = dynamic_cast<CObjAttrsEditor*>(program.appl.Controller().Canvas(kWordObjAttrsEditor));
      ASSERT_NE(editor, nullptr);
      name = AttrFieldText(*editor, 0);
      ASSERT_EQ(editor->BuildHierarchyMenu(), 0);
      ASSERT_NE(editor->HierarchyMenu(), nullptr);
      greyed = editor->HierarchyMenu()->Item(CObjAttrsEditor::kOriginItem - 1).Greyed();
    });
    EXPECT_EQ(name, c.name) << c.objects;
    EXPECT_EQ(greyed, c.greyed) << c.objects;
  }
}

// The coordinates menu's origin transform: the origin fields greyed and blank, the text naming
// the mode; closing goes back to world coordinates.
TEST_F(ObjAttrsEditorTest, TheOriginTransformBlanksTheOriginFieldsUntilTheDialogCloses) {
  std::string modeText, reopenedText;
  std::vector<std::string> originTexts;
  std::vector<bool> originEnabled;
  int32_t modeAfterClose = 0;
  RunEditors(
      [&](CDocWindow& w) {
        w.Selection().Clear();
        AttrSphere(w, C3dVector(1, 2, 3), "Ball");
        OpenByCommand();
        CObjAttrsEditor* editor = Editor();
        CScriptDriver s = Script();
        s.WaitMs(20)
            .AnswerNext(CObjAttrsEditor::kOriginItem)
            .PressAt(*editor, "hierarchy text")
            .Release()
            .WaitMs(30);
        s.Then([&, editor](CConsole&) {
           CElement* e = nullptr;
           editor->FindByName("hierarchy text", &e);
           if (auto* t = dynamic_cast<CTxElement*>(e)) modeText = t->ShownText();
           for (int32_t i = 1; i <= 3; ++i) {
             originTexts.push_back(AttrFieldText(*editor, i));
             originEnabled.push_back(editor->Fields().Field(i)->Enabled());
           }
         })
            .PressAt(*editor, "cancel")
            .Release()
            // The button's flash runs its own polls, which run the script's steps.
            .WaitMs(120)
            .Then([&, editor](CConsole&) {
              modeAfterClose = editor->Record().coordinateMode;
              CElement* e = nullptr;
              editor->FindByName("hierarchy text", &e);
              if (auto* t = dynamic_cast<CTxElement*>(e)) reopenedText = t->ShownText();
            });
      },
      500);
  ASSERT_EQ(runResult, 0);
  EXPECT_EQ(modeText, "Origin Transform");
  EXPECT_EQ(originTexts, std::vector<std::string>({"", "", ""}));
  EXPECT_EQ(originEnabled, std::vector<bool>({false, false, false}));
  EXPECT_EQ(modeAfterClose, CObjAttrs::kWorldCoordinates);
  EXPECT_EQ(reopenedText, "World Coordinates");
}

// A group keeps the lock on (a press cannot switch it off) and shows the greyed show-origin box;
// a single object's lock toggles and its show-origin check is there.
TEST_F(ObjAttrsEditorTest, AGroupKeepsTheLockOnAndGreysShowOrigin) {
  struct Case {
    bool group;
    bool lockAfterPress;
  };
  for (const Case& c : {Case{true, true}, Case{false, true}}) {
    EditorProgram program;
    bool grayed = !c.group, check = c.group, lockOpen = !c.group, lockAfter = !c.lockAfterPress;
    program.RunEditors(
        [&](CDocWindow& w) {
          w.Selection().Clear();
          AttrSphere(w, C3dVector(0, 0, 0), "Ball");
          if (c.group) {
            AttrSphere(w, C3dVector(2, 0, 0), "Rock");
            ASSERT_EQ(w.GroupSelection(), 0);
          }
          program.appl.Controller().DoCommand(MakeFourCC("attr"));
          auto* editor =
              dynamic_cast<CObjAttrsEditor*>(program.appl.Controller().Canvas(kWordObjAttrsEditor));
          ASSERT_NE(editor, nullptr);
          grayed = AttrShown(*editor, "show origin grayed");
          check = AttrShown(*editor, "show origin check");
          lockOpen = editor->State().originOffsetLock;
          program.Script()
              .WaitMs(20)
              .PressAt(*editor, "constrain lock")
              .Release()
              .WaitMs(30)
              .Then([&, editor](CConsole&) {
                lockAfter = editor->State().originOffsetLock && AttrOpacity(*editor, "constrain lock") == 1.0;
              });
        },
        500);
    EXPECT_EQ(grayed, c.group);
    EXPECT_EQ(check, !c.group);
    EXPECT_EQ(lockOpen, c.group) << "reading a group switches the lock on";
    EXPECT_EQ(lockAfter, c.lockAfterPress) << (c.group ? "group" : "single");
  }
}

// The parent menu leaves out the selected objects and their link descendants; the track menu
// only the selected ones.
TEST_F(ObjAttrsEditorTest, TheParentMenuNeverListsASelectedObjectOrADescendant) {
  std::vector<std::string> parents, targets;
  RunEditors(
      [&](CDocWindow& w) {
        w.Selection().Clear();
        C3dObject* mover = AttrSphere(w, C3dVector(0, 0, 0), "Mover");
        C3dObject* child = AttrSphere(w, C3dVector(1, 0, 0), "Child", false);
        C3dObject* grandchild = AttrSphere(w, C3dVector(2, 0, 0), "Grandchild", false);
        AttrSphere(w, C3dVector(3, 0, 0), "Other mover");
        AttrSphere(w, C3dVector(4, 0, 0), "Bystander", false);
        ASSERT_EQ(mover->AttachChild(child), 0);
        ASSERT_EQ(child->AttachChild(grandchild), 0);
        CScriptDriver s = OpenWithLinkMenusBuilt();
        CObjAttrsEditor* editor = Editor();
        s.Then([&, editor](CConsole&) {
          for (auto [menu, out] :
               {std::pair{&editor->ParentMenu(), &parents}, std::pair{&editor->TrackMenu(), &targets}})
            if (CMenuTable* t = menu->Table())
              for (int32_t i = CObjAttrsEditor::kMainCameraItem; i < t->Count(); ++i)
                out->push_back(t->Item(i).Text());
        });
      },
      500);
  ASSERT_EQ(runResult, 0);
  auto has = [](const std::vector<std::string>& v, const char* name) {
    for (const std::string& s : v)
      if (s == name) return true;
    return false;
  };
  EXPECT_TRUE(has(parents, "Bystander"));
  for (const char* excluded : {"Mover", "Child", "Grandchild", "Other mover"})
    EXPECT_FALSE(has(parents, excluded)) << excluded;
  for (const char* listed : {"Bystander", "Child", "Grandchild"}) EXPECT_TRUE(has(targets, listed)) << listed;
  for (const char* excluded : {"Mover", "Other mover"}) EXPECT_FALSE(has(targets, excluded)) << excluded;
}

// Nothing that would close a loop is offered: the main camera as parent while it hangs below the
// selection, an object as target while it tracks the selection.
TEST_F(ObjAttrsEditorTest, TheMenusOfferNothingThatWouldLinkTheSelectionToItself) {
  bool cameraParentGreyed = false, cameraTargetGreyed = false;
  std::vector<std::string> targets;
  RunEditors(
      [&](CDocWindow& w) {
        w.Selection().Clear();
        C3dObject* mover = AttrSphere(w, C3dVector(0, 0, 0), "Mover");
        C3dObject* tracker = AttrSphere(w, C3dVector(1, 0, 0), "Tracker", false);
        AttrSphere(w, C3dVector(4, 0, 0), "Bystander", false);
        C3dObject* camera = w.Camera(CEditedDocument::kMainCamera);
        ASSERT_NE(camera, nullptr);
        ASSERT_EQ(mover->AttachChild(camera), 0);
        ASSERT_EQ(tracker->SetTrackTarget(mover), 0);
        ASSERT_EQ(camera->SetTrackTarget(mover), 0);
        CScriptDriver s = OpenWithLinkMenusBuilt();
        CObjAttrsEditor* editor = Editor();
        s.Then([&, editor](CConsole&) {
          constexpr int32_t camera = CObjAttrsEditor::kMainCameraItem - 1;
          if (CMenuTable* t = editor->ParentMenu().Table(); t && t->Count() > camera)
            cameraParentGreyed = t->Item(camera).Greyed();
          if (CMenuTable* t = editor->TrackMenu().Table()) {
            if (t->Count() > camera) cameraTargetGreyed = t->Item(camera).Greyed();
            for (int32_t i = CObjAttrsEditor::kMainCameraItem; i < t->Count(); ++i)
              targets.push_back(t->Item(i).Text());
          }
        });
      },
      500);
  ASSERT_EQ(runResult, 0);
  EXPECT_TRUE(cameraParentGreyed) << "the main camera below the selection is offered as its parent";
  EXPECT_TRUE(cameraTargetGreyed) << "the main camera tracking the selection is offered as its target";
  auto has = [&](const char* name) {
    return std::find(targets.begin(), targets.end(), name) != targets.end();
  };
  EXPECT_TRUE(has("Bystander"));
  EXPECT_FALSE(has("Tracker")) << "an object tracking the selection is offered as its target";
}

// Opened from a chiclet at a point of the desktop, the dialog goes 15 right and 5 below the
// pointer, pushed back inside the console near its edges.
TEST_F(ObjAttrsEditorTest, OpenedAtThePointerItStaysInsideTheConsole) {
  struct Case {
    QPoint pointer;
    QPoint topLeft;  // -1: against the far edge
  };
  const Case cases[] = {
      {{100, 200}, {115, 205}}, {{1020, 760}, {-1, -1}}, {{0, 0}, {15, 5}}, {{1023, 0}, {-1, 5}}};
  for (const Case& c : cases) {
    EditorProgram program;
    QRect at{};
    bool shown = false;
    int32_t level = -1;
    program.RunEditors([&](CDocWindow& w) {
      w.Selection().Clear();
      AttrSphere(w, C3dVector(0, 0, 0), "Ball");
      program.Script().MoveTo(c.pointer).WaitMs(20).Then([&](CConsole&) {
        auto* editor = dynamic_cast<CObjAttrsEditor*>(program.appl.Controller().Canvas(kWordObjAttrsEditor));
        ASSERT_NE(editor, nullptr);
        CElementMessage m(CElementMessage::kUsed, CObjAttrsEditor::kCanvasName, nullptr, "doc image", 0);
        EXPECT_EQ(editor->HandleElementMessage(m), 26);
        at = editor->Location();
        shown = editor->Visible();
        level = program.Level();
      });
    });
    const int32_t width = at.Width(), height = at.Height();
    EXPECT_TRUE(shown);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(at.left, c.topLeft.x < 0 ? 1024 - width : c.topLeft.x) << c.pointer.x << "," << c.pointer.y;
    EXPECT_EQ(at.top, c.topLeft.y < 0 ? 768 - height : c.topLeft.y) << c.pointer.x << "," << c.pointer.y;
  }
}

}  // namespace
