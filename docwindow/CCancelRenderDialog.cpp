#include "docwindow/CCancelRenderDialog.h"

#include "app/ButtonBehaviours.h"
#include "app/ElementBinding.h"
#include "quorl/CConsole.h"
#include "quorl/CWinAppl.h"
#include "quorl/QuorlResults.h"

CCancelRenderDialog::CCancelRenderDialog(CUICommandFunction& function, CResourceEnv* env)
    : CPaletteCanvas(function, env, kCanvasName) {}

int32_t CCancelRenderDialog::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  if (!Root()) {
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
    if (CConsole* c = Console()) {
      const QRect r = Location();
      MoveTo((c->Width() - r.Width()) / 2, (c->Height() - r.Height()) / 2);
    }
  }
  if (int32_t err = BindElement(this, "resume", FlashButtonDown, nullptr, FlashOnReturnKey)) return err;
  return BindElement(this, "cancel", FlashButtonDown, nullptr, FlashOnEscapeKey);
}

int32_t CCancelRenderDialog::HandleElementMessage(CElementMessage& message) {
  if (!Visible() || message.kind != CElementMessage::kUsed || !message.GroupIs(kCanvasName)) return 0;
  const bool cancel = message.NameIs("cancel");
  if (!cancel && !message.NameIs("resume")) return 0;
  EndModal();
  cancelled_ = cancel;
  if (auto* appl = dynamic_cast<CWinAppl*>(CAppl::Appl()))
    appl->EndModal(cancel ? kAnswerCancel : kAnswerResume);
  return kResultHandled;
}
