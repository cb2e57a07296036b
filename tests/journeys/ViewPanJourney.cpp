// Space + drag in the view pans the view camera: the scene follows the pointer while the button is
// held, one pixel for each pixel the pointer moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "journeys/JourneySteps.h"

namespace {

// A selected object's wires: red, or nearly so where the wireframe smooths a line.
bool SelectedWire(uint32_t p) {
  return ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
}

// The bounds of the selected object's wires in the view; empty when none show.
QRect SelectedWireBounds(const CImage& screen, const QRect& view) {
  QRect r{1 << 20, 1 << 20, -1, -1};
  for (int32_t y = view.top; y < view.bottom; ++y)
    for (int32_t x = view.left; x < view.right; ++x)
      if (SelectedWire(screen.Pixel(x, y)))
        r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
  return r.right < 0 ? QRect{} : r;
}

}  // namespace

// The journey's moves come while the program draws a step or between its steps, as a quick hand's
// do: every one of them counts however busy the machine is.
TEST(Journey, SpaceDragPansTheViewWithThePointerWhileTheButtonIsHeld) {
  Journey j("view_pan");
  ASSERT_TRUE(StartWith(j, "sphere"));
  const QRect view = j.ViewArea();
  const QPoint away = AwayFromView(j);
  const QRect start = SelectedWireBounds(j.Screen(), view);
  ASSERT_GT(start.Width(), 20) << "the new sphere does not show selected";
  j.Shot("1-sphere");

  // Pressed beside the sphere with the space bar held, moved 40 pixels to the right: the sphere
  // is seen 40 pixels on while the button is still down.
  const QPoint grab{view.left + 60, view.top + 60};
  constexpr int32_t kHalf = 40, kWhole = 80, kSlack = 2;
  j.Press(grab, Journey::kSpace);
  for (int32_t x = 10; x <= kHalf; x += 10) j.MoveTo({grab.x + x, grab.y});
  auto movedBy = [&](int32_t by) {
    return [&, by](const CImage& s) {
      const QRect now = SelectedWireBounds(s, view);
      return now.Width() > 20 && std::abs(now.left - start.left - by) <= kSlack;
    };
  };
  const bool followed = j.WaitFor(view, movedBy(kHalf));
  j.Shot("2-mid-drag");
  EXPECT_TRUE(followed) << "while the button is held the sphere's left edge is at "
                        << SelectedWireBounds(j.Screen(), view).left - start.left << " px from where it was";
  // On to 80 pixels, each step followed as a user watches it, then let go there.
  for (int32_t x = kHalf + 10; x <= kWhole; x += 10) {
    j.MoveTo({grab.x + x, grab.y});
    j.WaitFor(view, movedBy(x));
  }
  j.Release({grab.x + kWhole, grab.y}, Journey::kSpace);
  j.MoveTo(away);
  j.WaitFor(view, movedBy(kWhole));
  j.WaitUntilStill(view);
  const QRect end = SelectedWireBounds(j.Screen(), view);
  j.Shot("3-released");
  EXPECT_NEAR(end.left - start.left, kWhole, kSlack) << "an 80 pixel drag moved the sphere otherwise";
  EXPECT_NEAR(end.top - start.top, 0, kSlack) << "a level drag moved the sphere up or down";
  EXPECT_EQ(j.Quit(), 0);
}
