#pragma once
// Dialogs open in the middle of the program's window.
class CCanvas;

// Moves the canvas so that it is centred in its console (nothing without one).
void CenterOnConsole(CCanvas& canvas);
