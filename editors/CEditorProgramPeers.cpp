#include "editors/CEditorProgramPeers.h"

#include "app/CUIController.h"

void CEditorProgramPeers::Wire() { CPaletteProgramPeers::Wire(); }
