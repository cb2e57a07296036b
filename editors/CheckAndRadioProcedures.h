#pragma once
// The looks and the press procedures of a dialog's checks and radio buttons. A check's mark
// shows its tri-state value: hidden for off, its first picture for on, its second for mixed. A
// radio's mark is lit (opacity 1) or dark (opacity 0).
#include <cstdint>

#include "quorl/CElement.h"

class CImElement;

// Tri-state values of a check.
enum : int32_t { kCheckOff = 0, kCheckOn = 1, kCheckMixed = 2 };

void ShowTriStateCheck(CImElement* check, int32_t value, bool redraw = true);
// The tri-state value a check's look shows.
int32_t ShownTriState(const CImElement* check);
// What pressing a check makes of its value: off becomes on, on and mixed become off.
int32_t ToggledTriState(int32_t value);

// The check shows its toggled look while the button is held with the pointer inside, its own
// look again at the release; the element's message goes out only when released inside.
int32_t CheckButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
// The pressed radio is lit and the lit one of its group (the siblings bound to this procedure)
// darkened; then the element's message goes out.
int32_t RadioButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
