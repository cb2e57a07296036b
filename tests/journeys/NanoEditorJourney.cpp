// Nano edit mode as a user meets it: the display palette's nano button, then a camera drag on the
// control palette shows the view in the small nano editor at the pointer while the button is down,
// drawn with the scene and following the camera; the release puts it away.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "journeys/JourneySteps.h"

namespace {

// The nano editor's size in its canvas resource, and where its picture lies inside it.
constexpr int32_t kNanoWidth = 164, kNanoHeight = 124, kNanoImageInset = 2;

// Where the program puts the editor for a drag pressed at `pointer`: centred on it, then moved
// inside the console (left and top edges first).
QRect NanoPlace(const QRect& console, QPoint pointer) {
  int32_t left = std::max(pointer.x - kNanoWidth / 2, console.left);
  int32_t top = std::max(pointer.y - kNanoHeight / 2, console.top);
  left = std::min(left, console.right - kNanoWidth);
  top = std::min(top, console.bottom - kNanoHeight);
  return {left, top, left + kNanoWidth, top + kNanoHeight};
}

// What a picture area shows: how many colours, the largest share one colour covers, and the share
// of the editor's own background (its picture not drawn).
struct NanoLook {
  size_t colours = 0;
  double largest = 1.0;
  double background = 1.0;
};

NanoLook LookAt(const CImage& screen, const QRect& area, uint32_t background) {
  std::map<uint32_t, int32_t> counts;
  int32_t total = 0;
  for (int32_t y = area.top; y < area.bottom; ++y)
    for (int32_t x = area.left; x < area.right; ++x, ++total) ++counts[screen.Pixel(x, y) & 0xFFFFFF];
  NanoLook look;
  if (total == 0) return look;
  look.colours = counts.size();
  int32_t most = 0;
  for (const auto& [colour, n] : counts) most = std::max(most, n);
  look.largest = double(most) / total;
  look.background = double(counts[background & 0xFFFFFF]) / total;
  return look;
}

// The scene drawn: several colours, none covering nearly all, no bare editor background.
bool ShowsScene(const NanoLook& look) {
  return look.colours >= 3 && look.largest < 0.98 && look.background < 0.02;
}

}  // namespace

TEST(Journey, ACameraDragInNanoEditModeShowsTheSceneInTheNanoEditor) {
  Journey j("nano_editor");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "cube"));

  // Over its top the display palette shows its tools; the nano button lights when clicked.
  j.MoveTo(Journey::Centre(j.Element("display palette", "display top")));
  const QRect plate = j.Element("display palette", "nano plate");
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return ElementDrawn(j, s, "display palette", "nano plate"); }))
      << "the display palette's tools did not show";
  ASSERT_TRUE(j.WaitUntilStill(plate));
  const CImage unlit = j.Screen();
  j.Click("display palette", "nano edit mode");
  ASSERT_TRUE(j.WaitForChange(unlit, j.Element("display palette", "nano edit mode")))
      << "the nano button did not light";
  j.Shot("1-nano-mode");

  // A drag on the control palette's camera pad: the editor comes up at the press point with the
  // view drawn in it.
  const QPoint pad = Journey::Centre(j.Element("control palette", "camera XY control"));
  const QRect nano = NanoPlace(j.Console(), pad);
  const QRect picture{nano.left + kNanoImageInset + 8, nano.top + kNanoImageInset + 8,
                      nano.right - kNanoImageInset - 8, nano.bottom - kNanoImageInset - 8};
  // The editor's own edge, left of its picture, shows its background.
  const QRect edge{nano.left, nano.top + 10, nano.left + kNanoImageInset, nano.bottom - 10};
  const uint32_t background = j.CanvasBackground("nano editor");
  auto up = [&](const CImage& s) { return LookAt(s, edge, background).background > 0.9; };
  const QRect padArea = j.Element("control palette", "camera XY control");
  j.MoveTo(pad);
  ASSERT_TRUE(j.WaitUntilStill(padArea));
  const CImage resting = j.Screen();
  // The pad lights when the press reaches it; the drag measures from where the pointer was then.
  j.Press(pad);
  ASSERT_TRUE(j.WaitForChange(resting, padArea)) << "the camera pad did not take the press";
  j.MoveTo({pad.x + 2, pad.y});
  ASSERT_TRUE(j.WaitFor(up)) << "no nano editor at the press point";
  const bool shown = j.WaitFor([&](const CImage& s) { return ShowsScene(LookAt(s, picture, background)); });
  j.Shot("2-dragging");
  const NanoLook first = LookAt(j.Screen(), picture, background);
  EXPECT_TRUE(shown) << "the nano editor shows no scene: " << first.colours
                     << " colours, the largest covering " << first.largest << ", its own background "
                     << first.background;
  // The drag goes on the other way: the picture follows the camera.
  const CImage before = j.Screen();
  j.MoveTo({pad.x - 2, pad.y});
  EXPECT_TRUE(j.WaitForChange(before, picture)) << "the nano editor does not follow the camera";
  // How far a step takes the camera depends on the pointer's way there; whatever the view shows
  // now, it is drawn over the whole picture.
  EXPECT_LT(LookAt(j.Screen(), picture, background).background, 0.02);
  j.Shot("3-dragged-on");
  // The release puts the editor away: what lay under it shows again.
  j.Release({pad.x - 2, pad.y});
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return !up(s); }))
      << "the nano editor stays after the release";
  ASSERT_TRUE(j.WaitUntilStill());
  j.Shot("4-released");
  ExpectPalettesShown(j, j.Screen(), "after the nano drag");
  EXPECT_EQ(j.Quit(), 0);
}
