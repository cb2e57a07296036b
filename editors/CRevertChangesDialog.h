#pragma once
// Confirms going back to the saved file of a changed document: "revert" asks the document window
// to revert (one "revert done" along the bus), "revert cancel" leaves everything as it was. The
// answer that drops the changes takes a click or Ctrl+R; Return and Esc keep them.
#include <cstdint>

#include "app/CPaletteCanvas.h"

class CRevertChangesDialog : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "revert changes";
  static constexpr const char* kDoneName = "revert done";

  CRevertChangesDialog(CUICommandFunction& function, CResourceEnv* env);

  int32_t SetupFromResource(CResourceEnv* env) override;
  // "revert": closes and answers with the bus's answer to "revert done"; "revert cancel" closes
  // (26).
  int32_t HandleElementMessage(CElementMessage& message) override;
};
