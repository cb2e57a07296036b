// The edit palette's picture controls driven by the pointer: the zone drags (resize, rotate,
// reposition) through the window's transform tool with one undo action each, the randomize dial
// and the seeded randomize drag.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EditPaletteFixture.h"
#include "app/Cursors.h"
#include "math/Random.h"
#include "palettes/EditPaletteDrags.h"

namespace {

// Points inside the 42 x 42 controls: the resize control's right arm (zone 2, the x face), the
// rotate control's ring about y (zone 1), the reposition control's right arm (zone 1, along x).
constexpr QPoint kResizeRightArm{35, 21}, kRotateAboutY{6, 21}, kMoveAlongX{35, 21};
// The resize control's corners: see-through (alpha 0) and opaque without a zone (alpha 255).
constexpr QPoint kClearCorner{3, 3}, kOpaqueCorner{35, 35};

// Presses a control at a point, moves by each step and reads the probes after each one, then
// releases; what the probes read, and the undo actions the drag left.
struct DragResult {
  // One entry per step, in step order, so that reads[i] pairs with the i-th expected value; each
  // entry holds the numbers the probe returned.
  std::vector<std::vector<double>> reads;
  uint32_t undos = 0;
  // Both start at the opposite of what a working drag leaves, so a script that never reaches its
  // callbacks fails the drag test.
  bool interactiveDuring = false, interactiveAfter = true;
};

// Scripts the drag rather than performing it: the callbacks run as the script plays, so `out` and
// `w` have to outlive this call, while `read` is copied into each callback.
void DragControl(EditPaletteProgram& program, RecordingEditPalette& p, CDocWindow& w, const char* control,
                 QPoint at, const std::vector<QPoint>& steps,
                 const std::function<std::vector<double>()>& read, DragResult* out, uint32_t keys = 0) {
  // Taken before any input is scripted, so that Pushed can tell an action left by the drag from
  // the last one before it.
  const CUndoAction* before = EditPaletteProgram::Last(w);
  const QPoint press = EditPaletteProgram::At(p, control, at);
  CScriptDriver s = program.Script();
  // The modifiers go down before the pointer moves and come up after the release, so the press,
  // the steps and the release are all made with them held.
  if (keys & kModShift) s.KeyDown(kVkShift, 0, keys);
  if (keys & kModOption) s.KeyDown(kVkMenu, 0, keys);
  // The press shows its picture for two ticks before the drag follows the pointer.
  s.WaitMs(20).MoveTo(press).WaitMs(20).PressAt(press).WaitMs(60);
  // Steps are relative to the pointer's last place, so they add up: {10, 0} then {-10, 0} ends on
  // the press point again.
  for (QPoint step : steps) {
    s.WaitMs(20).MoveBy(step.x, step.y).WaitMs(20).Then([out, read, &w](CConsole&) {
      out->reads.push_back(read());
      // Overwritten after each step, so it ends with the state after the last one.
      out->interactiveDuring = w.Interactive();
    });
  }
  s.WaitMs(20).Release().WaitMs(40).Then([out, before, &w](CConsole&) {
    out->undos = EditPaletteProgram::Pushed(w, before);
    out->interactiveAfter = w.Interactive();
  });
  if (keys & kModShift) s.KeyUp(kVkShift);
  if (keys & kModOption) s.KeyUp(kVkMenu);
}

TEST(EditPaletteDrags, ResizeRotateAndRepositionStepByStep) {
  const C3dVector start(1.0, 0.5, -2.0);
  // Apart from a resize back to 0, the values follow the whole offset from the press, not the last
  // movement. Resize: 5 px sideways gives 2.0 * 1.05 = 2.1. Rotate: 20 px is 10 degrees, 0.1745
  // radians, and 10 px back leaves 5 degrees, 0.0873. Reposition: 1.0 + 10 * 0.1 = 2.0, then a net
  // 5 px gives 1.5.
  const struct {
    const char* what;
    const char* control;
    QPoint at;
    uint32_t keys;
    std::vector<QPoint> steps;
    // Read after each step: the x size, the turn about y (radians) or the x position.
    int which;
    std::vector<double> expected;
  } cases[] = {
      {"resize +10 px scales x by 1.1; back to 0 calls nothing and keeps it",
       "resize",
       kResizeRightArm,
       0,
       {{10, 0}, {-10, 0}},
       0,
       {2.2, 2.2}},
      {"resize: upright movement is no step", "resize", kResizeRightArm, 0, {{0, 12}, {5, 0}}, 0, {2.0, 2.1}},
      {"Shift-rotate: 63 px nothing, 64 px an eighth, back below 64 one step back",
       "rotate",
       kRotateAboutY,
       kModShift,
       {{63, 0}, {1, 0}, {-1, 0}},
       1,
       {0.0, 0.7853975, 0.0}},
      {"rotate: half a degree a pixel",
       "rotate",
       kRotateAboutY,
       0,
       {{20, 0}, {-10, 0}},
       1,
       {0.1745328, 0.0872664}},
      {"reposition: an upright movement moves by 0, sideways a tenth a pixel",
       "reposition",
       kMoveAlongX,
       0,
       {{0, 10}, {10, 0}, {-5, 3}},
       2,
       {1.0, 2.0, 1.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh program for each case, so that no cube, selection or undo action carries over.
    EditPaletteProgram program;
    DragResult result;
    std::vector<double> initial, undone;
    program.RunEdit(
        [&](RecordingEditPalette& p, CDocWindow& w) {
          C3dObject* cube = EditPaletteProgram::AddCube(w, start, C3dVector(2.0, 2.0, 2.0));
          // A failed ASSERT leaves only this lambda; the test body goes on and stops at the count
          // of reads, which is then still 0.
          ASSERT_NE(cube, nullptr);
          // The cube pointer and `which` are copied, because script callbacks call the probe after
          // this lambda has returned.
          auto read = [cube, which = c.which]() -> std::vector<double> {
            C3dVector v;
            if (which == 0) {
              cube->GetSize(v);
              return {v.x};
            }
            if (which == 1) {
              cube->GetAxisX(v);
              // After a turn about y, the angle of the cube's own x axis in the xz plane is the
              // turn. fabs drops the sign, so the direction of the turn is not compared.
              return {std::fabs(std::atan2(v.z, v.x))};
            }
            cube->GetWorldPosition(v);
            return {v.x};
          };
          initial = read();
          DragControl(program, p, w, c.control, c.at, c.steps, read, &result, c.keys);
          // The waits of the longest drag add up to 280 ms (100 through the press, three steps of
          // 40, 60 around the release), so an undo at 400 ms finds the drag finished.
          program.Script().WaitMs(400).Then([&w, read, &undone](CConsole&) {
            w.EditBuffer().Ring().Undo();
            undone = read();
          });
        },
        900);
    ASSERT_EQ(program.runResult, 0) << program.appl.StartUpFailure();
    ASSERT_EQ(result.reads.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(result.reads[i][0], c.expected[i], 1e-4) << i;
    EXPECT_EQ(result.undos, 1u) << "one undo action for the drag";
    EXPECT_TRUE(result.interactiveDuring);
    EXPECT_FALSE(result.interactiveAfter);
    ASSERT_EQ(undone.size(), 1u);
    // Were each step an action of its own, one undo would take back only the last step: the plain
    // rotate would return to 0.1745 instead of 0.
    EXPECT_NEAR(undone[0], initial[0], 1e-9) << "the undo puts it back";
  }
}

TEST(EditPaletteDrags, APressOutsideEveryZoneDoesNothing) {
  for (QPoint corner : {kClearCorner, kOpaqueCorner}) {
    SCOPED_TRACE(corner.x);
    EditPaletteProgram program;
    DragResult result;
    // ZoneAt answers 0 for no zone, so -1 marks a lookup that never ran.
    int32_t zone = -1;
    program.RunEdit(
        [&](RecordingEditPalette& p, CDocWindow& w) {
          C3dObject* cube = EditPaletteProgram::AddCube(w, C3dVector(0.0), C3dVector(2.0, 2.0, 2.0));
          ASSERT_NE(cube, nullptr);
          // At gives desktop coordinates and ZoneAt wants the palette's own, hence the conversion
          // back.
          zone = p.ZoneAt(p.Control(CEditPalette::kResize),
                          p.QuorlDesktopToLocal(EditPaletteProgram::At(p, "resize", corner)));
          auto read = [cube]() -> std::vector<double> {
            C3dVector v;
            cube->GetSize(v);
            return {v.x};
          };
          // The same 10 px on the right arm would scale x to 2.2, so an unchanged 2.0 shows that
          // the press took hold of nothing.
          DragControl(program, p, w, "resize", corner, {{10, 0}}, read, &result);
        },
        600);
    EXPECT_EQ(zone, 0);
    // interactiveDuring starts false, the value expected below, so this count is what shows that
    // the step's callback ran.
    ASSERT_EQ(result.reads.size(), 1u);
    EXPECT_NEAR(result.reads[0][0], 2.0, 1e-9);
    EXPECT_EQ(result.undos, 0u);
    EXPECT_FALSE(result.interactiveDuring);
  }
}

TEST(EditPaletteDrags, TheRandomizeDialStepsByFivePixelsAndAClickAdvances) {
  // A step is taken once the pointer is 5 px from the anchor, which then moves to the pointer.
  // With 4 px twice, the first movement leaves the anchor at the press and the second makes the
  // offset 8: one step, 2 to 3. The release advances the mode only when the drag took no step. An
  // empty list of steps is a plain click.
  const struct {
    const char* what;
    int32_t start;
    std::vector<QPoint> steps;
    int32_t mode;
  } cases[] = {
      {"a click advances", 2, {}, 3},
      {"a click wraps from 7 to 0", 7, {}, 0},
      {"a 4 px drag takes no step: the release advances", 2, {{4, 0}}, 3},
      {"5 px right steps once", 2, {{5, 0}}, 3},
      {"5 px left steps back", 2, {{-5, 0}}, 1},
      {"the anchor follows: two 5 px steps", 2, {{5, 0}, {5, 0}}, 4},
      {"4 px then 4 px: the anchor stays, one step", 2, {{4, 0}, {4, 0}}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EditPaletteProgram program;
    int32_t mode = -1;
    program.RunEdit([&](RecordingEditPalette& p, CDocWindow&) {
      p.SetRandomizeMode(c.start, false);
      const QPoint at = EditPaletteProgram::At(p, "randomize");
      CScriptDriver s = program.Script();
      s.WaitMs(20).MoveTo(at).PressAt(at);
      for (QPoint step : c.steps) s.WaitMs(20).MoveBy(step.x, step.y);
      // Read after the release, because without a step it is the release that changes the mode.
      s.WaitMs(20).Release().WaitMs(20).Then([&](CConsole&) { mode = p.RandomizeMode(); });
    });
    EXPECT_EQ(mode, c.mode);
  }
}

// Positions of the selected cubes after a randomize drag of mode 7 started from a seed.
std::vector<double> Scatter(uint32_t seed, uint32_t& undos) {
  // Each call runs a program of its own, so two calls have only the seed in common.
  EditPaletteProgram program;
  std::vector<double> out;
  program.RunEdit(
      [&](RecordingEditPalette& p, CDocWindow& w) {
        std::vector<C3dObject*> cubes;
        for (int i = 0; i < 3; ++i)
          cubes.push_back(
              EditPaletteProgram::AddCube(w, C3dVector(2.0 * i, 0.0, 0.0), C3dVector(1.0, 1.0, 1.0)));
        p.SetRandomizeMode(7, false);
        // Taken after the cubes are in place, so that only what the drag pushes counts.
        const CUndoAction* before = EditPaletteProgram::Last(w);
        const QPoint at = EditPaletteProgram::At(p, "randomize control");
        // The seed is set once the pointer has arrived and right before the press, so random
        // numbers drawn earlier cannot shift the sequence the drag uses.
        program.Script()
            .WaitMs(20)
            .MoveTo(at)
            .Then([seed](CConsole&) { QSrand(seed); })
            .PressAt(at)
            .WaitMs(20)
            .MoveBy(12, 0)
            .WaitMs(20)
            .MoveBy(9, 4)
            .WaitMs(20)
            .Release()
            .WaitMs(20)
            .Then([&, cubes, before](CConsole&) {
              undos = EditPaletteProgram::Pushed(w, before);
              for (C3dObject* cube : cubes) {
                C3dVector v, size;
                cube->GetWorldPosition(v);
                cube->GetSize(size);
                // Four numbers per cube: cube i has its position at 4 * i to 4 * i + 2 and its x
                // size at 4 * i + 3.
                out.insert(out.end(), {v.x, v.y, v.z, size.x});
              }
            });
      },
      400);
  return out;
}

TEST(EditPaletteDrags, ASeededRandomizeDragRepeatsAndIsOneUndo) {
  uint32_t undosA = 0, undosB = 0;
  const std::vector<double> a = Scatter(11, undosA);
  const std::vector<double> b = Scatter(11, undosB);
  // Three cubes with four numbers each; the fixed indices below rely on it.
  ASSERT_EQ(a.size(), 12u);
  ASSERT_EQ(b.size(), a.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << i;
  EXPECT_EQ(undosA, 1u);
  // The objects left their places (mode 7 moves them upright too) and changed size.
  double moved = 0.0;
  // The cubes started at x = 0, 2 and 4 with y = 0. The distances are summed, so one cube that
  // moved is enough.
  for (int i = 0; i < 3; ++i)
    moved += std::fabs(a[size_t(4 * i)] - 2.0 * i) + std::fabs(a[size_t(4 * i + 1)]);
  EXPECT_GT(moved, 1e-3);
  // The first cube's x size, which was set to exactly 1.0.
  EXPECT_NE(a[3], 1.0);
}

}  // namespace

namespace {

TEST(EditPaletteDrags, TheZoneUnderThePointerPicksThePictureAndCursor) {
  // All cases share one program run, so each has to leave the keyboard and pointer as the next one
  // expects them.
  const struct {
    const char* control;
    QPoint at;
    bool alt;
    int32_t picture, cursor;
  } cases[] = {
      {"resize", {21, 21}, false, 1, CEditPalette::kCursorAllAxes},
      {"resize", {35, 21}, false, 2, CEditPalette::kCursorAxisX},
      {"resize", {35, 21}, true, 15, CEditPalette::kCursorAxisX},  // Alt: both x faces
      {"resize", {21, 35}, true, 17, CEditPalette::kCursorAxisY},
      {"resize", {21, 21}, true, 1, CEditPalette::kCursorAllAxes},  // the middle has no pair
      {"rotate", {40, 40}, false, 3, CEditPalette::kCursorAxisZ},
      {"reposition", {7, 35}, false, 6, CEditPalette::kCursorAxisZ},
      {"reposition", {21, 7}, false, 3, CEditPalette::kCursorAxisY},
  };
  std::vector<int32_t> pictures, cursors;
  EditPaletteProgram program;
  program.RunEdit(
      [&](RecordingEditPalette& p, CDocWindow&) {
        CScriptDriver s = program.Script();
        for (const auto& c : cases) {
          // Alt is down before the pointer arrives, so the control first sees it with the key
          // held.
          if (c.alt) s.KeyDown(kVkMenu, 0, kModOption);
          s.WaitMs(20).MoveTo(EditPaletteProgram::At(p, c.control, c.at)).WaitMs(40).Then([&, c](CConsole&) {
            CElement* e = nullptr;
            p.FindByName(c.control, &e);
            // A control that is not found still adds an entry, which keeps the results in line
            // with the cases.
            pictures.push_back(e ? int32_t(e->Value(0)) : -1);
            cursors.push_back(RememberedCursorKind());
          });
          // Queued after the callback, so the picture and cursor are read with Alt still held.
          if (c.alt) s.KeyUp(kVkMenu);
          // Off the controls between cases, so that each comes under the pointer afresh.
          s.WaitMs(20).MoveTo(EditPaletteProgram::At(p, "align all"));
        }
      },
      1200);
  ASSERT_EQ(pictures.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pictures[i], cases[i].picture);
    EXPECT_EQ(cursors[i], cases[i].cursor);
  }
}

TEST(EditPaletteDrags, WithTheCommandKeyARotateKeepsTurningWhileThePointerRestsAway) {
  EditPaletteProgram program;
  std::vector<double> turns;
  program.RunEdit(
      [&](RecordingEditPalette& p, CDocWindow& w) {
        C3dObject* cube = EditPaletteProgram::AddCube(w, C3dVector(0.0), C3dVector(1.0, 1.0, 1.0));
        ASSERT_NE(cube, nullptr);
        auto read = [cube]() {
          C3dVector v;
          cube->GetAxisX(v);
          return std::fabs(std::atan2(v.z, v.x));
        };
        const QPoint press = EditPaletteProgram::At(p, "rotate", kRotateAboutY);
        // Nothing moves the pointer between the two reads, 60 ms apart, so a change between them
        // comes from the held key.
        program.Script()
            .KeyDown(0x5B, 0, kModCommand)
            .WaitMs(20)
            .MoveTo(press)
            .PressAt(press)
            .WaitMs(60)
            .MoveBy(4, 0)
            .WaitMs(30)
            .Then([&, read](CConsole&) { turns.push_back(read()); })
            .WaitMs(60)
            .Then([&, read](CConsole&) { turns.push_back(read()); })
            .Release()
            .KeyUp(0x5B);
      },
      400);
  ASSERT_EQ(turns.size(), 2u);
  // Every poll turns by the whole 4 px offset from the press: the turn goes on with the pointer
  // at rest (the angle read wraps, so only its change is checked).
  EXPECT_GT(turns[0], 0.0);
  // A rotate that only followed the pointer would stand at 4 px * 0.5 = 2 degrees in both reads, a
  // difference of 0.
  EXPECT_GT(std::fabs(turns[1] - turns[0]), 1e-3);
}

}  // namespace
