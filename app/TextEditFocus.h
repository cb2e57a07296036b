#pragma once
// The keyboard focus among the edit fields of a dialog: a field belongs to the element that
// carries it in its edit field slot (kEditFieldSlot); Tab moves the focus on through the fields in the
// order of the elements (back with Shift) and wraps around.
#include <cstdint>

#include "app/ElementBinding.h"
#include "quorl/CElement.h"

class CEditField;

// Whether the field's control has the keyboard focus (false without a field).
bool FieldHasFocus(const CEditField* field);
// The edit field an element carries, or null.
CEditField* ElementEditField(const CElement* element);
// Binds the field to the element (null unbinds); a press on the field's control then reaches the
// element's button-down procedure before the control.
void AttachEditField(CElement* element, CEditField* field);

// Unfocuses every descendant's field, from the last to the first.
void DefocusTextEdits(CElement* element);
// Focuses the field after the focused one (before it with Shift), with all its text selected; the
// first one when the focused one is the last or none has the focus. `skipDisabled` passes over
// disabled fields. Answers the field focused, or null when there is none.
CEditField* FocusNextTextEdit(CElement* element, bool skipDisabled = false);
// The same in the direction given: for a Tab whose own event says whether Shift was held, which
// the keys' state no longer tells once the key was typed ahead.
CEditField* FocusTextEditBeside(CElement* element, bool backward, bool skipDisabled = false);

// The button-down procedure of an element that carries a field: a field without the focus takes
// it from its siblings' fields, then the click goes to the field; the element claims the press.
// A disabled field ignores the click and claims nothing.
int32_t TextFieldButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
