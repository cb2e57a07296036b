// A document larger than the screen: its view still shows the scene, so the user can go on
// working on it after giving it a size for print.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/PaletteLayout.h"
#include "quorl/CConsoleMenuBar.h"
#include "journeys/DialogSteps.h"

namespace {

constexpr const char* kDocSetup = "doc setup";

QPoint SizeOfRect(const QRect& r) { return {r.Width(), r.Height()}; }

// Whether a pixel is drawn over the backdrop (a line of the scene): it differs from the
// backdrop's colour by more than the backdrop's own faint pattern does.
bool DrawnOver(uint32_t pixel, uint32_t backdrop) {
  int32_t differ = 0;
  for (int32_t shift : {0, 8, 16})
    differ += std::abs(int32_t((pixel >> shift) & 0xFF) - int32_t((backdrop >> shift) & 0xFF));
  return differ > 75;
}

// The share of the area's pixels drawn over the backdrop: the lines of the ground grid, the
// camera's frame and the objects.
double SceneShare(const CImage& screen, const QRect& area, uint32_t backdrop) {
  double drawn = 0;
  for (int32_t y = area.top; y < area.bottom; ++y)
    for (int32_t x = area.left; x < area.right; ++x) drawn += DrawnOver(screen.Pixel(x, y), backdrop) ? 1 : 0;
  return drawn / (double(area.Width()) * area.Height());
}

// Document Setup from the File menu, a width typed (the height follows the kept aspect), OK; true
// once the dialog is gone.
bool SetDocumentWidth(Journey& j, const std::string& width) {
  const CImage before = j.Screen();
  if (!j.MenuCommand("File", "Document Setup", {"Revert"})) return false;
  if (!WaitForDialog(j, kDocSetup, before)) return false;
  // The width field has the focus with its text selected: typing replaces it.
  j.Type(width);
  j.Key("Tab");
  j.WaitUntilStill(j.Canvas(kDocSetup));
  j.Shot("setup-" + width);
  const CImage up = j.Screen();
  j.Click(kDocSetup, "ok");
  return WaitForDialogGone(j, kDocSetup, up);
}

}  // namespace

// What the view shows at a document size: the share of the view drawn over the backdrop, and
// whether its middle shows the cross of the camera's frame (the middle of the document, where
// the camera looks).
struct ViewReading {
  double drawn = 0;
  bool middle = false;
};

ViewReading ReadView(const CImage& screen, const QRect& view, uint32_t backdrop) {
  const QPoint c = Journey::Centre(view);
  return {SceneShare(screen, view, backdrop),
          SceneShare(screen, {c.x - 4, c.y - 4, c.x + 5, c.y + 5}, backdrop) > 0};
}

TEST(Journey, ADocumentWiderThanTheScreenStillShowsItsScene) {
  Journey j("large_document");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect view = j.ViewArea();
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  // Nothing selected: only the scene shows.
  j.Click({view.left + 30, view.top + 30});
  ASSERT_TRUE(j.WaitUntilStill(view));
  j.Shot("1-sphere");
  const CImage start = j.Screen();
  const uint32_t backdrop = start.Pixel(view.left + 40, view.top + 40) & 0xFFFFFF;
  const ViewReading opened = ReadView(start, view, backdrop);
  ASSERT_GT(opened.drawn, 0.02) << "the scene did not show";
  ASSERT_TRUE(opened.middle) << "the camera's frame is not in the middle of the view";

  // The larger document shows its middle in the view (the palettes make room for it): the
  // camera's frame, the horizon and the top of the sphere, not its empty top-left corner. The
  // palettes frame the whole screen for it (below the menu bar's strip); the smaller one is
  // framed in the middle again, as at the start.
  const PaletteSizes sizes{SizeOfRect(j.Canvas("control palette")), SizeOfRect(j.Canvas("create palette")),
                           SizeOfRect(j.Canvas("time palette")), SizeOfRect(j.Canvas("display palette"))};
  const QRect wide = PlacePalettes(j.Console(), {3200, 2400}, sizes, false).viewArea;
  for (const char* width : {"3200", "640"}) {
    const QRect area = std::string(width) == "3200" ? wide : view;
    ASSERT_TRUE(SetDocumentWidth(j, width));
    j.MoveTo({view.right + 150, view.bottom + 60});
    EXPECT_TRUE(j.WaitFor(area,
                          [&](const CImage& s) {
                            const ViewReading r = ReadView(s, area, backdrop);
                            return r.drawn > 0.005 && r.middle;
                          }))
        << "the view is an empty backdrop at width " << width << ": "
        << ReadView(j.Screen(), area, backdrop).drawn << " of it drawn, middle "
        << ReadView(j.Screen(), area, backdrop).middle;
    j.WaitUntilStill(area);
    j.Shot(std::string("2-width-") + width);
  }
  EXPECT_EQ(j.Quit(), 0);
}

namespace {

// Where an element of one of the tabbed palettes stands when they share `tabbed`.
QRect TabbedElementAt(const Journey& j, const std::string& canvas, const std::string& element,
                      const QRect& tabbed) {
  const QRect home = j.Canvas(canvas);
  return QOffset(j.Element(canvas, element), tabbed.left - home.left, tabbed.top - home.top);
}

}  // namespace

// A document taller than the screen pushes the palettes' frame to the screen's top, where the
// menu bar comes up under the pointer: the palettes stay below the menu bar's strip, and the tabs
// above the document still answer a click.
TEST(Journey, ALargeDocumentsPaletteTabsStayBelowTheMenuBarAndAnswer) {
  Journey j("large_document_tabs");
  ASSERT_TRUE(j.StartAndEndSplash());
  // The tabbed palettes as they look at the start, with the create palette in front.
  const QRect home = j.Canvas("create palette");
  const CImage atStart = j.Screen();
  CImage createPalette(home.Width(), home.Height());
  createPalette.Blit(atStart, home, 0, 0);
  ASSERT_TRUE(SetDocumentWidth(j, "1280"));  // 1280 x 960: the height follows the kept aspect
  const PaletteSizes sizes{SizeOfRect(j.Canvas("control palette")), SizeOfRect(home),
                           SizeOfRect(j.Canvas("time palette")), SizeOfRect(j.Canvas("display palette"))};
  const QRect tabbed = PlacePalettes(j.Console(), {1280, 960}, sizes, false).tabbed;
  ASSERT_GE(tabbed.top, CConsoleMenuBar::kHeight);
  // The same palette is seen there, below the strip where the menu bar comes up.
  auto paletteThere = [&](const CImage& s) {
    CImage now(tabbed.Width(), tabbed.Height());
    now.Blit(s, tabbed, 0, 0);
    return SameShare(now, createPalette, now.Bounds()) > 0.9;
  };
  j.MoveTo({tabbed.right + 40, tabbed.bottom + 200});
  const bool below = j.WaitFor(tabbed, paletteThere);
  j.Shot("1-1280x960");
  ASSERT_TRUE(below) << "the create palette is not at " << tabbed.left << "," << tabbed.top
                     << ", below the menu bar's strip";
  // A click on the Edit tab brings the edit palette forward: its materials button shows where the
  // create palette had its bare tab row.
  const QRect editTab = TabbedElementAt(j, "create palette", "edit tab", tabbed);
  const QRect materials = TabbedElementAt(j, "edit palette", "materials options", tabbed);
  const CImage before = j.Screen();
  j.MoveTo(Journey::Centre(editTab));
  j.Click(Journey::Centre(editTab));
  EXPECT_TRUE(j.WaitForChange(before, materials)) << "a click on the Edit tab at " << editTab.left << ","
                                                  << editTab.top << " did not bring the edit palette";
  j.WaitUntilStill(materials);
  j.Shot("2-edit-tab");
  EXPECT_EQ(j.Quit(), 0);
}

namespace {

// The busy pointer: the display names its shape "watch" as it comes up, and names none of the
// frames it then shows in turn (the shape is an animation); every other shape the program shows
// at rest over a dialog or the view is named ("left_ptr", "xterm").
bool BusyShape(const std::string& shape) { return shape == "watch" || shape.empty(); }

}  // namespace

// A document of 4000 x 32000 pixels takes long to make (its pictures are large): from the press on
// Document Setup's OK until it is made the pointer shows the busy shape, and not after; for the
// open document resized (File > Document Setup…) and for a new one (Ctrl+N).
TEST(Journey, MakingAVeryLargeDocumentShowsTheBusyPointerUntilItIsMade) {
  for (const bool fresh : {false, true}) {
    SCOPED_TRACE(fresh ? "new" : "resized");
    Journey j(fresh ? "large_document_busy_new" : "large_document_busy");
    ASSERT_TRUE(j.StartAndEndSplash());
    const CImage before = j.Screen();
    if (fresh) {
      // The click that ended the splash screen counts as a change: its prompt is answered first.
      j.Key("n", Journey::kCtrl);
      ASSERT_TRUE(j.WaitForChange(before, j.Console()) && j.WaitUntilStill());
      // Doc Setup's face covers most of its place; the prompt, smaller, does not.
      if (!DialogShown(j, j.Screen(), kDocSetup, 0.6)) j.Click("save changes", "dont save");
    } else {
      ASSERT_TRUE(j.MenuCommand("File", "Document Setup", {"Revert"}));
    }
    ASSERT_TRUE(WaitForDialog(j, kDocSetup, before));
    // Its own aspect, then 4000 x 32000 rendered at a quarter of that.
    j.Click(kDocSetup, "constrain prop");
    TypeInto(j, kDocSetup, "doc res x", "4000");
    j.Key("Tab");
    TypeInto(j, kDocSetup, "doc res y", "32000");
    j.Key("Tab");
    j.Click(kDocSetup, "render res 0");
    j.WaitUntilStill(j.Canvas(kDocSetup));
    j.Shot("1-setup");
    const QPoint ok = Journey::Centre(j.Element(kDocSetup, "ok"));
    const QRect corner{0, 0, 1, 1};
    j.MoveTo(ok);
    const std::string idle = j.PointerShape();
    ASSERT_FALSE(BusyShape(idle)) << "the pointer is \"" << idle << "\" before the press";
    const CImage up = j.Screen();
    j.Click(ok);
    std::string seen;
    const bool busy = j.WaitFor(corner, [&](const CImage&) { return BusyShape(seen = j.PointerShape()); });
    j.Shot("2-making");
    ASSERT_TRUE(busy) << "no busy pointer while the document is made; the pointer is \"" << seen << "\"";
    // The document shows in the dialog's place in the end (making it takes long on a busy machine).
    const QRect place = j.Canvas(kDocSetup);
    EXPECT_TRUE(j.WaitFor(
        place, [&](const CImage& s) { return SameShare(s, up, place) < 0.5; }, 4 * Journey::kWaitMs))
        << "the document is not shown";
    EXPECT_TRUE(j.WaitFor(corner, [&](const CImage&) { return !BusyShape(j.PointerShape()); }))
        << "the pointer stays busy once the document shows";
    j.Shot("3-made");
    EXPECT_EQ(j.Quit(), 0);
  }
}
