/*
 * Ask builds a dialog on the heap, sets it up, runs the modal loop and turns the outcome into a
 * result code. The answer travels two ways: the message handler stores it in the dialog and passes
 * it to the application's EndModal, while Ask uses visibility to tell whether a button was
 * handled.
 */
#include "docwindow/CCancelRenderDialog.h"

#include <memory>
#include <new>

#include "app/ButtonBehaviours.h"
#include "app/ElementBinding.h"
#include "quorl/CConsole.h"
#include "quorl/CWinAppl.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"

CCancelRenderDialog::CCancelRenderDialog(CUICommandFunction& function, CResourceEnv* env,
                                         const char* canvasName)
    : CPaletteCanvas(function, env, canvasName), name_(canvasName) {}

int32_t CCancelRenderDialog::Ask(const CPaletteCanvas& over, const char* canvasName) {
  auto dialog = std::unique_ptr<CCancelRenderDialog>(
      new (std::nothrow) CCancelRenderDialog(over.Function(), over.Environment(), canvasName));
  // Failing to make the dialog counts as cancel, so a render never goes on unasked.
  if (!dialog) return kResultHandled;
  if (!dialog->IsValid()) return kResultHandled;
  dialog->SetCancelled(false);
  QuorlBeep_();
  CAppl* appl = CAppl::Appl();
  if (appl) appl->FlushQueue();
  if (int32_t err = dialog->EnsureSetUp()) return err;
  dialog->BringUpModal(false);
  auto* winAppl = dynamic_cast<CWinAppl*>(appl);
  // Without a CWinAppl there is no loop to run; the dialog is then still visible, and the block
  // below records a cancel.
  const int32_t answer = winAppl ? winAppl->RunModal() : kAnswerCancel;
  // A scripted answer (or the program stopping) never reached the buttons.
  if (dialog->Visible()) {
    dialog->EndModal();
    dialog->SetCancelled(answer != kAnswerResume);
  }
  // Read before the reset, which destroys the dialog holding the flag.
  const bool cancelled = dialog->Cancelled();
  dialog.reset();
  if (appl) appl->FlushQueue();
  return cancelled ? kResultHandled : kResultOK;
}

int32_t CCancelRenderDialog::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  if (!Root()) {
    if (int32_t err = SetupFromRes(*env, name_)) return err;
    if (CConsole* c = Console()) {
      const QRect r = Location();
      // Integer halves: a 300 wide dialog in an 800 wide console lands at x = 250.
      MoveTo((c->Width() - r.Width()) / 2, (c->Height() - r.Height()) / 2);
    }
  }
  if (int32_t err = BindElement(this, "resume", FlashButtonDown, nullptr, FlashOnReturnKey)) return err;
  return BindElement(this, "cancel", FlashButtonDown, nullptr, FlashOnEscapeKey);
}

int32_t CCancelRenderDialog::HandleElementMessage(CElementMessage& message) {
  if (!Visible() || message.kind != CElementMessage::kUsed || !message.GroupIs(name_)) return 0;
  const bool cancel = message.NameIs("cancel");
  if (!cancel && !message.NameIs("resume")) return 0;
  // Hides the question first, so that Ask finds it no longer visible and keeps the flag set here.
  EndModal();
  cancelled_ = cancel;
  if (auto* appl = dynamic_cast<CWinAppl*>(CAppl::Appl()))
    appl->EndModal(cancel ? kAnswerCancel : kAnswerResume);
  return kResultHandled;
}
