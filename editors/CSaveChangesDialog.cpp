/*
 * Binds three answers to their keys and closes the prompt on whichever is used, without acting on
 * the choice. An answer counts only while the prompt is visible and when it comes from its own
 * group; other messages go to the base class.
 */
#include "editors/CSaveChangesDialog.h"

#include "app/ButtonBehaviours.h"
#include "app/ElementBinding.h"
#include "app/CenterOnConsole.h"
#include "quorl/QuorlResults.h"

CSaveChangesDialog::CSaveChangesDialog(CUICommandFunction& function, CResourceEnv* env)
    : CPaletteCanvas(function, env, kCanvasName) {
  // One answer drops the document's changes: a click or Ctrl+D gives it, never a typed letter.
  SetDropsTypeAhead(true);
}

int32_t CSaveChangesDialog::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  if (!Root()) {
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
    CenterOnConsole(*this);
  }
  if (int32_t err = BindElement(this, "save", PressButtonDown, nullptr, PressOnReturnKey)) return err;
  if (int32_t err = BindElement(this, "save cancel", PressButtonDown, nullptr, PressOnEscapeKey)) return err;
  return BindElement(this, "dont save", PressButtonDown, nullptr, PressOnCtrlDKey);
}

int32_t CSaveChangesDialog::HandleElementMessage(CElementMessage& message) {
  if (Visible() && message.kind == CElementMessage::kUsed && message.GroupIs(kCanvasName) &&
      (message.NameIs("save") || message.NameIs("save cancel") || message.NameIs("dont save"))) {
    EndModal();
    // 0 rather than kResultHandled lets the answer travel on to its requester; the base class does
    // not see it.
    return 0;
  }
  return CPaletteCanvas::HandleElementMessage(message);
}
