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
