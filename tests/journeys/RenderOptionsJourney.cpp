// The control palette's render options menu as a user reads it: the tick stands on the choice the
// document renders with, each item does what its caption says, and a render finishes whatever
// partition of the scene was chosen.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/PaletteLayout.h"
#include "app/widgets/CPopupMenuWindow.h"
#include "journeys/JourneySteps.h"
#include "quorl/CCanvasResources.h"

namespace {

constexpr const char* kRenderPalette = "control palette";
constexpr const char* kRenderMenuButton = "render options menu";
constexpr int32_t kRenderMenu = 203;

// The captions of the stored render options menu, one per row ("" for a separator).
std::vector<std::string> RenderMenuCaptions() {
  CCanvasResources res;
  std::vector<std::string> captions;
  if (res.Load(std::string(TARNVALE_DATA_DIR) + "/controlpalette.dat") != 0) {
    ADD_FAILURE() << "the control palette's resource file cannot be read";
    return captions;
  }
  const CMenuRes* menu = res.Menu(kRenderMenu);
  if (!menu) {
    ADD_FAILURE() << "no render options menu";
    return captions;
  }
  for (const CMenuItemRes& item : menu->items)
    captions.push_back(item.flags & CMenuItemRes::kSeparator ? std::string() : item.caption);
  return captions;
}

// The row (from 0, separators counted) of a caption; -1 (with a failure) when there is none.
int32_t RowOf(const std::vector<std::string>& captions, const std::string& caption) {
  for (size_t i = 0; i < captions.size(); ++i)
    if (captions[i] == caption) return int32_t(i);
  ADD_FAILURE() << "the render menu has no item \"" << caption << "\"";
  return -1;
}

// The rows of one group: those between the separators around `row`.
std::vector<int32_t> GroupOf(const std::vector<std::string>& captions, int32_t row) {
  int32_t first = row, last = row;
  while (first > 0 && !captions[size_t(first - 1)].empty()) --first;
  while (last + 1 < int32_t(captions.size()) && !captions[size_t(last + 1)].empty()) ++last;
  std::vector<int32_t> rows;
  for (int32_t r = first; r <= last; ++r) rows.push_back(r);
  return rows;
}

// Opens the render options menu and answers the ticked rows; Escape closes it again.
std::vector<bool> TicksShown(Journey& j, const std::vector<std::string>& captions, const std::string& shot) {
  const QRect button = j.Element(kRenderPalette, kRenderMenuButton);
  // The button glows on and off under the pointer: the menu is told from it by its own colours.
  j.MoveTo(Journey::Centre(button));
  const CImage before = j.Screen();
  j.Click(Journey::Centre(button));
  std::vector<bool> ticks;
  if (!j.WaitFor(
          [&](const CImage& s) { return PopupArea(before, s).Height() > int32_t(captions.size()) * 10; })) {
    ADD_FAILURE() << "no render options menu";
    return ticks;
  }
  j.WaitUntilStill(PopupArea(before, j.Screen()));
  const CImage shown = j.Screen();
  j.Shot(shot);
  const QRect popup = PopupArea(before, shown);
  for (size_t row = 0; row < captions.size(); ++row)
    ticks.push_back(!captions[row].empty() && PopupRowTicked(shown, popup, int32_t(row)));
  j.Key("Escape");
  EXPECT_TRUE(j.WaitFor([&](const CImage& s) { return PopupArea(before, s).Width() == 0; }))
      << "the menu did not close";
  return ticks;
}

// Chooses an item of the render options menu by its caption.
void ChooseRenderOption(Journey& j, const std::vector<std::string>& captions, const std::string& caption) {
  const int32_t row = RowOf(captions, caption);
  if (row >= 0) ChooseFromPopup(j, kRenderPalette, kRenderMenuButton, row);
}

// The rows of a group that show a tick, by caption.
std::vector<std::string> TickedIn(const std::vector<bool>& ticks, const std::vector<std::string>& captions,
                                  const std::vector<int32_t>& group) {
  std::vector<std::string> out;
  for (int32_t row : group)
    if (size_t(row) < ticks.size() && ticks[size_t(row)]) out.push_back(captions[size_t(row)]);
  return out;
}

// Whether the document setup dialog shows its anti-aliasing box ticked: its box reads the
// document's own choice. The dialog is closed with Escape.
bool DocumentSetupShowsAntiAliasing(Journey& j, const std::string& shot) {
  constexpr const char* kDialog = "doc setup";
  const QRect dialog = j.Canvas(kDialog);
  const uint32_t face = j.CanvasBackground(kDialog);
  // A new document has nothing to revert to: that item is greyed.
  EXPECT_TRUE(j.MenuCommand("File", "Document Setup", {"Revert"}));
  EXPECT_TRUE(j.WaitFor([&](const CImage& s) {
    return ShareOf(s, dialog, [&](uint32_t p) { return (p & 0xFFFFFF) == face; }) > 0.3;
  })) << "no document setup dialog";
  j.WaitUntilStill(dialog);
  const CImage shown = j.Screen();
  j.Shot(shot);
  // A ticked box holds a square of the check mark's blue ink; an empty one only grey and white.
  int32_t ink = 0;
  const QRect box = j.Element(kDialog, "check aa box");
  for (int32_t y = box.top; y < box.bottom; ++y)
    for (int32_t x = box.left; x < box.right; ++x) {
      const uint32_t p = shown.Pixel(x, y);
      ink += int32_t(p & 0xFF) - int32_t((p >> 16) & 0xFF) > 40;
    }
  const bool on = ink > 10;
  j.Key("Escape");
  EXPECT_TRUE(j.WaitFor([&](const CImage& s) {
    return ShareOf(s, dialog, [&](uint32_t p) { return (p & 0xFFFFFF) == face; }) < 0.05;
  })) << "the dialog stayed";
  return on;
}

// Renders the view (clear & render, then OK on the report) and answers the picture; a render
// that does not end fails.
CImage RenderedScene(Journey& j, const std::string& shot) {
  const QRect view = j.ViewArea();
  const CImage scene = j.Screen();
  j.Click(kRenderPalette, "clear & render button");
  EXPECT_TRUE(j.WaitForChange(scene, view)) << shot << ": the render did not start";
  const QRect ok = j.Element("report render time", "ok");
  EXPECT_TRUE(j.WaitFor([&](const CImage& s) { return RenderReportUp(j, s); }, 60000))
      << shot << ": the render did not end";
  j.WaitUntilStill(ok);
  j.Shot(shot + "-report");
  const CImage report = j.Screen();
  j.Click(Journey::Centre(ok));
  EXPECT_TRUE(j.WaitForChange(report, ok)) << shot << ": the report stayed";
  j.MoveTo({view.right + 150, view.bottom + 60});
  j.WaitUntilStill(view);
  j.Shot(shot);
  return j.Screen();
}

}  // namespace

// A new document renders with anti-aliasing: the menu ticks "Anti-aliasing", and choosing
// "Anti-aliasing Off" turns it off in the document (its setup dialog's box goes empty) and moves
// the tick there; choosing "Anti-aliasing" again turns it back on.
TEST(Journey, TheRenderMenuShowsAndSetsTheDocumentsAntiAliasing) {
  const std::vector<std::string> captions = RenderMenuCaptions();
  const int32_t on = RowOf(captions, "Anti-aliasing");
  ASSERT_GE(on, 0);
  const std::vector<int32_t> group = GroupOf(captions, on);
  Journey j("render_menu_aa");
  ASSERT_TRUE(j.StartAndEndSplash());
  EXPECT_TRUE(DocumentSetupShowsAntiAliasing(j, "1-setup-new"))
      << "a new document renders with anti-aliasing";
  EXPECT_EQ(TickedIn(TicksShown(j, captions, "2-menu-new"), captions, group),
            std::vector<std::string>{"Anti-aliasing"});
  ChooseRenderOption(j, captions, "Anti-aliasing Off");
  EXPECT_FALSE(DocumentSetupShowsAntiAliasing(j, "3-setup-off")) << "\"Anti-aliasing Off\" left it on";
  EXPECT_EQ(TickedIn(TicksShown(j, captions, "4-menu-off"), captions, group),
            std::vector<std::string>{"Anti-aliasing Off"});
  ChooseRenderOption(j, captions, "Anti-aliasing");
  EXPECT_TRUE(DocumentSetupShowsAntiAliasing(j, "5-setup-on")) << "\"Anti-aliasing\" left it off";
  EXPECT_EQ(TickedIn(TicksShown(j, captions, "6-menu-on"), captions, group),
            std::vector<std::string>{"Anti-aliasing"});
  EXPECT_EQ(j.Quit(), 0);
}

// The three ways of partitioning the scene for the ray tracer (the menu's second group): choosing
// each moves the tick to it (and only it), every one renders the scene to its end, and none
// changes the picture.
TEST(Journey, EachPartitionChoiceIsTickedAndRendersTheSamePicture) {
  const std::vector<std::string> captions = RenderMenuCaptions();
  int32_t second = 0;
  while (second < int32_t(captions.size()) && !captions[size_t(second)].empty()) ++second;
  ASSERT_LT(second + 1, int32_t(captions.size()));
  const std::vector<int32_t> group = GroupOf(captions, second + 1);
  ASSERT_EQ(group.size(), 3u);
  Journey j("render_menu_partition");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));  // something with bounds to partition
  const QRect view = j.ViewArea();
  const CImage first = RenderedScene(j, "1-render-new");
  // The last, then the first, then the middle one: each choice after another.
  for (int32_t row : {group[2], group[0], group[1]}) {
    const std::string& caption = captions[size_t(row)];
    SCOPED_TRACE(caption);
    // The menu is gone before it is opened again: what it left would read as the new one.
    const CImage closed = j.Screen();
    ChooseFromPopup(j, kRenderPalette, kRenderMenuButton, row);
    ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return PopupArea(closed, s).Width() == 0; }))
        << "the menu did not close";
    EXPECT_EQ(TickedIn(TicksShown(j, captions, "2-menu-row" + std::to_string(row)), captions, group),
              std::vector<std::string>{caption});
    const CImage rendered = RenderedScene(j, "3-render-row" + std::to_string(row));
    EXPECT_GT(SameShare(first, rendered, view), 0.999) << "the choice changed the picture";
  }
  EXPECT_EQ(j.Quit(), 0);
}

namespace {

QPoint SizeOf(const QRect& r) { return {r.Width(), r.Height()}; }

// Where the palettes stand around a document of the size, as the program lays them out.
PalettePlaces PlacesFor(const Journey& j, QPoint documentSize) {
  const PaletteSizes sizes{SizeOf(j.Canvas("control palette")), SizeOf(j.Canvas("create palette")),
                           SizeOf(j.Canvas("time palette")), SizeOf(j.Canvas("display palette"))};
  return PlacePalettes(j.Console(), documentSize, sizes, false);
}

QRect Moved(const QRect& r, QPoint by) { return QOffset(r, by.x, by.y); }

// Where the palettes stand after the document took a size: where they stood while it fits the
// hole they leave; else around it with the control palette kept in place (the console here holds
// every frame so placed).
PalettePlaces PlacesAfterSize(const Journey& j, const PalettePlaces& now, QPoint size) {
  if (size.x <= now.viewArea.Width() && size.y <= now.viewArea.Height()) return now;
  PalettePlaces p = PlacesFor(j, size);
  const QPoint by{now.control.left - p.control.left, now.control.top - p.control.top};
  for (QRect* r : {&p.frame, &p.control, &p.tabbed, &p.time, &p.display, &p.viewArea}) *r = Moved(*r, by);
  return p;
}

// The face of the render region's frame strip, which shows only where the user framed a region.
constexpr uint32_t kPatchStripFace = 0xDCE0E6;

}  // namespace

// Each picture size the menu offers gives a document of the size its caption names: the palettes
// frame it, the control palette (and its menu button, under the pointer) stays where it stood,
// no render region frame comes up at the document's corner, and the menu ticks that size.
TEST(Journey, EachPictureSizeOfTheRenderMenuGivesTheSizeItsCaptionNames) {
  const std::vector<std::string> captions = RenderMenuCaptions();
  ASSERT_FALSE(captions.empty());
  // The sizes are the last group of the menu.
  const std::vector<int32_t> sizes = GroupOf(captions, int32_t(captions.size()) - 1);
  ASSERT_GE(sizes.size(), 2u);
  Journey j("render_menu_sizes");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect button = j.Element(kRenderPalette, kRenderMenuButton);
  const uint32_t displayFace = j.CanvasBackground("display palette");
  PalettePlaces places = PlacesFor(j, {480, 360});  // a new document's
  // From the largest to the smallest and back, so that the frame grows and shrinks.
  std::vector<int32_t> order(sizes.rbegin(), sizes.rend());
  order.push_back(sizes.back());
  for (int32_t row : order) {
    const std::string& caption = captions[size_t(row)];
    SCOPED_TRACE(caption);
    QPoint named{};
    ASSERT_EQ(std::sscanf(caption.c_str(), "%d x %d", &named.x, &named.y), 2) << "a caption without a size";
    // No wait for the button to stand still: under the pointer it glows on and off for good.
    j.MoveTo(Journey::Centre(button));
    const CImage before = j.Screen();
    j.Click(Journey::Centre(button));
    ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return PopupArea(before, s).Height() > 100; }))
        << "no menu where the button stood";
    j.WaitUntilStill(PopupArea(before, j.Screen()));
    const QRect popup = PopupArea(before, j.Screen());
    const QRect item = PopupRowRect(popup, row);
    j.MoveTo(Journey::Centre(item));
    j.WaitUntilStill(popup);
    j.Click(Journey::Centre(item));
    places = PlacesAfterSize(j, places, named);
    const QRect display = places.display;
    const bool framed = j.WaitFor(display, [&](const CImage& s) {
      return ShareOf(s, display, [&](uint32_t p) { return (p & 0xFFFFFF) == displayFace; }) > 0.3;
    });
    j.MoveTo({j.Console().right - 20, j.Console().bottom - 20});
    j.WaitUntilStill();
    const CImage after = j.Screen();
    j.Shot("size-row" + std::to_string(row));
    ASSERT_TRUE(framed) << "the palettes do not frame a document of " << named.x << " x " << named.y;
    EXPECT_GT(SameShare(after, before, j.Canvas(kRenderPalette)), 0.8) << "the control palette moved";
    // The document stands in the middle of the hole; its top left corner shows the scene.
    const QRect area = places.viewArea;
    const int32_t left = area.left + (area.Width() - named.x) / 2,
                  top = area.top + (area.Height() - named.y) / 2;
    const QRect corner{left, top, left + 20, top + 60};
    EXPECT_LT(ShareOf(after, corner, [](uint32_t p) { return (p & 0xFFFFFF) == kPatchStripFace; }), 0.05)
        << "a render region frame stands at the document's corner";
    // The menu opened again ticks the size now in use, and only it among the sizes.
    EXPECT_EQ(TickedIn(TicksShown(j, captions, "size-ticks-row" + std::to_string(row)), captions, sizes),
              std::vector<std::string>{caption});
  }
  EXPECT_EQ(j.Quit(), 0);
}
