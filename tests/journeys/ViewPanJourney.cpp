// Space + drag in the view pans the view camera: the scene follows the pointer while the button is
// held, one pixel for each pixel the pointer moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

namespace {

// The selected terrain's wires, smoothed lines included: red well above the view's beige.
size_t RedWirePixels(const CImage& screen, const QRect& view) {
  size_t n = 0;
  for (int32_t y = view.top; y < view.bottom; ++y)
    for (int32_t x = view.left; x < view.right; ++x) {
      const uint32_t p = screen.Pixel(x, y);
      const int32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF;
      n += r > 0x80 && r - g > 0x30;
    }
  return n;
}

}  // namespace

// While a drag pans the view, the scene is drawn coarse to keep up; let go, it is drawn in full
// again, through the director's view and through the main camera alike.
TEST(Journey, AfterASpaceDragTheViewShowsTheSceneInFullDetail) {
  Journey j("view_pan_detail");
  ASSERT_TRUE(StartWith(j, "terrain"));
  const QRect view = j.ViewArea();
  const QPoint away = AwayFromView(j);
  struct Seen {
    const char* camera;
    const char* key;  // chooses the camera's view; none for the director's, the view at start
  };
  const Seen kViews[] = {{"director", nullptr}, {"main-camera", "1"}};
  constexpr int32_t kPan = 50;
  for (const Seen& seen : kViews) {
    SCOPED_TRACE(seen.camera);
    if (seen.key) {
      const CImage before = j.Screen();
      j.Key(seen.key);
      ASSERT_TRUE(j.WaitForChange(before, view)) << "the key did not change the view";
      j.WaitUntilStill(view);
    }
    const CImage full = j.Screen();
    const size_t fullWires = RedWirePixels(full, view);
    const QRect handles = HandleBounds(full, view);
    ASSERT_GT(fullWires, 1000u) << "the terrain's wires do not show";
    j.Shot(std::string("1-") + seen.camera + "-before");

    // Pressed with the space bar held in the view's upper part, away from the terrain's handles.
    const QPoint grab{view.left + 40, view.top + 40};
    j.Press(grab, Journey::kSpace);
    for (int32_t x = 10; x <= kPan; x += 10) j.MoveTo({grab.x + x, grab.y});
    // Let go once the view has followed: the drag's last step is drawn while the button is held.
    const bool panned = j.WaitFor(view, [&](const CImage& s) {
      return std::abs(HandleBounds(s, view).left - handles.left - kPan) <= 2;
    });
    j.Release({grab.x + kPan, grab.y}, Journey::kSpace);
    j.MoveTo(away);
    j.WaitUntilStill(view);
    const CImage after = j.Screen();
    j.Shot(std::string("2-") + seen.camera + "-after");
    EXPECT_TRUE(panned) << "the view did not follow the " << kPan << " pixel drag";
    // The pan takes a strip of the terrain out of the view's side; a coarse net has about half the
    // wires of the full one.
    const size_t afterWires = RedWirePixels(after, view);
    EXPECT_GT(afterWires, fullWires * 4 / 5)
        << "let go, the terrain shows " << afterWires << " wire pixels against " << fullWires << " before";
    if (afterWires <= fullWires * 4 / 5) j.Keep(std::string("coarse-") + seen.camera, after, view);
  }
  EXPECT_EQ(j.Quit(), 0);
}

namespace {

// The view's horizon: the row most filled with the light blue of its line, which runs across the
// whole view; -1 when no row is blue over half the view's width.
int32_t WireHorizonRow(const CImage& screen, const QRect& view) {
  int32_t best = -1, most = view.Width() / 2;
  for (int32_t y = view.top + 1; y < view.bottom - 1; ++y) {
    int32_t n = 0;
    for (int32_t x = view.left + 1; x < view.right - 1; ++x) {
      const uint32_t p = screen.Pixel(x, y);
      const int32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      n += b - r > 0x50 && g - r > 0x20;
    }
    if (n > most) best = y, most = n;
  }
  return best;
}

}  // namespace

// Space, the press, the drag and the release reach the program all at once, as they do when a
// quick hand works a program that lags behind on a busy machine: the press was made with Space
// held, so it pans the view (the horizon moves with the pointer) and changes nothing in the scene,
// pressed on the sphere (which a plain drag moves) or beside it (where a plain drag's band drops
// the selection).
TEST(Journey, ASpaceDragThatArrivesAllAtOncePansTheView) {
  const struct {
    const char* place;
    bool onSphere;
  } kPresses[] = {{"on-sphere", true}, {"beside", false}};
  constexpr int32_t kDx = 40, kDy = 30, kSlack = 2;
  for (const auto& press : kPresses) {
    SCOPED_TRACE(press.place);
    Journey j(std::string("view_pan_at_once-") + press.place);
    ASSERT_TRUE(StartWith(j, "sphere"));
    const QRect view = j.ViewArea();
    const CImage before = j.Screen();
    const QRect sphere = SelectedWireBounds(before, view);
    const int32_t horizon = WireHorizonRow(before, view);
    ASSERT_GT(sphere.Width(), 20) << "the new sphere does not show selected";
    ASSERT_GT(horizon, view.top) << "the view shows no horizon";
    j.Shot("1-sphere");

    const QPoint grab = press.onSphere ? Journey::Centre(sphere) : QPoint{view.left + 60, view.top + 60};
    j.Burst([&] {
      j.Press(grab, Journey::kSpace);
      j.MoveTo({grab.x + kDx / 2, grab.y + kDy / 2});
      j.MoveTo({grab.x + kDx, grab.y + kDy});
      j.Release({grab.x + kDx, grab.y + kDy}, Journey::kSpace);
    });
    j.MoveTo(AwayFromView(j));
    const auto panned = [&](const CImage& s) {
      const QRect now = SelectedWireBounds(s, view);
      return now.Width() > 20 && std::abs(now.left - sphere.left - kDx) <= kSlack &&
             std::abs(now.top - sphere.top - kDy) <= kSlack && WireHorizonRow(s, view) == horizon + kDy;
    };
    const bool followed = j.WaitFor(view, panned);
    j.WaitUntilStill(view);
    const CImage after = j.Screen();
    j.Shot("2-released");
    EXPECT_TRUE(followed) << "the horizon went from row " << horizon << " to " << WireHorizonRow(after, view)
                          << ", the selected sphere's corner moved by ("
                          << SelectedWireBounds(after, view).left - sphere.left << ", "
                          << SelectedWireBounds(after, view).top - sphere.top << ") for a drag of (" << kDx
                          << ", " << kDy << ")";
    if (!followed) j.Keep("not-panned", after, view);
    EXPECT_EQ(j.Quit(), 0);
  }
}
