#pragma once
// Dialogs opened by a press on a chiclet or a popup button appear just below and right of the
// pointer, kept inside the work area (the console's desktop).
#include "quorl/QGeometry.h"

class CPaletteCanvas;

// How far from the pointer the dialog's top-left corner goes.
constexpr int32_t kPlaceRightOfPointer = 15;
constexpr int32_t kPlaceBelowPointer = 5;

// Moves the dialog there; with `show` it is shown, brought to the front and updated.
void PlaceAtPointer(CPaletteCanvas& dialog, QPoint pointer, bool show);
