#pragma once
// Checks that several journeys share: what a user sees of the palettes.
#include <gtest/gtest.h>

#include <string>

#include "journeys/support/Journey.h"
#include "quorl/CFileDialog.h"
#include "quorl/CFoStyle.h"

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

// Whether the file dialog's name field shows `text` to its end: its last drawn pixel lies where the
// text, in the dialog's style, ends. Typed keys show when the program gets to them.
inline bool NameFieldShows(const CImage& screen, const QRect& dialog, const std::string& text) {
  const QRect field = QOffset(CFileDialog::NameRect(), dialog.left, dialog.top);
  CFoStyle style;
  style.size = CFileDialog::kTextSize;
  const int32_t end =
      std::min(field.left + CFileDialog::kNameInset + style.Bounds(text).Width(), field.right - 4);
  int32_t last = -1;
  for (int32_t y = field.top + 2; y < field.bottom - 2; ++y)
    for (int32_t x = field.left + 2; x < field.right - 2; ++x)
      if ((screen.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) last = std::max(last, x);
  return last >= end - 3;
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
  // The field ends empty again when the dialog enters the folder: what it showed before must be
  // the typed text, not the field the backspaces emptied.
  if (!j.WaitFor([&](const CImage& s) { return NameFieldShows(s, dialog, folder + "/"); }))
    ADD_FAILURE() << "the name field does not show " << folder << "/";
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
