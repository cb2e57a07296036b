#pragma once
// The procedures of a dialog's text elements (the button-down one leads to app's TextFieldButtonDown):
// keys typed into a field, arrows stepping its number, and the pointer shape over it. Each acts
// only while the element's field has the keyboard focus, by its set's options.
#include <cstdint>

#include "quorl/CElement.h"

// Tab moves the focus on (claimed); Enter and Esc are left to the dialog's buttons; Up and Down
// step the number in sets that step (unclaimed); a key the field's control processed is held to
// the field's range and claimed. Sets that notify then send the element's kind-0 notice and
// answer what its handler answers.
int32_t TextFieldKeyDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
// The button-down procedure of a set's text elements: in a set that notifies on leaving, the
// focused field of the set hears it is left, then app's TextFieldButtonDown.
int32_t TextFieldSetButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
// 26 while the pointer is inside the focused field's element (the I-beam shown, the element
// remembered), else 0 (the arrow back when it leaves the remembered element).
int32_t TextFieldPointer(CElement* element, CElement** out, QPoint where, const CEvent& event);
// The step of an arrow key in a field named `name` with the modifiers down.
double ArrowStep(const char* name, bool shift, bool option, bool command);
