#pragma once
// The question a stopped render asks: "resume" (also Return) goes on, "cancel" (also Escape) ends
// it. A movie frame asks in its words ("cancel render"), Render to Disk in its own ("cancel disk
// render"). Made for one question and run modally over the document window.
#include <cstdint>

#include "app/CPaletteCanvas.h"

class CCancelRenderDialog : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "cancel render";
  static constexpr const char* kDiskCanvasName = "cancel disk render";
  // The modal loop's answers; a test's scripted answer is read the same way.
  enum : int32_t { kAnswerResume = 1, kAnswerCancel = 2 };

  CCancelRenderDialog(CUICommandFunction& function, CResourceEnv* env, const char* canvasName = kCanvasName);

  // Asks the question of that canvas over `over` (its function and resources): 0 to resume, 26 to
  // end (also when the dialog cannot be made), or its set-up error.
  static int32_t Ask(const CPaletteCanvas& over, const char* canvasName = kCanvasName);

  bool IsValid() const { return CHoCanvas::IsValid() && Joined(); }
  // Builds the canvas in the middle of the console and binds both buttons: 0 or the error.
  int32_t SetupFromResource(CResourceEnv* env) override;
  // A button's message while the dialog is up ends the modal loop (26).
  int32_t HandleElementMessage(CElementMessage& message) override;
  // Whether the last answer was "cancel".
  bool Cancelled() const { return cancelled_; }
  void SetCancelled(bool on) { cancelled_ = on; }

 private:
  const char* name_;
  bool cancelled_ = false;
};
