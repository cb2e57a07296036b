// Presses in the velocity curve area of the opened room, by the script: a press on a track row's
// text makes its track the curve track; the curve area then inserts, deletes, smooths and drags
// points and zooms, pans and resets its view.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "KeyGestureFixture.h"
#include "quorl/CScriptDriver.h"
#include "quorl/CTxElement.h"
#include "scene/animation/CEaseCurve.h"

namespace {

using key_gestures::DesktopCentreOf;
using key_gestures::ListKeyedSphere;

// One press in the curve area: at curve point (x, y) of the start view, with the keys (and the
// space bar) held, moved by (dx, dy) before the release.
struct CurvePress {
  // A position on the curve, not on the screen; RunCurvePresses turns it into a pixel through the
  // start view.
  double x, y;
  // Modifier flags such as kModShift, or 0 for none; they go down before the press and come up
  // after the release.
  uint32_t keys;
  bool space;
  // Desktop pixels with y growing downwards, so a negative dy drags a point up to a larger curve
  // value. With both at 0 no move is sent and the press is a plain click.
  int32_t dx, dy;
};

// On the straight curve y equals x, so at x 0.2 the line runs at 0.2 and this press at 0.8 is far
// above it. It inserts no point, but as the first press it gives the track its curve, so a
// following press can aim at an existing end point.
constexpr CurvePress kOffCurve{0.2, 0.8, 0, false, 0, 0};

// Finds the row by the track pointer kept in user word 0 and skips hidden rows, which could not be
// pressed. Gives nullptr when no shown row carries the track.
CTxElement* TrackRowText(const CTimeRoom& room, const CAnimTrack* track) {
  for (CElement* rowElement : room.RowElements()) {
    const auto* row = reinterpret_cast<const TrackRow*>(rowElement->UserData(0));
    if (rowElement->IsShown() && row && row->track == track)
      return dynamic_cast<CTxElement*>(CTimeRoom::RowPart(rowElement, CTimeRoom::kRowText));
  }
  return nullptr;
}

class CurveAreaPressTest : public TimeRoomDriveTest {
 protected:
  // Lists a sphere keyed at 0 and 2 s, presses its position row's text, then makes the presses;
  // `check` sees the room and the track afterwards.
  void RunCurvePresses(const std::vector<CurvePress>& presses,
                       const std::function<void(CTimeRoom&, CAnimTrack&)>& check) {
    // The checks run inside a script step, and a failed ASSERT leaves only its own lambda. This
    // flag shows that the last step was reached, so a script cut short cannot pass unnoticed.
    bool checked = false;
    RunOpened(
        [&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext&) {
          const key_gestures::KeyedSphere listed = ListKeyedSphere(room, w, {0.0, 2.0});
          ASSERT_NE(listed.track, nullptr);
          CTxElement* text = TrackRowText(room, listed.track);
          ASSERT_NE(text, nullptr);
          CElement* area = room.CurveArea();
          ASSERT_NE(area, nullptr);
          const QRect box = area->PhLocation();
          // Every press is placed by this untouched view, even after an earlier press panned or
          // zoomed the room's own. Equal x and y in two presses therefore mean the same pixel, not
          // the same curve point.
          const CCurveView start;
          CScriptDriver s = Script();
          s.WaitMs(30).PressAt(DesktopCentreOf(room, text)).WaitMs(40).Release().WaitMs(40);
          // A local pointer that the steps capture by value, since they may run after this lambda
          // has returned; room and check are references to objects that outlive it.
          CAnimTrack* track = listed.track;
          s.Then([&, track, text](CConsole&) {
            ASSERT_NE(room.CurveRow(), nullptr) << "the press on the text chose the curve track";
            EXPECT_EQ(room.CurveRow()->track, track);
            EXPECT_EQ(room.CurveRowText(), text);
            EXPECT_EQ(track->EaseCurve(), nullptr) << "a track starts without a curve";
          });
          for (const CurvePress& p : presses) {
            const CEaseVec px = start.ToPixel(p.x, p.y, box.Width(), box.Height());
            // Rounded to the nearest pixel, then shifted by the area's corner into room
            // coordinates and on to the desktop. The press can miss the exact curve point by up to
            // half a pixel each way.
            const QPoint at = room.LocalToQuorlDesktop(
                {box.left + int32_t(std::lround(px.x)), box.top + int32_t(std::lround(px.y))});
            HoldKeys(s, p.keys);
            if (p.space) s.KeyDown(kVkSpace);
            s.WaitMs(30).PressAt(at).WaitMs(40);
            if (p.dx != 0 || p.dy != 0) s.MoveBy(p.dx, p.dy).WaitMs(40);
            s.Release().WaitMs(40);
            if (p.space) s.KeyUp(kVkSpace);
            ReleaseKeys(s, p.keys);
          }
          s.WaitMs(30).Then([&, track](CConsole&) {
            check(room, *track);
            checked = true;
          });
        },
        3000);
    EXPECT_TRUE(checked);
  }
};

struct CurvePressCase {
  const char* what;
  std::vector<CurvePress> presses;
  int32_t points;  // of the curve afterwards
  // May be empty; then only the point count and the curve's ownership are tested.
  std::function<void(const CEaseCurve&, const CCurveView&)> check;
};

TEST_F(CurveAreaPressTest, PressesEditTheCurveTracksCurve) {
  const CurvePressCase cases[] = {
      {"the first press gives the track the straight two-point curve",
       {kOffCurve},
       2,
       [](const CEaseCurve& c, const CCurveView&) {
         EXPECT_EQ(c.Point(0).x, 0.0f);
         EXPECT_EQ(c.Point(0).y, 0.0f);
         EXPECT_EQ(c.Point(1).x, 1.0f);
         EXPECT_EQ(c.Point(1).y, 1.0f);
       }},
      {"a press on the line inserts a point there and drags it up",
       {{0.5, 0.5, 0, false, 0, -20}},
       3,
       [](const CEaseCurve& c, const CCurveView&) {
         // A tolerance, because the press was rounded to a whole pixel; the end points elsewhere
         // are compared exactly.
         EXPECT_NEAR(c.Point(1).x, 0.5, 0.01);
         EXPECT_GT(c.Point(1).y, 0.6f);
       }},
      {"Control on the first point keeps it", {kOffCurve, {0.0, 0.0, kModControl, false, 0, 0}}, 2, nullptr},
      {"Control on the last point keeps it", {kOffCurve, {1.0, 1.0, kModControl, false, 0, 0}}, 2, nullptr},
      {"Control on an inner point removes it",
       {{0.5, 0.5, 0, false, 0, 0}, {0.5, 0.5, kModControl, false, 0, 0}},
       2,
       nullptr},
      {"Shift on a point toggles its smoothness",
       {kOffCurve, {0.0, 0.0, kModShift, false, 0, 0}},
       2,
       [](const CEaseCurve& c, const CCurveView&) {
         // The flag is expected to be cleared because points start out smooth, as the untouched
         // second point shows.
         EXPECT_FALSE(c.Point(0).flags & CEasePoint::kSmooth);
         EXPECT_TRUE(c.Point(1).flags & CEasePoint::kSmooth) << "the other point stays smooth";
       }},
      {"the last point dragged aslant moves only vertically",
       {kOffCurve, {1.0, 1.0, 0, false, -40, 30}},
       2,
       [](const CEaseCurve& c, const CCurveView&) {
         // The drag also goes 40 pixels left, so an x of exactly 1 shows that the sideways part
         // was dropped.
         EXPECT_EQ(c.Point(1).x, 1.0f);
         EXPECT_LT(c.Point(1).y, 0.9f);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case opens the room afresh with a new sphere, so no curve or view carries over from the
    // case before.
    RunCurvePresses(c.presses, [&](CTimeRoom& room, CAnimTrack& track) {
      const CEaseCurve* curve = track.EaseCurve();
      ASSERT_NE(curve, nullptr);
      EXPECT_TRUE(track.OwnsEaseCurve());
      EXPECT_EQ(room.CurveOfRow(), curve);
      // Stops here on a wrong count, so the case's check never asks for a point that does not
      // exist.
      ASSERT_EQ(curve->Count(), c.points);
      if (c.check) c.check(*curve, room.CurveView());
    });
  }
}

TEST_F(CurveAreaPressTest, PressesBesideTheCurveZoomPanAndResetTheView) {
  const struct {
    const char* what;
    std::vector<CurvePress> presses;
    // Kept apart from startView because a panned view is neither: it is not zoomed, yet it has
    // left the start position.
    bool zoomed;
    bool startView;
  } cases[] = {
      {"a box two pixels wide does not zoom", {{0.2, 0.8, 0, false, 1, 0}}, false, true},
      {"a wider box zooms", {{0.2, 0.8, 0, false, 30, 0}}, true, false},
      {"the space bar pans", {{0.2, 0.8, 0, true, 30, 0}}, false, false},
      {"Shift after a pan, with no zoom to go back to, resets the view",
       {{0.2, 0.8, 0, true, 30, 0}, {0.2, 0.8, kModShift, false, 0, 0}},
       false,
       true},
      {"Shift after a zoom goes back to the start view",
       {{0.2, 0.8, 0, false, 30, 0}, {0.2, 0.8, kModShift, false, 0, 0}},
       false,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunCurvePresses(c.presses, [&](CTimeRoom& room, CAnimTrack& track) {
      ASSERT_NE(track.EaseCurve(), nullptr);
      // The two end points alone: the first press created the curve, and neither it nor a later
      // one in the case landed on the line.
      EXPECT_EQ(track.EaseCurve()->Count(), 2) << "no point was added";
      const CCurveView& view = room.CurveView();
      EXPECT_EQ(view.Zoomed(), c.zoomed);
      // Compared exactly, so a reset that comes back only nearly to the start values counts as a
      // failure.
      const bool startView = view.zoom == CCurveView::kStartZoom &&
                             view.centreX == CCurveView::kStartCentre &&
                             view.centreY == CCurveView::kStartCentre;
      EXPECT_EQ(startView, c.startView);
    });
  }
}

}  // namespace
