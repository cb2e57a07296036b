// The elevation panel's operations: the drag weight rules and the operations run on the editor's
// copies of a terrain.
#include <gtest/gtest.h>

#include <cstdint>

#include "terraineditor/ElevationOperationTable.h"

namespace eo = elevationops;

namespace {

TEST(ElevationOperationRules, DragWeightTable) {
  struct Case {
    const char* element;
    int32_t set;
    int32_t offset;
    int32_t weight;
  };
  const Case cases[] = {
      {"elev smoothing", 0, 300, 256},  // clamped at the full result
      {"elev smoothing", 0, -100, 0},   // clamped at the terrain unchanged
      {"elev smoothing", 0, 100, 100},
      {"elev fractal", 0, -300, -256},  // away from the fractal by the whole difference
      {"elev sharpening", 0, 64, -64},  // the sign reverses the direction
      {"elev raise lower", 0, 700, 700},
      {"elev 2 spikes/blob maker", 0, 600, 512},
      {"elev 2 subcontours/bubble ridge", 0, -100, -64},
      {"elev 2 dampen/raise edges", 0, 30, -30},
  };
  for (const Case& c : cases) {
    const eo::OperationRow* row = eo::FindOperation(c.element, c.set);
    ASSERT_NE(row, nullptr) << c.element;
    EXPECT_EQ(eo::DragWeight(c.offset, row->clamped, row->weightMin, row->weightMax, row->sign), c.weight)
        << c.element << " " << c.offset;
  }
}

TEST(ElevationOperationRules, TwoOperationButtonsFollowTheSet) {
  const eo::OperationRow* first = eo::FindOperation("elev 2 spikes/blob maker", 0);
  const eo::OperationRow* second = eo::FindOperation("elev 2 spikes/blob maker", 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->work, eo::Work::kSpikes);
  EXPECT_EQ(second->work, eo::Work::kEffect);
  // Single buttons run in either set; unknown names run nothing.
  EXPECT_EQ(eo::FindOperation("elev smoothing", 1), eo::FindOperation("elev smoothing", 0));
  EXPECT_EQ(eo::FindOperation("elev unknown", 0), nullptr);
  EXPECT_EQ(eo::FindOperation(nullptr, 0), nullptr);
}

}  // namespace

// --- the operations on the editor's copies --------------------------------------------------------

#include <memory>
#include <utility>
#include <vector>

#include "TerrainEditorFixture.h"
#include "quorl/CEvent.h"
#include "quorl/CScriptDriver.h"
#include "quorl/QuorlClock.h"
#include "math/Random.h"
#include "terrain/TerrainErosion.h"
#include "terrain/TerrainGridOps.h"

namespace {

constexpr const char* kElevationGroup = "elevation panel";
constexpr int32_t kOpsSide = 64;

class ElevationOpsTest : public ::testing::Test, public TerrainEditorProgram {};

using Heights = std::vector<uint16_t>;

// The destination starts as a copy of the source, as the editor's work copy does.
Heights KernelOf(const Heights& source, int32_t kind) {
  Heights out = source;
  ApplyGridKernel(source.data(), out.data(), kOpsSide, kind);
  return out;
}

Heights EffectOf(const Heights& source, int32_t kind, int32_t amount) {
  Heights out = source;
  ApplyGridEffect(source.data(), out.data(), kOpsSide, kind, amount, 0, 0, 0);
  return out;
}

Heights BlendOf(const Heights& source, const Heights& other, int32_t weight, int32_t lo = 0,
                int32_t hi = 65535) {
  Heights out(source.size());
  BlendHeightGrids(source.data(), other.data(), out.data(), kOpsSide, weight, lo, hi);
  return out;
}

enum class Expect { kKernel, kDragOnly, kNoise, kEffect, kGenerator, kDampen, kErode, kPicture };

// A click (press and release without moving) on every button of both sets: the work copy holds
// the operation computed from the terrain as it was, and the click commits it.
TEST_F(ElevationOpsTest, ClickCommitsTheWorkCopyForEveryButton) {
  struct Row {
    const char* element;
    int32_t set;
    Expect expect;
    int32_t kind;
  };
  const Row rows[] = {
      {"elev new", 0, Expect::kKernel, 6},
      {"elev invert", 0, Expect::kKernel, 8},
      {"elev erode", 0, Expect::kErode, 0},
      {"elev fractal", 0, Expect::kGenerator, 0},
      {"elev eroded", 0, Expect::kGenerator, 0},
      {"elev raise lower", 0, Expect::kDragOnly, 5},
      {"elev sharpening", 0, Expect::kKernel, 2},
      {"elev smoothing", 0, Expect::kKernel, 1},
      {"elev gaussian edges", 0, Expect::kKernel, 10},
      {"elev square edges", 0, Expect::kEffect, 2},
      {"elev round edges", 0, Expect::kEffect, 0},
      {"elev basic noise", 0, Expect::kNoise, 6},
      {"elev slope noise", 0, Expect::kGenerator, 0},
      {"elev height noise", 0, Expect::kGenerator, 0},
      {"elev 2 spikes/blob maker", 0, Expect::kGenerator, 0},
      {"elev 2 mounds/relief noise", 0, Expect::kGenerator, 0},
      {"elev 2 dampen/raise edges", 0, Expect::kDampen, 7},
      {"elev 2 equalize/subplateaus", 0, Expect::kKernel, 9},
      {"elev 2 posterize/cross ridge", 0, Expect::kEffect, 7},
      {"elev 2 sawtooth/cross ridge2", 0, Expect::kGenerator, 0},
      {"elev 2 subcontours/bubble ridge", 0, Expect::kGenerator, 0},
      {"elev picture", 0, Expect::kPicture, 0},
      {"elev 2 spikes/blob maker", 1, Expect::kEffect, 3},
      {"elev 2 mounds/relief noise", 1, Expect::kKernel, 3},
      {"elev 2 dampen/raise edges", 1, Expect::kEffect, 1},
      {"elev 2 equalize/subplateaus", 1, Expect::kGenerator, 0},
      {"elev 2 posterize/cross ridge", 1, Expect::kEffect, 8},
      {"elev 2 sawtooth/cross ridge2", 1, Expect::kEffect, 9},
      {"elev 2 subcontours/bubble ridge", 1, Expect::kEffect, 4},
  };
  auto field = MakeTerrain(kOpsSide, 11);
  int32_t checked = 0;
  RunWithWindow([&](CDocWindow&) {
    CTerrainEditor* editor = OpenOn(*field);
    ASSERT_NE(editor, nullptr);
    int32_t set = 0;
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.element) + " set " + std::to_string(row.set));
      if (row.set != set) {
        Use("elev switch", kElevationGroup);
        set = row.set;
      }
      // Each operation starts from fresh heights so that none starts from a flat result.
      FillTerrain(*editor->LiveCopy(), uint32_t(checked) * 977u);
      const Heights before = Samples(*editor->LiveCopy());
      // The noise draws from the shared sequence: the expected noise below starts it alike.
      QSrand(77);
      Use(row.element, kElevationGroup);
      const Heights undo = Samples(*editor->UndoCopy());
      const Heights work = Samples(*editor->WorkCopy());
      const Heights live = Samples(*editor->LiveCopy());
      if (row.expect != Expect::kPicture) {
        EXPECT_EQ(undo, before) << "the undo copy holds the terrain as it was";
      }
      switch (row.expect) {
        case Expect::kKernel:
          EXPECT_EQ(work, KernelOf(before, row.kind));
          EXPECT_EQ(live, work);
          break;
        case Expect::kDragOnly:
          // Raise/lower's full result is a flat terrain; only a drag's weight applies it.
          EXPECT_EQ(work, KernelOf(before, row.kind));
          EXPECT_EQ(live, before) << "a click without a drag changed the heights";
          break;
        case Expect::kNoise:
          // A click gives noise the amount of a 64-pixel drag; without it noise changes nothing.
          QSrand(77);
          EXPECT_EQ(work, EffectOf(before, row.kind, 64));
          EXPECT_NE(work, before);
          EXPECT_EQ(live, work);
          break;
        case Expect::kEffect:
          EXPECT_EQ(work, EffectOf(before, row.kind, 0));
          EXPECT_EQ(live, work);
          break;
        case Expect::kGenerator:
          EXPECT_NE(work, before);
          EXPECT_EQ(live, work);
          break;
        case Expect::kDampen:
          EXPECT_EQ(work, KernelOf(before, row.kind));
          EXPECT_EQ(live, BlendOf(before, work, -64));
          break;
        case Expect::kErode:
          // A click gives the full erosion of the work copy (1500 paths), enough to see.
          EXPECT_NE(work, before);
          EXPECT_EQ(live, work);
          break;
        case Expect::kPicture:
          EXPECT_EQ(live, before) << "no picture loaded, nothing changes";
          break;
      }
      ++checked;
    }
  });
  EXPECT_EQ(checked, int32_t(std::size(rows)));
}

// Holding Erode goes on from the click's full erosion by one pass of 500 paths per interval of
// the clock, however often the loop turns meanwhile: a hold of a given time erodes alike on any
// machine. The passes are found by running the same erosion from the same draws.
TEST_F(ElevationOpsTest, HeldErodeAddsOnePassPerIntervalOfTheClock) {
  constexpr uint32_t kHoldMs = 1000;
  constexpr uint32_t kSeed = 4242;
  auto field = MakeTerrain(kOpsSide, 3);
  int32_t passes = -1;
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        auto before = std::make_shared<Heights>();
        Script()
            .Then([editor, before](CConsole&) {
              *before = Samples(*editor->LiveCopy());
              QSrand(kSeed);
            })
            .PressAt(*editor, "elev erode")
            .WaitMs(kHoldMs)
            .Release()
            .WaitMs(40)
            .Then([editor, before, &passes](CConsole&) {
              const Heights live = Samples(*editor->LiveCopy());
              Heights again = *before;
              QSrand(kSeed);
              ErodeTerrain(again.data(), kOpsSide, nullptr, eo::kErosionPaths, eo::kErosionDepthStep, 0,
                           65535, ErosionSediment::kLaidDown);
              for (int32_t k = 0; k <= 100 && passes < 0; ++k) {
                if (again == live) passes = k;
                ErodeTerrain(again.data(), kOpsSide, nullptr, eo::kErosionPassPaths, eo::kErosionDepthStep, 0,
                             65535, ErosionSediment::kLaidDown);
              }
            });
      },
      kHoldMs + 800);
  ASSERT_GE(passes, 0) << "the held erosion is not the click's and at most 100 passes after it";
  const int32_t expected = int32_t(kHoldMs / eo::kErosionPassMs);
  EXPECT_GE(passes, expected - 2) << "the hold eroded too little";
  EXPECT_LE(passes, expected + 1) << "the hold eroded faster than the clock's pace";
}

// With Space held the result goes to the brush: the effects take their brush amounts, and the
// terrain itself stays as it was until painted.
TEST_F(ElevationOpsTest, SpaceHandsTheEffectWithItsAmountToTheBrush) {
  struct Row {
    const char* element;
    int32_t set;
    bool alt;
    int32_t kind;
    int32_t amount;
  };
  const Row rows[] = {
      {"elev round edges", 0, false, 0, 1},
      {"elev basic noise", 0, false, 6, 64},
      {"elev 2 posterize/cross ridge", 0, false, 7, 1100},
      {"elev 2 posterize/cross ridge", 0, true, 5, 10},
      {"elev 2 sawtooth/cross ridge2", 1, false, 9, 1},
  };
  auto field = MakeTerrain(kOpsSide, 5);
  int32_t checked = 0;
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        CScriptDriver s = Script();
        int32_t set = 0;
        for (const Row& row : rows) {
          if (row.set != set) {
            s.Then([this](CConsole&) { Use("elev switch", kElevationGroup); });
            set = row.set;
          }
          s.KeyDown(kVkSpace);
          if (row.alt) s.KeyDown(kVkMenu, 0, kModOption);
          s.WaitMs(30).Then([this, editor, row, &checked](CConsole&) {
            SCOPED_TRACE(row.element);
            const Heights before = Samples(*editor->LiveCopy());
            // The noises draw from the shared sequence: both runs start it alike.
            QSrand(77);
            const Heights expected = EffectOf(before, row.kind, row.amount);
            QSrand(77);
            Use(row.element, kElevationGroup);
            EXPECT_EQ(Samples(*editor->WorkCopy()), expected);
            EXPECT_EQ(Samples(*editor->LiveCopy()), before);
            ++checked;
          });
          if (row.alt) s.KeyUp(kVkMenu);
          s.KeyUp(kVkSpace).WaitMs(30);
        }
      },
      1500);
  EXPECT_EQ(checked, int32_t(std::size(rows)));
}

// A sideways drag while the button is down mixes the result in by pixels / 256, clamped and
// signed by the operation.
TEST_F(ElevationOpsTest, DragSetsTheWeight) {
  struct Row {
    const char* element;
    int32_t dx;
    int32_t weight;
  };
  const Row rows[] = {
      {"elev smoothing", 300, 256}, {"elev smoothing", -100, 0},  {"elev smoothing", 100, 100},
      {"elev fractal", -300, -256}, {"elev sharpening", 64, -64},
  };
  auto field = MakeTerrain(kOpsSide, 21);
  int32_t checked = 0;
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        CScriptDriver s = Script();
        auto before = std::make_shared<Heights>();
        for (const Row& row : rows) {
          s.Then([editor, before](CConsole&) { *before = Samples(*editor->LiveCopy()); })
              .PressAt(*editor, row.element)
              .WaitMs(30)
              .MoveBy(row.dx, 0)
              .WaitMs(30)
              .Release()
              .WaitMs(40)
              .Then([editor, before, row, &checked](CConsole&) {
                SCOPED_TRACE(std::string(row.element) + " " + std::to_string(row.dx));
                EXPECT_EQ(Samples(*editor->UndoCopy()), *before);
                const Heights work = Samples(*editor->WorkCopy());
                EXPECT_EQ(Samples(*editor->LiveCopy()), BlendOf(*before, work, row.weight));
                ++checked;
              });
        }
      },
      2000);
  EXPECT_EQ(checked, int32_t(std::size(rows)));
}

// "elev undo" does nothing before a change, then toggles between the last two states.
TEST_F(ElevationOpsTest, UndoTogglesAndDoesNothingRightAfterOpening) {
  auto field = MakeTerrain(kOpsSide, 9);
  RunWithWindow([&](CDocWindow&) {
    CTerrainEditor* editor = OpenOn(*field);
    ASSERT_NE(editor, nullptr);
    const Heights opened = Samples(*editor->LiveCopy());
    Use("elev undo", kElevationGroup);
    EXPECT_EQ(Samples(*editor->LiveCopy()), opened);
    Use("elev smoothing", kElevationGroup);
    const Heights smoothed = Samples(*editor->LiveCopy());
    ASSERT_NE(smoothed, opened);
    Use("elev undo", kElevationGroup);
    EXPECT_EQ(Samples(*editor->LiveCopy()), opened);
    Use("elev undo", kElevationGroup);
    EXPECT_EQ(Samples(*editor->LiveCopy()), smoothed);
  });
}

// Ctrl with "elev new" brings back the terrain as it was opened.
TEST_F(ElevationOpsTest, NewWithControlBringsBackTheOpenedTerrain) {
  auto field = MakeTerrain(kOpsSide, 13);
  const Heights opened = Samples(*field);
  bool checked = false;
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        Use("elev smoothing", kElevationGroup);
        Use("elev invert", kElevationGroup);
        ASSERT_NE(Samples(*editor->LiveCopy()), opened);
        Script().KeyDown(kVkControl, 0, kModControl).WaitMs(30).Then([&, editor](CConsole&) {
          Use("elev new", kElevationGroup);
          EXPECT_EQ(Samples(*editor->LiveCopy()), opened);
          checked = true;
        });
      },
      300);
  EXPECT_TRUE(checked);
}

// With the range on, blends and erosion leave the samples outside it as they were.
TEST_F(ElevationOpsTest, RangeKeepsSamplesOutsideIt) {
  auto field = MakeTerrain(kOpsSide, 17);
  int32_t checked = 0;
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        editor->SetRangeOn(true);
        editor->SetClipRange(0.25, 0.75);
        EXPECT_EQ(editor->RangeLow(), 16383);
        EXPECT_EQ(editor->RangeHigh(), 49151);
        auto before = std::make_shared<Heights>();
        auto outsideKept = [editor, before, &checked](CConsole&) {
          const Heights live = Samples(*editor->LiveCopy());
          ASSERT_EQ(live.size(), before->size());
          int32_t changedInside = 0;
          for (size_t i = 0; i < live.size(); ++i) {
            const uint16_t h = (*before)[i];
            if (h < 16383 || h > 49151) {
              EXPECT_EQ(live[i], h) << "sample " << i;
            } else if (live[i] != h) {
              ++changedInside;
            }
          }
          EXPECT_GT(changedInside, 0);
          ++checked;
        };
        CScriptDriver s = Script();
        // Erosion goes on while held: a hold of a few passes.
        const std::pair<const char*, uint32_t> presses[] = {
            {"elev smoothing", 30}, {"elev fractal", 30}, {"elev erode", 30 + 5 * eo::kErosionPassMs}};
        for (const auto& [element, heldMs] : presses) {
          s.Then([editor, before](CConsole&) { *before = Samples(*editor->LiveCopy()); })
              .PressAt(*editor, element)
              .WaitMs(heldMs)
              .MoveBy(120, 0)
              .WaitMs(30)
              .Release()
              .WaitMs(40)
              .Then(outsideKept);
        }
      },
      1500);
  EXPECT_EQ(checked, 3);
}

// An operation that fails leaves "elev undo" its previous heights.
TEST_F(ElevationOpsTest, FailingOperationKeepsThePreviousUndo) {
  auto field = MakeTerrain(kOpsSide, 23);
  RunWithWindow([&](CDocWindow&) {
    CTerrainEditor* editor = OpenOn(*field);
    ASSERT_NE(editor, nullptr);
    const Heights opened = Samples(*editor->LiveCopy());
    Use("elev smoothing", kElevationGroup);
    const Heights smoothed = Samples(*editor->LiveCopy());
    ASSERT_NE(smoothed, opened);
    // A name the panel does not run fails after the undo copy was taken.
    CElementMessage unknown(CElementMessage::kUsed, "elev nothing", nullptr, kElevationGroup, 0);
    EXPECT_EQ(editor->ElevationCommand(unknown), 1);
    EXPECT_EQ(Samples(*editor->UndoCopy()), opened);
    EXPECT_EQ(Samples(*editor->LiveCopy()), smoothed);
    Use("elev undo", kElevationGroup);
    EXPECT_EQ(Samples(*editor->LiveCopy()), opened);
  });
}

}  // namespace
