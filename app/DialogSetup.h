#pragma once
// The start the dialogs' set-ups share: the elements made from the canvas resource, and the
// buttons that close a dialog bound to their keys.
#include <cstdint>

class CPaletteCanvas;
class CResourceEnv;

enum DialogStartOptions : uint32_t {
  kDialogHeartbeat = 1,  // the dialog's root takes the heartbeat
  kDialogOkOnly = 2,     // "ok" alone closes it: there is no "cancel"
};

// Makes the dialog's elements from its canvas resource the first time (centred on the program's
// window; a set-up tried again keeps them), then binds "ok" to a press and Return and "cancel" to a
// press and Escape: 0, or the first error.
int32_t StartDialogSetup(CPaletteCanvas& dialog, CResourceEnv& env, const char* canvasName,
                         uint32_t options = 0);
