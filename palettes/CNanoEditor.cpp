/*
 * Loads the floating canvas and binds its image element, then places the canvas around the pointer
 * on request. Setup must succeed before Image() has an element to give.
 */
#include "palettes/CNanoEditor.h"

#include "app/ElementBinding.h"
#include "app/PaletteLayout.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlResults.h"

CNanoEditor::CNanoEditor(CUICommandFunction& function, CResourceEnv* env)
    : CPaletteCanvas(function, env, kCanvasName) {
  // It takes input only while a drag has raised the modal level to it.
  SetHasShadows(true);
}

int32_t CNanoEditor::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  // A repeated setup keeps the loaded element tree and only binds the image again.
  if (!Root())
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
  CElement* found = nullptr;
  if (int32_t err = FindAndBindElement(this, "nano editor image", &found, nullptr, nullptr, nullptr))
    return err;
  image_ = dynamic_cast<CImElement*>(found);
  if (!image_) return kResultNotValid;
  image_->Show(true);
  return kResultOK;
}

void CNanoEditor::CenterOnPointer() {
  CConsole* console = Console();
  if (!console) return;
  const QRect here = Location();
  const QRect desktop{0, 0, console->Width(), console->Height()};
  // Only the position is used; the canvas keeps its size.
  const QRect placed = ::CenterOnPointer({here.Width(), here.Height()}, console->PointerLoc(), desktop);
  MoveTo(placed.left, placed.top);
}
