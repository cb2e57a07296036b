/*
 * Creates a dialog's elements once, centres it, applies the heartbeat option and binds its closing
 * buttons, stopping at the first error.
 */
#include "app/DialogSetup.h"

#include <span>

#include "app/ButtonBehaviours.h"
#include "app/CPaletteCanvas.h"
#include "app/CenterOnConsole.h"
#include "app/ElementTable.h"
#include "quorl/QuorlResults.h"

int32_t StartDialogSetup(CPaletteCanvas& dialog, CResourceEnv& env, const char* canvasName,
                         uint32_t options) {
  static constexpr ElementRow<CPaletteCanvas> kClosers[] = {
      {"ok", PressButtonDown, nullptr, PressOnReturnKey},
      {"cancel", PressButtonDown, nullptr, PressOnEscapeKey},
  };
  if (!dialog.Root()) {
    // Centring waits for a successful set-up, since it reads the canvas's size.
    if (int32_t err = dialog.SetupFromRes(env, canvasName)) return err;
    CenterOnConsole(dialog);
  }
  if (options & kDialogHeartbeat)
    dialog.SetRootOptions(dialog.RootOptions() | CPaletteCanvas::kTakesHeartbeat);
  const std::span<const ElementRow<CPaletteCanvas>> closers(kClosers);
  // The kDialogOkOnly option takes just the first row, so "ok" must stay first in kClosers.
  return BindElementTable(dialog, dialog.Root(), (options & kDialogOkOnly) ? closers.first(1) : closers);
}
