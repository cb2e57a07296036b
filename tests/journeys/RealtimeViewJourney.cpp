// The real-time view as a user works in it: a press on what the filled view shows takes that
// object, a dragged object keeps its box and handles in every view, the image mode button
// shows the display that is on, and a camera control used over the rendered picture brings the
// view back.
#include <gtest/gtest.h>

#include "journeys/JourneySteps.h"

namespace {

constexpr uint32_t kSelectedRed = 0xFF0000;

// The rows of the image mode button's long-press menu: the plain wireframe, a separator, then
// the kernel's contexts in their order.
enum RealtimeRow : int32_t { kWireframeOnlyRow = 0, kPlainRow = 2, kWindowMarksRow = 4 };

// Holds the image mode button until its menu opens and clicks the row.
bool ChooseRealtimeRow(Journey& j, int32_t row) {
  const QRect button = j.Element("display palette", "image mode");
  const QPoint at = Journey::Centre(button);
  j.MoveTo(at);
  j.WaitUntilStill(button);
  const CImage before = j.Screen();
  if (!j.PressUntil(at, [&](const CImage& s) { return PopupArea(before, s).Width() > 20; })) {
    ADD_FAILURE() << "no menu from a long press on the image mode button";
    return false;
  }
  j.Release(at);
  const QRect popup = PopupArea(before, j.Screen());
  if (!j.WaitUntilStill(popup)) return false;
  ClickPopupRow(j, popup, row);
  return true;
}

// Starts the plain real-time view, then fills its surfaces by a click on the image mode button.
// The filled view is told by the view itself: the button's icon shows the display only while the
// palette's tools show, and they fade once the pointer has left the palette.
void StartFilledView(Journey& j) {
  const QRect view = j.ViewArea();
  CImage before = j.Screen();
  ASSERT_TRUE(ChooseRealtimeRow(j, kPlainRow));
  ASSERT_TRUE(j.WaitForChange(before, view)) << "the real-time view did not start";
  j.MoveTo(AwayFromView(j));
  ASSERT_TRUE(j.WaitUntilStill(view));
  before = j.Screen();
  j.Click("display palette", "image mode");
  j.MoveTo(AwayFromView(j));
  ASSERT_TRUE(j.WaitForChange(before, view)) << "no filled view: the view did not change after the click";
  ASSERT_TRUE(j.WaitUntilStill(view));
  j.Shot("1-filled");
}

// The image mode button as the display palette shows it with the pointer over the palette beside
// its tools: there the palette is drawn from its elements, where a palette that faded while the
// pointer was away may still show the picture it faded to.
CImage ShownModeIcon(Journey& j) {
  const QRect palette = j.Canvas("display palette");
  const QRect button = j.Element("display palette", "image mode");
  // Just above the button, left of the palette's middle: no element of its own lies there.
  j.MoveTo({palette.left + 4, button.top - 4});
  // The palette's dark title comes back with its tools.
  const QRect title = j.Element("display palette", "display top");
  const QPoint titleCorner{title.left + 1, title.top + 1};
  const bool tools = j.WaitFor(title, [&](const CImage& s) {
    const uint32_t p = s.Pixel(titleCorner.x, titleCorner.y);
    return ((p >> 16) & 0xFF) < 0x70 && ((p >> 8) & 0xFF) < 0x70 && (p & 0xFF) < 0x80;
  });
  EXPECT_TRUE(tools) << "the display palette's tools did not show with the pointer over it";
  j.WaitUntilStill(palette);
  return j.Screen();
}

// A selected object's wires: red, or nearly so where the wireframe smooths a line into the
// paper behind it.
bool IsRed(uint32_t p) { return ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60; }

// The bounds of the area's red pixels; empty when there is none.
QRect RedBounds(const CImage& screen, const QRect& area) {
  QRect r{1 << 20, 1 << 20, -1, -1};
  for (int32_t y = area.top; y < area.bottom; ++y)
    for (int32_t x = area.left; x < area.right; ++x)
      if (IsRed(screen.Pixel(x, y)))
        r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
  return r.right < 0 ? QRect{} : r;
}

bool Inside(QPoint p, const QRect& r) {
  return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

// Drags the selected sphere from the view's middle to the right and, with the button still held,
// checks that the handles (the only pure black in the view) stand around the red sphere where it
// is now. The screenshot shows the drag.
void ExpectHandlesGoWithTheDraggedSphere(Journey& j, const std::string& shot) {
  const QRect view = j.ViewArea();
  // A real-time view shows its first frame once the frame is whole, which a slow program takes a
  // while over after the view stood still on its clear colour.
  const bool drawn = j.WaitFor(view, [&](const CImage& s) { return RedBounds(s, view).Width() > 10; });
  const QRect start = RedBounds(j.Screen(view), view);
  ASSERT_TRUE(drawn)
      << "the selected sphere is drawn in red: the view shows no red (see the failure's screenshot)";
  const QPoint from = Journey::Centre(start);
  constexpr int32_t kStep = 20, kSteps = 4;
  j.Press(from);
  for (int32_t i = 1; i <= kSteps; ++i) {
    const CImage before = j.Screen(view);
    j.MoveTo({from.x + i * kStep, from.y});
    j.WaitForChange(before, view, 2000);
  }
  const bool moved = j.WaitFor(view, [&](const CImage& s) {
    const QRect red = RedBounds(s, view);
    return red.Width() > 10 && Journey::Centre(red).x > from.x + kStep * kSteps / 2;
  });
  EXPECT_TRUE(moved) << "the sphere did not follow the pointer";
  j.WaitUntilStill(view);
  const CImage held = j.Screen();
  j.Shot(shot);
  const QRect red = RedBounds(held, view);
  const QRect handles = HandleBounds(held, view);
  EXPECT_TRUE(Inside(Journey::Centre(red), handles))
      << "while dragging, the handles (" << handles.left << "," << handles.top << " - " << handles.right
      << "," << handles.bottom << ") do not surround the sphere (" << red.left << "," << red.top << " - "
      << red.right << "," << red.bottom << ")";
  EXPECT_GE(handles.Width(), red.Width() / 2) << "the handles stand around the whole sphere";
  j.Release({from.x + kStep * kSteps, from.y});
  j.WaitUntilStill(view);
}

// The share of the view's pixels in the wireframe's paper tint (a warm light grey); the
// real-time view's sky and ground are plain greys.
double PaperTintShare(const CImage& screen, const QRect& view) {
  int64_t tinted = 0, all = 0;
  for (int32_t y = view.top; y < view.bottom; y += 2)
    for (int32_t x = view.left; x < view.right; x += 2) {
      const uint32_t p = screen.Pixel(x, y);
      const int32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      ++all;
      if (r > 0xB0 && r - b >= 10 && r - b <= 40 && g >= b) ++tinted;
    }
  return all ? double(tinted) / double(all) : 0.0;
}

}  // namespace

TEST(Journey, InTheFilledRealtimeViewAPressTakesTheTerrainInFrontOfTheSelectedGround) {
  Journey j("realtime_pick_front");
  ASSERT_TRUE(StartWith(j, "terrain"));
  const QRect view = j.ViewArea();
  ASSERT_NO_FATAL_FAILURE(StartFilledView(j));

  // The ground around the terrain: a press there takes the ground plane, painted red when selected.
  const QPoint ground{view.left + 12, view.top + view.Height() * 3 / 4};
  j.Click(ground);
  j.MoveTo(AwayFromView(j));
  ASSERT_TRUE(j.WaitForColour(ground, kSelectedRed, 8)) << "the ground plane is not selected";
  ASSERT_TRUE(j.WaitUntilStill(view));
  j.Shot("2-ground");

  // A press on the terrain in front of the selected ground takes the terrain and drags it right:
  // the ground is no longer red and the terrain's red box stands right of the middle.
  const QPoint terrain{view.left + view.Width() / 2, view.top + view.Height() * 17 / 20};
  j.Drag(terrain, {terrain.x + 80, terrain.y}, view);
  j.MoveTo(AwayFromView(j));
  const bool groundLeft = j.WaitFor(view, [&](const CImage& s) { return ShareOf(s, view, IsRed) < 0.05; });
  j.WaitUntilStill(view);
  j.Shot("3-terrain-dragged");
  EXPECT_TRUE(groundLeft) << "the press on the terrain kept the ground plane behind it";
  const QRect box = RedBounds(j.Screen(), view);
  EXPECT_GT(box.Width(), 0) << "the terrain's box is drawn";
  EXPECT_GT(Journey::Centre(box).x, Journey::Centre(view).x + 20) << "the terrain moved right with the drag";

  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, ADraggedObjectKeepsItsHandlesInTheWireframeAndWithWindowMarks) {
  Journey j("realtime_drag_marks");
  ASSERT_TRUE(StartWith(j, "sphere"));
  const QRect view = j.ViewArea();
  {
    SCOPED_TRACE("wireframe only");
    ExpectHandlesGoWithTheDraggedSphere(j, "1-wireframe-drag");
  }

  const CImage before = j.Screen();
  ASSERT_TRUE(ChooseRealtimeRow(j, kWindowMarksRow));
  ASSERT_TRUE(j.WaitForChange(before, view)) << "the real-time view did not start";
  j.MoveTo(AwayFromView(j));
  ASSERT_TRUE(j.WaitUntilStill(view));
  j.Shot("2-window-marks");
  {
    SCOPED_TRACE("window marks");
    ExpectHandlesGoWithTheDraggedSphere(j, "3-window-marks-drag");
  }
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, AfterWireframeOnlyTheImageModeButtonShowsTheWireframeIconAgain) {
  Journey j("realtime_mode_icon");
  ASSERT_TRUE(StartWith(j, "sphere"));
  const QRect view = j.ViewArea();
  const QRect modeButton = j.Element("display palette", "image mode");
  const CImage wireIcon = ShownModeIcon(j);
  j.Shot("1-wireframe-icon");

  ASSERT_NO_FATAL_FAILURE(StartFilledView(j));
  const CImage filledIcon = ShownModeIcon(j);
  j.Shot("2-filled-icon");
  ASSERT_LT(SameShare(filledIcon, wireIcon, modeButton), 0.5)
      << "the filled view's icon looks like the wireframe's: the check below could not tell them apart ("
      << j.Keep("wire-icon", wireIcon, modeButton) << ", " << j.Keep("filled-icon", filledIcon, modeButton)
      << ")";

  CImage before = j.Screen();
  ASSERT_TRUE(ChooseRealtimeRow(j, kWireframeOnlyRow));
  j.MoveTo(AwayFromView(j));
  ASSERT_TRUE(j.WaitForChange(before, view)) << "the wireframe did not come back";
  j.WaitUntilStill(view);
  const CImage shown = ShownModeIcon(j);
  j.Shot("3-wireframe-only");
  EXPECT_GT(SameShare(shown, wireIcon, modeButton), 0.95)
      << "the image mode button does not show the wireframe icon: it shows "
      << j.Keep("icon-seen", shown, modeButton) << " where the wireframe's is "
      << j.Keep("icon-wire", wireIcon, modeButton);
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, ACameraControlUsedOverThePictureBringsBackTheFilledView) {
  Journey j("realtime_after_picture");
  ASSERT_TRUE(StartWith(j, "sphere"));
  const QRect view = j.ViewArea();
  const double wireframe = PaperTintShare(SettledView(j), view);
  ASSERT_NO_FATAL_FAILURE(StartFilledView(j));
  const double filled = PaperTintShare(j.Screen(), view);
  ASSERT_GT(wireframe, 0.5) << "the wireframe's paper is not told by its tint";
  ASSERT_LT(filled, 0.1) << "the filled view is not told from the wireframe by the paper's tint";
  const struct {
    const char* control;
    const char* shot;
  } controls[] = {
      {"banking button", "2-bank"}, {"field of view button", "3-lens"}, {"camera XY control", "4-xy"}};
  for (const auto& [control, shot] : controls) {
    SCOPED_TRACE(control);
    // Esc over the view shows the rendered picture.
    j.MoveTo({view.left + 8, view.top + 8});
    const CImage before = j.Screen();
    j.Key("Escape");
    ASSERT_TRUE(j.WaitForChange(before, view)) << "Esc did not show the picture";
    j.WaitUntilStill(view);
    const QPoint at = Journey::Centre(j.Element("control palette", control));
    EXPECT_TRUE(j.Drag(at, {at.x + 12, at.y}, view)) << "the drag did not change the view";
    j.MoveTo(AwayFromView(j));
    const bool back = j.WaitFor(view, [&](const CImage& s) { return PaperTintShare(s, view) < 0.1; });
    j.Shot(shot);
    EXPECT_TRUE(back) << "the view came back as the wireframe, not the filled real-time view";
  }
  EXPECT_EQ(j.Quit(), 0);
}
