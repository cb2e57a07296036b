#include "editors/CDeletePresetDialog.h"

#include "app/ButtonBehaviours.h"
#include "app/ElementBinding.h"
#include "app/CenterOnConsole.h"
#include "quorl/CResourceEnv.h"
#include "quorl/QuorlResults.h"

CDeletePresetDialog::CDeletePresetDialog(CUICommandFunction& function, CResourceEnv* env)
    : CPaletteCanvas(function, env, kCanvasName) {}

int32_t CDeletePresetDialog::SetupFromResource(CResourceEnv* env) {
  if (!env) return 13;
  if (!Root()) {
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
    CenterOnConsole(*this);
  }
  if (int32_t err = BindElement(this, "delete", PressButtonDown, nullptr, PressOnReturnKey)) return err;
  return BindElement(this, "cancel", PressButtonDown, nullptr, PressOnEscapeKey);
}

void CDeletePresetDialog::SetNotifyName(const char* name) {
  hasNotify_ = name != nullptr;
  notify_ = name ? name : "";
}

bool CDeletePresetDialog::Answer(const CElementMessage& message) {
  if (message.kind != CElementMessage::kUsed || !message.GroupIs(kCanvasName)) return false;
  const bool cancel = message.NameIs("cancel");
  if (!cancel && !message.NameIs("delete")) return false;
  if (!Visible()) return true;  // answered already
  EndModal();
  if (!cancel && hasNotify_) {
    // The text lives on while the message goes out: the name is cleared only afterwards.
    const std::string name = notify_;
    CElementMessage notice(CElementMessage::kUsed, name.c_str(), nullptr, kCanvasName,
                           CElementMessage::kBroadcast);
    if (CElement* root = Root()) root->Notification(notice.kind, &notice);
    SetNotifyName(nullptr);
  }
  return true;
}

int32_t CDeletePresetDialog::Notification(CElement* element, int32_t kind, void* data) {
  // The dialog answers its own buttons before their messages go out: the requester sees
  // "delete" (after the notice) with the dialog closed, and never a cancel.
  if (data) {
    auto& message = *static_cast<CElementMessage*>(data);
    if (Answer(message) && message.NameIs("cancel")) return kResultHandled;
  }
  return CPaletteCanvas::Notification(element, kind, data);
}

int32_t CDeletePresetDialog::HandleElementMessage(CElementMessage& message) {
  if (!Visible()) return 0;
  if (!Answer(message)) return CPaletteCanvas::HandleElementMessage(message);
  return message.NameIs("cancel") ? kResultHandled : 0;
}
