/*
 * Builds a two-button prompt centred on the console, and raises it modally when an element that
 * bears the canvas's own name is used from another group. Everything else, its buttons included,
 * goes to the base class.
 */
#include "editors/CReplaceMovieDialog.h"

#include "app/ButtonBehaviours.h"
#include "app/ElementBinding.h"
#include "app/CenterOnConsole.h"
#include "quorl/QuorlResults.h"

int32_t CReplaceMovieDialog::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  if (!Root()) {
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
    CenterOnConsole(*this);
  }
  if (int32_t err = BindElement(this, "rm replace", PressButtonDown, nullptr, PressOnReturnKey)) return err;
  return BindElement(this, "rm cancel", PressButtonDown, nullptr, PressOnEscapeKey);
}

int32_t CReplaceMovieDialog::HandleElementMessage(CElementMessage& message) {
  // Both the visibility and the group test matter: a prompt already up is not raised twice.
  if (!Visible() && message.kind == CElementMessage::kUsed && message.NameIs(kCanvasName) &&
      !message.GroupIs(kCanvasName)) {
    if (int32_t err = EnsureSetUp()) return err;
    BringUpModal(false);
    return kResultHandled;
  }
  return CPaletteCanvas::HandleElementMessage(message);
}
