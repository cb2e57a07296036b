/*
 * Shows a modal dialog with a blank white list: a message bearing its name from another canvas
 * sets it up on first need and opens it, and its own "ok" or "cancel" closes it.
 */
#include "editors/CHierarchyDialog.h"

#include "app/ButtonBehaviours.h"
#include "app/ElementBinding.h"
#include "app/CenterOnConsole.h"
#include "app/ElementForwarders.h"
#include "quorl/CImElement.h"
#include "quorl/CResourceEnv.h"
#include "quorl/QuorlResults.h"

CHierarchyDialog::CHierarchyDialog(CUICommandFunction& function, CResourceEnv* env)
    : CPaletteCanvas(function, env, kCanvasName) {}

int32_t CHierarchyDialog::SetupFromResource(CResourceEnv* env) {
  if (!env) return 13;
  // The canvas is loaded and centred only while it has no root, so a repeated setup just binds the
  // elements again.
  if (!Root()) {
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
    CenterOnConsole(*this);
  }
  if (int32_t err = BindElement(this, "ok", FlashButtonDown, nullptr, FlashOnReturnKey)) return err;
  CElement* list = nullptr;
  if (int32_t err = FindAndBindElement(this, kListName, &list, ForwardEventAsMessage, nullptr, nullptr))
    return err;
  for (const char* name : {"scroll up", "scroll down"})
    if (int32_t err = BindElement(this, name, ForwardEventAsMessage, nullptr, nullptr)) return err;
  // A list that is no image element is left as it is, and setup still succeeds.
  if (auto* im = dynamic_cast<CImElement*>(list)) {
    const QRect r = list->Location();
    CImage white(r.Width(), r.Height());
    if (!white.IsValid()) return kResultOutOfMemory;
    white.SetIVs(kListColour);
    im->SetImage(white, true);
  }
  return kResultOK;
}

int32_t CHierarchyDialog::HandleElementMessage(CElementMessage& message) {
  if (message.kind != CElementMessage::kUsed) return CPaletteCanvas::HandleElementMessage(message);
  // Name and group are both tested: the same name sent from within this canvas is not a request to
  // open.
  if (message.NameIs(kCanvasName) && !message.GroupIs(kCanvasName)) {
    if (int32_t err = EnsureSetUp()) return err;
    BringUpModal(false);
    return kResultHandled;
  }
  if (Visible() && message.GroupIs(kCanvasName) && (message.NameIs("ok") || message.NameIs("cancel"))) {
    EndModal();
    return kResultHandled;
  }
  return CPaletteCanvas::HandleElementMessage(message);
}
