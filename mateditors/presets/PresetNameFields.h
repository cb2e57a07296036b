#pragma once
// The name and description of a preset are text elements, each with an edit field (user-data
// word 3) that takes its place while the user edits it. The preset dialogs share these steps.
#include <cstdint>
#include <string>

class CAddPresetDialog;
class CEditField;
class CElement;
class CTxElement;

// Sets a text element's own text with its origin moved for the alignment (0 left, 1 centred,
// 2 right), redrawn when asked.
void SetAlignedText(CTxElement* element, const std::string& text, int32_t alignment, bool redraw);

CEditField* PresetFieldOf(const CElement* element);
bool PresetFieldShown(const CEditField* field);
// The field's text back into its element (Mac Roman) and the element in the field's place.
void PutPresetFieldBack(CTxElement* element);
// Opens the element's field with the element's text, all selected and focused, the element hidden.
void OpenPresetField(CTxElement* element);
// The name and description the "add preset" dialog was given (cleared, and 6, without a dialog).
int32_t ReadNewPresetTexts(CAddPresetDialog* dialog, std::string& name, std::string& description);
// The stored texts (Mac Roman) in the name and description elements, both shown.
void ShowPresetTexts(CTxElement* nameElement, CTxElement* descriptionElement, const std::string& name,
                     const std::string& description);
