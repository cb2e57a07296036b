// The crop frame: its corner and move rules, its dotted border, the drag over the 2D view, and
// "crop" and "fit" on the framed square.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TerrainEditorFixture.h"
#include "quorl/CConsole.h"
#include "quorl/CImage.h"
#include "quorl/CScriptDriver.h"
#include "terrain/TerrainGridOps.h"
#include "terraineditor/CropFrameGeometry.h"

namespace {

TEST(CropFrameGeometry, CornersStayTwentyApartAndSquareTheFrame) {
  const QRect frame{40, 40, 140, 140};  // left, top, right, bottom
  struct Case {
    int32_t part;
    QPoint pointer;
    bool moved;
    QRect after;
    QPoint corner;
  };
  const Case cases[] = {
      {cropframe::kBottomRight, {200, 170}, true, {40, 40, 170, 170}, {170, 170}},  // wider: width cut
      {cropframe::kBottomRight, {60, 60}, true, {40, 40, 60, 60}, {60, 60}},        // exactly 20
      {cropframe::kBottomRight, {59, 100}, false, frame, {}},                       // 19 from the left
      {cropframe::kTopRight, {200, 20}, true, {40, 20, 160, 140}, {160, 20}},
      {cropframe::kTopRight, {150, 121}, false, frame, {}},
      {cropframe::kTopLeft, {10, 30}, true, {30, 30, 140, 140}, {30, 30}},  // higher: height kept
      {cropframe::kTopLeft, {121, 50}, false, frame, {}},
      {cropframe::kTopLeft, {200, 200}, false, frame, {}},  // past the opposite corner
      {cropframe::kBottomLeft, {0, 200}, true, {0, 40, 140, 180}, {0, 180}},
      {cropframe::kBottomLeft, {100, 59}, false, frame, {}},
      {cropframe::kInside, {90, 90}, false, frame, {}},  // not a corner
  };
  for (const Case& c : cases) {
    QRect r = frame;
    QPoint corner{};
    EXPECT_EQ(cropframe::DragCorner(r, c.part, c.pointer, corner), c.moved)
        << "part " << c.part << " to " << c.pointer.x << "," << c.pointer.y;
    EXPECT_TRUE(r == c.after) << "part " << c.part << " to " << c.pointer.x << "," << c.pointer.y << ": "
                              << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    EXPECT_EQ(r.right - r.left, r.bottom - r.top) << "the frame stays square";
    if (c.moved) {
      EXPECT_TRUE(corner == c.corner) << "part " << c.part;
    }
  }
}

TEST(CropFrameGeometry, KeepInsideKeepsTheSizeThatFits) {
  struct Case {
    QRect frame;
    QRect inside;
  };
  const Case cases[] = {
      {{-10, 5, 90, 105}, {0, 5, 100, 105}},
      {{200, 180, 300, 280}, {156, 156, 256, 256}},
      {{-5, -5, 300, 120}, {0, 0, 256, 125}},  // wider than the view: cut to it
      {{20, 30, 120, 130}, {20, 30, 120, 130}},
  };
  for (const Case& c : cases) {
    const QRect r = cropframe::KeepInside(c.frame, 256);
    EXPECT_TRUE(r == c.inside) << c.frame.left << "," << c.frame.top << " -> " << r.left << "," << r.top
                               << "," << r.right << "," << r.bottom;
  }
}

TEST(CropFrameGeometry, FrameBorderInvertsEveryOtherPixel) {
  constexpr uint32_t kFill = 0x80102030u;
  CImage picture(14, 13);
  picture.SetIVs(kFill);
  ASSERT_EQ(CTerrainEditor::DrawCropFrame(picture), 0);
  struct Case {
    int32_t x, y;
    bool inverted;
  };
  const Case cases[] = {
      {0, 0, true},    {1, 0, false}, {12, 0, true},  {13, 0, false},  // top row: even columns
      {0, 1, true},    {0, 2, false}, {13, 1, true},  {13, 2, false},  // sides: odd rows
      {0, 12, true},   {2, 12, true}, {3, 12, false},                  // bottom row
      {13, 12, false}, {5, 5, false}, {7, 1, false},                   // inside untouched
  };
  for (const Case& c : cases) {
    const uint32_t want = c.inverted ? (kFill ^ 0x00FFFFFFu) : kFill;
    EXPECT_EQ(picture.Pixel(c.x, c.y), want) << c.x << "," << c.y;
  }
  CImage small(11, 40);
  small.SetIVs(kFill);
  EXPECT_EQ(CTerrainEditor::DrawCropFrame(small), 1) << "ten pixels between the sides are too few";
  EXPECT_EQ(small.Pixel(0, 0), kFill);
}

class TerrainCropFitEditorTest : public ::testing::Test, public TerrainEditorProgram {
 protected:
  static QPoint PreviewPoint(CTerrainEditor& editor, QPoint local) {
    CElement* e = nullptr;
    EXPECT_EQ(editor.FindByName("2d preview", &e), 0);
    if (!e) return QPoint{};
    const QRect r = e->PhLocation();
    return editor.LocalToQuorlDesktop({r.left + local.x, r.top + local.y});
  }
  static CElement* Frame(CTerrainEditor& editor) {
    CElement* e = nullptr;
    EXPECT_EQ(editor.FindByName("crop item", &e), 0);
    return e;
  }
};

// "fit" draws the whole terrain into the frame over zeros; "crop" of the whole view keeps the
// terrain as it is and puts the frame away; neither does anything while the frame is hidden;
// "elev undo" restores.
TEST_F(TerrainCropFitEditorTest, CropAndFitWorkOnTheShownFrame) {
  struct Case {
    const char* button;
    bool shown;
    QRect frame;
  };
  // QRect: left, top, right, bottom in view pixels. The frames off the middle tell the square
  // shown from its mirror image.
  const Case cases[] = {
      {"fit", true, {64, 64, 192, 192}},  {"fit", true, {32, 0, 160, 128}},
      {"fit", true, {96, 128, 224, 256}}, {"crop", true, {0, 0, 256, 256}},
      {"crop", true, {64, 32, 192, 160}}, {"crop", true, {0, 128, 128, 256}},
      {"fit", false, {64, 64, 192, 192}}, {"crop", false, {0, 0, 256, 256}},
  };
  constexpr int32_t n = 64;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.shown ? " shown" : " hidden"));
    TerrainEditorProgram program;
    auto field = MakeTerrain(n, 17);
    std::vector<uint16_t> before, after, undone;
    bool frameShownAfter = false;
    program.RunWithWindow([&](CDocWindow&) {
      CTerrainEditor* editor = program.OpenOn(*field);
      ASSERT_NE(editor, nullptr);
      if (c.shown) {
        EXPECT_EQ(program.Use("on", CTerrainEditor::kCanvasName), 0);
      }
      Frame(*editor)->SetLocation(c.frame, false);
      before = Samples(*editor->LiveCopy());
      EXPECT_EQ(program.Use(c.button, CTerrainEditor::kCanvasName), 26);
      after = Samples(*editor->LiveCopy());
      frameShownAfter = Frame(*editor)->IsShown();
      program.Use("elev undo", "elevation panel");
      undone = Samples(*editor->LiveCopy());
      program.Use("cancel", "time controls");
    });
    ASSERT_EQ(before.size(), size_t(n * n));
    ASSERT_EQ(after.size(), before.size());
    if (!c.shown) {
      EXPECT_EQ(after, before);
      continue;
    }
    EXPECT_EQ(undone, before) << "elev undo brings the terrain back";
    // Rows count from the bottom of the view: view pixel y shows row n - 1 - y n / 256.
    const QRect& f = c.frame;
    if (std::string(c.button) == "crop") {
      if (f.right - f.left == 256) {
        EXPECT_EQ(after, before);
      }
      EXPECT_FALSE(frameShownAfter) << "the frame stayed on over the cropped terrain";
      // The framed square's corners become the terrain's corners, the top left staying top left.
      const int32_t keptTop = n - 1 - f.top * n / 256, keptBottom = n - f.bottom * n / 256;
      const int32_t keptLeft = f.left * n / 256, keptRight = f.right * n / 256 - 1;
      struct Corner {
        int32_t row, column, keptRow, keptColumn;
      };
      const Corner corners[] = {{n - 1, 0, keptTop, keptLeft},
                                {n - 1, n - 1, keptTop, keptRight},
                                {0, 0, keptBottom, keptLeft},
                                {0, n - 1, keptBottom, keptRight}};
      for (const Corner& k : corners)
        EXPECT_EQ(after[size_t(k.row * n + k.column)], before[size_t(k.keptRow * n + k.keptColumn)])
            << "corner at row " << k.row << ", column " << k.column;
      continue;
    }
    EXPECT_TRUE(frameShownAfter) << "the frame shows where the terrain was fitted";
    // Fit: the frame's 128 view pixels are 32 grid cells each way.
    size_t outsideNonZero = 0, insideNonZero = 0;
    for (int32_t row = 0; row < n; ++row)
      for (int32_t column = 0; column < n; ++column) {
        const int32_t viewX = column * 256 / n, viewY = (n - 1 - row) * 256 / n;
        const bool inside = viewX >= f.left && viewX < f.right && viewY >= f.top && viewY < f.bottom;
        const bool nonZero = after[size_t(row * n + column)] != 0;
        (inside ? insideNonZero : outsideNonZero) += nonZero ? 1 : 0;
      }
    EXPECT_EQ(outsideNonZero, 0u);
    EXPECT_GT(insideNonZero, size_t(32 * 32 * 3 / 4)) << "the terrain shrunk into the frame";
    const int32_t frameTop = n - 1 - f.top * n / 256, frameLeft = f.left * n / 256;
    EXPECT_EQ(after[size_t(frameTop * n + frameLeft)], before[size_t((n - 1) * n)])
        << "the terrain's top left lands at the frame's top left";
  }
}

// Dragging the frame over the 2D view: a corner squares the frame and takes the pointer to the
// squared corner, a corner stops short of the opposite one, and a moved frame stops at the edge
// with its size.
TEST_F(TerrainCropFitEditorTest, DraggingTheFrame) {
  struct Case {
    const char* what;
    QPoint grab;
    std::vector<QPoint> moves;
    QRect frame;
    bool pointerOnCorner;
    QPoint corner;
  };
  const std::vector<Case> cases = {
      {"bottom-right sideways", {158, 158}, {{220, 190}}, {60, 60, 190, 190}, true, {190, 190}},
      {"top-left past the opposite corner",
       {62, 62},
       {{100, 100}, {130, 130}, {141, 141}, {200, 200}},
       {130, 130, 160, 160},
       false,
       {}},
      {"moved past the right edge", {110, 61}, {{200, 61}, {300, 61}}, {156, 60, 256, 160}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerrainEditorProgram program;
    auto field = MakeTerrain(64, 3);
    auto frame = std::make_shared<QRect>();
    auto pointer = std::make_shared<QPoint>();
    auto samplesChanged = std::make_shared<bool>(true);
    QPoint cornerDesktop{};
    program.RunWithWindow(
        [&](CDocWindow&) {
          CTerrainEditor* editor = program.OpenOn(*field);
          ASSERT_NE(editor, nullptr);
          EXPECT_EQ(program.Use("on", CTerrainEditor::kCanvasName), 0);
          CElement* crop = Frame(*editor);
          crop->SetLocation(QRect{60, 60, 160, 160}, false);
          cornerDesktop = PreviewPoint(*editor, c.corner);
          auto opened = std::make_shared<const std::vector<uint16_t>>(Samples(*editor->LiveCopy()));
          CScriptDriver s = program.Script();
          s.WaitMs(150)
              .MoveTo(PreviewPoint(*editor, c.grab))
              .WaitMs(60)
              .PressAt(PreviewPoint(*editor, c.grab));
          for (const QPoint& m : c.moves) s.WaitMs(30).MoveTo(PreviewPoint(*editor, m));
          s.WaitMs(30).Release().WaitMs(40).Then([=](CConsole& console) {
            *frame = crop->Location();
            *pointer = console.PointerLoc();
            *samplesChanged = Samples(*editor->LiveCopy()) != *opened;
          });
        },
        900);
    EXPECT_TRUE(*frame == c.frame) << frame->left << "," << frame->top << "," << frame->right << ","
                                   << frame->bottom;
    EXPECT_FALSE(*samplesChanged) << "a drag of the frame paints nothing";
    if (c.pointerOnCorner) {
      EXPECT_TRUE(*pointer == cornerDesktop) << pointer->x << "," << pointer->y;
    }
  }
}

}  // namespace
