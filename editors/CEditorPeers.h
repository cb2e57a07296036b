#pragma once
// What the editors ask of the other canvases of the program: the preset libraries and texture
// editors above them, and the palettes they drive. The null form beeps and opens nothing, and
// finds no palette, so an editor works before those exist.
#include <cstdint>

#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"

class C3dBaseMaterial;
class C3dBaseTexture;
class C3dCImage;
class C3dTexture;
class CAddPresetDialog;
class CDeletePresetDialog;
class CImage;
class CSaveNewTextureDialog;
class CSkyFogPalette;

class CEditorPeers {
 public:
  virtual ~CEditorPeers() = default;

  // The light editor's gel: the material preset library opened on `material` for the editor
  // "edit light", which later hears its answer; `changed` becomes 1 when a preset is handed over.
  virtual int32_t OpenGelLibrary(C3dBaseMaterial*, uint8_t*) {
    QuorlBeep_();
    return 0;
  }
  // The library's own material (what the preview shows), or null.
  virtual C3dBaseMaterial* GelLibraryMaterial() { return nullptr; }
  // The deep texture editor on `texture` (the sky's clouds); when it closes it answers the editor
  // named `reply` with a message of group kTextureEditorGroup and that name, its answer flag 1
  // after a cancel; the texture then holds the result.
  static constexpr const char* kTextureEditorGroup = "dte";
  virtual int32_t EditTexture(C3dTexture*, const char*) {
    QuorlBeep_();
    return 0;
  }
  // The picture textures editor brought up for a requester (its canvas name, "edit light"),
  // answered with a message of that name; the picture then chosen. Nothing without the editor.
  virtual void RequestPicture(const char*) {}
  virtual C3dCImage* CurrentPicture() { return nullptr; }
  // The picture textures editor, set up, brought up on a texture's picture for a requester (a
  // canvas name) that hears the answer; its set-up error, or kResultNotFound without the editor.
  virtual int32_t ShowPicturesFor(const char*, C3dBaseTexture*) { return kResultNotFound; }
  // The picture textures editor, set up, run until the requester's picture is chosen (`picked`)
  // or the choice cancelled (kResultCancelled); kResultNotFound without the editor.
  virtual int32_t ChoosePicture(const char*, C3dCImage*&) { return kResultNotFound; }
  // The deep texture editor set up for painting a picture (0, or kResultNotFound without it),
  // then its painting of `picture`, which it answers like EditTexture.
  virtual int32_t SetUpPicturePainter() { return kResultNotFound; }
  virtual int32_t PaintPicture(CImage*, const char*) { return kResultNotFound; }

  // The editors' prompts that the preset libraries and the picture textures editor bring up: the
  // new preset's name, the confirmation of a deletion, a picture's new name (null without them).
  virtual CAddPresetDialog* AddPresetPrompt() { return nullptr; }
  virtual CDeletePresetDialog* DeletePresetPrompt() { return nullptr; }
  virtual CSaveNewTextureDialog* SaveNewTexturePrompt() { return nullptr; }

  // The palettes below the editors.
  // The sky & fog palette whose settings the sky & fog editor edits (null without it).
  virtual CSkyFogPalette* SkyPalette() { return nullptr; }
  // The control palette, once set up, shows the main camera again after an editor changed it.
  virtual void ShowMainCameraControls() {}
  // The control palette's render report choice: false without the palette (`on` unchanged).
  virtual bool RenderReportChoice(bool&) { return false; }
  virtual void SetRenderReportChoice(bool) {}
};
