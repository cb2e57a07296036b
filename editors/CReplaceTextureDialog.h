#pragma once
// Asks whether a picture texture of the same name is replaced: "replace ok" or "replace cancel".
// It is set up with the other prompts, but nothing raises it and nothing acts on its answers.
#include <cstdint>

#include "app/CPaletteCanvas.h"

class CReplaceTextureDialog : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "replace texture";

  CReplaceTextureDialog(CUICommandFunction& function, CResourceEnv* env);

  int32_t SetupFromResource(CResourceEnv* env) override;
};
