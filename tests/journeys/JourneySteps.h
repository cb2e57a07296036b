#pragma once
// Checks that several journeys share: what a user sees of the palettes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "journeys/support/Journey.h"
#include "app/widgets/CPopupMenuWindow.h"
#include "quorl/CFileDialog.h"

// The palettes that frame the view; the create palette lies in front of its two tabbed mates.
inline const char* const kShownPalettes[] = {"control palette", "create palette", "time palette",
                                             "display palette"};

// A palette is on screen when part of its rectangle shows its own background colour, which the
// document window never shows.
inline void ExpectPalettesShown(const Journey& j, const CImage& screen, const std::string& when) {
  for (const char* palette : kShownPalettes) {
    const uint32_t background = j.CanvasBackground(palette);
    const double share = ShareOf(screen, j.Canvas(palette), [&](uint32_t p) { return p == background; });
    EXPECT_GT(share, 0.01) << palette << " " << when;
  }
}

// An element is drawn when a good part of it differs from its canvas's background colour.
inline bool ElementDrawn(const Journey& j, const CImage& screen, const std::string& canvas,
                         const std::string& element) {
  const uint32_t background = j.CanvasBackground(canvas);
  return ShareOf(screen, j.Element(canvas, element), [&](uint32_t p) { return p != background; }) > 0.3;
}

// Saves the document under a typed path: Ctrl+S, then in the file dialog the folder (entered
// with the dialog's button) and the name. True once the file is there.
inline bool SaveAs(Journey& j, const std::string& folder, const std::string& name) {
  const QRect console = j.Console();
  const int32_t left = (console.Width() - CFileDialog::kWidth) / 2,
                top = (console.Height() - CFileDialog::kHeight) / 2;
  const QRect dialog{left, top, left + CFileDialog::kWidth, top + CFileDialog::kHeight};
  const QRect ok = QOffset(CFileDialog::OkRect(), left, top);
  const CImage before = j.Screen();
  j.Key("s", Journey::kCtrl);
  if (!j.WaitForChange(before, dialog) || !j.WaitUntilStill(dialog)) {
    ADD_FAILURE() << "no file dialog";
    return false;
  }
  // The name field starts with the document's title: it goes first.
  for (int i = 0; i < 64; ++i) j.Key("BackSpace");
  j.Type(folder + "/");
  const CImage typed = j.Screen();
  j.Click(Journey::Centre(ok));
  if (!j.WaitForChange(typed, dialog) || !j.WaitUntilStill(dialog)) {
    ADD_FAILURE() << "the file dialog did not go to " << folder;
    return false;
  }
  j.Type(name);
  j.Click(Journey::Centre(ok));
  return j.WaitForFile(folder + "/" + name + ".tn3");
}

// The popups' own colours: their background and frame.
inline constexpr uint32_t kPopupBackground = 0xF7F8FA;
inline constexpr uint32_t kPopupFrame = 0x7A848E;

// Where a popup opened: the pixels that changed to the popup's background or frame colour.
inline QRect PopupArea(const CImage& before, const CImage& after) {
  QRect r{1 << 20, 1 << 20, -1, -1};
  for (int32_t y = 0; y < after.Height(); ++y)
    for (int32_t x = 0; x < after.Width(); ++x) {
      const uint32_t p = after.Pixel(x, y) & 0xFFFFFF;
      if (p == (before.Pixel(x, y) & 0xFFFFFF) || (p != kPopupBackground && p != kPopupFrame)) continue;
      r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
    }
  return r.right < 0 ? QRect{} : r;
}

// Clicks an element that pops a menu up and then the menu's row (from 0, separators counted).
// False (with a test failure) when no popup opened.
inline bool ChooseFromPopup(Journey& j, const std::string& canvas, const std::string& element, int32_t row) {
  const QRect button = j.Element(canvas, element);
  j.MoveTo(Journey::Centre(button));
  j.WaitUntilStill(button);
  const CImage before = j.Screen();
  j.Click(Journey::Centre(button));
  if (!j.WaitFor([&](const CImage& s) { return PopupArea(before, s).Width() > 20; })) {
    ADD_FAILURE() << "no popup from " << element;
    return false;
  }
  j.WaitUntilStill(PopupArea(before, j.Screen()));
  const QRect popup = PopupArea(before, j.Screen());
  const int32_t h = CPopupMenuWindow::kMinRowHeight;
  const QPoint item{(popup.left + popup.right) / 2, popup.top + 1 + row * h + h / 2};
  j.MoveTo(item);
  j.WaitUntilStill(popup);
  j.Click(item);
  return true;
}
