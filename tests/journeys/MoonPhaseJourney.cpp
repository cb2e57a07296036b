// The moon's phase as a user sets it: the sky & fog editor's phase disc shows a moon, and the
// render draws that moon, lit on the same side and about as much of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "journeys/DialogSteps.h"

namespace moon_phase_journey {

int32_t Brightness(uint32_t p) {
  return (int32_t((p >> 16) & 0xFF) + int32_t((p >> 8) & 0xFF) + int32_t(p & 0xFF)) / 3;
}

// The earthshine the journey sets: the unlit part of the moon keeps this share of its light, so
// that the whole disc shows.
constexpr double kEarthshine = 0.4;

// How much of a moon disc is lit and on which side. `light` gives each disc pixel's light, 0 (none)
// to 1 (fully lit), or below 0 off the disc; with the earthshine taken off, a pixel lit more than a
// quarter counts as lit. The side (-1 left, 1 right, 0 neither clearly) is where the lit pixels'
// middle lies from the disc's.
struct LitMoon {
  double share = 0.0;
  int32_t side = 0;
};

template <typename Light>
LitMoon LitMoonOf(const QRect& area, Light light) {
  int64_t disc = 0, lit = 0, discX = 0, litX = 0;
  for (int32_t y = area.top; y < area.bottom; ++y)
    for (int32_t x = area.left; x < area.right; ++x) {
      const double l = light(x, y);
      if (l < 0.0) continue;
      ++disc, discX += x;
      if ((l - kEarthshine) / (1.0 - kEarthshine) > 0.25) ++lit, litX += x;
    }
  LitMoon m;
  if (disc == 0 || lit == 0) return m;
  m.share = double(lit) / double(disc);
  const double offset = double(litX) / double(lit) - double(discX) / double(disc);
  const double width = area.right - area.left;
  if (offset < -0.04 * width) m.side = -1;
  if (offset > 0.04 * width) m.side = 1;
  return m;
}

// The editor's disc fills its control's square; `full` is the control with the phase off, the
// moon wholly lit.
LitMoon EditorMoon(const CImage& s, const CImage& full, const QRect& control) {
  const double cx = (control.left + control.right - 1) / 2.0, cy = (control.top + control.bottom - 1) / 2.0;
  const double r = (control.right - control.left) / 2.0 - 2.0;
  return LitMoonOf(control, [&](int32_t x, int32_t y) {
    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) >= r * r) return -1.0;
    return double(Brightness(s.Pixel(x, y))) / std::max(1, Brightness(full.Pixel(x, y)));
  });
}

// The moon of a rendered night view. Its disc adds a fixed light to the sky behind it, scaled by
// how lit it is; red is added only inside the disc's bluish rim. The sky's gradient runs along
// its rows, so a pixel's red over the sky is what it has over the row's pixel at the sky's left
// edge. The disc is where that is more than the earthshine's share half over; `disc` gets the
// square around it.
LitMoon RenderedMoon(const CImage& s, const QRect& sky, QRect& disc) {
  constexpr double kDiscLight = 0.3051804379339 * 255.0;
  auto red = [](uint32_t p) { return int32_t((p >> 16) & 0xFF); };
  auto light = [&](int32_t x, int32_t y) {
    return double(red(s.Pixel(x, y)) - red(s.Pixel(sky.left, y))) / kDiscLight;
  };
  auto onDisc = [&](int32_t x, int32_t y) { return light(x, y) > 0.5 * kEarthshine; };
  int32_t left = sky.right, right = sky.left, top = sky.bottom, bottom = sky.top;
  for (int32_t y = sky.top; y < sky.bottom; ++y)
    for (int32_t x = sky.left; x < sky.right; ++x)
      if (onDisc(x, y))
        left = std::min(left, x), right = std::max(right, x + 1), top = std::min(top, y),
        bottom = std::max(bottom, y + 1);
  if (right <= left) return {};
  disc = {left, top, right, bottom};
  return LitMoonOf(disc, [&](int32_t x, int32_t y) { return onDisc(x, y) ? light(x, y) : -1.0; });
}

// A drag on the phase disc from its middle, `dx` to the side, in up to three steps: true when the
// disc turned while the button was still down (the program may take the press after the first
// step, so a step it did not follow is followed by another). The button comes up where the
// pointer went: a way back to the middle would be a drag the other way when the program pinned
// the pointer where it took the press.
bool TurnedWhileHeld(Journey& j, const QRect& disc, int32_t dx) {
  const QPoint middle = Journey::Centre(disc);
  j.Press(middle);
  bool turned = false;
  QPoint at = middle;
  for (int32_t step = 1; step <= 3 && !turned; ++step) {
    const CImage before = j.Screen();
    at = {middle.x + dx * step, middle.y};
    j.MoveTo(at);
    turned = j.WaitForChange(before, disc, 2000);
  }
  j.Release(at);
  return turned;
}

// Whether the editor's disc shows the moon a case asks for.
struct PhaseWanted {
  const char* name;
  int32_t dragX;  // pixels per drag step across the disc
  bool (*shows)(const LitMoon&);
};

}  // namespace moon_phase_journey

// Drags on the phase disc turn the phase, the disc following each drag, until the disc shows a gibbous moon,
// then a crescent; after each, OK and a render: the rendered moon is lit on the side the disc was, about as
// much.
TEST(Journey, TheRenderedMoonShowsThePhaseTheEditorsDiscShows) {
  using namespace moon_phase_journey;
  Journey j("moon_phase");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect view = j.ViewArea();
  const QRect sky{view.left + 10, view.top + 10, view.right - 10, (view.top + view.bottom) / 2 - 4};
  const PhaseWanted cases[] = {
      {"gibbous", 10, [](const LitMoon& m) { return m.side != 0 && m.share > 0.45; }},
      {"crescent", -10, [](const LitMoon& m) { return m.side != 0 && m.share > 0.03 && m.share < 0.45; }},
  };
  bool phaseOn = false;
  CImage full;  // the editor's disc wholly lit, with the phase off
  for (const PhaseWanted& wanted : cases) {
    SCOPED_TRACE(wanted.name);
    ASSERT_TRUE(ShowSkyFogEditor(j));
    const QRect disc = j.Element("edit skyfog", "moon phase control");
    if (!phaseOn) {
      // The moon phase on, a little earthshine so the whole disc shows; the sun below the
      // horizon behind the camera, so the moon stands ahead, low in the sky.
      // The disc's picture may come up after the dialog: the whole moon, grey on the light face.
      const QPoint centre = Journey::Centre(disc);
      ASSERT_TRUE(j.WaitFor(disc, [&](const CImage& s) {
        return moon_phase_journey::Brightness(s.Pixel(centre.x, centre.y)) < 225;
      })) << "the phase disc shows no moon";
      ASSERT_TRUE(j.WaitUntilStill(disc));
      const CImage off = j.Screen();
      full = off;
      j.Click("edit skyfog", "phase check");
      ASSERT_TRUE(j.WaitForChange(off, disc));
      TypeInto(j, "edit skyfog", "phase e text", std::to_string(int32_t(kEarthshine * 100)));
      TypeInto(j, "edit skyfog", "position x text", "0");
      TypeInto(j, "edit skyfog", "position y text", "-25");
      TypeInto(j, "edit skyfog", "position z text", "-97");
      ASSERT_TRUE(j.WaitUntilStill(disc));
      phaseOn = true;
    }
    LitMoon editor = EditorMoon(j.Screen(), full, disc);
    int32_t unfollowed = 0;  // drags the disc showed only after the button was up
    for (int32_t step = 0; step < 60 && !wanted.shows(editor); ++step) {
      if (!TurnedWhileHeld(j, disc, wanted.dragX)) ++unfollowed;
      ASSERT_TRUE(j.WaitUntilStill(disc));
      editor = EditorMoon(j.Screen(), full, disc);
    }
    j.Shot(std::string(wanted.name) + "-1-editor");
    EXPECT_EQ(unfollowed, 0) << "the disc did not turn while it was dragged";
    ASSERT_TRUE(wanted.shows(editor)) << "the drags did not bring the disc there: lit " << editor.share;
    ASSERT_TRUE(CloseAndSeeGone(j, "edit skyfog", Closing::kOk, j.Screen()));
    ASSERT_TRUE(j.WaitUntilStill());

    CImage picture;
    ASSERT_TRUE(RenderInWindow(j, picture));
    j.Shot(std::string(wanted.name) + "-2-rendered");
    QRect moon{};
    const LitMoon rendered = RenderedMoon(picture, sky, moon);
    ASSERT_GT(moon.Width(), 6) << "the render shows no moon";
    EXPECT_EQ(rendered.side, editor.side) << "the lit side differs";
    EXPECT_NEAR(rendered.share, editor.share, 0.2) << "the lit share differs";
  }
  EXPECT_EQ(j.Quit(), 0);
}
