#pragma once
// The program's peers with the terrain editor: its canvas is built with the others, and the
// document window's edit command for a height field reaches it.
#include "app/CUIController.h"
#include "mateditors/CMatEditorProgramPeers.h"

class CTerrainEditor;

class CTerrainEditorProgramPeers : public CMatEditorProgramPeers {
 public:
  explicit CTerrainEditorProgramPeers(CUIController& controller)
      : CMatEditorProgramPeers(controller), controller_(controller) {}

  // The material editors' wiring, then the terrain editor's factory (only where none is set).
  void Wire() override;
  // Document window peers: the editor is set up when needed, opens the height field and comes up;
  // 26 when it took the object.
  int32_t EditTerrain(C3dObject* object) override;

  CTerrainEditor* TerrainEditor() const;

 private:
  CUIController& controller_;
};
