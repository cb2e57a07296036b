// Editors as a new user meets them: the material editor names its channels, renders its preview
// at once and shows its whole help line; Edit Object on an object without an editor says so;
// the deep texture editor fills its dialog; the real-time view clears to the chosen background.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "journeys/JourneySteps.h"

namespace {

// Pixels dark enough to be text on the editors' light faces.
bool IsInk(uint32_t p) {
  const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return r < 0x60 && g < 0x60 && b < 0x60;
}

// The bounds of the pixels of the area that differ between two screens.
QRect ChangedBounds(const CImage& a, const CImage& b, const QRect& area) {
  QRect r{1 << 20, 1 << 20, -1, -1};
  for (int32_t y = std::max(area.top, 0); y < std::min(area.bottom, a.Height()); ++y)
    for (int32_t x = std::max(area.left, 0); x < std::min(area.right, a.Width()); ++x)
      if (((a.Pixel(x, y) ^ b.Pixel(x, y)) & 0xFFFFFF) != 0)
        r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
  return r.right < 0 ? QRect{} : r;
}

// Whether two screens show the same pixels in the area.
bool SameArea(const CImage& a, const CImage& b, const QRect& area) {
  for (int32_t y = area.top; y < area.bottom; ++y)
    for (int32_t x = area.left; x < area.right; ++x)
      if (((a.Pixel(x, y) ^ b.Pixel(x, y)) & 0xFFFFFF) != 0) return false;
  return true;
}

// The number of different colours in the area.
size_t Shades(const CImage& screen, const QRect& area) {
  std::set<uint32_t> seen;
  for (int32_t y = area.top; y < area.bottom; ++y)
    for (int32_t x = area.left; x < area.right; ++x) seen.insert(screen.Pixel(x, y) & 0xFFFFFF);
  return seen.size();
}

// The material editor's slider rows, named as the editor names its sliders.
const char* const kSliderRows[] = {"diffuse slider",    "ambient slider",   "specular slider",
                                   "metallic slider",   "bump slider",      "transparency slider",
                                   "reflection slider", "refraction slider"};

}  // namespace

TEST(Journey, TheMaterialEditorNamesItsChannelsRendersItsPreviewAndShowsItsHelpLine) {
  Journey j("material_editor");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));

  const QRect editor = j.Canvas("mat comp");
  const QRect preview = j.Element("mat comp", "preview");
  // The pointer rests outside the dialog: nothing but opening it asks for the preview.
  j.MoveTo({editor.right + 20, editor.bottom + 10});
  const CImage before = j.Screen();
  j.Key("m", Journey::kCtrl);
  ASSERT_TRUE(j.WaitForChange(before, editor)) << "Ctrl+M did not open the material editor";
  // A rendered sphere shows many shades; an empty preview one or two.
  EXPECT_TRUE(j.WaitFor([&](const CImage& s) { return Shades(s, preview) > 20; }))
      << "the preview stays empty";
  ASSERT_TRUE(j.WaitUntilStill(editor));
  j.Shot("1-open");
  const CImage open = j.Screen();

  // The preview shows the render's own colours: the sphere's shadow dark and the sky deep blue,
  // not laid half over the dialog's light face.
  uint32_t darkest = 255;
  for (int32_t y = preview.top; y < preview.bottom; ++y)
    for (int32_t x = preview.left; x < preview.right; ++x) {
      const uint32_t p = open.Pixel(x, y);
      darkest = std::min(darkest, (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3);
    }
  EXPECT_LT(darkest, 90u) << "the preview's shadow is washed out";
  const uint32_t sky = open.Pixel((preview.left + preview.right) / 2, preview.top + 4);
  EXPECT_GT(int32_t(sky & 0xFF) - int32_t((sky >> 16) & 0xFF), 130) << "the preview's sky is washed out";

  // Every colour row and every slider carries its channel's name beside it.
  for (int32_t row = 0; row < 5; ++row) {
    const std::string name = "color name " + std::to_string(row);
    EXPECT_GT(ShareOf(open, j.Element("mat comp", name), IsInk), 0.01) << name << " shows no name";
  }
  for (const char* slider : kSliderRows) {
    const QRect r = j.Element("mat comp", slider);
    const QRect caption{r.left, r.top, r.left + 100, r.bottom};
    EXPECT_GT(ShareOf(open, caption, IsInk), 0.01) << slider << " shows no name";
  }

  // Over a colour row the help line shows its whole text, below the time strip.
  const QRect status = j.Element("mat comp", "statustext");
  const QRect strip = j.Element("mat comp", "time controls");
  const QRect colourRow = j.Element("mat comp", "color row 0");
  j.MoveTo({colourRow.left + 100, (colourRow.top + colourRow.bottom) / 2});
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return ChangedBounds(open, s, status).Width() > 0; }))
      << "the help line did not change";
  ASSERT_TRUE(j.WaitUntilStill(status));
  j.Shot("2-help-line");
  const QRect help = ChangedBounds(open, j.Screen(), status);
  EXPECT_GT(help.right, strip.left + 150) << "the help line is cut off by the time strip";
  EXPECT_GE(help.top, strip.bottom) << "the help line lies under the time strip";

  // OK closes the editor.
  const CImage shown = j.Screen();
  j.Click("mat comp", "ok");
  ASSERT_TRUE(j.WaitForChange(shown, editor));
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, EditObjectOnAnObjectWithoutAnEditorSaysSoInItsOwnWords) {
  Journey j("no_editor");
  ASSERT_TRUE(j.StartAndEndSplash());
  // Warnings open in the middle of the console. The palettes change there on their own: the nano
  // preview renders in slices and the display palette's tools fade out on a timer once the
  // pointer has left, so the watched middle stops short of both.
  const QRect whole = j.Console();
  const QPoint middle = Journey::Centre(whole);
  const QRect console{middle.x - 320,
                      std::max(middle.y - 160, j.Element("control palette", "nano preview").bottom),
                      std::min(middle.x + 320, j.Canvas("display palette").left), middle.y + 160};
  const QRect view = j.ViewArea();
  j.MoveTo({view.right + 150, view.bottom + 60});
  ASSERT_TRUE(j.WaitUntilStill(console));

  // Ctrl+T shows a warning box; Return closes it. The box: what changed on the screen.
  auto warning = [&](const std::string& step, CImage& box) {
    const CImage before = j.Screen();
    j.Key("t", Journey::kCtrl);
    EXPECT_TRUE(j.WaitForChange(before, console)) << step << ": no warning";
    j.WaitUntilStill(console);
    box = j.Screen();
    j.Shot(step);
    const QRect shown = ChangedBounds(before, box, console);
    j.Key("Return");
    EXPECT_TRUE(j.WaitFor([&](const CImage& s) { return SameArea(before, s, shown); }))
        << step << ": the warning stayed";
    return shown;
  };
  CImage nothing, water, sphere;
  const QRect nothingBox = warning("1-nothing-selected", nothing);
  ASSERT_GT(nothingBox.Width(), 40);

  for (const char* kind : {"water plane", "sphere"}) {
    const CImage before = j.Screen();
    j.Click("create palette", kind);
    ASSERT_TRUE(j.WaitForChange(before, view)) << kind;
    j.MoveTo({view.right + 150, view.bottom + 60});
    ASSERT_TRUE(j.WaitUntilStill(console));
    const QRect box = warning(std::string("2-") + kind, std::string(kind) == "sphere" ? sphere : water);
    ASSERT_EQ(box, nothingBox) << kind << ": the warning box stands elsewhere";
  }
  // The water plane and the sphere have no editor: the same words, which are not the words for
  // an empty selection (nor a render's lack of memory, the text both showed before).
  EXPECT_TRUE(SameArea(water, sphere, nothingBox)) << "two objects without an editor, two texts";
  EXPECT_FALSE(SameArea(water, nothing, nothingBox)) << "no editor reads as nothing selected";
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, TheDeepTextureEditorFillsItsDialog) {
  Journey j("deep_texture");
  ASSERT_TRUE(j.StartAndEndSplash());
  // The edit palette's materials menu: "3D Textures…" is its second item.
  j.Click("create palette", "edit text");
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("edit palette")));
  const QRect editor = j.Canvas("dte");
  const CImage before = j.Screen();
  ASSERT_TRUE(ChooseFromPopup(j, "edit palette", "materials options", 1));
  ASSERT_TRUE(j.WaitForChange(before, editor)) << "the deep texture editor did not open";
  j.MoveTo({editor.right + 20, editor.bottom + 10});
  ASSERT_TRUE(j.WaitUntilStill(editor));
  j.Shot("1-open");
  const CImage open = j.Screen();
  // The right half of the dialog, between its title and its buttons, shows controls, not a
  // plain face.
  const uint32_t face = open.Pixel((editor.left + editor.right) / 2, editor.bottom - 3) & 0xFFFFFF;
  const QRect right{(editor.left + editor.right) / 2, editor.top + 30, editor.right, editor.bottom - 60};
  const double shown = ShareOf(open, right, [&](uint32_t p) { return (p & 0xFFFFFF) != face; });
  EXPECT_GT(shown, 0.5) << "the right half of the dialog is nearly empty";
  j.Click("dte", "ok");
  ASSERT_TRUE(j.WaitForChange(open, editor));
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, TheRealtimeViewClearsToTheBackgroundTheDisplayPaletteChose) {
  Journey j("realtime_background");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect view = j.ViewArea();
  const CImage empty = j.Screen();
  j.Click("create palette", "sphere");
  ASSERT_TRUE(j.WaitForChange(empty, view));
  j.Click({view.left + 30, view.top + 30});
  ASSERT_TRUE(j.WaitUntilStill(view));

  // A long press on the image mode button offers the real-time contexts: the first after the
  // wireframe and its separator.
  const QRect button = j.Element("display palette", "image mode");
  const QPoint at = Journey::Centre(button);
  j.MoveTo(at);
  ASSERT_TRUE(j.WaitUntilStill(button));
  const CImage before = j.Screen();
  ASSERT_TRUE(j.PressUntil(at, [&](const CImage& s) { return PopupArea(before, s).Width() > 20; }));
  j.Release(at);
  ASSERT_TRUE(j.WaitUntilStill(PopupArea(before, j.Screen())));
  const QRect popup = PopupArea(before, j.Screen());
  const int32_t h = CPopupMenuWindow::kMinRowHeight;
  const QPoint context{(popup.left + popup.right) / 2, popup.top + 1 + 2 * h + h / 2};
  j.MoveTo(context);
  ASSERT_TRUE(j.WaitUntilStill(popup));
  const CImage wire = j.Screen();
  j.Click(context);
  ASSERT_TRUE(j.WaitForChange(wire, view)) << "the real-time view did not start";
  j.MoveTo({view.right + 150, view.bottom + 60});
  ASSERT_TRUE(j.WaitUntilStill(view));
  j.Shot("1-realtime");

  // A corner lies behind the scene: the background colour the display palette's background
  // menu chose (its papers and gradients keep the plain grey for this view).
  const QPoint corner{view.right - 12, view.bottom - 12};
  EXPECT_TRUE(j.WaitForColour(corner, 0xCACACA, 2)) << "the paper's grey";
  const struct {
    int32_t row;
    uint32_t colour;
    const char* shot;
  } backgrounds[] = {{0, 0x000000, "2-black"}, {1, 0xFFFFFF, "3-white"}, {3, 0xCACACA, "4-paper"}};
  for (const auto& b : backgrounds) {
    ASSERT_TRUE(ChooseFromPopup(j, "display palette", "background selector", b.row)) << b.shot;
    j.MoveTo({view.right + 150, view.bottom + 60});
    EXPECT_TRUE(j.WaitForColour(corner, b.colour, 2)) << b.shot;
    j.WaitUntilStill(view);
    j.Shot(b.shot);
  }
  EXPECT_EQ(j.Quit(), 0);
}
