#pragma once
// The name and description of a preset are text elements, each with an edit field (user-data
// word 3) that takes its place while the user edits it. The preset dialogs share these steps.
class CEditField;
class CElement;
class CTxElement;

CEditField* PresetFieldOf(const CElement* element);
bool PresetFieldShown(const CEditField* field);
// The field's text back into its element (Mac Roman) and the element in the field's place.
void PutPresetFieldBack(CTxElement* element);
// Opens the element's field with the element's text, all selected and focused, the element hidden.
void OpenPresetField(CTxElement* element);
