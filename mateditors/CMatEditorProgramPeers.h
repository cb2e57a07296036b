#pragma once
// The program's peers with the material, texture and preset editors: their canvases are built
// with the others, and the editors below reach the preset library through these peers.
#include "app/CUIController.h"
#include "editors/CEditorProgramPeers.h"

class CMatEditorProgramPeers : public CEditorProgramPeers {
 public:
  explicit CMatEditorProgramPeers(CUIController& controller)
      : CEditorProgramPeers(controller), controller_(controller) {}

  // The editors' wiring, then the preset library's factory (only where none is set).
  void Wire() override;

  // Editor peers: the light editor's gel comes from the material presets.
  int32_t OpenGelLibrary(C3dBaseMaterial* material, uint8_t* changed) override;
  C3dBaseMaterial* GelLibraryMaterial() override;
  // The deep texture editor: the sky's clouds, and the shell's command on a texture of its own.
  int32_t EditTexture(C3dTexture* texture, const char* reply) override;
  int32_t DeepTextureEditTexture() override;

 private:
  CUIController& controller_;
};
