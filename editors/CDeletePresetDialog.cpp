/*
 * Puts a yes-or-no question to the user in a modal canvas and passes the answer on to whoever
 * asked. Setup records the wording found in the resources, SetWording replaces it for one
 * question, and Answer puts it back. A button's message can arrive through Notification or
 * HandleElementMessage; both hand it to Answer, which acts only while the dialog is visible, so
 * one press is not answered twice.
 */
#include "editors/CDeletePresetDialog.h"

#include "app/ButtonBehaviours.h"
#include "app/ElementBinding.h"
#include "app/CenterOnConsole.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CImElement.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"

namespace {
constexpr const char* kTitle = "delete preset title";
constexpr const char* kQuestion = "delete preset question";
constexpr const char* kGoAhead = "delete";
}  // namespace

CDeletePresetDialog::CDeletePresetDialog(CUICommandFunction& function, CResourceEnv* env)
    : CPaletteCanvas(function, env, kCanvasName) {}

int32_t CDeletePresetDialog::SetupFromResource(CResourceEnv* env) {
  if (!env) return 13;
  // The resources are loaded and their words recorded only while there is no root. A later call
  // therefore cannot mistake a requester's wording for the dialog's own.
  if (!Root()) {
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
    CenterOnConsole(*this);
    CElement* title = nullptr;
    CElement* question = nullptr;
    CElement* button = nullptr;
    FindByName(kTitle, &title);
    FindByName(kQuestion, &question);
    FindByName(kGoAhead, &button);
    if (auto* t = dynamic_cast<CTxElement*>(title)) presetTitle_ = t->ShownText();
    if (auto* q = dynamic_cast<CTxElement*>(question)) presetQuestion_ = q->ShownText();
    if (auto* b = dynamic_cast<CImElement*>(button)) presetButton_ = b->Pictures();
  }
  if (int32_t err = BindElement(this, "delete", PressButtonDown, nullptr, PressOnReturnKey)) return err;
  return BindElement(this, "cancel", PressButtonDown, nullptr, PressOnEscapeKey);
}

void CDeletePresetDialog::SetNotifyName(const char* name) {
  // The flag keeps null apart from an empty name: null means no notice, while an empty string
  // still counts as a name that was set.
  hasNotify_ = name != nullptr;
  notify_ = name ? name : "";
}

int32_t CDeletePresetDialog::SetWording(const Wording& wording) {
  CResourceEnv* env = Environment();
  if (!env) return 13;
  CCanvasResources res;
  // The resources are read and the button's pictures found before any element changes, so a
  // failure leaves the former wording whole.
  if (int32_t err = res.ReadFrom(*env)) return err;
  const CIxImage* button = res.PictureSet(wording.button ? wording.button : "");
  if (!button) return kResultNotFound;
  ShowWording(wording.title ? wording.title : "", wording.question ? wording.question : "", *button);
  return kResultOK;
}

void CDeletePresetDialog::ShowWording(const std::string& title, const std::string& question,
                                      const CIxImage& button) {
  // Redrawn even while hidden: the canvas keeps its last picture of the elements for the next
  // showing.
  CElement* element = nullptr;
  if (FindByName(kTitle, &element) == 0)
    if (auto* t = dynamic_cast<CTxElement*>(element)) t->SetTxLocalString(title, true);
  if (FindByName(kQuestion, &element) == 0)
    if (auto* q = dynamic_cast<CTxElement*>(element)) q->SetTxLocalString(question, true);
  if (FindByName(kGoAhead, &element) == 0)
    if (auto* b = dynamic_cast<CImElement*>(element)) {
      // The old picture index is carried over to the new set, so the button keeps its present
      // state under the new pictures.
      const int32_t index = b->Pictures().Index();
      b->SetPictures(button, false);
      b->SetIndex(index, true);
    }
}

// True means the message came from one of the dialog's two buttons, even if the dialog had already
// closed; false leaves it to the base class.
bool CDeletePresetDialog::Answer(const CElementMessage& message) {
  if (message.kind != CElementMessage::kUsed || !message.GroupIs(kCanvasName)) return false;
  const bool cancel = message.NameIs("cancel");
  if (!cancel && !message.NameIs("delete")) return false;
  if (!Visible()) return true;  // answered already
  EndModal();
  ShowWording(presetTitle_, presetQuestion_, presetButton_);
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
    // Any data that is not null is taken to be a CElementMessage, so callers must not pass another
    // type here.
    auto& message = *static_cast<CElementMessage*>(data);
    if (Answer(message) && message.NameIs("cancel")) return kResultHandled;
  }
  return CPaletteCanvas::Notification(element, kind, data);
}

int32_t CDeletePresetDialog::HandleElementMessage(CElementMessage& message) {
  if (!Visible()) return 0;
  if (!Answer(message)) return CPaletteCanvas::HandleElementMessage(message);
  // "delete" returns 0 although the dialog has acted on it, so that the message travels on to the
  // requester. Only "cancel" is used up here.
  return message.NameIs("cancel") ? kResultHandled : 0;
}
