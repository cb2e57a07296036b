#pragma once
// The program's peers with the material, texture, picture and preset editors: their canvases are
// built with the others, and the shell's, the document window's and the editors' calls that belong
// to them reach them.
#include "app/CUIController.h"
#include "editors/CEditorProgramPeers.h"
#include "mateditors/CMatEditorPeers.h"

class CDeepTextureEditor;
class CPictTexturesEditor;
class CPresetLibrary;

class CMatEditorProgramPeers : public CEditorProgramPeers, public CMatEditorPeers {
 public:
  explicit CMatEditorProgramPeers(CUIController& controller)
      : CEditorProgramPeers(controller), controller_(controller) {}

  // The editors' wiring, then the preset library's and the picture textures editor's factories
  // (only where none is set).
  void Wire() override;

  // The sky presets dialog hears of the document window and the sky & fog palette.
  void UpdateDocumentDependants() override;

  // Editor peers: the light editor's gel comes from the material presets.
  int32_t OpenGelLibrary(C3dBaseMaterial* material, uint8_t* changed) override;
  C3dBaseMaterial* GelLibraryMaterial() override;
  // The deep texture editor: the sky's clouds, and the shell's command on a texture of its own.
  int32_t EditTexture(C3dTexture* texture, const char* reply) override;
  int32_t DeepTextureEditTexture() override;

  // Shell: the 'e2dP' command fills the wells before the dialog comes up.
  void PictTexturesShowPictures() override;
  // Document window and editors: the dialog comes up for the requester, which hears the answer.
  void RequestPicture(const char* requester) override;
  C3dCImage* CurrentPicture() override;
  int32_t ShowPicturesFor(const char* requester, C3dBaseTexture* texture) override;
  int32_t ChoosePicture(const char* requester, C3dCImage*& picked) override;
  // The deep texture editor paints the terrain editor's pictures.
  int32_t SetUpPicturePainter() override;
  int32_t PaintPicture(CImage* picture, const char* reply) override;

  // Material editor peers: the preset library the editors open and read.
  CPresetLibrary* PresetLibrary() override;

  CPictTexturesEditor* PictTextures() const;
  CDeepTextureEditor* DeepTexture() const;

  // Shell: 'emat' reads the selection's material into the material editor.
  int32_t MaterialEditorLoadSelection() override;

 private:
  CUIController& controller_;
};
