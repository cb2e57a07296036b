#include "mateditors/presets/PresetNameFields.h"

#include "app/ElementBinding.h"
#include "app/widgets/CEditField.h"
#include "quorl/CTxElement.h"

CEditField* PresetFieldOf(const CElement* element) {
  return element ? reinterpret_cast<CEditField*>(element->UserData(3)) : nullptr;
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
