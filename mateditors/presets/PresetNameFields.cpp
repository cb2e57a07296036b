/*
 * Swaps a preset's text elements with their edit fields and moves the texts between them, the add
 * preset dialog and the stored form. Opening copies the element's text into the field and hides
 * the element; putting back reverses both. The field's visibility is the only record that an edit
 * is under way.
 */
#include "mateditors/presets/PresetNameFields.h"

#include "app/CharacterSets.h"
#include "app/ElementBinding.h"
#include "app/widgets/CEditField.h"
#include "editors/CAddPresetDialog.h"
#include "files/documents/CPresetDescr.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"

void SetAlignedText(CTxElement* element, const std::string& text, int32_t alignment, bool redraw) {
  if (!element) return;
  // Our text elements place their text by their style's alignment, from the origin (0, 0).
  SetElementText(element, text, false, alignment);
  element->SetTxLogicalOrigin(QPoint{0, 0}, false);
  if (redraw) element->TxChanged();
}

// The slot holds the field's pointer as a plain integer and owns nothing; a slot of 0 comes back
// as null.
CEditField* PresetFieldOf(const CElement* element) {
  return element ? reinterpret_cast<CEditField*>(element->UserData(kEditFieldSlot)) : nullptr;
}

bool PresetFieldShown(const CEditField* field) {
  return field && field->Window() && field->Window()->IsShown();
}

void PutPresetFieldBack(CTxElement* element) {
  CEditField* field = PresetFieldOf(element);
  // Without this test, a call with no edit open would overwrite the element with whatever the
  // field last held.
  if (!PresetFieldShown(field)) return;
  SetElementText(element, field->Window()->Text(), true, -1);
  field->Window()->Show(false);
  element->Show(true);
}

void OpenPresetField(CTxElement* element) {
  // Looked up before the null test on element, which works because PresetFieldOf accepts null.
  CEditField* field = PresetFieldOf(element);
  if (!element || !field || !field->Window()) return;
  field->Window()->SetText(element->TxString());
  element->Hide(true);
  field->Window()->Show(true);
  // Needs the text set above, since it selects what the field holds at this moment.
  field->SetSelection(0, CEditField::kSelectAll);
  field->Focus(true);
}

int32_t ReadNewPresetTexts(CAddPresetDialog* dialog, std::string& name, std::string& description) {
  // Cleared before the dialog is tested, so a failed call leaves no earlier texts behind.
  name.clear(), description.clear();
  if (!dialog) return kResultNotValid;
  CPresetDescr record;
  dialog->StoreDescription(record);
  name = record.Name(), description = record.Description();
  return 0;
}

// Either element may be null: SetAlignedText ignores it, and so do the tests before Show.
void ShowPresetTexts(CTxElement* nameElement, CTxElement* descriptionElement, const std::string& name,
                     const std::string& description) {
  // The stored texts are Mac Roman; the elements show the Windows set.
  SetAlignedText(nameElement, MacToWindows(name), 0, true);
  SetAlignedText(descriptionElement, MacToWindows(description), 0, true);
  if (nameElement) nameElement->Show(true);
  if (descriptionElement) descriptionElement->Show(true);
}
