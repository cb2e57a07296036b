// The previews' pointer, crop, stroke and view rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "math/CMath.h"
#include "quorl/QuorlClock.h"
#include "terraineditor/TerrainPreviewGeometry.h"

namespace tp = terrainpreview;

namespace {

TEST(TerrainPreviewGeometry, CellUnderPointStaysOnTheGrid) {
  struct Case {
    QPoint point;
    int32_t n;
    int32_t column;
    int32_t row;
  };
  const Case cases[] = {
      {{0, 0}, 64, 0, 63},                                    // top rows would read row n: kept at n - 1
      {{3, 3}, 64, 0, 63},                                    // still inside the first 4 pixels of a 256 view
      {{128, 128}, 64, 32, 32},                               // the middle
      {{255, 255}, 64, 63, 1},                                // bottom-right pixel
      {{255, 255}, 256, 255, 1}, {{100, 40}, 512, 200, 432},  // a grid wider than the view
  };
  for (const Case& c : cases) {
    const tp::GridCell cell = tp::CellUnderPoint(c.point, 256, c.n);
    EXPECT_EQ(cell.column, c.column) << c.point.x << "," << c.point.y << " n " << c.n;
    EXPECT_EQ(cell.row, c.row) << c.point.x << "," << c.point.y << " n " << c.n;
  }
}

TEST(TerrainPreviewGeometry, PickedLevelIsInvertedOnlyWithAlt) {
  EXPECT_EQ(tp::PickedBrushLevel(10000, false), 10000);
  EXPECT_EQ(tp::PickedBrushLevel(10000, true), 55535);
  EXPECT_EQ(tp::PickedBrushLevel(0, false), 0);
  EXPECT_EQ(tp::PickedBrushLevel(0, true), 65535);
}

TEST(TerrainPreviewGeometry, CropHandleTable) {
  const CiRect crop{40, 60, 140, 200};  // top, left, bottom, right
  struct Case {
    QPoint point;
    int32_t handle;
    int32_t cursor;
  };
  const Case cases[] = {
      {{61, 90}, 1, 108},                         // left side
      {{198, 90}, 1, 108},                        // right side
      {{120, 43}, 1, 108},                        // top side
      {{120, 136}, 1, 108},  {{62, 42}, 4, 124},  // top-left
      {{197, 42}, 3, 124},                        // top-right
      {{62, 138}, 5, 124},                        // bottom-left
      {{199, 139}, 2, 124},                       // bottom-right
      {{66, 90}, 0, 118},                         // six pixels in: away from the side
      {{120, 90}, 0, 118},                        // the middle
      {{59, 90}, -1, 118},                        // left of the frame
      {{120, 141}, -1, 118},                      // below it
  };
  for (const Case& c : cases) {
    const tp::CropGrab grab = tp::CropHandleAt(c.point, crop);
    EXPECT_EQ(grab.handle, c.handle) << c.point.x << "," << c.point.y;
    EXPECT_EQ(grab.cursor, c.cursor) << c.point.x << "," << c.point.y;
  }
}

TEST(TerrainPreviewGeometry, CropRectBecomesASquareRegionCountedFromTheBottom) {
  // A square crop stays square; rows flip.
  TerrainRegion r = tp::CropRectToGrid(CiRect{0, 0, 128, 128}, 64);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 32);
  EXPECT_EQ(r.top, 32);
  EXPECT_EQ(r.bottom, 64);
  // One cell wider than high: the width loses a cell.
  r = tp::CropRectToGrid(CiRect{0, 0, 128, 132}, 64);
  EXPECT_EQ(r.right - r.left, 32);
  EXPECT_EQ(r.bottom - r.top, 32);
  // Higher than wide: the height loses a cell.
  r = tp::CropRectToGrid(CiRect{0, 0, 132, 128}, 64);
  EXPECT_EQ(r.right - r.left, 32);
  EXPECT_EQ(r.bottom - r.top, 32);
  EXPECT_EQ(r.top, 31);
}

TEST(TerrainPreviewGeometry, ShiftConstrainTable) {
  const QPoint start{100, 100};
  struct Case {
    QPoint last;
    QPoint current;
    QPoint expected;
  };
  const Case cases[] = {
      // The first move chooses.
      {start, {110, 102}, {110, 100}},  // |dy| <= 2: horizontal
      {start, {90, 98}, {90, 100}},
      {start, {102, 120}, {100, 120}},  // |dx| <= 2: vertical
      {start, {110, 110}, {110, 110}},  // falling diagonal (y grows downwards)
      {start, {112, 108}, {110, 110}},
      {start, {110, 90}, {110, 90}},  // rising diagonal
      {start, {108, 88}, {110, 90}},
      {start, {90, 110}, {90, 110}},
      // Later moves keep the direction the stroke has.
      {{110, 100}, {130, 140}, {130, 100}},
      {{100, 120}, {140, 150}, {100, 150}},
      {{110, 110}, {120, 140}, {130, 130}},
      {{110, 90}, {130, 60}, {135, 65}},
  };
  for (const Case& c : cases) {
    QPoint p = c.current;
    tp::ConstrainStroke(start, c.last, p);
    EXPECT_EQ(p.x, c.expected.x) << "from " << c.current.x << "," << c.current.y;
    EXPECT_EQ(p.y, c.expected.y) << "from " << c.current.x << "," << c.current.y;
  }
}

TEST(TerrainPreviewGeometry, SpinStepsEveryFiveTicksAcrossTheWrap) {
  EXPECT_FALSE(tp::SpinStepDue(104, 100));
  EXPECT_TRUE(tp::SpinStepDue(105, 100));
  // The tick counter wraps at 2^32: a step 6 ticks later is due, one 3 ticks later is not.
  EXPECT_TRUE(tp::SpinStepDue(2u, 0xFFFFFFFCu));
  EXPECT_FALSE(tp::SpinStepDue(0u, 0xFFFFFFFDu));
  EXPECT_TRUE(tp::SpinStepDue(0xFFFFFFFFu, 0xFFFFFFF0u));
}

// The millisecond clock wraps after about 49.7 days; the self-turning view keeps stepping.
TEST(TerrainPreviewGeometry, SpinKeepsSteppingAcrossTheClockWrap) {
  const bool wasVirtual = QuorlClock::IsVirtual();
  const uint32_t wasAt = QuorlClock::Milliseconds();
  QuorlClock::UseVirtual(0xFFFFFFFFu - 100);
  const uint32_t last = QuorlClock::Ticks();
  QuorlClock::Advance(50);  // 3 ticks
  EXPECT_FALSE(tp::SpinStepDue(QuorlClock::Ticks(), last));
  QuorlClock::Advance(200);  // past the wrap
  EXPECT_TRUE(tp::SpinStepDue(QuorlClock::Ticks(), last));
  const uint32_t afterWrap = QuorlClock::Ticks();
  QuorlClock::Advance(100);  // 6 ticks on
  EXPECT_TRUE(tp::SpinStepDue(QuorlClock::Ticks(), afterWrap));
  if (wasVirtual)
    QuorlClock::UseVirtual(wasAt);
  else
    QuorlClock::UseReal();
}

TEST(TerrainPreviewGeometry, DragNeverLeavesScaleZoomOrPitchOutOfRange) {
  tp::PreviewView view;
  const QPoint press{50, 50};
  // Ctrl and Shift below the press lowers the height scale by 0.5 a pass, floored at 0.1.
  for (int i = 0; i < 10; ++i) tp::Drag3DPass(view, true, true, press, {50, 80}, {50, 80});
  EXPECT_DOUBLE_EQ(view.heightScale, 0.1);
  tp::Drag3DPass(view, true, true, press, {50, 40}, {50, 40});
  EXPECT_DOUBLE_EQ(view.heightScale, 0.6);
  // Shift above the press lowers the zoom by 0.02 a pass, floored at 0.1.
  for (int i = 0; i < 30; ++i) tp::Drag3DPass(view, false, true, press, {50, 20}, {50, 20});
  EXPECT_DOUBLE_EQ(view.zoom, 0.1);
  // Turning down or up by large motions never leaves the pitch range.
  const double pitchStep = 3 * tp::kTurnPerPixel / 3;
  for (int i = 0; i < 20; ++i) tp::TurnView(view, {0, 0}, {0, -3}, false, false);
  EXPECT_GE(view.pitch, tp::kPitchLowest);
  EXPECT_LT(view.pitch, tp::kPitchLowest + pitchStep);
  for (int i = 0; i < 200; ++i) tp::TurnView(view, {0, 0}, {0, 3}, false, false);
  EXPECT_LE(view.pitch, tp::kPitchHighest);
  EXPECT_GT(view.pitch, tp::kPitchHighest - pitchStep);
  // A plain drag turns only when the pointer moved; the yaw by 0.0175 a pixel.
  const double yaw = view.yaw;
  EXPECT_FALSE(tp::Drag3DPass(view, false, false, press, {60, 50}, {60, 50}).render);
  const tp::DragPass pass = tp::Drag3DPass(view, false, false, press, {60, 50}, {70, 50});
  EXPECT_TRUE(pass.render);
  EXPECT_FALSE(pass.keepYaw);
  // Ctrl alone turns by a fixed step toward the pointer's side of the press.
  tp::Drag3DPass(view, true, false, press, {40, 50}, {40, 50});
  EXPECT_NEAR(view.yaw, yaw - 0.31428, 1e-12);
}

TEST(TerrainPreviewGeometry, SmallGridsAlwaysRenderInFull) {
  // Fast drags use a resampled copy only for grids above 128 without a colour map.
  EXPECT_TRUE(tp::RendersFullResolution(false, true, true, 128, false));
  EXPECT_TRUE(tp::RendersFullResolution(false, false, false, 64, false));
  EXPECT_FALSE(tp::RendersFullResolution(false, false, false, 256, false));
  EXPECT_FALSE(tp::RendersFullResolution(true, true, false, 256, false));
  EXPECT_FALSE(tp::RendersFullResolution(true, false, true, 256, false));
  EXPECT_TRUE(tp::RendersFullResolution(true, false, false, 256, false));
  EXPECT_TRUE(tp::RendersFullResolution(false, false, false, 1024, true));
}

TEST(TerrainPreviewGeometry, OpeningSpinHas38StepsEndingAt95Percent) {
  const double s = 1.5;
  const std::vector<tp::SpinStep> steps = tp::IntroSpinSteps(s);
  ASSERT_EQ(steps.size(), 38u);
  EXPECT_NEAR(steps.front().yaw, CMath::pi_, 1e-6);
  EXPECT_LT(steps.back().yaw, 2 * CMath::pi_ + CMath::pi_ / 4);
  EXPECT_NEAR(steps.back().heightScale, 0.95 * s, 1e-9);
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_GT(steps[i].yaw, steps[i - 1].yaw);
}

}  // namespace

// --- the previews in the editor -------------------------------------------------------------------

#include <memory>
#include <vector>

#include "TerrainEditorFixture.h"
#include "app/Cursors.h"
#include "quorl/CEvent.h"
#include "quorl/CImElement.h"
#include "quorl/CImage.h"
#include "quorl/CScriptDriver.h"
#include "terrain/CTerrainBrush.h"

namespace {

class TerrainPreviewEditorTest : public ::testing::Test, public TerrainEditorProgram {
 protected:
  // The desktop point of a point of an element of the editor (element-local).
  static QPoint DesktopIn(CTerrainEditor& editor, const char* element, QPoint local) {
    CElement* e = nullptr;
    EXPECT_EQ(editor.FindByName(element, &e), 0) << element;
    if (!e) return QPoint{};
    const QRect r = e->PhLocation();
    return editor.LocalToQuorlDesktop({r.left + local.x, r.top + local.y});
  }
};

TEST_F(TerrainPreviewEditorTest, OpeningSpinPlaysOnTheFirstHeartbeatAndRestoresTheScale) {
  auto field = MakeTerrain(64, 3);
  double scale = 0, pitch = 0, yaw = 0;
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        EXPECT_DOUBLE_EQ(editor->Preview().yaw, 0.0);
        Script().WaitMs(200).Then([&, editor](CConsole&) {
          scale = editor->Preview().light;
          pitch = editor->Preview().pitch;
          yaw = editor->Preview().yaw;
        });
      },
      400);
  EXPECT_DOUBLE_EQ(scale, 1.5);
  EXPECT_DOUBLE_EQ(pitch, tp::kIntroPitch);
  EXPECT_DOUBLE_EQ(yaw, tp::IntroSpinSteps(1.5).back().yaw);
}

// A repaint renders the still 3D preview again only when the repainted area reaches it.
TEST_F(TerrainPreviewEditorTest, ARepaintAwayFromThe3DPreviewRendersNothing) {
  auto field = MakeTerrain(64, 3);
  bool sameAfterAway = false, changedAfterOver = false;
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        Script().WaitMs(200).Then([&, editor](CConsole&) {
          CElement* e = nullptr;
          ASSERT_EQ(editor->FindByName("3d preview", &e), 0);
          auto* view = dynamic_cast<CImElement*>(e);
          ASSERT_TRUE(view && view->Image());
          auto pixels = [view] {
            const CImage* im = view->Image();
            return std::vector<uint32_t>(im->Pixels(),
                                         im->Pixels() + size_t(im->Width()) * size_t(im->Height()));
          };
          const std::vector<uint32_t> before = pixels();
          // A new view angle shows only once the preview is rendered again.
          editor->Preview().yaw += 1.0;
          const QRect r = e->PhLocation();
          const CiRect away{r.bottom + 5, r.left, r.bottom + 10, r.left + 5};
          editor->Repaint(&away);
          sameAfterAway = pixels() == before;
          const CiRect over{r.top, r.left, r.top + 4, r.left + 4};
          editor->Repaint(&over);
          changedAfterOver = pixels() != before;
        });
      },
      400);
  EXPECT_TRUE(sameAfterAway);
  EXPECT_TRUE(changedAfterOver);
}

// Space over the 2D view picks the brush level from the height under the pointer: the height
// itself, or its inverse with Alt.
TEST_F(TerrainPreviewEditorTest, SpacePicksTheLevelUnderThePointer) {
  struct Case {
    QPoint local;
    bool alt;
  };
  const Case cases[] = {{{100, 50}, false}, {{100, 50}, true}, {{30, 200}, false}, {{5, 0}, true}};
  for (const Case& c : cases) {
    TerrainEditorProgram program;
    auto field = MakeTerrain(64, 41);
    int32_t level = -1, expected = -2, cursor = -1;
    program.RunWithWindow(
        [&](CDocWindow&) {
          CTerrainEditor* editor = program.OpenOn(*field);
          ASSERT_NE(editor, nullptr);
          const tp::GridCell cell = tp::CellUnderPoint(c.local, 256, 64);
          uint16_t height = 0;
          ASSERT_EQ(editor->LiveCopy()->GetSample(cell.column, cell.row, height), 0);
          expected = c.alt ? 65535 - height : height;
          CScriptDriver s = program.Script();
          s.WaitMs(100).KeyDown(kVkSpace);
          if (c.alt) s.KeyDown(kVkMenu, 0, kModOption);
          s.MoveTo(DesktopIn(*editor, "2d preview", c.local)).WaitMs(60).Then([&, editor](CConsole&) {
            level = editor->Brush().level;
            cursor = RememberedCursorKind();
          });
          if (c.alt) s.KeyUp(kVkMenu);
          s.KeyUp(kVkSpace);
        },
        400);
    EXPECT_EQ(level, expected) << c.local.x << "," << c.local.y << " alt " << c.alt;
    EXPECT_EQ(cursor, tp::kCursorLevelPick);
  }
}

// A stroke stamps at the press, then again only once the pointer moved by dx^2 + dy^2 >= 17.
TEST_F(TerrainPreviewEditorTest, StrokeStampsOnlyAfterTheStep) {
  auto field = MakeTerrain(256, 5);
  auto afterPress = std::make_shared<std::vector<uint16_t>>();
  bool stillAfterFour = false, changedAfterStep = false, pressChanged = false;
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        editor->Brush().SetBehavior(CTerrainBrush::kLevel);
        editor->Brush().level = 0;
        // Kept for the script's later steps, which run after this function returned.
        auto opened = std::make_shared<const std::vector<uint16_t>>(Samples(*editor->LiveCopy()));
        Script()
            .WaitMs(100)
            .PressAt(DesktopIn(*editor, "2d preview", {100, 100}))
            .WaitMs(40)
            .Then([&, editor, opened](CConsole&) {
              *afterPress = Samples(*editor->LiveCopy());
              pressChanged = *afterPress != *opened;
            })
            .MoveBy(4, 0)
            .WaitMs(40)
            .Then([&, editor](CConsole&) { stillAfterFour = Samples(*editor->LiveCopy()) == *afterPress; })
            .MoveBy(0, 1)
            .WaitMs(40)
            .Then([&, editor](CConsole&) { changedAfterStep = Samples(*editor->LiveCopy()) != *afterPress; })
            .Release()
            .WaitMs(40);
      },
      600);
  EXPECT_TRUE(pressChanged) << "the press stamps at once";
  EXPECT_TRUE(stillAfterFour) << "16 squared pixels are not yet a step";
  EXPECT_TRUE(changedAfterStep) << "17 squared pixels are";
}

// The erosion brush changes nothing at the press; it erodes as the pointer moves.
TEST_F(TerrainPreviewEditorTest, ErosionBrushChangesNothingAtThePress) {
  // A hill whose slopes run down from the middle, where the stroke is.
  auto field = MakeTerrain(128, 9);
  {
    CSpoolMem* block = field->HeightMap().Block();
    ASSERT_TRUE(block && block->Hold());
    auto* samples = reinterpret_cast<uint16_t*>(block->Data());
    for (int32_t z = 0; z < 128; ++z)
      for (int32_t x = 0; x < 128; ++x)
        samples[z * 128 + x] = uint16_t(std::max(0.0, 60000.0 - 800.0 * std::hypot(x - 64.0, z - 64.0)));
    block->Release(true, false);
  }
  bool sameAfterPress = false, changedAfterMove = false;
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        editor->Brush().SetBehavior(CTerrainBrush::kErode);
        // Kept for the script's later steps, which run after this function returned.
        auto opened = std::make_shared<const std::vector<uint16_t>>(Samples(*editor->LiveCopy()));
        Script()
            .WaitMs(100)
            .PressAt(DesktopIn(*editor, "2d preview", {128, 128}))
            .WaitMs(40)
            .Then(
                [&, editor, opened](CConsole&) { sameAfterPress = Samples(*editor->LiveCopy()) == *opened; })
            .MoveBy(10, 0)
            .WaitMs(40)
            .Then([&, editor, opened](CConsole&) {
              changedAfterMove = Samples(*editor->LiveCopy()) != *opened;
            })
            .Release()
            .WaitMs(40);
      },
      600);
  EXPECT_TRUE(sameAfterPress);
  EXPECT_TRUE(changedAfterMove);
}

// With the crop frame shown, the pointer near its sides and corners picks a handle, which the
// 2D view's element keeps in its user word 3 for the crop drag.
TEST_F(TerrainPreviewEditorTest, CropHandlesFollowThePointer) {
  struct Case {
    QPoint local;
    int32_t handle;
    int32_t cursor;
  };
  auto field = MakeTerrain(64, 4);
  auto seen = std::make_shared<std::vector<std::pair<int32_t, int32_t>>>();
  std::vector<Case> cases;
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        Use("on", CTerrainEditor::kCanvasName);
        CElement* crop = nullptr;
        CElement* view = nullptr;
        ASSERT_EQ(editor->FindByName("crop item", &crop), 0);
        ASSERT_EQ(editor->FindByName("2d preview", &view), 0);
        ASSERT_TRUE(crop->IsShown());
        const QRect r = crop->Location();
        cases = {
            {{r.left + 1, (r.top + r.bottom) / 2}, 1, tp::kCursorMoveFrame},
            {{(r.left + r.right) / 2, r.bottom - 2}, 1, tp::kCursorMoveFrame},
            {{r.left + 2, r.top + 2}, 4, tp::kCursorCorner},
            {{r.right - 2, r.top + 2}, 3, tp::kCursorCorner},
            {{r.left + 2, r.bottom - 2}, 5, tp::kCursorCorner},
            {{r.right - 2, r.bottom - 2}, 2, tp::kCursorCorner},
            {{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, 0, tp::kCursorBrush},
            {{r.left - 10, r.top - 10}, 0, tp::kCursorBrush},
        };
        CScriptDriver s = Script();
        s.WaitMs(100);
        for (const Case& c : cases) {
          s.MoveTo(DesktopIn(*editor, "2d preview", c.local)).WaitMs(40).Then([seen, view](CConsole&) {
            seen->emplace_back(int32_t(view->Value(3)), RememberedCursorKind());
          });
        }
      },
      800);
  ASSERT_EQ(seen->size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ((*seen)[i].first, cases[i].handle) << cases[i].local.x << "," << cases[i].local.y;
    EXPECT_EQ((*seen)[i].second, cases[i].cursor) << cases[i].local.x << "," << cases[i].local.y;
  }
}

// Dragging in the 3D view with Shift zooms and with Ctrl and Shift scales heights; held long
// enough, neither goes below 0.1.
TEST_F(TerrainPreviewEditorTest, DragIn3DViewStopsAtTheFloors) {
  struct Case {
    bool control;
    int32_t dy;
    double zoom;
    double heightScale;
  };
  const Case cases[] = {{false, -30, 0.1, 1.5}, {true, 30, 0.5, 0.1}};
  for (const Case& c : cases) {
    TerrainEditorProgram program;
    auto field = MakeTerrain(64, 2);
    double zoom = 0, heightScale = 0;
    program.RunWithWindow(
        [&](CDocWindow&) {
          CTerrainEditor* editor = program.OpenOn(*field);
          ASSERT_NE(editor, nullptr);
          CScriptDriver s = program.Script();
          s.WaitMs(100).KeyDown(kVkShift, 0, kModShift);
          if (c.control) s.KeyDown(kVkControl, 0, kModShift | kModControl);
          s.PressAt(DesktopIn(*editor, "3d preview", {128, 128}))
              .WaitMs(20)
              .MoveBy(0, c.dy)
              .WaitMs(600)
              .Release()
              .WaitMs(40)
              .Then([&, editor](CConsole&) {
                zoom = editor->Preview().scale;
                heightScale = editor->Preview().light;
              });
          if (c.control) s.KeyUp(kVkControl);
          s.KeyUp(kVkShift);
        },
        1200);
    EXPECT_DOUBLE_EQ(zoom, c.zoom) << "control " << c.control;
    EXPECT_DOUBLE_EQ(heightScale, c.heightScale) << "control " << c.control;
  }
}

}  // namespace

// --- the editor in the real window after an operation and a stroke --------------------------------

#include "../editors/EditorsSmokeStart.h"
#include "TerrainSmokeOpen.h"
#include "../quorl/PngWriter.h"
#include "app/CUIController.h"
#include "support/ShotPixels.h"
#include "terraineditor/CTerrainEditorProgramPeers.h"

namespace {

TEST(TerrainEditorSmoke, AfterAnInversionAndABrushStamp) {
  const std::string dir = EditorsSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  QRect top{}, view3d{};
  bool inverted = false;
  EditorsSmokeRun run;
  run.drive = [&](EditorsSmokeRun& r) {
    CTerrainEditor* editor = OpenTerrainEditorOnNewField(r, &FillSmokeRamp);
    if (!editor) return;
    CElementMessage invert(CElementMessage::kUsed, "elev invert", nullptr, "elevation panel", 0);
    inverted = editor->HandleElementMessage(invert) == 0;
    CElement* e = nullptr;
    if (editor->FindByName("2d preview", &e) == 0) top = editor->LocalToQuorlDesktopRect(e->PhLocation());
    if (editor->FindByName("3d preview", &e) == 0) view3d = editor->LocalToQuorlDesktopRect(e->PhLocation());
    // A white stamp in the dark right half of the inverted ramp.
    editor->Brush().SetBehavior(CTerrainBrush::kLevel);
    editor->Brush().level = 65535;
    editor->PaintPreview(QPoint{top.left + 200, top.top + 128});
    r.Shoot("terrain_editor_operation");
    CElementMessage cancel(CElementMessage::kUsed, "cancel", nullptr, "time controls",
                           CElementMessage::kBroadcast);
    editor->HandleElementMessage(cancel);
  };
  ASSERT_EQ(RunEditorsSmoke<CTerrainEditorProgramPeers>(run), 0);
  ASSERT_TRUE(run.done);
  ASSERT_EQ(run.shots.size(), 1u);
  const CImage& shot = run.shots[0].second;
  ASSERT_TRUE(WritePng(shot, dir + "/" + run.shots[0].first + ".png"));
  EXPECT_TRUE(inverted);
  ASSERT_EQ(top.Width(), 256);
  // Inverted: the left edge bright, the right edge dark, the stamp bright inside the dark half.
  const QRect left{top.left + 2, top.top + 10, top.left + 12, top.top + 40};
  const QRect right{top.left + 244, top.top + 10, top.left + 254, top.top + 40};
  // The stamp lightens the dark half where it lies, well above the same column away from it.
  const uint32_t stamped = shot.Pixel(top.left + 200, top.top + 128) & 0xFF;
  const uint32_t unstamped = shot.Pixel(top.left + 200, top.top + 20) & 0xFF;
  EXPECT_EQ(CountShotPixels(shot, left, [](uint32_t p) { return (p & 0xFF) > 200; }), 300u);
  EXPECT_EQ(CountShotPixels(shot, right, [](uint32_t p) { return (p & 0xFF) < 40; }), 300u);
  EXPECT_GT(stamped, unstamped + 20);
  // The 3D view shows the terrain in grey over the blue background.
  ASSERT_GT(view3d.Width(), 100);
  auto greyish = [](uint32_t p) {
    const int32_t r = (p >> 16) & 0xFF, b = p & 0xFF;
    return std::abs(r - b) < 12;
  };
  EXPECT_GT(CountShotPixels(shot, view3d, greyish), size_t(view3d.Width()) * size_t(view3d.Height()) / 10);
}

}  // namespace
