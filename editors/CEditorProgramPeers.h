#pragma once
// The program's peers with the editors: the dialogs and editors are built with the other
// canvases, and the calls of the shell, the document window and the editors that belong to them
// reach them.
#include "editors/CEditorPeers.h"
#include "palettes/CPaletteProgramPeers.h"

class CEditorProgramPeers : public CPaletteProgramPeers, public CEditorPeers {
 public:
  explicit CEditorProgramPeers(CUIController& controller)
      : CPaletteProgramPeers(controller), controller_(controller) {}

  // The palettes' wiring, then the editors' factories (each only where none is set).
  void Wire() override;

 private:
  void WireNameDialogs();

  CUIController& controller_;
};
