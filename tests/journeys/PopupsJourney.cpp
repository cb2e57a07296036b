// Every option popup of the control, sky & fog, display and time palettes opens with all its
// items drawn at once, before the pointer passes over any of them, and wide enough for them.
#include <gtest/gtest.h>

#include <set>

#include "app/CMenuTable.h"
#include "app/widgets/CPopupMenuWindow.h"
#include "journeys/JourneySteps.h"

namespace {

// The rows of the popup (inside its frame) that show something: text in several shades. A blank
// row, or a separator's two lines, show at most three colours.
int32_t DrawnRows(const CImage& screen, const QRect& popup, int32_t& rows) {
  const int32_t h = CPopupMenuWindow::kMinRowHeight;
  rows = (popup.Height() - 2) / h;
  int32_t drawn = 0;
  for (int32_t row = 0; row < rows; ++row) {
    std::set<uint32_t> colours;
    for (int32_t y = popup.top + 1 + row * h; y < popup.top + 1 + (row + 1) * h; ++y)
      for (int32_t x = popup.left + 1; x < popup.right - 1; ++x)
        colours.insert(screen.Pixel(x, y) & 0xFFFFFF);
    drawn += colours.size() >= 4;
  }
  return drawn;
}

struct PopupCase {
  const char* tab;  // the create palette's tab that brings the palette to the front, if any
  const char* canvas;
  const char* element;
  int32_t menu;  // the stored menu (its separators draw no text)
  bool held;     // opened by a long press rather than a click
};

}  // namespace

TEST(Journey, EveryPaletteOptionPopupOpensWithAllItsItemsDrawn) {
  const PopupCase cases[] = {
      {nullptr, "control palette", "view options menu", 201, false},
      {nullptr, "control palette", "camera options menu", 204, false},
      {nullptr, "control palette", "trackball options menu", 202, false},
      {nullptr, "control palette", "nano preview options menu", 200, false},
      {nullptr, "control palette", "render options menu", 203, false},
      {nullptr, "display palette", "background selector", 200, false},
      {nullptr, "display palette", "wireframe resolution", 201, false},
      {nullptr, "display palette", "image mode", 205, true},
      {nullptr, "time palette", "time options", 1354, false},
      {"sky&fog text", "sky&fog palette", "sky mode menu", 200, false},
      {"sky&fog text", "sky&fog palette", "sky&fog menu", 201, false},
  };
  Journey j("popups");
  ASSERT_TRUE(j.StartAndEndSplash());
  const char* tabShown = nullptr;
  for (const PopupCase& c : cases) {
    SCOPED_TRACE(std::string(c.canvas) + " / " + c.element);
    if (c.tab && c.tab != tabShown) {
      tabShown = c.tab;
      const CImage front = j.Screen();
      j.Click("create palette", c.tab);
      ASSERT_TRUE(j.WaitForChange(front, j.Canvas(c.canvas))) << "the tab did not bring its palette up";
    }
    const QRect element = j.Element(c.canvas, c.element);
    if (c.tab) {
      ASSERT_TRUE(j.WaitUntilStill(element));
    }
    const QPoint at = Journey::Centre(element);
    // A button glows while the pointer rests on it, and other parts of the screen change meanwhile
    // (the nano preview renders): the popup is found by its own colours.
    const CImage before = j.Screen();
    const std::vector<bool> stored = j.MenuRows(c.canvas, c.menu);
    const int32_t separators = int32_t(std::count(stored.begin(), stored.end(), false));
    auto opened = [&](const CImage& s) { return PopupArea(before, s).Width() > 20; };
    // Drawn in full: as many rows as the menu has, each item's text on screen.
    auto complete = [&](const CImage& s) {
      int32_t rows = 0;
      const int32_t drawn = DrawnRows(s, PopupArea(before, s), rows);
      return rows >= int32_t(stored.size()) && drawn == rows - separators;
    };
    if (c.held) {
      ASSERT_TRUE(j.PressUntil(at, opened)) << "no popup";
    } else {
      j.Click(at);
      ASSERT_TRUE(j.WaitFor(opened)) << "no popup";
    }
    j.WaitFor(complete);
    const CImage shown = j.Screen();
    j.Shot(std::string("popup-") + c.element);
    const QRect popup = PopupArea(before, shown);
    int32_t rows = 0;
    const int32_t drawn = DrawnRows(shown, popup, rows);
    EXPECT_GE(rows, int32_t(stored.size()));
    EXPECT_EQ(drawn, rows - separators) << "rows drawn of " << rows;
    // A popup as wide as it may grow has cut its longest caption.
    EXPECT_LT(popup.Width() - 2, CMenuTable::kPopupMaxWidth) << "captions cut off at the popup's edge";
    j.Key("Escape");
    if (c.held) j.Release(at);
    ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return PopupArea(before, s).Width() == 0; }))
        << "the popup did not close";
  }
  EXPECT_EQ(j.Quit(), 0);
}
