#include "editors/CEditorProgramPeers.h"

#include <new>

#include "app/CUIController.h"
#include "editors/CAddPresetDialog.h"
#include "editors/CDeletePresetDialog.h"
#include "editors/CHierarchyDialog.h"

void CEditorProgramPeers::Wire() {
  CPaletteProgramPeers::Wire();
  WireNameDialogs();
}

// The preset name dialogs and the hierarchy dialog.
void CEditorProgramPeers::WireNameDialogs() {
  auto wire = [this](int32_t word, CUIController::Factory factory) {
    if (!controller_.HasCanvasFactory(word)) controller_.SetCanvasFactory(word, std::move(factory));
  };
  wire(kWordAddPreset, [](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
    return new (std::nothrow) CAddPresetDialog(f, env);
  });
  wire(kWordDeletePreset, [](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
    return new (std::nothrow) CDeletePresetDialog(f, env);
  });
  wire(kWordHierarchy, [](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
    return new (std::nothrow) CHierarchyDialog(f, env);
  });
}
