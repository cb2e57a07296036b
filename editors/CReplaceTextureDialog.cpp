/*
 * Sets up a two-button prompt, with Return bound to "replace ok" and Esc to "replace cancel".
 */
#include "editors/CReplaceTextureDialog.h"

#include "app/ButtonBehaviours.h"
#include "app/ElementBinding.h"
#include "app/CenterOnConsole.h"
#include "quorl/QuorlResults.h"

CReplaceTextureDialog::CReplaceTextureDialog(CUICommandFunction& function, CResourceEnv* env)
    : CPaletteCanvas(function, env, kCanvasName) {}

int32_t CReplaceTextureDialog::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  // The canvas is built and centred once; a later call with a root only binds the two buttons
  // again.
  if (!Root()) {
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
    CenterOnConsole(*this);
  }
  if (int32_t err = BindElement(this, "replace ok", PressButtonDown, nullptr, PressOnReturnKey)) return err;
  return BindElement(this, "replace cancel", PressButtonDown, nullptr, PressOnEscapeKey);
}
