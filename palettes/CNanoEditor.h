#pragma once
// The small floating window that shows the view while a camera is dragged in nano edit mode: the
// drag centres it on the pointer and raises the modal level to it; the document window draws
// the view into its image meanwhile.
#include "app/CPaletteCanvas.h"

class CImElement;

class CNanoEditor : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "nano editor";

  CNanoEditor(CUICommandFunction& function, CResourceEnv* env);

  int32_t SetupFromResource(CResourceEnv* env) override;
  // Places the window centred on the pointer, kept on the desktop.
  void CenterOnPointer();
  CImElement* Image() const { return image_; }

 private:
  CImElement* image_ = nullptr;
};
