#include "mateditors/presets/PresetNameFields.h"

#include "app/CharacterSets.h"
#include "app/ElementBinding.h"
#include "app/widgets/CEditField.h"
#include "editors/CAddPresetDialog.h"
#include "files/documents/CPresetDescr.h"
#include "mateditors/presets/CPresetLibrary.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"

CEditField* PresetFieldOf(const CElement* element) {
  return element ? reinterpret_cast<CEditField*>(element->UserData(kEditFieldSlot)) : nullptr;
}

bool PresetFieldShown(const CEditField* field) {
  return field && field->Window() && field->Window()->IsShown();
}

void PutPresetFieldBack(CTxElement* element) {
  CEditField* field = PresetFieldOf(element);
  if (!PresetFieldShown(field)) return;
  SetElementText(element, field->Window()->Text(), true, -1);
  field->Window()->Show(false);
  element->Show(true);
}

void OpenPresetField(CTxElement* element) {
  CEditField* field = PresetFieldOf(element);
  if (!element || !field || !field->Window()) return;
  field->Window()->SetText(element->TxString());
  element->Hide(true);
  field->Window()->Show(true);
  field->SetSelection(0, CEditField::kSelectAll);
  field->Focus(true);
}

int32_t ReadNewPresetTexts(CAddPresetDialog* dialog, std::string& name, std::string& description) {
  name.clear(), description.clear();
  if (!dialog) return kResultNotValid;
  CPresetDescr record;
  dialog->StoreDescription(record);
  name = record.Name(), description = record.Description();
  return 0;
}

void ShowPresetTexts(CTxElement* nameElement, CTxElement* descriptionElement, const std::string& name,
                     const std::string& description) {
  // The stored texts are Mac Roman; the elements show the Windows set.
  SetAlignedText(nameElement, MacToWindows(name), 0, true);
  SetAlignedText(descriptionElement, MacToWindows(description), 0, true);
  if (nameElement) nameElement->Show(true);
  if (descriptionElement) descriptionElement->Show(true);
}
