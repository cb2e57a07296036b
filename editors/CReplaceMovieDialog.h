#pragma once
// The prompt "replace movie": whether an existing movie file may be replaced. Its two buttons'
// messages travel on to the make movie dialog, which queues the movie or opens again.
#include "app/CPaletteCanvas.h"

class CReplaceMovieDialog : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "replace movie";

  CReplaceMovieDialog(CUICommandFunction& function, CResourceEnv* env)
      : CPaletteCanvas(function, env, kCanvasName) {}

  int32_t SetupFromResource(CResourceEnv* env) override;
  int32_t HandleElementMessage(CElementMessage& message) override;
};
