// The wireframe view's drawing rules on a small stage: the ground cut, the near plane, shadows
// and their colours, the depth cue, the adaptive detail of interactive runs, the interruption by
// a waiting press, what is never drawn, the horizon and the tiled background.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "WireframeFixture.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CEvent.h"
#include "quorl/CHeadlessBackend.h"

namespace {

constexpr double kWireHalfPi = 1.5707963267948966;

class WireframeEdgeCases : public WireframeStage {
 protected:
  void ResetScene() {
    table.Clear();
    FreeOwned();
  }
  // The first colour other than the background within one pixel of (x, y); the background when
  // there is none.
  uint32_t ColourNear(int32_t x, int32_t y) const {
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx)
        if (Pixel(x + dx, y + dy) != view.BackgroundColor()) return Pixel(x + dx, y + dy);
    return view.BackgroundColor();
  }
};

TEST_F(WireframeEdgeCases, GroundCutDrawsOnlyWhatIsAboveMinusOneHundredth) {
  // Camera 0.5 above the ground, 10 before the segments: the ground line lies on row 61, the
  // segment at x = -2 on column 55, the one at x = +2 on column 145.
  struct Region {
    int32_t left, top, right, bottom;
  };
  const struct {
    const char* what;
    bool hide;
    C3dVector a, b;
    Region region;
    bool inked;
  } cases[] = {
      {"crossing, above the ground", true, {-2, -1, 0}, {-2, 1, 0}, {50, 38, 60, 60}, true},
      {"crossing, below the ground", true, {-2, -1, 0}, {-2, 1, 0}, {50, 63, 60, 90}, false},
      {"crossing, the cut end", true, {-2, -1, 0}, {-2, 1, 0}, {50, 60, 60, 63}, true},
      {"entirely below", true, {2, -1, 0}, {2, -0.5, 0}, {135, 55, 155, 95}, false},
      {"crossing, shown whole", false, {-2, -1, 0}, {-2, 1, 0}, {50, 63, 60, 90}, true},
      {"below, shown whole", false, {2, -1, 0}, {2, -0.5, 0}, {135, 55, 155, 95}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetScene();
    AddSegment(c.a, c.b);
    view.SetShadows(false);
    view.SetHideUnderground(c.hide);
    Redraw();
    EXPECT_EQ(Inked(c.region.left, c.region.top, c.region.right, c.region.bottom) > 0, c.inked);
  }
}

TEST_F(WireframeEdgeCases, NearPlaneCutsAtHalfAUnit) {
  view.SetHideUnderground(false);
  view.SetShadows(false);
  AddSegment({0.01, 0.52, -9.9}, {0.02, 0.52, -9.6});  // would land near the middle
  Redraw();
  EXPECT_EQ(Inked(), 0) << "both ends closer than 0.5";

  ResetScene();
  AddSegment({0.2, 0.6, -12.0}, {0.2, 0.6, 0.0});  // from behind the camera to 10 ahead
  Redraw();
  int32_t x = 0, y = 0;
  view.ProjectPoint(C3dVector(0.2, 0.6, -9.5), x, y);  // where the segment meets z = 0.5
  EXPECT_EQ(x, 189);
  EXPECT_EQ(y, 5);
  EXPECT_TRUE(InkedNear(x, y)) << "the end behind the camera moves to z = 0.5";
  view.ProjectPoint(C3dVector(0.2, 0.6, 0.0), x, y);
  EXPECT_TRUE(InkedNear(x, y));
  EXPECT_EQ(Inked(0, 60, kWidth, kHeight), 0) << "nothing mirrored from behind the camera";
}

TEST_F(WireframeEdgeCases, ShadowsAreFlatAndTakeTheirColours) {
  // A segment 2 above the ground: drawn on row 16, its shadow (y = 0) on row 61.
  const struct {
    const char* what;
    bool shadows, selected, locked;
    uint32_t wire, shadow;
  } cases[] = {
      {"plain object", true, false, false, 0x0000FF, 0xA1A1D4},  // 80 % towards the background
      {"locked object", true, false, true, 0x7979DF, 0xA1A1D4},  // wire 60 % towards it
      {"selected object", true, true, false, 0xFF0000, 0xB09090},
      {"shadows off", false, false, false, 0x0000FF, 0xCACACA},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetScene();
    WireSegmentsObject* object = AddSegment({-1, 2, 0}, {1, 2, 0});
    object->SetWireColor(0x0000FF);
    if (c.selected) object->SetFlags(C3dObject::kSelected, true);
    if (c.locked) object->SetFlags(C3dObject::kLocked, true);
    view.SetHideUnderground(false);
    view.SetShadows(c.shadows);
    view.SetDepthCueStrength(0.0f);
    Redraw();
    EXPECT_EQ(ColourNear(100, 16), c.wire);
    EXPECT_EQ(ColourNear(100, 61), c.shadow);
    EXPECT_EQ(object->details.size(), c.shadows ? 2u : 1u) << "drawn once per pass";
  }
}

TEST_F(WireframeEdgeCases, DepthCueMixesTheFarthestLinesByItsStrength) {
  // A black segment at the far side of its object's box, 15 ahead of the camera: row 42.
  const struct {
    const char* what;
    double boxDepth;  // half the box's depth
    float strength;
    uint32_t colour;
  } cases[] = {
      {"half-way at strength 0.5", 5.0, 0.5f, 0x656565},
      {"a shallow scene counts a depth of 1", 0.1, 0.5f, 0x131313},
      {"strength 0 leaves the colour", 5.0, 0.0f, 0x000000},
      {"all the way at strength 1", 5.0, 1.0f, 0xCACACA},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetScene();
    WireSegmentsObject* object = AddSegment({-0.5, 1, c.boxDepth}, {0.5, 1, c.boxDepth});
    object->box = C3dBox(C3dVector(-1, -1, -c.boxDepth), C3dVector(1, 1, c.boxDepth));
    Place(*object, C3dVector(0, 0, 5.0 - c.boxDepth), 1.0);
    view.SetHideUnderground(false);
    view.SetShadows(false);
    view.SetDepthCueStrength(c.strength);
    Redraw();
    const int32_t row = int32_t(50 - 224.6 * 0.5 / 15.0);
    if (c.colour == view.BackgroundColor())
      EXPECT_EQ(Inked(95, row - 1, 105, row + 2), 0);
    else
      EXPECT_EQ(ColourNear(100, row), c.colour);
  }
}

TEST_F(WireframeEdgeCases, InteractiveDetailAdaptsToTheLastDrawingTime) {
  view.SetShadows(false);
  const struct {
    const char* what;
    uint32_t firstMs;
    int32_t nextDetail;  // 0: only the bounding box, DrawWireframe not asked
  } cases[] = {
      {"a quick drawing keeps 8", 50, 8},
      {"over 100 ms gives 2", 150, 2},
      {"over 200 ms gives boxes", 250, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetScene();
    WireSegmentsObject* object = AddSegment({-1, 1, 0}, {1, 1, 0});
    object->drawingMs = c.firstMs;
    Redraw(0);
    Redraw(1);
    Redraw(1);
    if (c.nextDetail == 0) {
      ASSERT_EQ(object->details.size(), 2u);
      EXPECT_GT(Inked(), 0) << "the box is drawn instead";
    } else {
      ASSERT_EQ(object->details.size(), 3u);
      EXPECT_EQ(object->details[2], c.nextDetail);
    }
    EXPECT_EQ(object->details[0], CWireframeView::kFullDetail) << "non-interactive";
    EXPECT_EQ(object->details[1], CWireframeView::kInteractiveDetail) << "first of the run";
    EXPECT_TRUE(object->fastFlags[1]);
    // The run keeps the detail it fixed, however long the next drawing takes.
    object->drawingMs = 50;
    Redraw(1);
    if (c.nextDetail != 0) {
      EXPECT_EQ(object->details.back(), c.nextDetail);
    }
    // A non-interactive drawing ends the run: the next one starts at 8 again.
    Redraw(0);
    Redraw(1);
    EXPECT_EQ(object->details.back(), CWireframeView::kInteractiveDetail);
  }
}

TEST_F(WireframeEdgeCases, AWaitingPressHurriesTheRestOfAnInterruptibleDrawing) {
  CAppl appl;
  auto backend = std::make_unique<CHeadlessBackend>();
  CConsole console(320, 240, std::move(backend));
  view.SetShadows(false);
  WireSegmentsObject* slow = AddSegment({-1, 1, 0}, {1, 1, 0});
  WireSegmentsObject* next = AddSegment({-1, 2, 0}, {1, 2, 0});
  WireSegmentsObject* last = AddSegment({-1, 3, 0}, {1, 3, 0});
  slow->drawingMs = 400;  // more than 20 ticks
  CEvent press;
  press.kind = CEvent::kButtonDown;
  press.button = 1;
  console.Post(press);

  view.SetInterruptible(false);
  Redraw(0);
  EXPECT_EQ(next->details.back(), CWireframeView::kFullDetail) << "not interruptible: no look";

  view.SetInterruptible(true);
  Redraw(0);
  EXPECT_EQ(slow->details.back(), CWireframeView::kFullDetail);
  EXPECT_FALSE(slow->fastFlags.back());
  // The object at which the press is found keeps its detail but is drawn in a hurry.
  EXPECT_EQ(next->details.back(), CWireframeView::kFullDetail);
  EXPECT_TRUE(next->fastFlags.back());
  EXPECT_EQ(last->details.back(), CWireframeView::kHurriedDetail);
  EXPECT_FALSE(view.Interruptible()) << "cleared by every drawing";

  console.FlushQueue();
  view.SetInterruptible(true);
  Redraw(0);
  EXPECT_EQ(last->details.back(), CWireframeView::kFullDetail) << "no press waiting";
}

TEST_F(WireframeEdgeCases, TheSunAndHiddenObjectsAreNeitherDrawnNorCounted) {
  view.SetShadows(false);
  WireSegmentsObject* sun = AddSegment({-1, 1, 0}, {1, 1, 0});
  sun->kind = MakeFourCC("sunl");
  WireSegmentsObject* hidden = AddSegment({-1, 2, 0}, {1, 2, 0});
  hidden->SetFlags(C3dObject::kInactive, true);
  hidden->SetFlags(C3dObject::kSelected, true);
  Redraw();
  EXPECT_TRUE(sun->details.empty());
  EXPECT_TRUE(hidden->details.empty());
  EXPECT_EQ(Inked(0, 0, kWidth, 45), 0);
  EXPECT_FALSE(view.SelectionFrameValid()) << "the hidden selected object was not counted";

  WireSegmentsObject* shown = AddSegment({-1, 2, 1}, {1, 2, 1});
  shown->SetFlags(C3dObject::kSelected, true);
  Redraw();
  EXPECT_EQ(shown->details.size(), 1u);
  EXPECT_EQ(shown->details[0], CWireframeView::kSelectedDetail);
  EXPECT_TRUE(view.SelectionFrameValid());
  // Once a selected object is drawn, the box takes in every selected object.
  EXPECT_EQ(view.SelectionCount(), 2u);
}

TEST_F(WireframeEdgeCases, HorizonJoinsThePixelsThatLookLevel) {
  const struct {
    const char* what;
    double pitch, panY;
    bool hide;
    int32_t row;  // -1: no horizon
  } cases[] = {
      {"level camera: the middle row", 0.0, 0.0, true, 50},
      {"panned down by a tenth", 0.0, 0.1, true, 60},
      {"looking straight down", kWireHalfPi, 0.0, true, -1},
      {"looking straight up", -kWireHalfPi, 0.0, true, -1},
      {"ground shown: no horizon", 0.0, 0.0, false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetScene();
    Add(new WireSegmentsObject);  // draws nothing
    PlaceCamera(C3dVector(0.0, 0.5, -10.0), c.pitch, 0.0);
    camera->SetPan(0.0, c.panY);
    view.SetHideUnderground(c.hide);
    Redraw();
    int horizonPixels = 0;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x)
        if (Pixel(x, y) == CWireframeView::kHorizonColor) ++horizonPixels;
    if (c.row < 0) {
      EXPECT_EQ(horizonPixels, 0);
    } else {
      EXPECT_EQ(Pixel(100, c.row), CWireframeView::kHorizonColor);
      // One row, inside the one-pixel margin.
      EXPECT_GE(horizonPixels, kWidth - 3);
      EXPECT_LE(horizonPixels, kWidth - 2);
    }
  }
}

TEST_F(WireframeEdgeCases, BackgroundPictureTilesFromTheTopLeftCorner) {
  CImage tile(3, 2);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) tile.SetPixel(x, y, uint32_t(0x100 * (y + 1) + x + 1));
  CImage small(7, 5);
  view.SetDestination(&small);
  view.ClearBackground();
  EXPECT_EQ(small.Pixel(6, 4) & 0xFFFFFF, CWireframeView::kDefaultBackgroundColor);

  view.SetBackgroundImage(&tile);
  tile.SetPixel(0, 0, 0xABCDEF);  // the view keeps its own copy
  view.ClearBackground();
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 7; ++x) {
      SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
      EXPECT_EQ(small.Pixel(x, y), uint32_t(0x100 * (y % 2 + 1) + x % 3 + 1));
    }

  CImage invalid;
  view.SetBackgroundImage(&invalid);
  view.ClearBackground();
  EXPECT_EQ(small.Pixel(3, 2), 0x101u) << "an invalid picture keeps the tiles";
  view.SetPlainBackground(true);
  view.ClearBackground();
  EXPECT_EQ(small.Pixel(3, 2) & 0xFFFFFF, CWireframeView::kDefaultBackgroundColor);
}

TEST_F(WireframeEdgeCases, IsInFrontNeedsMoreThanOneHundredth) {
  PlaceCamera(C3dVector(0.0, 0.0, 0.0), 0.0, 0.0);
  AddSegment({-1, 1, 5}, {1, 1, 5});
  Redraw();
  const struct {
    double z;
    bool inFront;
  } cases[] = {{0.01, false}, {0.0101, true}, {0.0, false}, {-1.0, false}, {5.0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.z);
    EXPECT_EQ(view.IsInFront(C3dVector(0.3, -0.2, c.z)), c.inFront);
  }
}

TEST_F(WireframeEdgeCases, PointStraightAheadProjectsToTheCentrePlusPan) {
  AddSegment({-1, 1, 0}, {1, 1, 0});
  camera->SetPan(0.1, -0.05);
  Redraw();
  int32_t x = 0, y = 0;
  view.ProjectPoint(C3dVector(0.0, 0.5, 0.0), x, y);
  EXPECT_EQ(x, 100 + 20);
  EXPECT_EQ(y, 50 - 5);
}

}  // namespace
