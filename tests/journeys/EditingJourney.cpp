// Objects made from the create palette and edited in the view as a user does: select, drag,
// resize by a handle, turn with the system key, undo; keys reach the window without a click in
// it; Esc goes to the picture and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>

#include "journeys/JourneySteps.h"

namespace {

// The handle at the top right corner of the selection's box: the middle of the black pixels
// close to that corner of the handles' bounds.
QPoint TopRightHandle(const CImage& screen, const QRect& handles) {
  int32_t n = 0, sx = 0, sy = 0;
  for (int32_t y = handles.top; y < handles.top + 12; ++y)
    for (int32_t x = handles.right - 10; x < handles.right; ++x)
      if ((screen.Pixel(x, y) & 0xFFFFFF) == 0) ++n, sx += x, sy += y;
  return n ? QPoint{sx / n, sy / n} : QPoint{handles.right - 2, handles.top + 2};
}

// Waits until the handles show what a step should lead to (`done` of their bounds) and the view
// has settled: where they lie then. A step the program shows in stages (a drag's moves, its
// release) is judged by its end, not by the first change.
QRect HandlesWhen(const Journey& j, const QRect& view, const std::function<bool(const QRect&)>& done) {
  j.WaitFor([&](const CImage& s) { return done(HandleBounds(s, view)); });
  j.WaitUntilStill(view);
  return HandleBounds(j.Screen(), view);
}

bool Shown(const QRect& handles) { return handles.Width() > 20; }

}  // namespace

TEST(Journey, CreateSelectDragResizeTurnAndUndoInTheView) {
  Journey j("editing");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect view = j.ViewArea();
  const QPoint away{view.right + 150, view.bottom + 60};
  for (const char* kind : {"terrain", "sphere", "cube"}) {
    const CImage before = j.Screen();
    j.Click("create palette", kind);
    ASSERT_TRUE(j.WaitForChange(before, view)) << kind;
    ASSERT_TRUE(j.WaitUntilStill(view));
  }
  j.MoveTo(away);
  const QRect made = HandlesWhen(j, view, Shown);
  j.Shot("1-created");
  ASSERT_TRUE(Shown(made)) << "the new cube is not selected";

  // A click on nothing clears the selection; a click on the objects picks one again.
  j.Click({view.left + 30, view.top + 30});
  EXPECT_EQ(HandlesWhen(j, view, [](const QRect& h) { return h == QRect{}; }), QRect{})
      << "the click on nothing kept the selection";
  j.Click(Journey::Centre(made));
  const QRect picked = HandlesWhen(j, view, Shown);
  ASSERT_TRUE(Shown(picked)) << "the click on the objects selected nothing";
  j.Shot("2-picked");

  // Dragging the selection moves it with the pointer, and the view shows it on the way (without
  // the handles): as a user does, each move waits until the view follows it.
  const QPoint grab = Journey::Centre(picked);
  j.Press(grab);
  const CImage pressed = j.Screen();
  j.MoveTo({grab.x + 30, grab.y});
  EXPECT_TRUE(j.WaitForChange(pressed, view)) << "the view does not follow the drag";
  j.Shot("3-dragging");
  const CImage halfway = j.Screen();
  j.MoveTo({grab.x + 60, grab.y});
  j.WaitForChange(halfway, view);
  j.Release({grab.x + 60, grab.y});
  const QRect dragged =
      HandlesWhen(j, view, [&](const QRect& h) { return Shown(h) && h.left - picked.left >= 45; });
  EXPECT_NEAR(dragged.left - picked.left, 60, 20) << "the drag did not carry the selection along";
  j.Shot("4-dragged");

  // Dragging a corner handle to the right makes the selection bigger.
  const QPoint corner = TopRightHandle(j.Screen(), dragged);
  ASSERT_TRUE(j.Drag(corner, {corner.x + 40, corner.y}, view));
  const QRect resized =
      HandlesWhen(j, view, [&](const QRect& h) { return Shown(h) && h.Width() > dragged.Width() + 15; });
  EXPECT_GT(resized.Width(), dragged.Width() + 15) << "the handle drag did not resize";
  j.Shot("5-resized");

  // With the system key the same handle turns the selection instead.
  const QPoint corner2 = TopRightHandle(j.Screen(), resized);
  ASSERT_TRUE(j.Drag(corner2, {corner2.x + 40, corner2.y}, view, Journey::kSystem));
  j.MoveTo(away);
  const QRect turned = HandlesWhen(j, view, [&](const QRect& h) { return Shown(h) && !(h == resized); });
  EXPECT_FALSE(turned == resized) << "the turn changed nothing";
  j.Shot("6-turned");

  // Undo takes the turn back.
  auto near = [&](const QRect& h) {
    return std::abs(h.left - resized.left) + std::abs(h.right - resized.right) +
               std::abs(h.top - resized.top) + std::abs(h.bottom - resized.bottom) <=
           4;
  };
  j.Key("z", Journey::kCtrl);
  const QRect undone = HandlesWhen(j, view, near);
  EXPECT_TRUE(near(undone)) << "undo did not take the turn back";
  ASSERT_TRUE(j.WaitUntilStill(view));
  j.Shot("7-undone");
  ExpectPalettesShown(j, j.Screen(), "after the edits");
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, KeysReachTheWindowWithoutAClickAndEscTogglesThePicture) {
  Journey j("keys");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect view = j.ViewArea();
  const CImage empty = j.Screen();
  j.Click("create palette", "cube");
  ASSERT_TRUE(j.WaitForChange(empty, view));
  // The pointer rests over the view; the last click went to the create palette.
  j.MoveTo({view.left + 40, view.top + 40});
  const QRect made = HandlesWhen(j, view, Shown);
  ASSERT_TRUE(Shown(made)) << "the new cube is not selected";
  j.Shot("1-cube");

  // The arrows nudge the selection: Right along +x, which the director's view shows to the right.
  j.Key("Right");
  const QRect nudged = HandlesWhen(j, view, [&](const QRect& h) { return Shown(h) && h.left > made.left; });
  EXPECT_GT(nudged.left, made.left) << "Right did not reach the document window";
  j.Shot("2-nudged");
  // '*' (here the keypad's) doubles it.
  j.Key("KP_Multiply");
  const QRect doubled =
      HandlesWhen(j, view, [&](const QRect& h) { return Shown(h) && h.Width() > nudged.Width() + 10; });
  EXPECT_GT(doubled.Width(), nudged.Width() + 10) << "'*' did not reach the document window";

  // Esc shows the picture, and Esc again the scene as it was.
  const CImage scene = j.Screen();
  j.Key("Escape");
  ASSERT_TRUE(j.WaitForChange(scene, view)) << "Esc did not show the picture";
  ASSERT_TRUE(j.WaitUntilStill(view));
  j.Shot("3-picture");
  EXPECT_EQ(HandleBounds(j.Screen(), view), QRect{}) << "the picture shows the handles";
  j.Key("Escape");
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) {
    return ShareOf(s, view, [&](uint32_t) { return true; }) > 0 && HandleBounds(s, view) == doubled;
  })) << "Esc did not go back to the scene";
  ASSERT_TRUE(j.WaitUntilStill(view));
  j.Shot("4-scene-again");
  ExpectPalettesShown(j, j.Screen(), "after the keys");
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, TheTimeRoomOpensInTheMiddleOverTheDocumentArea) {
  Journey j("time_room");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect room = j.Canvas("time room");  // a modal editor: in the middle of the console
  const uint32_t background = j.CanvasBackground("time room");
  // Its top corners and the middle of its sides show the room's dark ground.
  const int32_t middle = (room.top + room.bottom) / 2;
  const QPoint edges[] = {{room.left + 2, room.top + 2},
                          {room.right - 3, room.top + 2},
                          {room.left + 2, middle},
                          {room.right - 3, middle}};
  const CImage before = j.Screen();
  j.Click("time palette", "time room button");
  // The pressed button lies inside the room's place and changes it first: wait for the room's ground.
  j.WaitFor(room, [&](const CImage& s) {
    return std::all_of(std::begin(edges), std::end(edges),
                       [&](QPoint p) { return NearColour(s.Pixel(p.x, p.y), background, 40); });
  });
  ASSERT_TRUE(j.WaitForChange(before, room));
  ASSERT_TRUE(j.WaitUntilStill(room));
  j.Shot("1-open");
  const CImage open = j.Screen();
  for (const QPoint p : edges)
    EXPECT_TRUE(NearColour(open.Pixel(p.x, p.y), background, 40))
        << "the room does not cover (" << p.x << ", " << p.y << ")";
  EXPECT_EQ(ShareOf(open, {0, 0, room.left, j.Console().bottom}, [](uint32_t p) { return p == 0x2C333D; }),
            0.0)
      << "the room lies left of its place";
  j.Click("time room", "ok");
  ASSERT_TRUE(j.WaitForChange(open, room));
  EXPECT_EQ(j.Quit(), 0);
}
