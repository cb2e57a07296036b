#pragma once
// The dialog "edit hierarchy": a white list area with scroll buttons that lists nothing and
// changes nothing, closed with "ok".
#include <cstdint>

#include "app/CPaletteCanvas.h"

class CHierarchyDialog : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "edit hierarchy";
  static constexpr const char* kListName = "list";
  static constexpr uint32_t kListColour = 0xFFFFFFFFu;  // opaque white

  CHierarchyDialog(CUICommandFunction& function, CResourceEnv* env);

  int32_t SetupFromResource(CResourceEnv* env) override;
  int32_t HandleElementMessage(CElementMessage& message) override;
};
