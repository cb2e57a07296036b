/*
 * Turns a "revert" press into one broadcast of kDoneName on the command function's bus, and hands
 * the broadcast's result back as its own. Button messages count only while the prompt is up and
 * only from its own group; whatever else comes goes to the base class.
 */
#include "editors/CRevertChangesDialog.h"

#include "app/ButtonBehaviours.h"
#include "app/CUICommandFunction.h"
#include "app/ElementBinding.h"
#include "app/CenterOnConsole.h"
#include "quorl/QuorlResults.h"

CRevertChangesDialog::CRevertChangesDialog(CUICommandFunction& function, CResourceEnv* env)
    : CPaletteCanvas(function, env, kCanvasName) {
  // One answer drops the document's changes: a click or Ctrl+R gives it, never Return or a letter.
  SetDropsTypeAhead(true);
}

int32_t CRevertChangesDialog::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  // A second call keeps the canvas and only binds the buttons again.
  if (!Root()) {
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
    CenterOnConsole(*this);
  }
  if (int32_t err = BindElement(this, "revert", PressButtonDown, nullptr, PressOnCtrlRKey)) return err;
  return BindElement(this, "revert cancel", PressButtonDown, nullptr, PressOnReturnOrEscapeKey);
}

int32_t CRevertChangesDialog::HandleElementMessage(CElementMessage& message) {
  if (Visible() && message.kind == CElementMessage::kUsed && message.GroupIs(kCanvasName)) {
    if (message.NameIs("revert")) {
      // Closed before the broadcast, so whatever handles it runs with this prompt already down.
      EndModal();
      CElementMessage done(CElementMessage::kUsed, kDoneName, nullptr, kCanvasName,
                           CElementMessage::kBroadcast);
      return Function().Broadcast(done);
    }
    if (message.NameIs("revert cancel")) {
      EndModal();
      return kResultHandled;
    }
  }
  return CPaletteCanvas::HandleElementMessage(message);
}
