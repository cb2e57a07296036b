// The transform editor in the running program: opened by the edit palette's "3d transformation"
// message, values typed into its fields, applied by Return ("ok") to the selection of small
// scenes of spheres, with one undo, auto-key, groups, hidden objects and a key that fails.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "EditorFixture.h"
#include "app/TextEditFocus.h"
#include "app/widgets/CEditField.h"
#include "editors/CTransformEditor.h"
#include "objects/C3dSphere.h"
#include "quorl/QuorlResults.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"

namespace {

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

// A sphere whose keys cannot be set: the error of a track that cannot grow.
class UnkeyableSphere : public C3dSphere {
 public:
  int32_t KeyPendingTransform(double, bool&, bool) override { return kResultOutOfMemory; }
};

struct Placement {
  C3dVector position, degrees, size;
};

Placement PlacementOf(C3dObject& o) {
  Placement p;
  o.GetWorldPosition(p.position);
  o.GetWorldRotation(p.degrees);
  p.degrees = C3dVector(p.degrees.x * kDegrees, p.degrees.y * kDegrees, p.degrees.z * kDegrees);
  o.GetSize(p.size);
  return p;
}

C3dVector CentreOf(C3dObject& o) {
  const C3dBox& b = o.GetWorldBounds();
  return C3dVector((b.min.x + b.max.x) * 0.5, (b.min.y + b.max.y) * 0.5, (b.min.z + b.max.z) * 0.5);
}

void ExpectNear(const C3dVector& got, const C3dVector& want, const std::string& what, double eps = 1e-6) {
  EXPECT_NEAR(got.x, want.x, eps) << what;
  EXPECT_NEAR(got.y, want.y, eps) << what;
  EXPECT_NEAR(got.z, want.z, eps) << what;
}

using Typed = std::vector<std::pair<const char*, const char*>>;

class TransformProgram : public EditorProgram {
 public:
  CTransformEditor* Editor() { return Dialog<CTransformEditor>(kWordTransformEditor); }

  // A sphere added to the document at a point, selected with the others.
  C3dObject* AddSphere(CDocWindow& w, const C3dVector& at, C3dObject* made = nullptr) {
    C3dObject* sphere = made ? made : C3dSphere::Create();
    if (!sphere || w.Model().Elements().Add(sphere) != 0) return nullptr;
    sphere->SetWorldPosition(at);
    w.RebuildObjectLists(true);
    w.Selection().Add(sphere, false);
    return sphere;
  }
  // What the edit palette sends for one of its groups (0 scale, 1 rotate, 2 offset).
  void OpenFromPalette(int32_t group) {
    CElementMessage m(CElementMessage::kUsed, "3d transformation", nullptr, "edit palette",
                      CElementMessage::kBroadcast);
    m.data[0] = group;
    appl.Controller().Function().Broadcast(m);
  }
  CEditField* Field(const char* name) {
    CElement* e = nullptr;
    Editor()->FindByName(name, &e);
    return ElementEditField(e);
  }
  // Clicks into each field, selects its text and types the new one.
  void Type(CScriptDriver& s, const Typed& typed) {
    for (const auto& [name, text] : typed) {
      s.PressAt(*Editor(), name).Release().WaitMs(20).Then([this, name = name](CConsole&) {
        Field(name)->SetSelection(0, CEditField::kSelectAll);
      });
      for (const char* c = text; *c; ++c) {
        const int32_t vk = *c == '.' ? 190 : *c == '-' ? 189 : int32_t(*c);
        s.Key(vk, uint32_t(*c)).WaitMs(5);
      }
    }
  }
  int32_t Beeps() { return headless->Beeps(); }
};

// Each row types its values, presses Return and then undoes: the two visible selected spheres
// take the change, the hidden one never, and one undo puts both back.
TEST(TransformEditor, OkTransformsTheSelectionAndOneUndoRestoresIt) {
  struct Row {
    const char* what;
    Typed typed;
    C3dVector move, turnDegrees, sizeFactor;
  };
  const Row rows[] = {
      {"offset x 10.24 is one model unit", {{"offset x", "10.24"}}, {1, 0, 0}, {0, 0, 0}, {1, 1, 1}},
      {"offsets on every axis",
       {{"offset y", "-20.48"}, {"offset z", "5.12"}},
       {0, -2, 0.5},
       {0, 0, 0},
       {1, 1, 1}},
      {"rotate y 90 adds a quarter turn", {{"rotate y", "90"}}, {0, 0, 0}, {0, 90, 0}, {1, 1, 1}},
      {"rotate x and z", {{"rotate x", "30"}, {"rotate z", "-45"}}, {0, 0, 0}, {30, 0, -45}, {1, 1, 1}},
      {"scale 50, 100, 200", {{"scale x", "50"}, {"scale z", "200"}}, {0, 0, 0}, {0, 0, 0}, {0.5, 1, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TransformProgram program;
    std::vector<Placement> before, after, undone;
    std::vector<C3dObject*> objects;
    bool closed = false;
    program.RunEditors(
        [&](CDocWindow& w) {
          w.Selection().Clear();
          objects = {program.AddSphere(w, {0, 0, 0}), program.AddSphere(w, {3, 1, -2}),
                     program.AddSphere(w, {-4, 2, 1})};
          ASSERT_TRUE(objects[0] && objects[1] && objects[2]);
          objects[2]->SetFlags(C3dObject::kInactive, true);  // hidden, still selected
          ASSERT_GE(w.ObjectTable().IndexOf(objects[2]), 0);
          for (C3dObject* o : objects) before.push_back(PlacementOf(*o));
          program.OpenFromPalette(CTransformEditor::kGroupOffset);
          ASSERT_TRUE(program.Editor() && program.Editor()->Visible());
          CScriptDriver s = program.Script();
          program.Type(s, row.typed);
          s.Key(kVkReturn, '\r').WaitMs(100).Then([&](CConsole&) {
            closed = !program.Editor()->Visible() && program.Level() == 0;
            for (C3dObject* o : objects) after.push_back(PlacementOf(*o));
            program.appl.Controller().DoCommand(MakeFourCC("undo"));
            for (C3dObject* o : objects) undone.push_back(PlacementOf(*o));
          });
        },
        1500);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_TRUE(closed);
    for (size_t i = 0; i < 2; ++i) {
      const Placement &b = before[i], &a = after[i];
      ExpectNear(a.position, b.position + row.move, "position");
      ExpectNear(a.degrees, b.degrees + row.turnDegrees, "rotation", 1e-4);
      ExpectNear(
          a.size,
          C3dVector(b.size.x * row.sizeFactor.x, b.size.y * row.sizeFactor.y, b.size.z * row.sizeFactor.z),
          "size");
      ExpectNear(undone[i].position, b.position, "position after undo");
      ExpectNear(undone[i].degrees, b.degrees, "rotation after undo", 1e-4);
      ExpectNear(undone[i].size, b.size, "size after undo");
    }
    ExpectNear(after[2].position, before[2].position, "the hidden sphere's position");
    ExpectNear(after[2].degrees, before[2].degrees, "the hidden sphere's rotation", 1e-4);
    ExpectNear(after[2].size, before[2].size, "the hidden sphere's size");
  }
}

// A typed value beyond its group's range is held at the limit, shown selected, with a beep.
// The value is taken as typed and held to its range when the field is left (Tab): digits typed on
// past the limit must not replace a value already held (2000000 once left "0").
TEST(TransformEditor, ATypedValueBeyondItsRangeIsHeldAtTheLimitWithABeep) {
  struct Row {
    const char* field;
    const char* typed;
    const char* shown;
    double stored;
    bool beeps;
  };
  const Row rows[] = {
      {"scale x", "200000", "99999", 99999, true},    {"offset y", "-123456", "-99999", -99999, true},
      {"rotate z", "1000", "999", 999, true},         {"rotate x", "-999", "-999", -999, false},
      {"offset x", "99999999", "99999", 99999, true}, {"scale z", "2000000", "99999", 99999, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    TransformProgram program;
    std::string shown;
    double stored = 0;
    int32_t beeps = -1;
    program.RunEditors(
        [&](CDocWindow&) {
          program.OpenFromPalette(CTransformEditor::kGroupScale);
          ASSERT_TRUE(program.Editor());
          const int32_t beepsBefore = program.Beeps();
          CScriptDriver s = program.Script();
          program.Type(s, {{row.field, row.typed}});
          s.Key(kVkTab, 9).WaitMs(20).Then([&, beepsBefore](CConsole&) {
            shown = program.Field(row.field)->GetText();
            beeps = program.Beeps() - beepsBefore;
            for (int32_t i = 0; i < CTransformEditor::kValueCount; ++i)
              if (std::string(CTransformEditor::kFieldNames[i]) == row.field)
                stored = program.Editor()->Value(i);
          });
        },
        800);
    EXPECT_EQ(shown, row.shown);
    EXPECT_EQ(stored, row.stored);
    EXPECT_EQ(beeps > 0, row.beeps) << beeps;
  }
}

// The palette's group picks the field focused first; every opening starts from 0 / 0 / 100.
TEST(TransformEditor, TheGroupFocusesItsFirstFieldAndEveryOpeningStartsAfresh) {
  TransformProgram program;
  std::vector<std::string> focused;
  std::vector<std::string> shownAfterReopen;
  int32_t levelOpen = -1;
  program.RunEditors(
      [&](CDocWindow&) {
        CScriptDriver s = program.Script();
        for (int32_t group : {1, 0, 2}) {
          s.Then([&, group](CConsole&) {
            program.OpenFromPalette(group);
            levelOpen = program.Level();
            for (const char* name : CTransformEditor::kFieldNames)
              if (program.Field(name)->Focused()) focused.emplace_back(name);
          });
          program.Type(s, {{"offset x", "7"}, {"scale y", "3"}});
          s.Key(kVkEscape, 27).WaitMs(100);
        }
        s.Then([&](CConsole&) {
          program.OpenFromPalette(2);
          for (const char* name : CTransformEditor::kFieldNames)
            shownAfterReopen.push_back(program.Field(name)->GetText());
        });
      },
      2000);
  EXPECT_EQ(focused, (std::vector<std::string>{"rotate x", "scale x", "offset x"}));
  EXPECT_EQ(levelOpen, 1);
  EXPECT_EQ(shownAfterReopen, (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "100", "100", "100"}));
}

// A group moves so that the centre of its bounds goes by the offset, also when its pivot lies
// off that centre.
TEST(TransformEditor, AGroupMovesFromTheCentreOfItsBounds) {
  for (bool pivotOffCentre : {false, true}) {
    SCOPED_TRACE(pivotOffCentre ? "pivot off the centre" : "pivot at the centre");
    TransformProgram program;
    C3dVector centreBefore, centreAfter, memberBefore, memberAfter;
    bool grouped = false;
    program.RunEditors(
        [&](CDocWindow& w) {
          w.Selection().Clear();
          C3dObject* a = program.AddSphere(w, {0, 0, 0});
          C3dObject* b = program.AddSphere(w, {4, 2, 0});
          ASSERT_TRUE(a && b);
          C3dObject* group = nullptr;
          ASSERT_EQ(w.GroupSelection(&group), 0);
          ASSERT_TRUE(group && group->IsGroup());
          grouped = true;
          if (pivotOffCentre) {
            ASSERT_EQ(group->MoveOrigin(C3dVector(5, -3, 2), w.Model().Clock().documentTime), 0);
          }
          w.Selection().Clear();
          w.Selection().Add(group, true);
          centreBefore = CentreOf(*group);
          a->GetWorldPosition(memberBefore);
          program.OpenFromPalette(CTransformEditor::kGroupOffset);
          CScriptDriver s = program.Script();
          program.Type(s, {{"offset x", "10.24"}, {"offset z", "-10.24"}});
          s.Key(kVkReturn, '\r').WaitMs(100).Then([&, group, a](CConsole&) {
            centreAfter = CentreOf(*group);
            a->GetWorldPosition(memberAfter);
          });
        },
        1200);
    ASSERT_TRUE(grouped);
    ExpectNear(centreAfter, centreBefore + C3dVector(1, 0, -1), "the group's centre");
    ExpectNear(memberAfter, memberBefore + C3dVector(1, 0, -1), "a member");
  }
}

// With auto-key on, "ok" keys position, rotation and size of each changed object at the current
// time, grows the duration and announces the key; with it off, none of that happens.
TEST(TransformEditor, AutoKeyKeysTheTransformAndOnlyThenGrowsTheDuration) {
  for (bool autoKey : {true, false}) {
    SCOPED_TRACE(autoKey ? "auto-key on" : "auto-key off");
    TransformProgram program;
    std::vector<bool> keyed;
    double durationBefore = 0, durationAfter = 0;
    size_t addedKeys = 99;
    program.RunEditors(
        [&](CDocWindow& w) {
          CTimeContext& clock = w.Model().Clock();
          clock.autoKey = autoKey;
          w.Selection().Clear();
          std::vector<C3dObject*> objects = {program.AddSphere(w, {0, 0, 0}),
                                             program.AddSphere(w, {2, 0, 0})};
          clock.SetDuration(2.0, false);
          clock.SetTime(6.0);
          durationBefore = clock.documentDuration;
          const size_t addedBefore = program.SeenOf("time palette").size();
          program.OpenFromPalette(CTransformEditor::kGroupOffset);
          CScriptDriver s = program.Script();
          program.Type(s, {{"offset x", "20"}, {"rotate z", "15"}, {"scale y", "150"}});
          s.Key(kVkReturn, '\r').WaitMs(100).Then([&, objects, addedBefore](CConsole&) {
            durationAfter = w.Model().Clock().documentDuration;
            std::vector<std::string> seen = program.SeenOf("time palette");
            addedKeys = 0;
            for (size_t i = addedBefore; i < seen.size(); ++i) addedKeys += seen[i] == "added key";
            for (C3dObject* o : objects)
              for (int32_t p : {C3dObject::kParamPosition, C3dObject::kParamOrient, C3dObject::kParamScale}) {
                CAnimTrack* track = o->Tracks().GetTrack(p);
                keyed.push_back(track && track->HasKeyAt(6.0));
              }
          });
        },
        1500);
    EXPECT_EQ(keyed, std::vector<bool>(6, autoKey));
    if (autoKey) {
      EXPECT_LT(durationBefore, 6.0);
      EXPECT_GE(durationAfter, 6.0 - 1e-9);
      EXPECT_EQ(addedKeys, 1u);
    } else {
      EXPECT_EQ(durationAfter, durationBefore);
      EXPECT_EQ(addedKeys, 0u);
    }
  }
}

// A key that cannot be set on the second of three spheres: the walk stops there, what was changed
// keeps one undo action, and the error is told.
TEST(TransformEditor, AnErrorKeepsTheUndoOfWhatWasChangedAndIsTold) {
  TransformProgram program;
  std::vector<C3dVector> after, undone;
  std::vector<int32_t> told;
  program.RunEditors(
      [&](CDocWindow& w) {
        w.Model().Clock().autoKey = true;
        w.Selection().Clear();
        std::vector<C3dObject*> objects = {program.AddSphere(w, {0, 0, 0}),
                                           program.AddSphere(w, {3, 0, 0}, new UnkeyableSphere),
                                           program.AddSphere(w, {6, 0, 0})};
        ASSERT_TRUE(objects[0] && objects[1] && objects[2]);
        ASSERT_LT(w.ObjectTable().IndexOf(objects[0]), w.ObjectTable().IndexOf(objects[1]));
        ASSERT_LT(w.ObjectTable().IndexOf(objects[1]), w.ObjectTable().IndexOf(objects[2]));
        program.OpenFromPalette(CTransformEditor::kGroupOffset);
        CScriptDriver s = program.Script();
        program.Type(s, {{"offset y", "10.24"}});
        s.Key(kVkReturn, '\r').WaitMs(100).Then([&, objects](CConsole&) {
          told = program.appl.Loop().Told();
          for (C3dObject* o : objects) {
            C3dVector p;
            o->GetWorldPosition(p);
            after.push_back(p);
          }
          program.appl.Controller().DoCommand(MakeFourCC("undo"));
          for (C3dObject* o : objects) {
            C3dVector p;
            o->GetWorldPosition(p);
            undone.push_back(p);
          }
        });
      },
      1200);
  ASSERT_EQ(after.size(), 3u);
  ExpectNear(after[0], {0, 1, 0}, "the first moved");
  ExpectNear(after[1], {3, 1, 0}, "the second moved before its key failed");
  ExpectNear(after[2], {6, 0, 0}, "the third was not reached");
  ExpectNear(undone[0], {0, 0, 0}, "the first after undo");
  ExpectNear(undone[1], {3, 0, 0}, "the second after undo");
  EXPECT_EQ(told, std::vector<int32_t>{kResultOutOfMemory});
}

// Arrows step the focused field by the modifiers and the step is stored as typed; Tab moves on.
TEST(TransformEditor, ArrowStepsAreStoredLikeTypedValues) {
  struct Step {
    int32_t key;
    uint32_t mods;
    int32_t index;  // the value that changes
    double expected;
  };
  const uint32_t ctrl = kModControl, shift = kModShift, alt = kModOption;
  const Step steps[] = {{kVkUp, ctrl, 0, 5.12}, {kVkUp, ctrl | shift, 0, 15.36},
                        {kVkTab, 0, 1, 0},      {kVkDown, shift, 1, -10},
                        {kVkTab, 0, 2, 0},      {kVkTab, 0, 3, 0},
                        {kVkUp, alt, 3, 0.1},   {kVkDown, ctrl, 3, -0.9}};
  TransformProgram program;
  std::vector<double> got;
  program.RunEditors(
      [&](CDocWindow&) {
        program.OpenFromPalette(CTransformEditor::kGroupOffset);
        ASSERT_TRUE(program.Editor());
        CScriptDriver s = program.Script();
        for (const Step& step : steps) {
          s.Key(step.key, step.key == kVkTab ? 9u : 0u, step.mods).WaitMs(20).Then([&, step](CConsole&) {
            got.push_back(program.Editor()->Value(step.index));
          });
        }
      },
      800);
  ASSERT_EQ(got.size(), std::size(steps));
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], steps[i].expected, 1e-6) << "step " << i;
}

// "edit 3dtrans" sent by another canvas brings the dialog up a modal level higher; one from the
// dialog's own group or a hidden dialog's own buttons are not taken.
TEST(TransformEditor, ARequestFromElsewhereBringsItUp) {
  TransformProgram program;
  int32_t answer = -1, ownAnswer = -1, hiddenOk = -1, level = -1;
  bool shown = false;
  program.RunEditors([&](CDocWindow&) {
    CTransformEditor* editor = program.Editor();
    ASSERT_TRUE(editor && editor->EnsureSetUp() == 0);
    CElementMessage ok(CElementMessage::kUsed, "ok", nullptr, CTransformEditor::kCanvasName, 0);
    hiddenOk = editor->HandleElementMessage(ok);
    CElementMessage own(CElementMessage::kUsed, CTransformEditor::kCanvasName, nullptr,
                        CTransformEditor::kCanvasName, 0);
    ownAnswer = editor->HandleElementMessage(own);
    CElementMessage request(CElementMessage::kUsed, CTransformEditor::kCanvasName, nullptr, "doc window", 0);
    answer = editor->HandleElementMessage(request);
    shown = editor->Visible();
    level = program.Level();
  });
  EXPECT_EQ(hiddenOk, 0);
  EXPECT_EQ(ownAnswer, 0);
  EXPECT_EQ(answer, kResultHandled);
  EXPECT_TRUE(shown);
  EXPECT_EQ(level, 1);
}

// A dialog opened without the program's window (here none; a replaced document alike) applies to
// the program's current one.
TEST(TransformEditor, ApplyReachesTheProgramsCurrentDocumentWindow) {
  TransformProgram program;
  C3dVector moved;
  program.RunEditors(
      [&](CDocWindow& w) {
        w.Selection().Clear();
        C3dObject* sphere = program.AddSphere(w, {0, 0, 0});
        ASSERT_TRUE(sphere);
        CTransformEditor* editor = program.Editor();
        ASSERT_TRUE(editor && editor->EnsureSetUp() == 0);
        editor->Open(CTransformEditor::kGroupOffset, nullptr);
        editor->BringUpModal(false);
        CScriptDriver s = program.Script();
        program.Type(s, {{"offset z", "10.24"}});
        s.Key(kVkReturn, '\r').WaitMs(100).Then([&, sphere](CConsole&) { sphere->GetWorldPosition(moved); });
      },
      800);
  ExpectNear(moved, {0, 0, 1}, "the sphere of the current window");
}

}  // namespace
