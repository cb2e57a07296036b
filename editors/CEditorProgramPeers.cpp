#include "editors/CEditorProgramPeers.h"

#include <new>

#include "app/CUIController.h"
#include "editors/CAddPresetDialog.h"
#include "editors/CDeletePresetDialog.h"
#include "editors/CHierarchyDialog.h"

void CEditorProgramPeers::Wire() {
  CPaletteProgramPeers::Wire();
  // The preset name dialogs and the hierarchy dialog.
  if (!controller_.HasCanvasFactory(kWordAddPreset))
    controller_.SetCanvasFactory(kWordAddPreset,
                                 [](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
                                   return new (std::nothrow) CAddPresetDialog(f, env);
                                 });
  if (!controller_.HasCanvasFactory(kWordDeletePreset))
    controller_.SetCanvasFactory(kWordDeletePreset,
                                 [](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
                                   return new (std::nothrow) CDeletePresetDialog(f, env);
                                 });
  if (!controller_.HasCanvasFactory(kWordHierarchy))
    controller_.SetCanvasFactory(kWordHierarchy,
                                 [](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
                                   return new (std::nothrow) CHierarchyDialog(f, env);
                                 });
}
