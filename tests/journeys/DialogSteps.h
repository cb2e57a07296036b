#pragma once
// Steps for the modal dialogs and editors: open one as a user does, see it up, close it by a
// button or a key, see it gone and the palettes answering again.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "journeys/JourneySteps.h"

// How a user closes a dialog.
enum class Closing { kOk, kCancel, kEnter, kEsc };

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
  }
  return "?";
}

// Waits until the dialog is up in the middle of the console: most of its place shows something
// else than `before` did, and it settled. False (with a failure) when it did not come up.
inline bool WaitForDialog(Journey& j, const std::string& canvas, const CImage& before) {
  const QRect place = j.Canvas(canvas);
  if (!j.WaitFor([&](const CImage& s) { return SameShare(s, before, place) < 0.5; }) ||
      !j.WaitUntilStill(place, 300)) {
    ADD_FAILURE() << "\"" << canvas << "\" did not come up and settle";
    return false;
  }
  return true;
}

// Waits until the dialog that showed as `up` is gone: most of its place shows something else.
inline bool WaitForDialogGone(Journey& j, const std::string& canvas, const CImage& up) {
  const QRect place = j.Canvas(canvas);
  return j.WaitFor([&](const CImage& s) { return SameShare(s, up, place) < 0.5; }, 5000);
}

// Closes the dialog up on screen: a click on its "ok" or "cancel" element, or Return or Escape.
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
  }
}

// The program answers again once a dialog is gone: the create palette's "Edit" tab brings the
// edit palette forward and that palette's "Create" tab the create palette back, as when no dialog
// was ever up (a modal dialog leaves the palettes deaf).
inline bool PalettesAnswer(Journey& j) {
  const QRect tabs = j.Canvas("create palette");
  const CImage before = j.Screen();
  j.Click("create palette", "edit tab");
  if (!j.WaitForChange(before, tabs, 5000)) return false;
  j.WaitUntilStill(tabs, 150);
  const CImage edit = j.Screen();
  j.Click("edit palette", "create tab");
  return j.WaitForChange(edit, tabs, 5000) && j.WaitUntilStill(tabs, 150);
}

// --- The sky dialogs, the preset libraries and the colour picker ------------------------------

// Brings the sky & fog palette forward by its tab on the create palette.
inline bool ShowSkyFogPalette(Journey& j) {
  const QRect palette = j.Canvas("sky&fog palette");
  const CImage before = j.Screen();
  j.Click("create palette", "sky&fog text");
  return j.WaitFor([&](const CImage& s) { return ElementDrawn(j, s, "sky&fog palette", "sky&fog menu"); }) &&
         j.WaitForChange(before, palette, 5000) && j.WaitUntilStill(palette, 150);
}

// Opens a dialog by `open` and closes it `how`: true when it came up, went and the palettes
// answered afterwards. The screen with the dialog up goes to `up` when asked for.
inline bool OpenAndCloseBy(Journey& j, const std::string& canvas, const std::function<void()>& open,
                           Closing how, CImage* up = nullptr) {
  const CImage before = j.Screen();
  open();
  if (!WaitForDialog(j, canvas, before)) return false;
  j.Shot(canvas + "-" + ClosingName(how));
  const CImage shown = j.Screen();
  if (up) *up = shown;
  CloseDialog(j, canvas, how);
  if (!WaitForDialogGone(j, canvas, shown)) {
    ADD_FAILURE() << "\"" << canvas << "\" stayed up after " << ClosingName(how);
    j.Key("Escape");
    return false;
  }
  const bool answer = PalettesAnswer(j);
  EXPECT_TRUE(answer) << "the palettes do not answer after \"" << canvas << "\" closed by "
                      << ClosingName(how);
  return answer && j.WaitUntilStill();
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
  if (!j.WaitFor([&](const CImage& s) { return ElementDrawn(j, s, "report render time", "ok"); }, 60000) ||
      !j.WaitUntilStill(ok)) {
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
