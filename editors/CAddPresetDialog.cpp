#include "editors/CAddPresetDialog.h"

#include <string>

#include "app/ButtonBehaviours.h"
#include "app/CharacterSets.h"
#include "app/DialogSetup.h"
#include "app/ElementBinding.h"
#include "app/ElementForwarders.h"
#include "app/TextEditFocus.h"
#include "files/documents/CPresetDescr.h"
#include "quorl/CAppl.h"
#include "quorl/CImElement.h"
#include "quorl/CResourceEnv.h"
#include "quorl/QuorlResults.h"

namespace {
constexpr size_t kLongestText = 255;

std::string FromMacRoman(const char* text) {
  std::string converted = MacToWindows(text ? text : "");
  if (converted.size() > kLongestText) converted.resize(kLongestText);
  return converted;
}

// The whole text of a field (a description may hold more than GetText's 255 characters).
std::string FieldText(const CEditField* field) {
  return field && field->Window() ? field->Window()->Text() : std::string();
}
}  // namespace

CAddPresetDialog::CAddPresetDialog(CUICommandFunction& function, CResourceEnv* env)
    : CPaletteCanvas(function, env, kCanvasName) {}

CAddPresetDialog::~CAddPresetDialog() {
  if (subscribed_)
    if (CAppl* appl = CAppl::Appl()) appl->RemoveFromHCF(this, &CAddPresetDialog::HeartbeatProc);
  fields_.DeleteAll();
}

int32_t CAddPresetDialog::SetupFromResource(CResourceEnv* env) {
  if (int32_t err = fields_.StartDialog(*this, env, kCanvasName, kDialogHeartbeat)) return err;

  CElement* wide = nullptr;
  if (int32_t err = FindAndBindElement(this, kWidePreview, &wide, ForwardEventAsMessage, nullptr, nullptr))
    return err;
  if (int32_t err = FindAndBindElement(this, kPreview, &preview_, ForwardEventAsMessage, nullptr, nullptr))
    return err;
  wide->Hide(false);
  preview_->Hide(false);
  previewArea_ = preview_->PhLocation();
  preview_->SetImageProc(&CAddPresetDialog::DrawPreviewPicture);

  CTextFieldSet::FieldParms name;
  name.name = kNameField;
  name.maxLength = kFieldLength;
  CElement* nameElement = nullptr;
  if (int32_t err = fields_.Create(this, name, &nameElement)) return err;
  fields_.SetRemembered(nameElement);
  CTextFieldSet::FieldParms description = name;
  description.name = kDescriptionField;
  description.multiLine = true;
  if (int32_t err = fields_.Create(this, description)) return err;

  CAppl* appl = CAppl::Appl();
  if (!appl) return 13;
  appl->RemoveFromHCF(this, &CAddPresetDialog::HeartbeatProc);
  subscribed_ = appl->SubscribeToHCF(this, &CAddPresetDialog::HeartbeatProc);
  return subscribed_ ? kResultOK : 13;
}

bool CAddPresetDialog::SetName(const char* name) {
  CEditField* field = NameField();
  if (!field) return true;
  DefocusTextEdits(fields_.Element(0)->Parent());
  field->Focus(true);
  field->SetText(name ? name : "");
  field->SetSelection(0, CEditField::kSelectAll);
  fields_.RedrawInRect(nullptr);
  if (CEditField* description = DescriptionField()) description->SetText("");
  return true;
}

bool CAddPresetDialog::SetTexts(const char* name, const char* description) {
  if (CEditField* field = NameField()) field->SetText(FromMacRoman(name).c_str());
  if (CEditField* field = DescriptionField()) field->SetText(FromMacRoman(description).c_str());
  return true;
}

bool CAddPresetDialog::StoreDescription(CPresetDescr& record) {
  record.SetName(WindowsToMac(FieldText(NameField())).c_str());
  record.SetDescription(WindowsToMac(FieldText(DescriptionField())).c_str());
  return true;
}

void CAddPresetDialog::BringUp() {
  if (preview_) preview_->Hide(false);
  BringUpModal(false);
  if (preview_) preview_->Show(true);
  // Every opening asks for the name first, alone and all of it selected, whichever field the
  // pointer rested on at the last close: a name typed into the description, or after the last
  // name, would save the new preset under the old name.
  fields_.SetRemembered(fields_.Element(0));
  fields_.FocusRemembered();
}

void CAddPresetDialog::Close() {
  if (!Visible()) return;
  // The picture is the requester's: the well lets it go.
  if (preview_) preview_->SetUserData(kImageSlot, 0);
  EndModal();
}

bool CAddPresetDialog::IsOwnButton(const CElementMessage& message) const {
  return message.kind == CElementMessage::kUsed && message.GroupIs(kCanvasName) &&
         (message.NameIs("ok") || message.NameIs("cancel"));
}

int32_t CAddPresetDialog::Notification(CElement* element, int32_t kind, void* data) {
  // The dialog closes before its button's message goes out, so every requester on the bus sees
  // it with the dialog gone and the level back.
  if (data && IsOwnButton(*static_cast<CElementMessage*>(data))) Close();
  return CPaletteCanvas::Notification(element, kind, data);
}

int32_t CAddPresetDialog::HandleElementMessage(CElementMessage& message) {
  if (!Visible()) return 0;
  if (message.kind != CElementMessage::kUsed || !message.GroupIs(kCanvasName))
    return CPaletteCanvas::HandleElementMessage(message);
  if (message.NameIs(kPreview)) return kResultHandled;
  if (IsOwnButton(message)) {
    Close();
    return 0;  // on to the requester
  }
  return CPaletteCanvas::HandleElementMessage(message);
}

int32_t CAddPresetDialog::HeartbeatProc(void* data, CCFEntryParms* parms) {
  auto* dialog = static_cast<CAddPresetDialog*>(data);
  if (dialog->IgnoresHeartbeat(parms)) return 0;
  if (const CAppl* appl = CAppl::Appl())
    dialog->fields_.Hover(dialog->QuorlDesktopToLocal(appl->PointerLoc()));
  return 0;
}

int32_t CAddPresetDialog::DrawPreviewPicture(CElement* element, void*, CImage& image) {
  const auto* picture = reinterpret_cast<const CImage*>(element ? element->UserData(kImageSlot) : 0);
  if (!picture) return kResultOK;
  CImage copy(*picture);
  if (!copy.IsValid() || copy.Resample(image.Width(), image.Height()) != 0) return kResultOutOfMemory;
  if (image.CopyIVs(copy) != 0) return kResultOutOfMemory;
  // Rendered previews carry no alpha: shown as they are, only the well's own outline would show.
  image.SetIVsA(0xFF);
  return kResultOK;
}
