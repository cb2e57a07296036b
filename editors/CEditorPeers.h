#pragma once
// What the object and scene editors ask of the preset libraries and texture editors above them.
// The null form beeps and opens nothing, so an editor works before those exist.
#include <cstdint>

#include "quorl/QuorlBeep.h"

class C3dBaseMaterial;
class C3dCImage;
class C3dTexture;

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
};
