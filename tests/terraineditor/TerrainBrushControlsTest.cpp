// The brush controls driven as a user drags them: the stepped sliders, the level control and its
// marker, the behaviour menu and icons, and the brush the set-up builds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TerrainEditorFixture.h"
#include "quorl/CImElement.h"
#include "quorl/CImage.h"
#include "quorl/CScriptDriver.h"

namespace {

constexpr const char* kBrushStripGroup = "time controls";

int32_t PictureShown(CTerrainEditor& editor, const char* name) {
  CElement* e = nullptr;
  editor.FindByName(name, &e);
  auto* image = dynamic_cast<CImElement*>(e);
  return image ? image->Index() : -1;
}

// Drags the named control by `moves` (each one move of the pointer, then a short wait).
void DragBy(CScriptDriver& script, CTerrainEditor& editor, const char* name,
            const std::vector<QPoint>& moves) {
  script.PressAt(editor, name).WaitMs(20);
  for (QPoint m : moves) script.MoveBy(m.x, m.y).WaitMs(20);
  script.Release().WaitMs(40);
}

std::vector<QPoint> Steps(int32_t count, QPoint each) { return std::vector<QPoint>(size_t(count), each); }

// The set-up shows size picture 2, hardness 9 and flow 5: the brush paints with exactly that.
TEST_F(TerrainEditorTest, SetUpBrushIsWhatTheSlidersShow) {
  auto field = MakeTerrain(64, 1);
  RunWithWindow([&](CDocWindow&) {
    CTerrainEditor* editor = OpenOn(*field);
    ASSERT_NE(editor, nullptr);
    const CTerrainBrush& brush = editor->Brush();
    EXPECT_EQ(PictureShown(*editor, "brush size"), 2);
    EXPECT_EQ(brush.size, 15) << "radius 5 per picture";
    EXPECT_DOUBLE_EQ(brush.hardness, 1.0);
    EXPECT_DOUBLE_EQ(brush.flow, 0.6);
    EXPECT_EQ(brush.Weight(15, 15), int32_t(65535.0 * 0.6 * 0.25)) << "the profile is built at that radius";
    EXPECT_EQ(brush.Weight(30, 15), 0) << "the rim of a radius-15 profile";
    EXPECT_EQ(editor->BrushRadiusPx(), 15 * 256 / 64) << "the circle shows the same radius";
    EXPECT_EQ(Use("cancel", kBrushStripGroup), 26);
  });
}

// One step per 6 pixels of slow travel; a fast jump steps once; the ends hold.
TEST_F(TerrainEditorTest, SlidersStepByTravelAndSetTheBrush) {
  struct Case {
    const char* slider;
    std::vector<QPoint> moves;
    int32_t index;
    int32_t radius;
    double hardness;
    double flow;
  };
  const std::vector<Case> cases = {
      {"brush size", Steps(18, {1, 0}), 5, 30, 1.0, 0.6},   // 18 px slowly: three steps
      {"brush size", Steps(5, {1, 0}), 5, 30, 1.0, 0.6},    // 5 px: none
      {"brush size", {{80, 0}}, 6, 35, 1.0, 0.6},           // a fast jump: one step
      {"brush size", Steps(60, {-1, 0}), 0, 5, 1.0, 0.6},   // held at the first picture
      {"brush hard", Steps(12, {-1, 0}), 7, 5, 3.0, 0.6},   // hardness 10 - index
      {"brush hard", Steps(9, {-40, 0}), 0, 5, 10.0, 0.6},  // index 0: hardness 10
      {"brush flow", Steps(4, {30, 0}), 9, 5, 10.0, 1.0},   // index 9: flow 1.0
      {"brush flow", Steps(10, {-7, 0}), 0, 5, 10.0, 0.1},  // held at 0: flow 0.1
      {"brush flow", Steps(3, {0, 30}), 0, 5, 10.0, 0.1},   // up and down does nothing
  };
  auto field = MakeTerrain(64, 2);
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        CScriptDriver script = Script();
        for (const Case& c : cases) {
          DragBy(script, *editor, c.slider, c.moves);
          script.Then([editor, &c](CConsole&) {
            SCOPED_TRACE(std::string(c.slider) + " to " + std::to_string(c.index));
            EXPECT_EQ(PictureShown(*editor, c.slider), c.index);
            EXPECT_EQ(editor->Brush().size, c.radius);
            EXPECT_DOUBLE_EQ(editor->Brush().hardness, c.hardness);
            EXPECT_NEAR(editor->Brush().flow, c.flow, 1e-12);
          });
        }
        script.Then([this](CConsole&) { EXPECT_EQ(Use("cancel", kBrushStripGroup), 26); });
      },
      6000);
}

// The profile's peak is flow x hardness x 0.25 of full strength, never below 0.01.
TEST(TerrainBrushProfile, PeakFollowsFlowAndHardnessWithAFloor) {
  struct Case {
    double hardness;
    double flow;
    int32_t peak;
  };
  const Case cases[] = {
      {1.0, 1.0, int32_t(65535 * 0.25)},                       // hardness index 9, flow index 9
      {1.0, 0.1, int32_t(65535 * 0.025)}, {10.0, 0.6, 65535},  // 10 x 0.6 x 0.25 = 1.5, held at full strength
      {1.0, 0.01, int32_t(65535 * 0.01)},                      // 0.0025 lifted to the floor
      {0.5, 0.02, int32_t(65535 * 0.01)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "hardness " << c.hardness << " flow " << c.flow);
    CTerrainBrush brush;
    brush.hardness = c.hardness;
    brush.flow = c.flow;
    ASSERT_TRUE(brush.BuildProfile(10));
    EXPECT_EQ(brush.Weight(10, 10), c.peak);
  }
}

// The level control pins at its ends; its marker follows and stays whole inside the picture.
TEST_F(TerrainEditorTest, LevelDragPinsAtTheEndsAndTheMarkerFollows) {
  struct Case {
    std::vector<QPoint> moves;
    double fraction;
    int32_t level;
  };
  const std::vector<Case> cases = {
      {Steps(4, {0, -100}), 0.0, 65535},  // above the control
      {Steps(4, {0, 100}), 1.0, 0},       // below it
      {{}, 0.5, 32767},                   // pressed in the middle
      {{{0, -64}}, 0.25, 49151},
  };
  auto field = MakeTerrain(64, 3);
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        CElement* level = nullptr;
        ASSERT_EQ(editor->FindByName("level control", &level), 0);
        level->Show();
        CScriptDriver script = Script();
        for (const Case& c : cases) {
          DragBy(script, *editor, "level control", c.moves);
          script.Then([editor, &c](CConsole&) {
            SCOPED_TRACE(c.fraction);
            EXPECT_DOUBLE_EQ(editor->Brush().levelFraction, c.fraction);
            EXPECT_DOUBLE_EQ(editor->Brush().shownLevelFraction, c.fraction);
            EXPECT_EQ(editor->Brush().level, c.level);
          });
        }
        script.Then([this](CConsole&) { EXPECT_EQ(Use("cancel", kBrushStripGroup), 26); });
      },
      3000);
}

TEST_F(TerrainEditorTest, LevelMarkerStaysInsideThePicture) {
  struct Case {
    double shown;
    int32_t width;
    int32_t firstRow;  // -1: nothing drawn
  };
  const Case cases[] = {{0.0, 10, 0}, {0.5, 10, 128}, {1.0, 10, 253}, {0.995, 10, 253}, {0.5, 3, -1}};
  auto field = MakeTerrain(16, 3);
  RunWithWindow([&](CDocWindow&) {
    CTerrainEditor* editor = OpenOn(*field);
    ASSERT_NE(editor, nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "fraction " << c.shown << " width " << c.width);
      CImage picture(c.width, 256);
      picture.SetIVs(0xFF000000u);
      editor->Brush().shownLevelFraction = c.shown;
      ASSERT_EQ(editor->DrawLevelMarker(picture), 0);
      for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < c.width; ++x) {
          const bool marked = c.firstRow >= 0 && y >= c.firstRow && y < c.firstRow + 3 &&
                              x >= c.width / 2 - 2 && x <= c.width / 2;
          ASSERT_EQ(picture.Pixel(x, y) & 0xFFFFFFu, marked ? 0xFF0000u : 0u) << x << "," << y;
        }
    }
    EXPECT_EQ(Use("cancel", kBrushStripGroup), 26);
  });
}

// Each menu item sets its behaviour and icon; Alt swaps the icons of the snapshot behaviours and
// of dig and fill, and turns the level marker over in the level behaviour.
TEST_F(TerrainEditorTest, BehaviourMenuSetsTheIconAndAltSwapsPairs) {
  struct Case {
    int32_t item;
    int32_t icon;
    int32_t altIcon;
  };
  const std::vector<Case> cases = {{2, 1, 2}, {3, 2, 1}, {4, 3, 3}, {5, 4, 5}, {6, 5, 4}, {1, 0, 0}};
  auto field = MakeTerrain(32, 4);
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        editor->Brush().levelFraction = 0.25;
        CScriptDriver script = Script();
        for (const Case& c : cases) {
          script.AnswerNext(c.item).PressAt(*editor, "brush behavior popup").Release().WaitMs(40);
          script.Then([editor, &c](CConsole&) {
            SCOPED_TRACE(c.item);
            EXPECT_EQ(editor->Brush().Behavior(), c.item - 1);
            EXPECT_EQ(PictureShown(*editor, "brush behavior text"), c.icon);
            editor->UpdateBehaviorIcon(true);
            EXPECT_EQ(PictureShown(*editor, "brush behavior text"), c.altIcon);
            EXPECT_DOUBLE_EQ(editor->Brush().shownLevelFraction, c.item == 1 ? 0.75 : 0.25);
            editor->UpdateBehaviorIcon(false);
            EXPECT_EQ(PictureShown(*editor, "brush behavior text"), c.icon);
            EXPECT_DOUBLE_EQ(editor->Brush().shownLevelFraction, 0.25);
          });
        }
        script.Then([this](CConsole&) { EXPECT_EQ(Use("cancel", kBrushStripGroup), 26); });
      },
      2000);
}

// Picking the level under the pointer with Space moves the level marker there; Alt over the
// preview then turns the marker over (the level behaviour aims at the opposite height).
TEST_F(TerrainEditorTest, SpacePickMovesTheLevelMarker) {
  auto field = MakeTerrain(64, 12);
  double fraction = -1, shown = -1, shownWithAlt = -1;
  int32_t level = -1;
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        CElement* top = nullptr;
        ASSERT_EQ(editor->FindByName("2d preview", &top), 0);
        const QRect r = top->PhLocation();
        CScriptDriver script = Script();
        script.WaitMs(60)
            .KeyDown(kVkSpace, ' ')
            .MoveTo(editor->LocalToQuorlDesktop({r.left + 100, r.top + 50}));
        script.WaitMs(60).Then([&, editor](CConsole&) {
          fraction = editor->Brush().levelFraction;
          shown = editor->Brush().shownLevelFraction;
          level = editor->Brush().level;
        });
        script.KeyUp(kVkSpace).WaitMs(40).KeyDown(0x12, 0, kModOption).WaitMs(20);
        script.MoveBy(3, 3).WaitMs(60).Then(
            [&, editor](CConsole&) { shownWithAlt = editor->Brush().shownLevelFraction; });
        script.KeyUp(0x12).WaitMs(20).Then(
            [this](CConsole&) { EXPECT_EQ(Use("cancel", kBrushStripGroup), 26); });
      },
      1000);
  ASSERT_GE(level, 0);
  EXPECT_NEAR(fraction, 1.0 - level / 65535.0, 1e-12);
  EXPECT_GT(fraction, 0.0);
  EXPECT_DOUBLE_EQ(shown, fraction);
  EXPECT_DOUBLE_EQ(shownWithAlt, 1.0 - fraction);
}

}  // namespace

// Right after opening, "paint previous heights" and "paint last result" have nothing to paint back:
// both snapshots are the terrain as opened, whatever an earlier session (or another terrain) left.
TEST_F(TerrainEditorTest, OpeningGivesTheBrushTheOpenedTerrain) {
  auto earlier = MakeTerrain(64, 1);
  auto opened = MakeTerrain(64, 40000);
  RunWithWindow([&](CDocWindow&) {
    CTerrainEditor* editor = OpenOn(*earlier);
    ASSERT_NE(editor, nullptr);
    Use("elev invert", "elevation panel");
    EXPECT_EQ(Use("cancel", kBrushStripGroup), 26);
    editor = OpenOn(*opened);
    ASSERT_NE(editor, nullptr);
    const std::vector<uint16_t> asOpened = Samples(*opened);
    for (int32_t behavior : {CTerrainBrush::kToReference, CTerrainBrush::kToCurrent}) {
      CTerrainBrush& brush = editor->Brush();
      brush.SetBehavior(behavior);
      std::vector<uint16_t> painted = asOpened;
      brush.Stamp(painted.data(), 64, false, 40, 32, 24, 32);
      EXPECT_EQ(painted, asOpened) << "behaviour " << behavior << " painted another terrain in";
    }
    EXPECT_EQ(Use("cancel", kBrushStripGroup), 26);
  });
}
