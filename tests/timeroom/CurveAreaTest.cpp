// The velocity curve area: its view mapping, zoom boxes and zoom back, and the point edits a press
// makes, on curves of real tracks.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "scene/animation/CAnimKey.h"
#include "scene/animation/CEaseCurve.h"
#include "scene/animation/CScalarTracks.h"
#include "timeroom/CCurvePointEdits.h"
#include "timeroom/CCurveView.h"

namespace {

// The tests call the view and the point edits directly, with no room, window or script. A test
// names its places in curve units, lets the view turn them into pixels, and checks the outcome in
// curve units or point indices. Each conversion within a test needs the same area size, because
// the pixel of a place depends on it. Tests that need a track's own curve build a CurveTrack, let
// EnsureCurve create the curve and then edit it through the pointer the track returns.
constexpr int32_t kAreaW = 252;
constexpr int32_t kAreaH = 140;

// Holds the track by value and the track owns its curve, so references a test takes to the curve
// are good only while this object lives.
struct CurveTrack {
  explicit CurveTrack(std::initializer_list<double> times) {
    for (double t : times) {
      bool created;
      track.FindOrInsertKey(t, created);
    }
  }
  CDoubleTrack track;
};

// Rounds to whole pixels, as a mouse press has them, so the place can be off by half a pixel on
// each axis. In the start view (0.7, 0.2) lies at (175.39, 111.16) and becomes (175, 111). The hit
// tests' reach of a few pixels absorbs that; comparisons to 1e-5 must use ToPixel directly.
QPoint PixelOf(const CCurveView& view, double x, double y) {
  const CEaseVec p = view.ToPixel(x, y, kAreaW, kAreaH);
  return {int32_t(std::lround(p.x)), int32_t(std::lround(p.y))};
}

TEST(CurveAreaView, PixelMappingRoundTripsAtEveryZoom) {
  struct Case {
    float zoom, cx, cy;
    double x, y;
  };
  // The zoom 4 case lies outside the picture: its y is 0.37 below the centre, which puts it at 140
  // * (0.5 + 0.37 * 4), about row 277 of 140. The mapping must therefore not clamp to the area.
  const Case cases[] = {{0.98f, 0.5f, 0.5f, 0.0, 0.0},  {0.98f, 0.5f, 0.5f, 1.0, 1.0},
                        {0.98f, 0.5f, 0.5f, 0.25, 0.8}, {4.0f, 0.2f, 0.7f, 0.21, 0.33},
                        {0.5f, 0.9f, 0.1f, 0.6, 0.05},  {12.5f, 0.5f, 0.5f, 0.49, 0.51}};
  for (const Case& c : cases) {
    CCurveView view;
    view.zoom = c.zoom;
    view.centreX = c.cx;
    view.centreY = c.cy;
    // The pixel stays fractional here. Rounding could shift the place by 0.5 / (252 * 0.98), about
    // 0.002, far more than the tolerance of 1e-5.
    const CEaseVec p = view.ToPixel(c.x, c.y, kAreaW, kAreaH);
    const CEaseVec back = view.FromPixel(p.x, p.y, kAreaW, kAreaH);
    EXPECT_NEAR(back.x, c.x, 1e-5) << "zoom " << c.zoom;
    EXPECT_NEAR(back.y, c.y, 1e-5) << "zoom " << c.zoom;
  }
  // The start view puts the unit square 1 % inside the picture, y growing upwards.
  CCurveView start;
  const CEaseVec bottomLeft = start.ToPixel(0.0, 0.0, kAreaW, kAreaH);
  const CEaseVec topRight = start.ToPixel(1.0, 1.0, kAreaW, kAreaH);
  // With zoom 0.98 about the centre 0.5, input 0 lands at 0.5 - 0.5 * 0.98 = 0.01 of the width,
  // 2.52 pixels. Output 0 lands at 0.99 of the height, row 138.6, because rows count downwards.
  EXPECT_NEAR(bottomLeft.x, 0.01 * kAreaW, 1e-3);
  EXPECT_NEAR(bottomLeft.y, 0.99 * kAreaH, 1e-3);
  EXPECT_NEAR(topRight.x, 0.99 * kAreaW, 1e-3);
  EXPECT_NEAR(topRight.y, 0.01 * kAreaH, 1e-3);
}

TEST(CurveAreaView, SmallZoomBoxesDoNotZoomAndZoomBackWalksTheHistory) {
  struct Case {
    QRect box;
    bool zooms;
  };
  const QPoint press{100, 70};
  // Both sides must exceed 2 pixels: 20 by 2 and 2 by 20 are refused as well as 2 by 2, while 3 by
  // 3 is enough.
  const Case cases[] = {{{99, 69, 101, 71}, false},
                        {{90, 69, 110, 71}, false},
                        {{99, 60, 101, 80}, false},
                        {{98, 68, 101, 71}, true},
                        {{70, 50, 130, 90}, true}};
  for (const Case& c : cases) {
    CCurveView view;
    EXPECT_EQ(view.ZoomToBox(press, c.box, kAreaW, kAreaH), c.zooms) << c.box.right - c.box.left;
    EXPECT_EQ(view.Zoomed(), c.zooms);
    // A refused box must leave zoom and centre as they were and add nothing to the history.
    if (!c.zooms) {
      EXPECT_FLOAT_EQ(view.zoom, CCurveView::kStartZoom);
      EXPECT_FLOAT_EQ(view.centreX, CCurveView::kStartCentre);
    }
  }

  // A box of a fifth of the width magnifies five times about the press point.
  CCurveView view;
  // Read before zooming, since the same pixel shows another place afterwards.
  const CEaseVec pressPlace = view.FromPixel(press.x, press.y, kAreaW, kAreaH);
  const QRect box = CCurveView::ZoomBoxAround(press, press.x + 50, kAreaW, kAreaH);
  EXPECT_EQ(box.right - box.left, 50);
  ASSERT_TRUE(view.ZoomToBox(press, box, kAreaW, kAreaH));
  // 0.98 * 252 / 50 is about 4.94: the start zoom times the ratio of the area's width to the
  // box's.
  EXPECT_NEAR(view.zoom, CCurveView::kStartZoom * kAreaW / 50.0, 1e-3);
  const CEaseVec centre = view.FromPixel(kAreaW / 2.0, kAreaH / 2.0, kAreaW, kAreaH);
  EXPECT_NEAR(centre.x, pressPlace.x, 1e-5) << "the press point becomes the centre";
  EXPECT_NEAR(centre.y, pressPlace.y, 1e-5);

  const float firstZoom = view.zoom;
  // A second box puts two steps in the history, so that the first zoom back must return to the
  // earlier zoom and not straight to the start view.
  ASSERT_TRUE(view.ZoomToBox({30, 30}, {10, 20, 50, 40}, kAreaW, kAreaH));
  view.ZoomBack();
  EXPECT_FLOAT_EQ(view.zoom, firstZoom);
  view.ZoomBack();
  EXPECT_FLOAT_EQ(view.zoom, CCurveView::kStartZoom);
  EXPECT_FALSE(view.Zoomed());

  // With an empty history a zoom back resets a panned view.
  view.Pan(25, -10);
  // Proves that the pan moved the view; otherwise the reset below would pass without doing
  // anything.
  EXPECT_NE(view.centreX, CCurveView::kStartCentre);
  view.ZoomBack();
  EXPECT_FLOAT_EQ(view.centreX, CCurveView::kStartCentre);
  EXPECT_FLOAT_EQ(view.centreY, CCurveView::kStartCentre);
  EXPECT_FLOAT_EQ(view.zoom, CCurveView::kStartZoom);
}

TEST(CurveAreaEdits, TheFirstPressGivesTheTrackAStraightTwoPointCurve) {
  // The keys are 2 apart, yet the curve runs from 0 to 1 on both axes: its points are fractions of
  // the span, not times.
  CurveTrack t({0.0, 2.0});
  ASSERT_EQ(t.track.EaseCurve(), nullptr);
  ASSERT_EQ(CCurvePointEdits::EnsureCurve(t.track), 0);
  CEaseCurve* curve = t.track.EaseCurve();
  ASSERT_NE(curve, nullptr);
  EXPECT_TRUE(t.track.OwnsEaseCurve());
  ASSERT_EQ(curve->Count(), 2);
  EXPECT_EQ(curve->Point(0).x, 0.0f);
  EXPECT_EQ(curve->Point(0).y, 0.0f);
  EXPECT_EQ(curve->Point(1).x, 1.0f);
  EXPECT_EQ(curve->Point(1).y, 1.0f);
  // The extra point makes a replaced curve visible: a fresh one would have 2 points again.
  ASSERT_EQ(curve->SetPoint(0.5, 0.9), 0);
  ASSERT_EQ(CCurvePointEdits::EnsureCurve(t.track), 0);
  EXPECT_EQ(t.track.EaseCurve(), curve) << "a second press keeps the edited curve";
  EXPECT_EQ(curve->Count(), 3);
}

TEST(CurveAreaEdits, DeletionSparesTheEndsAndShiftTogglesSmoothness) {
  CurveTrack t({0.0, 4.0});
  ASSERT_EQ(CCurvePointEdits::EnsureCurve(t.track), 0);
  CEaseCurve& curve = *t.track.EaseCurve();
  ASSERT_EQ(curve.SetPoint(0.3, 0.6), 0);
  ASSERT_EQ(curve.SetPoint(0.7, 0.2), 0);
  CCurveView view;
  struct Case {
    double x, y;
    int32_t index;
    bool deleted;
  };
  // The deletion comes last because it renumbers the points behind it; before it, the end point
  // (1, 1) has index 3.
  const Case cases[] = {{0.0, 0.0, 0, false}, {1.0, 1.0, 3, false}, {0.7, 0.2, 2, true}};
  for (const Case& c : cases) {
    const int32_t hit = CCurvePointEdits::HitPoint(curve, view, PixelOf(view, c.x, c.y), kAreaW, kAreaH);
    ASSERT_EQ(hit, c.index);
    const int32_t before = curve.Count();
    EXPECT_EQ(CCurvePointEdits::DeletePoint(curve, hit), c.deleted);
    EXPECT_EQ(curve.Count(), c.deleted ? before - 1 : before);
  }
  EXPECT_EQ(curve.Point(0).x, 0.0f);
  EXPECT_EQ(curve.Point(curve.Count() - 1).x, 1.0f);

  // A point is hit 4 pixels away on both axes, not 5 (a view where (0.25, 0.75) lies on pixel
  // (50, 25)).
  CEaseCurve exact;
  ASSERT_EQ(exact.Reset(), 0);
  ASSERT_EQ(exact.SetPoint(0.25, 0.75), 0);
  CCurveView unit;
  unit.zoom = 1.0f;
  struct Reach {
    QPoint pixel;
    int32_t want;
  };
  // Each axis is judged by itself: (54, 21) is about 5.7 pixels away in a straight line and still
  // hits, while (55, 25) is only 5 away and misses.
  const Reach reaches[] = {{{54, 21}, 1}, {{46, 29}, 1}, {{55, 25}, -1}, {{50, 30}, -1}};
  for (const Reach& r : reaches)
    EXPECT_EQ(CCurvePointEdits::HitPoint(exact, unit, r.pixel, 200, 100), r.want)
        << r.pixel.x << ", " << r.pixel.y;

  // Point 1 is the one at 0.3, which the deletion above left in place. Its state is read and not
  // assumed, so the check holds whichever way a new point starts.
  const bool smooth = curve.Point(1).flags & CEasePoint::kSmooth;
  CCurvePointEdits::ToggleSmooth(curve, 1);
  EXPECT_NE(bool(curve.Point(1).flags & CEasePoint::kSmooth), smooth);
  CCurvePointEdits::ToggleSmooth(curve, 1);
  EXPECT_EQ(bool(curve.Point(1).flags & CEasePoint::kSmooth), smooth);
}

TEST(CurveAreaEdits, EndPointsMoveOnlyVertically) {
  CurveTrack t({0.0, 4.0});
  ASSERT_EQ(CCurvePointEdits::EnsureCurve(t.track), 0);
  CEaseCurve& curve = *t.track.EaseCurve();
  ASSERT_EQ(curve.SetPoint(0.5, 0.5), 0);
  CCurveView view;
  struct Case {
    int32_t index;
    double toX, toY;
    float wantX, wantY;
  };
  // The cases edit one curve in turn, each starting from what the last one left. An end point
  // ignores the wanted x, and the output 1.7 is clamped to 1.
  const Case cases[] = {{0, 0.3, 0.4, 0.0f, 0.4f},
                        {2, 0.6, 0.7, 1.0f, 0.7f},
                        {1, 0.45, 0.9, 0.45f, 0.9f},
                        {1, 0.4, 1.7, 0.4f, 1.0f}};
  for (const Case& c : cases) {
    const CEaseVec to = view.ToPixel(c.toX, c.toY, kAreaW, kAreaH);
    // DragPoint works on a copy of the index. No case moves a point past a neighbour, so the copy
    // must come back unchanged.
    int32_t index = c.index;
    ASSERT_EQ(CCurvePointEdits::DragPoint(curve, view, index, to.x, to.y, kAreaW, kAreaH), 0);
    EXPECT_EQ(index, c.index);
    EXPECT_NEAR(curve.Point(index).x, c.wantX, 1e-5) << "point " << c.index;
    EXPECT_NEAR(curve.Point(index).y, c.wantY, 1e-5) << "point " << c.index;
  }
}

TEST(CurveAreaEdits, CurveHitFollowsTheDiagonalOrTheCurve) {
  CCurveView view;
  const CurveSpan span{1.0, 4.0};
  struct Case {
    double x, y;
    bool straightHit;
  };
  // Around the middle of the diagonal, row 70, output 0.52 falls on row 67 and hits, while 0.56
  // falls on row 62, 8 pixels off, and misses.
  const Case cases[] = {{0.5, 0.5, true}, {0.5, 0.52, true}, {0.5, 0.56, false}, {0.2, 0.8, false}};
  for (const Case& c : cases)
    EXPECT_EQ(CCurvePointEdits::HitCurve(nullptr, span, view, PixelOf(view, c.x, c.y), kAreaW, kAreaH),
              c.straightHit)
        << c.x << ", " << c.y;
  // Outside the unit square nothing is hit, even on the diagonal's extension.
  EXPECT_FALSE(
      CCurvePointEdits::HitCurve(nullptr, span, view, PixelOf(view, -0.005, -0.005), kAreaW, kAreaH));

  CEaseCurve curve;
  ASSERT_EQ(curve.Reset(), 0);
  ASSERT_EQ(curve.SetPoint(0.5, 0.9), 0);
  EXPECT_TRUE(CCurvePointEdits::HitCurve(&curve, span, view, PixelOf(view, 0.5, 0.9), kAreaW, kAreaH));
  // The added point bends the curve about 55 pixels away from the diagonal's middle, so a press
  // there must now miss.
  EXPECT_FALSE(CCurvePointEdits::HitCurve(&curve, span, view, PixelOf(view, 0.5, 0.5), kAreaW, kAreaH));
}

TEST(CurveAreaEdits, TicksAndTheTimeCrossStayFiniteWhenTheEndKeysCoincide) {
  CCurveView view;
  CEaseCurve curve;
  ASSERT_EQ(curve.Reset(), 0);
  struct Case {
    CurveSpan span;
    double time;
    CEaseCurve* curve;
    double wantT, wantV;  // normalised time and output of the cross
  };
  // With a duration of 0 the cross goes to (0, 0) whatever the time, instead of dividing by 0.
  // Outside a real span the time is not clamped but the output is: time 6 of 4 gives 1.5 and 1,
  // time -2 gives -0.5 and 0.
  const Case cases[] = {{{0.0, 0.0}, 0.0, &curve, 0.0, 0.0},  {{0.0, 0.0}, 3.0, nullptr, 0.0, 0.0},
                        {{2.0, 0.0}, 5.0, &curve, 0.0, 0.0},  {{0.0, 4.0}, 1.0, nullptr, 0.25, 0.25},
                        {{0.0, 4.0}, 6.0, nullptr, 1.5, 1.0}, {{0.0, 4.0}, -2.0, &curve, -0.5, 0.0}};
  for (const Case& c : cases) {
    const QPoint cross = CCurvePointEdits::TimeCursor(c.time, c.curve, c.span, view, kAreaW, kAreaH);
    const CEaseVec want = view.ToPixel(c.wantT, c.wantV, kAreaW, kAreaH);
    // The cross truncates its pixel where PixelOf rounds: time 0 lies at x 2.52 and is expected at
    // 2, not 3.
    EXPECT_EQ(cross.x, int32_t(want.x)) << "time " << c.time;
    EXPECT_EQ(cross.y, int32_t(want.y)) << "time " << c.time;
  }
  // Keys dragged onto 0 clamp there: two keys at one time.
  CurveTrack stacked({0.0, 1.0});
  // The time is written straight into the key, leaving two keys at 0 and a span of length 0.
  stacked.track.Key(1)->time = 0.0;
  ASSERT_EQ(stacked.track.KeyCount(), 2);
  const CurveSpan span = CCurvePointEdits::SpanOf(stacked.track);
  EXPECT_EQ(span.duration, 0.0);
  EXPECT_EQ(CCurvePointEdits::KeyTickRow(0.0, span, view, kAreaH), int32_t(view.RowOf(0.0, kAreaH)));
}

}  // namespace
