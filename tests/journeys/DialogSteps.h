#pragma once
// Steps for the modal dialogs and editors: open one as a user does, see it up, close it by a
// button or a key, see it gone and the palettes answering again.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "journeys/JourneySteps.h"

// How a user closes a dialog; kOutside is a click in the window's empty area beside the palettes.
enum class Closing { kOk, kCancel, kEnter, kEsc, kOutside };

inline const char* ClosingName(Closing c) {
  switch (c) {
    case Closing::kOk:
      return "ok";
    case Closing::kCancel:
      return "cancel";
    case Closing::kEnter:
      return "enter";
    case Closing::kEsc:
      return "esc";
    case Closing::kOutside:
      return "outside";
  }
  return "?";
}

// Waits until the dialog is up in the middle of the console: most of its place shows something
// else than `before` did, its own face among it, and it settled. False (with a failure) when it
// did not come up.
inline bool WaitForDialog(Journey& j, const std::string& canvas, const CImage& before) {
  const QRect place = j.Canvas(canvas);
  if (!j.WaitFor(place,
                 [&](const CImage& s) {
                   return SameShare(s, before, place) < 0.5 && DialogShown(j, s, canvas, 0.1, 16);
                 }) ||
      !j.WaitUntilStill(place, 300)) {
    ADD_FAILURE() << "\"" << canvas
                  << "\" did not come up and settle: " << SameShare(j.Screen(), before, place)
                  << " of its place unchanged, its face " << std::hex << j.CanvasBackground(canvas);
    return false;
  }
  return true;
}

// Waits until the dialog that showed as `up` is gone: most of its place shows something else.
inline bool WaitForDialogGone(Journey& j, const std::string& canvas, const CImage& up) {
  const QRect place = j.Canvas(canvas);
  return j.WaitFor(
      place, [&](const CImage& s) { return SameShare(s, up, place) < 0.5; }, 5000);
}

// Closes the dialog up on screen: a click on its "ok" or "cancel" element, Return or Escape, or
// a click beside the palettes.
inline void CloseDialog(Journey& j, const std::string& canvas, Closing how, const char* ok = "ok",
                        const char* cancel = "cancel") {
  switch (how) {
    case Closing::kOk:
      j.Click(canvas, ok);
      break;
    case Closing::kCancel:
      j.Click(canvas, cancel);
      break;
    case Closing::kEnter:
      j.Key("Return");
      break;
    case Closing::kEsc:
      j.Key("Escape");
      break;
    case Closing::kOutside:
      j.Click(AwayFromView(j));
      break;
  }
}

// The program answers again once a dialog is gone: the create palette's "Edit" tab brings the
// edit palette forward and that palette's "Create" tab the create palette back, as when no dialog
// was ever up (a modal dialog leaves the palettes deaf).
inline bool PalettesAnswer(Journey& j) {
  const QRect tabs = j.Canvas("create palette");
  const CImage before = j.Screen(tabs);
  j.Click("create palette", "edit tab");
  if (!j.WaitForChange(before, tabs, 5000)) return false;
  j.WaitUntilStill(tabs, 150);
  const CImage edit = j.Screen(tabs);
  j.Click("edit palette", "create tab");
  return j.WaitForChange(edit, tabs, 5000) && j.WaitUntilStill(tabs, 150);
}

// Closes the dialog up (shown as `up`) the given way and checks what a user sees: the dialog gone
// and the palettes answering. True when both held.
inline bool CloseAndSeeGone(Journey& j, const std::string& canvas, Closing how, const CImage& up,
                            const char* ok = "ok", const char* cancel = "cancel") {
  CloseDialog(j, canvas, how, ok, cancel);
  if (!WaitForDialogGone(j, canvas, up)) {
    ADD_FAILURE() << "\"" << canvas << "\" stayed after " << ClosingName(how);
    return false;
  }
  const bool answers = PalettesAnswer(j);
  EXPECT_TRUE(answers) << "the palettes do not answer after " << ClosingName(how);
  return answers;
}

// --- The sky dialogs, the preset libraries and the colour picker ------------------------------

// Brings the sky & fog palette forward by its tab on the create palette.
inline bool ShowSkyFogPalette(Journey& j) {
  const QRect palette = j.Canvas("sky&fog palette");
  const CImage before = j.Screen(palette);
  j.Click("create palette", "sky&fog text");
  return j.WaitFor(palette,
                   [&](const CImage& s) { return ElementDrawn(j, s, "sky&fog palette", "sky&fog menu"); }) &&
         j.WaitForChange(before, palette, 5000) && j.WaitUntilStill(palette, 150);
}

// Options > Sky & Fog Editor from the sky & fog palette: true once the editor is up.
inline bool ShowSkyFogEditor(Journey& j) {
  if (!ShowSkyFogPalette(j)) return false;
  const CImage before = j.Screen();
  return ChooseFromPopup(j, "sky&fog palette", "sky&fog menu", 1) && WaitForDialog(j, "edit skyfog", before);
}

// Opens a dialog by `open` and closes it `how`: true when it came up, went and the palettes
// answered afterwards. The screen with the dialog up goes to `up` when asked for.
inline bool OpenAndCloseBy(Journey& j, const std::string& canvas, const std::function<void()>& open,
                           Closing how, CImage* up = nullptr, const char* ok = "ok",
                           const char* cancel = "cancel") {
  const CImage before = j.Screen();
  open();
  if (!WaitForDialog(j, canvas, before)) return false;
  j.Shot(canvas + "-" + ClosingName(how));
  const CImage shown = j.Screen();
  if (up) *up = shown;
  return CloseAndSeeGone(j, canvas, how, shown, ok, cancel) && j.WaitUntilStill();
}

// A preset well of a library's grid, counted from the top left along the rows.
inline QRect PresetWell(const Journey& j, const std::string& canvas, int32_t n) {
  return j.Element(canvas, (canvas == "skyfogpresets" ? "well" : "grid") + std::to_string(n));
}

// Renders the scene in the window (Clear and Render), waits for the render's report and closes
// it. The screen afterwards, with the pointer off the view, goes to `picture`.
inline bool RenderInWindow(Journey& j, CImage& picture) {
  const QRect view = j.ViewArea();
  const CImage scene = j.Screen();
  j.Click("control palette", "clear & render button");
  if (!j.WaitForChange(scene, view)) {
    ADD_FAILURE() << "the render did not start";
    return false;
  }
  const QRect ok = j.Element("report render time", "ok");
  if (!j.WaitFor([&](const CImage& s) { return RenderReportUp(j, s); }, 60000) || !j.WaitUntilStill(ok)) {
    ADD_FAILURE() << "the render did not end";
    return false;
  }
  const CImage report = j.Screen();
  j.Click(Journey::Centre(ok));
  if (!j.WaitForChange(report, ok)) {
    ADD_FAILURE() << "the render's report stayed";
    return false;
  }
  j.MoveTo({j.Console().right - 4, j.Console().bottom - 4});
  if (!j.WaitUntilStill(view)) return false;
  picture = j.Screen();
  return true;
}
// --- Edits kept or dropped, dialogs placed at the pointer ---

// "ok" and Return keep what was changed in the dialog; "cancel" and Escape drop it. A click
// beside the palettes closes the attributes dialog and keeps what was typed there.
inline bool Keeps(Closing how) {
  return how == Closing::kOk || how == Closing::kEnter || how == Closing::kOutside;
}

// The order a kept-or-dropped journey closes in: the drops first, so each compares with the
// state before any edit, then the keeps.
inline constexpr Closing kDropsThenKeeps[] = {Closing::kCancel, Closing::kEsc, Closing::kOk, Closing::kEnter};

// Whether the view shows what `before` showed: nearly every pixel the same.
inline bool ViewUnchanged(const Journey& j, const CImage& before, const CImage& now) {
  return SameShare(before, now, j.ViewArea()) > 0.999;
}

// Where a dialog placed at the pointer stands: its top-left just below and right of the pointer,
// kept inside the console.
inline QRect PlacedAtPointer(const Journey& j, const std::string& canvas, QPoint pointer) {
  const QRect centred = j.Canvas(canvas), console = j.Console();
  const int32_t w = centred.Width(), h = centred.Height();
  const int32_t left = std::max(std::min(pointer.x + 15, console.Width() - w), 0);
  const int32_t top = std::max(std::min(pointer.y + 5, console.Height() - h), 0);
  return {left, top, left + w, top + h};
}

// An element of a dialog that stands at `place` rather than in the middle of the console.
inline QRect ElementIn(const Journey& j, const std::string& canvas, const std::string& element,
                       const QRect& place) {
  const QRect centred = j.Canvas(canvas), e = j.Element(canvas, element);
  const int32_t dx = place.left - centred.left, dy = place.top - centred.top;
  return {e.left + dx, e.top + dy, e.right + dx, e.bottom + dy};
}

// The same waits as above for a dialog at a given place.
inline bool WaitForDialogAt(Journey& j, const QRect& place, const CImage& before) {
  if (!j.WaitFor(place, [&](const CImage& s) { return SameShare(s, before, place) < 0.5; }) ||
      !j.WaitUntilStill(place, 300)) {
    ADD_FAILURE() << "the dialog did not come up and settle";
    return false;
  }
  return true;
}
inline bool WaitForDialogGoneAt(Journey& j, const QRect& place, const CImage& up) {
  return j.WaitFor(
      place, [&](const CImage& s) { return SameShare(s, up, place) < 0.5; }, 5000);
}

// The field as it stays once Tab has left it (no caret in it any more): its picture.
inline CImage LeaveField(Journey& j, const QRect& field) {
  j.Key("Tab");
  j.WaitUntilStill(field, 300);
  return CutOf(j.Screen(field), field);
}

// Types `text` over the whole text of a dialog's field: a click in it, End, Shift+Home, the text.
inline void TypeInto(Journey& j, const std::string& canvas, const std::string& field,
                     const std::string& text) {
  const QRect r = j.Element(canvas, field);
  j.Click(Journey::Centre(r));
  j.WaitUntilStill(r, 150);
  j.Key("End");
  j.Key("Home", Journey::kShift);
  j.Type(text);
  j.WaitUntilStill(r, 150);
}

// --- The 3D transformation dialog ---

// "3D Transformation…" stands fifth (separators counted) in the edit palette's size, rotate and
// move popups.
inline constexpr int32_t kTransformRow = 4;

// The create palette's Edit tab, then the edit palette's popup `menu` ("resize options",
// "rotate options", "reposition options") and its "3D Transformation…": true once the dialog is up.
inline bool OpenTransformDialog(Journey& j, const char* menu) {
  const QRect tabs = j.Canvas("create palette");
  const CImage before = j.Screen();
  j.Click("create palette", "edit tab");
  if (!j.WaitForChange(before, tabs) || !j.WaitUntilStill(tabs)) {
    ADD_FAILURE() << "the edit palette did not come forward";
    return false;
  }
  const CImage edit = j.Screen();
  return ChooseFromPopup(j, "edit palette", menu, kTransformRow) && WaitForDialog(j, "edit 3dtrans", edit);
}

// Once the transformation dialog is gone: the edit palette, in front since the popup, answers and
// hands back to the create palette, and the palettes answer as when no dialog was up.
inline bool BackFromTransformDialog(Journey& j) {
  const QRect tabs = j.Canvas("create palette");
  const CImage closed = j.Screen();
  j.Click("edit palette", "create tab");
  if (!j.WaitForChange(closed, tabs, 5000) || !j.WaitUntilStill(tabs)) {
    ADD_FAILURE() << "the palettes do not answer after the close";
    return false;
  }
  return PalettesAnswer(j);
}
