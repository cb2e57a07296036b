// The replicate dialog in the running program: opened by the 'mrep' command on the selection of
// small scenes of spheres, its fields typed and stepped with the arrows, and "ok" making the
// copies through the document window.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "EditorFixture.h"
#include "app/TextEditFocus.h"
#include "app/widgets/CEditField.h"
#include "editors/CReplicateDialog.h"
#include "objects/C3dSphere.h"
#include "quorl/QuorlResults.h"

namespace {

constexpr double kReplicateDegrees = 180.0 / 3.14159265358979323846;

// A sphere that cannot be copied, as when memory runs out.
class ReplicateUncopyableSphere : public C3dSphere {
 public:
  C3dObject* Clone(CElementTable*, bool, bool, bool) override { return nullptr; }
};

using ReplicateTyped = std::vector<std::pair<const char*, const char*>>;

class ReplicateProgram : public EditorProgram {
 public:
  CReplicateDialog* Dialog() { return EditorProgram::Dialog<CReplicateDialog>(kWordReplicate); }
  int32_t Beeps() { return headless->Beeps(); }
  void Open() { appl.Controller().DoCommand(MakeFourCC("mrep")); }
  C3dObject* AddSphere(CDocWindow& w, const C3dVector& at, C3dObject* made = nullptr) {
    C3dObject* sphere = made ? made : C3dSphere::Create();
    if (!sphere || w.Model().Elements().Add(sphere) != 0) return nullptr;
    sphere->SetWorldPosition(at);
    w.RebuildObjectLists(true);
    w.Selection().Add(sphere, false);
    return sphere;
  }
  CEditField* Field(const char* name) {
    CElement* e = nullptr;
    Dialog()->FindByName(name, &e);
    return ElementEditField(e);
  }
  void Type(CScriptDriver& s, const ReplicateTyped& typed) {
    for (const auto& [name, text] : typed) {
      s.PressAt(*Dialog(), name).Release().WaitMs(20).Then([this, name = name](CConsole&) {
        Field(name)->SetSelection(0, CEditField::kSelectAll);
      });
      for (const char* c = text; *c; ++c) {
        const int32_t vk = *c == '.' ? 190 : *c == '-' ? 189 : int32_t(*c);
        s.Key(vk, uint32_t(*c)).WaitMs(40);
      }
    }
    s.WaitMs(20);
  }
};

// A value typed out of its range is held to it (a scale below the smallest to 0); the field keeps
// what was typed until it is left, then shows the held value with a beep. One inside is kept as
// typed, a fraction included.
TEST(ReplicateDialog, ATypedValueOutOfItsRangeIsHeldWithABeepWhenTheFieldIsLeft) {
  struct Row {
    const char *field, *typed;
    double stored;
    const char* shown;
    bool beeps;
  };
  const Row rows[] = {{"quanity", "1000", 999, "999", true},
                      {"quanity", "-5", 0, "0", true},
                      {"scale x", "0", 0, "0", true},
                      {"scale x", "0.5", 0.5, "0.5", false},
                      {"scale y", "250", 250, "250", false},
                      {"offset z", "-100000", -99999, "-99999", true},
                      {"rotate x", "-999", -999, "-999", false},
                      {"rotate y", "-1000", -999, "-999", true},
                      {"quanity", "12", 12, "12", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.field) + " " + row.typed);
    ReplicateProgram program;
    double stored = -1;
    std::string typed, shown;
    int32_t beepsTyping = -1, beeps = 0, before = 0;
    program.RunEditors(
        [&](CDocWindow&) {
          program.Open();
          ASSERT_TRUE(program.Dialog() && program.Dialog()->Visible());
          CScriptDriver s = program.Script();
          s.Then([&](CConsole&) { before = program.Beeps(); });
          program.Type(s, {{row.field, row.typed}});
          s.Then([&](CConsole&) {
            typed = program.Field(row.field)->GetText();
            beepsTyping = program.Beeps() - before;
          });
          s.Key(kVkTab, 9).WaitMs(40).Then([&](CConsole&) {
            for (int32_t i = 0; i < CReplicateDialog::kValueCount; ++i)
              if (std::string(CReplicateDialog::kFieldNames[i]) == row.field)
                stored = program.Dialog()->Value(i);
            shown = program.Field(row.field)->GetText();
            beeps = program.Beeps() - before;
          });
        },
        800);
    EXPECT_EQ(typed, row.typed) << "nothing is rewritten while it is typed";
    EXPECT_EQ(beepsTyping, 0);
    EXPECT_DOUBLE_EQ(stored, row.stored);
    EXPECT_EQ(shown, row.shown);
    EXPECT_EQ(beeps > 0, row.beeps) << beeps;
  }
}

// Values that arrive whole (pasted, or stepped), as their field is left: a scale below the smallest
// becomes 0, never the smallest; a fraction of a copy is dropped.
TEST(ReplicateDialog, AStoredValueFollowsTheRangeRule) {
  struct Row {
    int32_t index;
    double value, stored;
    bool beeps;
  };
  const Row rows[] = {{CReplicateDialog::kScaleX, 0.0005, 0, true},
                      {CReplicateDialog::kScaleX + 2, 0.001, 0.001f, false},
                      {CReplicateDialog::kScaleX + 1, 12345.6, 9999, true},
                      {CReplicateDialog::kCopies, 2.7, 2, false},
                      {CReplicateDialog::kOffsetX + 1, -5.12, -5.12f, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(CReplicateDialog::kFieldNames[row.index]);
    ReplicateProgram program;
    double stored = -1;
    int32_t beeps = 0;
    program.RunEditors(
        [&](CDocWindow&) {
          program.Open();
          ASSERT_TRUE(program.Dialog());
          const int32_t before = program.Beeps();
          program.Dialog()->StoreValue(CReplicateDialog::kFieldNames[row.index], row.value, true);
          stored = program.Dialog()->Value(row.index);
          beeps = program.Beeps() - before;
        },
        100);
    EXPECT_EQ(stored, row.stored);
    EXPECT_EQ(beeps, row.beeps ? 1 : 0);
  }
}

// Opening takes the step from the selected object's placement; opening again with nothing
// selected keeps what the dialog held, typed values included.
TEST(ReplicateDialog, OpeningLoadsTheSelectionAndKeepsTheValuesWithoutOne) {
  ReplicateProgram program;
  std::vector<double> loaded, kept;
  bool flagOn = false, flagOff = true;
  program.RunEditors(
      [&](CDocWindow& w) {
        w.Selection().Clear();
        C3dObject* sphere = program.AddSphere(w, {0, 0, 0});
        ASSERT_NE(sphere, nullptr);
        // Turned first: the turn is about the centre, then the pivot goes where it is put.
        sphere->SetWorldRotation(C3dVector(0, 30 / kReplicateDegrees, 0));
        sphere->SetWorldPosition(C3dVector(1, 2, -3));
        program.Open();
        ASSERT_TRUE(program.Dialog() && program.Dialog()->Visible());
        const auto& v = program.Dialog()->Values();
        loaded.assign(v.begin(), v.end());
        CScriptDriver s = program.Script();
        program.Type(s, {{"quanity", "7"}, {"scale y", "50"}});
        s.PressAt(*program.Dialog(), CReplicateDialog::kScaleTranslationCheck).Release().WaitMs(40);
        s.Then([&](CConsole&) { flagOn = program.Dialog()->ScaleTranslation(); });
        s.PressAt(*program.Dialog(), CReplicateDialog::kScaleTranslationCheck).Release().WaitMs(40);
        s.Then([&](CConsole&) { flagOff = program.Dialog()->ScaleTranslation(); });
        s.Key(kVkEscape, 27).WaitMs(60).Then([&](CConsole&) {
          ASSERT_FALSE(program.Dialog()->Visible());
          w.Selection().Clear();
          program.Open();
          const auto& again = program.Dialog()->Values();
          kept.assign(again.begin(), again.end());
        });
      },
      1000);
  ASSERT_EQ(loaded.size(), size_t(CReplicateDialog::kValueCount));
  const std::vector<double> want = {1, 10.24, 20.48, -30.72, 0, 30, 0, 100, 100, 100};
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_NEAR(loaded[i], want[i], 1e-4) << CReplicateDialog::kFieldNames[i];
  ASSERT_EQ(kept.size(), want.size());
  std::vector<double> typed = want;
  typed[0] = 7, typed[8] = 50;
  for (size_t i = 0; i < typed.size(); ++i)
    EXPECT_NEAR(kept[i], typed[i], 1e-4) << CReplicateDialog::kFieldNames[i];
  EXPECT_TRUE(flagOn);
  EXPECT_FALSE(flagOff);
}

// The arrows step the focused field: an offset by 5.12 (half a model unit) with the command
// modifier, by 1 without; a count by 1.
TEST(ReplicateDialog, TheArrowsStepTheFocusedField) {
  struct Row {
    const char* field;
    int32_t key;
    uint32_t modifiers;
    double change;
  };
  const Row rows[] = {{"offset x", kVkUp, kModCommand, 5.12},
                      {"offset z", kVkDown, kModCommand, -5.12},
                      {"offset y", kVkUp, 0, 1},
                      {"quanity", kVkUp, 0, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    ReplicateProgram program;
    double before = 0, after = 0;
    program.RunEditors(
        [&](CDocWindow& w) {
          w.Selection().Clear();
          program.Open();
          ASSERT_TRUE(program.Dialog() && program.Dialog()->Visible());
          int32_t index = 0;
          for (int32_t i = 0; i < CReplicateDialog::kValueCount; ++i)
            if (std::string(CReplicateDialog::kFieldNames[i]) == row.field) index = i;
          before = program.Dialog()->Value(index);
          CScriptDriver s = program.Script();
          s.PressAt(*program.Dialog(), row.field).Release().WaitMs(20);
          s.Key(row.key, 0, row.modifiers).WaitMs(40).Then([&, index](CConsole&) {
            after = program.Dialog()->Value(index);
          });
        },
        600);
    EXPECT_NEAR(after - before, row.change, 1e-5);
  }
}

// "ok" makes the copies: the offset in model units (10.24 shown is one), the scale as a factor,
// the turn in degrees, each copy from the one before.
TEST(ReplicateDialog, OkMakesTheCopiesByTheStep) {
  struct Row {
    const char* what;
    ReplicateTyped typed;
    size_t copies;
    std::vector<double> xs;         // each copy's centre along x, in order
    std::vector<double> sizeRatio;  // each copy's size over the sphere's
    double lastTurnDegrees;         // the last copy's turn about z
  };
  const Row rows[] = {
      {"offset and scale",
       {{"quanity", "2"}, {"offset x", "10.24"}, {"scale x", "50"}, {"scale y", "50"}, {"scale z", "50"}},
       2,
       {1, 1.5},
       {0.5, 0.25},
       0},
      {"a turn", {{"quanity", "2"}, {"rotate z", "30"}}, 2, {0, 0}, {1, 1}, 60},
      {"no copies", {{"quanity", "0"}}, 0, {}, {}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ReplicateProgram program;
    std::vector<C3dVector> centres, sizes, turns;
    C3dVector size0;
    bool closed = false;
    uint32_t objectsBefore = 0, objectsAfter = 0;
    std::vector<int32_t> told;
    program.RunEditors(
        [&](CDocWindow& w) {
          w.Selection().Clear();
          C3dObject* sphere = program.AddSphere(w, {0, 0, 0});
          ASSERT_NE(sphere, nullptr);
          sphere->GetSize(size0);
          objectsBefore = w.ObjectTable().Count();
          program.Open();
          ASSERT_TRUE(program.Dialog() && program.Dialog()->Visible());
          CScriptDriver s = program.Script();
          program.Type(s, row.typed);
          s.Key(kVkReturn, '\r').WaitMs(150).Then([&](CConsole&) {
            closed = !program.Dialog()->Visible() && program.Level() == 0;
            objectsAfter = w.ObjectTable().Count();
            uint32_t cursor = 0;
            while (C3dObject* copy = w.Selection().Next(cursor)) {
              const C3dBox& b = copy->GetWorldBounds();
              centres.push_back((b.min + b.max) * 0.5);
              C3dVector size, turn;
              copy->GetSize(size);
              copy->GetWorldRotation(turn);
              sizes.push_back(size);
              turns.push_back(turn);
            }
            told = program.appl.Loop().Told();
          });
        },
        1200);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(objectsAfter - objectsBefore, row.copies);
    if (row.copies == 0) continue;
    ASSERT_EQ(centres.size(), row.copies);
    for (size_t i = 0; i < row.copies; ++i) {
      EXPECT_NEAR(centres[i].x, row.xs[i], 1e-4) << i;
      EXPECT_NEAR(sizes[i].x / size0.x, row.sizeRatio[i], 1e-4) << i;
    }
    EXPECT_NEAR(turns.back().z * kReplicateDegrees, row.lastTurnDegrees, 1e-3);
  }
}

// The step the values give: the offset in model units, a unit quaternion of the turn, factors.
TEST(ReplicateDialog, TheStepConvertsInterfaceUnits) {
  std::array<double, CReplicateDialog::kValueCount> values = {3, 10.24, -5.12, 102.4, 0, 0, 90, 50, 100, 250};
  const CReplicateParams step = CReplicateDialog::StepOf(values);
  EXPECT_NEAR(step.offset.x, 1.0, 1e-12);
  EXPECT_NEAR(step.offset.y, -0.5, 1e-12);
  EXPECT_NEAR(step.offset.z, 10.0, 1e-12);
  EXPECT_EQ(step.offset.fourth, -1.0f);
  EXPECT_EQ(step.offset.tension, 0.0f);
  C3dVector euler;
  C3dQuaternion::GetEuler(step.rotation, euler);
  EXPECT_NEAR(euler.z * kReplicateDegrees, 90, 1e-4);
  EXPECT_NEAR(euler.x, 0, 1e-6);
  const double length = std::sqrt(step.rotation.w * step.rotation.w + step.rotation.x * step.rotation.x +
                                  step.rotation.y * step.rotation.y + step.rotation.z * step.rotation.z);
  EXPECT_NEAR(length, 1.0, 1e-9);
  EXPECT_DOUBLE_EQ(step.scale[0], 0.5);
  EXPECT_DOUBLE_EQ(step.scale[1], 1.0);
  EXPECT_DOUBLE_EQ(step.scale[2], 2.5);
}

// A replication that fails is told once the dialog is down, and leaves no copy behind.
TEST(ReplicateDialog, AFailedReplicationIsTold) {
  ReplicateProgram program;
  std::vector<int32_t> told;
  uint32_t objectsBefore = 0, objectsAfter = 0;
  bool closed = false;
  program.RunEditors(
      [&](CDocWindow& w) {
        w.Selection().Clear();
        ASSERT_NE(program.AddSphere(w, {0, 0, 0}, new ReplicateUncopyableSphere), nullptr);
        objectsBefore = w.ObjectTable().Count();
        program.Open();
        ASSERT_TRUE(program.Dialog() && program.Dialog()->Visible());
        CScriptDriver s = program.Script();
        program.Type(s, {{"quanity", "3"}});
        s.Key(kVkReturn, '\r').WaitMs(150).Then([&](CConsole&) {
          closed = !program.Dialog()->Visible();
          told = program.appl.Loop().Told();
          objectsAfter = w.ObjectTable().Count();
        });
      },
      1000);
  EXPECT_TRUE(closed);
  EXPECT_EQ(told, std::vector<int32_t>{kResultOutOfMemory});
  EXPECT_EQ(objectsAfter, objectsBefore);
}

}  // namespace
