#pragma once
// Checks that several journeys share: what a user sees of the palettes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/pictures/CImageFile.h"
#include "quorl/CFileSp.h"
#include "quorl/PngWriter.h"
#include "journeys/support/Journey.h"
#include "app/widgets/CPopupMenuWindow.h"
#include "quorl/CFileDialog.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CConsole.h"
#include "quorl/CFoStyle.h"
#include "quorl/CHeadlessBackend.h"
#include "quorl/CMessageBox.h"
#include "quorl/DialogColors.h"
#include "quorl/PathText.h"

// The chiclets beside the selection: 14-pixel buttons framed 0x5A6470 on a 0xF4F5F7 face.
inline constexpr uint32_t kChicletFrame = 0x5A6470, kChicletFill = 0xF4F5F7;
inline constexpr int32_t kChicletSize = 14;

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

// A dialog or editor is up when its own face colour covers more than `share` of its place: a
// change in the view behind it is not taken for it. Editors full of panels show less of their
// face, and some shade it: those ask a smaller share, near the face (`tolerance`). `place` is
// where it stands when not in the middle.
inline bool DialogShown(const Journey& j, const CImage& s, const std::string& canvas, const QRect& place,
                        double share = 0.3, int32_t tolerance = 0) {
  const uint32_t face = j.CanvasBackground(canvas);
  return ShareOf(s, place, [&](uint32_t p) { return NearColour(p, face, tolerance); }) > share;
}
inline bool DialogShown(const Journey& j, const CImage& s, const std::string& canvas, double share = 0.3,
                        int32_t tolerance = 0) {
  return DialogShown(j, s, canvas, j.Canvas(canvas), share, tolerance);
}

// The render's report is up: its face fills its place and its OK is drawn. The OK alone is not
// enough: while the render runs, the picture under the report's place is not the face either.
inline bool RenderReportUp(const Journey& j, const CImage& s) {
  return DialogShown(j, s, "report render time") && ElementDrawn(j, s, "report render time", "ok");
}

// The selection's handles are the only pure black in the wireframe view: their bounds.
inline QRect HandleBounds(const CImage& screen, const QRect& view) {
  QRect r{1 << 20, 1 << 20, -1, -1};
  for (int32_t y = view.top + 1; y < view.bottom - 1; ++y)
    for (int32_t x = view.left + 1; x < view.right - 1; ++x)
      if ((screen.Pixel(x, y) & 0xFFFFFF) == 0)
        r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
  return r.right < 0 ? QRect{} : r;
}

// Makes an object with the create palette's button: true once the view has shown it and stands
// still.
inline bool CreateFromPalette(Journey& j, const std::string& element) {
  const QRect view = j.ViewArea();
  const CImage before = j.Screen();
  j.Click("create palette", element);
  return j.WaitForChange(before, view) && j.WaitUntilStill(view);
}

// Where the pointer rests while the view is compared: off the view and off every palette.
inline QPoint AwayFromView(const Journey& j) {
  const QRect view = j.ViewArea();
  return {view.right + 150, view.bottom + 60};
}

// The view as it settles with the pointer away from it (no glow, no hover note).
inline CImage SettledView(Journey& j) {
  j.MoveTo(AwayFromView(j));
  j.WaitUntilStill(j.ViewArea());
  return j.Screen();
}

// Starts the program as a user does and makes an object with the create palette's button: true
// once the view, with the pointer away from it, stands still.
inline bool StartWith(Journey& j, const std::string& element) {
  if (!j.StartAndEndSplash() || !CreateFromPalette(j, element)) return false;
  j.MoveTo(AwayFromView(j));
  return j.WaitUntilStill(j.ViewArea());
}

// The share of the area's pixels that are the same in both pictures.
inline double SameShare(const CImage& a, const CImage& b, const QRect& area) {
  if (area.Width() <= 0 || area.Height() <= 0) return 0.0;
  size_t same = 0;
  for (int32_t y = area.top; y < area.bottom; ++y)
    for (int32_t x = area.left; x < area.right; ++x)
      same += ((a.Pixel(x, y) ^ b.Pixel(x, y)) & 0xFFFFFF) == 0;
  return double(same) / (double(area.Width()) * area.Height());
}

// Whether two pictures of one place show the same pixels, every one.
inline bool SamePicture(const CImage& a, const CImage& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (((a.Pixel(x, y) ^ b.Pixel(x, y)) & 0xFFFFFF) != 0) return false;
  return true;
}

// The place's pixels of the screen, as a picture of their own.
inline CImage CutOf(const CImage& screen, const QRect& place) {
  CImage out(place.Width(), place.Height());
  out.Blit(screen, place, 0, 0);
  return out;
}

// The console's own file dialog, in the middle of the console.
inline QRect FileDialogRect(const Journey& j) {
  const QRect console = j.Console();
  const int32_t left = (console.Width() - CFileDialog::kWidth) / 2,
                top = (console.Height() - CFileDialog::kHeight) / 2;
  return {left, top, left + CFileDialog::kWidth, top + CFileDialog::kHeight};
}

// Waits for the file dialog `before` did not show, then types a path (a save's proposed name shows
// selected, so the typing replaces it) and presses Return at once, as a quick typist does. False
// (with a failure) when no dialog came.
inline bool ChooseByTypedPath(Journey& j, const CImage& before, const std::string& typed) {
  const QRect dialog = FileDialogRect(j);
  if (!j.WaitForChange(before, dialog) || !j.WaitUntilStill(dialog)) {
    ADD_FAILURE() << "no file dialog";
    return false;
  }
  j.Type(typed);
  j.Key("Return");
  return true;
}

// Saves the document under a typed path (absolute, "~/..." or relative to the folder the dialog
// shows): Ctrl+S (Ctrl+Shift+S for Save As), the path and Return. True once `expected` is there.
inline bool SaveTyped(Journey& j, const std::string& typed, const std::string& expected,
                      bool saveAs = false) {
  const CImage before = j.Screen();
  j.Key("s", saveAs ? Journey::kCtrl | Journey::kShift : Journey::kCtrl);
  return ChooseByTypedPath(j, before, typed) && j.WaitForFile(expected);
}

// Saves the document as `name` (the extension is added) in `folder`, typed as one absolute path.
inline bool SaveAs(Journey& j, const std::string& folder, const std::string& name) {
  return SaveTyped(j, folder + "/" + name, folder + "/" + name + ".tn3");
}

// For the README: when TARNVALE_DOCS_SHOTS names a folder, the screen scaled to 640 pixels wide is
// written there as <name>.png (`TARNVALE_DOCS_SHOTS=$PWD/docs ctest --test-dir build -R journey_docs`).
// Otherwise nothing is written.
inline void DocsShot(const Journey& j, const std::string& name) {
  const char* folder = std::getenv("TARNVALE_DOCS_SHOTS");
  if (!folder || !*folder) return;
  const CImage screen = j.Screen();
  constexpr int32_t kDocsWidth = 640;
  CImage small(kDocsWidth, screen.Height() * kDocsWidth / std::max(screen.Width(), 1));
  ASSERT_EQ(small.Resample(screen, 1), 0);
  EXPECT_TRUE(WritePng(small, std::string(folder) + "/" + name + ".png")) << name;
}

// The popups' own colours: their background and frame.
inline constexpr uint32_t kPopupBackground = 0xF7F8FA;
inline constexpr uint32_t kPopupFrame = 0x7A848E;

// Where a popup opened: the largest connected patch of pixels that changed to the popup's
// background or frame colour (its frame joins its rows). Other patches are left out: a button
// elsewhere whose glow fades as the popup opens may show a row of the same colour.
inline QRect PopupArea(const CImage& before, const CImage& after) {
  const int32_t w = after.Width(), h = after.Height();
  std::vector<uint8_t> mask(size_t(std::max(w, 0)) * size_t(std::max(h, 0)), 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t p = after.Pixel(x, y) & 0xFFFFFF;
      if (p != (before.Pixel(x, y) & 0xFFFFFF) && (p == kPopupBackground || p == kPopupFrame))
        mask[size_t(y) * size_t(w) + size_t(x)] = 1;
    }
  QRect best{};
  size_t bestCount = 0;
  std::vector<size_t> stack;
  for (size_t start = 0; start < mask.size(); ++start) {
    if (mask[start] != 1) continue;
    QRect r{1 << 20, 1 << 20, -1, -1};
    size_t count = 0;
    mask[start] = 2;
    stack.assign(1, start);
    while (!stack.empty()) {
      const size_t i = stack.back();
      stack.pop_back();
      const int32_t x = int32_t(i % size_t(w)), y = int32_t(i / size_t(w));
      r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
      ++count;
      const auto visit = [&](int32_t nx, int32_t ny) {
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) return;
        const size_t n = size_t(ny) * size_t(w) + size_t(nx);
        if (mask[n] == 1) {
          mask[n] = 2;
          stack.push_back(n);
        }
      };
      visit(x - 1, y);
      visit(x + 1, y);
      visit(x, y - 1);
      visit(x, y + 1);
    }
    if (count > bestCount) {
      bestCount = count;
      best = r;
    }
  }
  return best;
}

// The place of a row (from 0, separators counted) of an open popup.
inline QRect PopupRowRect(const QRect& popup, int32_t row) {
  const int32_t h = CPopupMenuWindow::kMinRowHeight;
  return {popup.left + 1, popup.top + 1 + row * h, popup.right - 1, popup.top + 1 + (row + 1) * h};
}

// A row shows a tick when its check cell (a square at its left) holds a mark: pixels that differ
// from the row's own fill, read at its right end (highlighted or not).
inline bool PopupRowTicked(const CImage& screen, const QRect& popup, int32_t row) {
  const QRect r = PopupRowRect(popup, row);
  const uint32_t fill = screen.Pixel(r.right - 2, (r.top + r.bottom) / 2) & 0xFFFFFF;
  int32_t marked = 0;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.left + CPopupMenuWindow::kMinRowHeight; ++x)
      marked += (screen.Pixel(x, y) & 0xFFFFFF) != fill;
  return marked >= 6;
}

// Opens the popup of an element by a click and answers which of its rows show a tick, the screen
// kept as `shot`; Escape closes it again. `rows` tells the popup's rows from the top (false for a
// separator, which never counts as ticked). Empty (with a failure) when no popup of as many rows
// opened.
inline std::vector<bool> PopupTicks(Journey& j, const std::string& canvas, const std::string& element,
                                    const std::vector<bool>& rows, const std::string& shot) {
  const QRect button = j.Element(canvas, element);
  // A button glows on and off under the pointer: the popup is told from it by its own colours.
  j.MoveTo(Journey::Centre(button));
  const CImage before = j.Screen();
  j.Click(Journey::Centre(button));
  std::vector<bool> ticks;
  const int32_t height = int32_t(rows.size()) * CPopupMenuWindow::kMinRowHeight;
  if (!j.WaitFor([&](const CImage& s) { return PopupArea(before, s).Height() >= height; })) {
    ADD_FAILURE() << "no popup of " << rows.size() << " rows from " << element;
    return ticks;
  }
  j.WaitUntilStill(PopupArea(before, j.Screen()));
  const CImage shown = j.Screen();
  j.Shot(shot);
  const QRect popup = PopupArea(before, shown);
  for (size_t row = 0; row < rows.size(); ++row)
    ticks.push_back(rows[row] && PopupRowTicked(shown, popup, int32_t(row)));
  j.Key("Escape");
  EXPECT_TRUE(j.WaitFor([&](const CImage& s) { return PopupArea(before, s).Width() == 0; }))
      << "the popup from " << element << " did not close";
  return ticks;
}

// Clicks the row of an open popup menu, once the menu stands still under the pointer.
inline void ClickPopupRow(Journey& j, const QRect& popup, int32_t row) {
  const int32_t h = CPopupMenuWindow::kMinRowHeight;
  const QPoint item{(popup.left + popup.right) / 2, popup.top + 1 + row * h + h / 2};
  j.MoveTo(item);
  j.WaitUntilStill(popup);
  j.Click(item);
}

// Clicks an element that pops a menu up and then the menu's row (from 0, separators counted).
// False (with a test failure) when no popup opened.
inline bool ChooseFromPopup(Journey& j, const std::string& canvas, const std::string& element, int32_t row) {
  const QRect button = j.Element(canvas, element);
  // A button under the pointer glows on and off, so its area is never still: the popup is told
  // from it by the popup's own colours.
  j.MoveTo(Journey::Centre(button));
  const CImage before = j.Screen();
  j.Click(Journey::Centre(button));
  if (!j.WaitFor([&](const CImage& s) { return PopupArea(before, s).Width() > 20; })) {
    ADD_FAILURE() << "no popup from " << element;
    return false;
  }
  j.WaitUntilStill(PopupArea(before, j.Screen()));
  const QRect popup = PopupArea(before, j.Screen());
  ClickPopupRow(j, popup, row);
  return true;
}

// Writes a red 32 x 32 picture to ~/pictures/red.bmp, opens the picture textures editor by the
// create palette's picture button and loads the picture there by its typed "~/" path. True once
// the editor's preview shows it; false (with a failure saying which step) otherwise.
// Nothing selected (a click on the view's empty corner), then Clear and Render: true once the
// render's report is up and stands still.
inline bool RenderUnselectedUntilReport(Journey& j) {
  const QRect view = j.ViewArea();
  j.Click({view.left + 30, view.top + 30});
  if (!j.WaitUntilStill(view)) return false;
  const CImage scene = j.Screen();
  j.Click("control palette", "clear & render button");
  if (!j.WaitForChange(scene, view)) {
    ADD_FAILURE() << "the render did not start";
    return false;
  }
  if (!j.WaitFor([&](const CImage& s) { return RenderReportUp(j, s); }, 60000)) {
    ADD_FAILURE() << "the render did not end";
    return false;
  }
  return j.WaitUntilStill(j.Canvas("report render time"));
}

// Whether Animation Setup's dialog shows on the screen `s`.
inline bool AnimationSetupUp(const Journey& j, const CImage& s) { return DialogShown(j, s, "edit time"); }

// Render > Animation Setup…, a length of `seconds` whole seconds, OK: true once the dialog is gone
// and the time palette stands still.
inline bool SetAnimationLength(Journey& j, int32_t seconds) {
  const auto up = [&](const CImage& s) { return AnimationSetupUp(j, s); };
  if (!j.MenuCommand("Render", "Animation Setup")) return false;
  if (!j.WaitFor(up)) return false;
  if (!j.WaitUntilStill(j.Canvas("edit time"))) return false;
  j.Click("edit time", "text dur second");
  j.Key("a", Journey::kCtrl);
  j.Type(std::to_string(seconds));
  j.Click("edit time", "ok");
  return j.WaitFor([&](const CImage& s) { return !up(s); }) && j.WaitUntilStill(j.Canvas("time palette"));
}

// Clicks the element and waits until `changes` differs from `before`; then, the pointer moved to
// `rest`, until `still` stands still. False when nothing changed or nothing settled.
inline bool ClickAndSettle(Journey& j, const std::string& canvas, const std::string& element,
                           const CImage& before, const QRect& changes, QPoint rest, const QRect& still) {
  j.Click(canvas, element);
  if (!j.WaitForChange(before, changes)) return false;
  j.MoveTo(rest);
  return j.WaitUntilStill(still);
}

// Whether the area shows what it showed in `b`, all but a few pixels.
inline bool SameAreaShown(const CImage& a, const CImage& b, const QRect& area) {
  return SameShare(a, b, area) > 0.999;
}

// Time buttons a journey plays with: their canvas, their elements, where the time shows (the time
// guide, a read-out) and where the pointer rests off the buttons.
struct TimeButtons {
  std::string canvas, start, end, play;
  QRect shows;
  QPoint rest;
};

// End, then Start: what the time's place shows at the start and at the end, each once it stood
// still with the pointer at rest. False (with a failure) when either button did not move the time.
inline bool TimeAtStartAndEnd(Journey& j, const TimeButtons& b, CImage& atStart, CImage& atEnd) {
  j.MoveTo(b.rest);
  if (!j.WaitUntilStill(b.shows)) {
    ADD_FAILURE() << "the time's place does not stand still";
    return false;
  }
  atStart = j.Screen();
  if (!ClickAndSettle(j, b.canvas, b.end, atStart, b.shows, b.rest, b.shows)) {
    ADD_FAILURE() << "End did not move the time";
    return false;
  }
  atEnd = j.Screen();
  j.Click(b.canvas, b.start);
  if (!j.WaitFor(b.shows, [&](const CImage& s) { return SameAreaShown(s, atStart, b.shows); })) {
    ADD_FAILURE() << "Start did not bring the time back to zero: the time shows "
                  << j.Keep("time-seen", j.Screen(), b.shows) << ", at the start it showed "
                  << j.Keep("time-at-start", atStart, b.shows);
    return false;
  }
  j.MoveTo(b.rest);
  return true;
}

// Play from the start: the seconds from the time's first move to its showing the end; -1 (with a
// failure) when play did not move the time or did not reach the end.
inline double SecondsPlayed(Journey& j, const TimeButtons& b, const CImage& atStart, const CImage& atEnd) {
  j.Click(b.canvas, b.play);
  if (!j.WaitFor(b.shows, [&](const CImage& s) { return !SameAreaShown(s, atStart, b.shows); })) {
    ADD_FAILURE() << "play did not move the time";
    return -1.0;
  }
  const auto moved = std::chrono::steady_clock::now();
  if (!j.WaitFor(b.shows, [&](const CImage& s) { return SameAreaShown(s, atEnd, b.shows); })) {
    ADD_FAILURE() << "play did not reach the end";
    return -1.0;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - moved).count();
}

// A two-second animation at 15 frames a second played from its first frame after zero to its last:
// 29 of its 30 frames.
inline void ExpectTwoSecondsPlayed(double seconds) {
  EXPECT_GE(seconds, 1.8) << "29 frames at 15 a second were shown in " << seconds << " s";
  // Late frames are skipped, so even a slow machine keeps near the animation's length.
  EXPECT_LE(seconds, 8.0) << "29 frames at 15 a second took " << seconds << " s";
}

// Render > Make Movie…: true once the dialog's face covers its place, its buttons are drawn and
// it stands still.
inline bool OpenMakeMovie(Journey& j) {
  if (!j.MenuCommand("Render", "Make Movie")) return false;
  if (!j.WaitFor([&](const CImage& s) {
        return DialogShown(j, s, "make movie") && ElementDrawn(j, s, "make movie", "ok");
      })) {
    ADD_FAILURE() << "no movie dialog";
    return false;
  }
  return j.WaitUntilStill(j.Canvas("make movie"));
}

// Waits for the picture textures editor that a click or command brought up, drawn and still.
inline bool WaitForPictTexturesEditor(Journey& j) {
  const QRect editor = j.Canvas("picttextures");
  if (!j.WaitFor([&](const CImage& s) { return DialogShown(j, s, "picttextures"); }) ||
      !j.WaitUntilStill(editor)) {
    ADD_FAILURE() << "no picture textures editor";
    return false;
  }
  return true;
}

// With the picture textures editor up: a red picture in a folder of its own, loaded by its Load
// button through a "~/" path; true once the editor's preview shows it.
inline bool LoadRedPictureInEditor(Journey& j) {
  const std::string pictures = j.Folder() + "/home/pictures";
  std::filesystem::create_directories(pictures);
  CImage red(32, 32);
  std::fill(red.Pixels(), red.Pixels() + 32 * 32, 0xFFE01010u);
  CImageFile file{CFileSp(pictures + "/red.bmp")};
  if (file.WriteBMP(red, true) != 0) {
    ADD_FAILURE() << "the picture was not written";
    return false;
  }
  constexpr const char* kEditor = "picttextures";
  const QRect preview = j.Element(kEditor, "total preview");
  const CImage before = j.Screen();
  j.Click(kEditor, "total load");
  if (!ChooseByTypedPath(j, before, "~/pictures/red.bmp")) return false;
  if (!j.WaitFor([&](const CImage& s) {
        return ShareOf(s, preview, [](uint32_t p) { return NearColour(p, 0xE01010, 8); }) > 0.3;
      })) {
    ADD_FAILURE() << "the preview does not show the picture";
    return false;
  }
  return true;
}

// The red picture loaded through the create palette's picture button and the editor's Load.
inline bool LoadRedPictureByTypedPath(Journey& j) {
  j.Click("create palette", "2d pict");
  return WaitForPictTexturesEditor(j) && LoadRedPictureInEditor(j);
}

// The message box the program shows for `message` (under `caption`, when it has one), drawn by
// the same framework in a console of the program's size: its picture, and where it stands.
inline CImage MessageBoxPicture(const QRect& console, const std::string& message, QRect& where,
                                const std::string& caption = {}) {
  CConsole c(console.Width(), console.Height(), std::make_unique<CHeadlessBackend>());
  CMessageBox box(message, &c, caption);
  box.Show();
  c.Update();
  where = box.Location();
  CImage out(where.Width(), where.Height());
  out.Blit(c.Image(), where, 0, 0);
  return out;
}

// Whether the screen shows `expected` at `where`, every pixel of it.
inline bool ShowsPicture(const CImage& screen, const CImage& expected, const QRect& where) {
  for (int32_t y = 0; y < expected.Height(); ++y)
    for (int32_t x = 0; x < expected.Width(); ++x)
      if (((screen.Pixel(where.left + x, where.top + y) ^ expected.Pixel(x, y)) & 0xFFFFFF) != 0)
        return false;
  return true;
}

// The file dialog's message line as the dialog draws `message` on its face.
inline CImage FileDialogMessagePicture(const std::string& message) {
  const QRect area = CFileDialog::MessageRect();
  CImage out(area.Width(), area.Height());
  std::fill(out.Pixels(), out.Pixels() + size_t(out.Width()) * size_t(out.Height()), kDialogFace);
  const std::vector<std::string> lines = CFileDialog::MessageLines(message);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int32_t top = int32_t(i) * CFileDialog::kMessageLineHeight;
    CFileDialog::MessageStyle().Draw(
        out, lines[i], {0, top, out.Width(), top + CFileDialog::kMessageLineHeight}, out.Bounds());
  }
  return out;
}

// A style of a canvas resource file of the build's data folder (`file`: "editfamily.dat").
inline CFoStyle DataFileStyle(const std::string& file, int32_t number) {
  CCanvasResources res;
  EXPECT_EQ(res.Load((std::filesystem::path(TARNVALE_DATA_DIR) / file).string()), 0) << file;
  const CFoStyle* style = res.Style(number);
  EXPECT_NE(style, nullptr) << file << " style " << number;
  return style ? *style : CFoStyle{};
}

// What a text element shows: `text` in its style drawn over `under`, the picture of its place
// without the text (a dialog's face, or the place as it looked while the text was empty).
inline CImage TextOver(const CImage& under, const CFoStyle& style, const std::string& text) {
  CImage picture(under);
  style.Draw(picture, text, picture.Bounds(), picture.Bounds());
  return picture;
}

// A plain picture of a size in one colour: a dialog's face under a text.
inline CImage FacePicture(const QRect& place, uint32_t colour) {
  CImage out(place.Width(), place.Height());
  std::fill(out.Pixels(), out.Pixels() + size_t(out.Width()) * size_t(out.Height()), colour | 0xFF000000u);
  return out;
}

// Whether the file dialog's name field shows `typed`, every pixel of the text and of the field's
// inside (the program has drawn all that was typed, and no more).
inline bool FileDialogShowsName(const Journey& j, const CImage& screen, const std::string& typed) {
  const QRect dialog = FileDialogRect(j), name = CFileDialog::NameRect();
  const QRect field{dialog.left + name.left, dialog.top + name.top, dialog.left + name.right,
                    dialog.top + name.bottom};
  // The field's own colour, where no name reaches: just inside its right edge.
  const uint32_t paper = screen.Pixel(field.right - 2, field.top + 2);
  CImage expected = FacePicture(field, paper);
  CFoStyle style;
  style.size = CFileDialog::kTextSize;
  style.color = kWindowText;
  style.Draw(expected, PathForDisplay(typed), {CFileDialog::kNameInset, 0, field.Width() - 4, field.Height()},
             expected.Bounds());
  for (int32_t y = 1; y < field.Height() - 1; ++y)
    for (int32_t x = 1; x < field.Width() - 1; ++x)
      if (((screen.Pixel(field.left + x, field.top + y) ^ expected.Pixel(x, y)) & 0xFFFFFF) != 0)
        return false;
  return true;
}
