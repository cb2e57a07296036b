#pragma once
// The prompt before an action that would drop a changed document: "save", "dont save" or "save
// cancel". The prompt only answers; its answer goes on along the bus to whoever asked (the
// document window and the shell keep the pending action).
#include <cstdint>

#include "app/CPaletteCanvas.h"

class CSaveChangesDialog : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "save changes";

  CSaveChangesDialog(CUICommandFunction& function, CResourceEnv* env);

  // Builds the canvas in the middle of the console and binds the three answers: 0 or the error.
  int32_t SetupFromResource(CResourceEnv* env) override;
  // An answer lowers the modal level and hides the prompt, then travels on (0).
  int32_t HandleElementMessage(CElementMessage& message) override;
};
