#pragma once
// The question a stopped movie frame asks: "resume" (also Return) finishes the frame, "cancel"
// (also Escape) ends the movie. Made for one question and run modally over the document window.
#include <cstdint>

#include "app/CPaletteCanvas.h"

class CCancelRenderDialog : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "cancel render";
  // The modal loop's answers; a test's scripted answer is read the same way.
  enum : int32_t { kAnswerResume = 1, kAnswerCancel = 2 };

  CCancelRenderDialog(CUICommandFunction& function, CResourceEnv* env);

  bool IsValid() const { return CHoCanvas::IsValid() && Joined(); }
  // Builds the canvas in the middle of the console and binds both buttons: 0 or the error.
  int32_t SetupFromResource(CResourceEnv* env) override;
  // A button's message while the dialog is up ends the modal loop (26).
  int32_t HandleElementMessage(CElementMessage& message) override;
  // Whether the last answer was "cancel".
  bool Cancelled() const { return cancelled_; }
  void SetCancelled(bool on) { cancelled_ = on; }

 private:
  bool cancelled_ = false;
};
