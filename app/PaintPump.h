#pragma once
// The paint pump of long operations: what the program marked for redraw (the area a dialog that
// just closed leaves, a grid refilled) and what the window system asks to have shown again are
// drawn and put on the screen now, while the work goes on. Input is left queued for later.
#include <cstdint>

// 0 (also without a console).
int32_t PumpPaintMessages();
