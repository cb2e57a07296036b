#pragma once
// What the object and scene editors ask of the preset libraries and texture editors above them.
// The null form beeps and opens nothing, so an editor works before those exist.
#include <cstdint>

#include "quorl/QuorlBeep.h"

class C3dBaseMaterial;
class C3dCImage;

class CEditorPeers {
 public:
  virtual ~CEditorPeers() = default;

  // Brings up the preset library of materials for the requester (a canvas name); its answer
  // comes back as a message named after the requester. 0 or the library's error.
  virtual int32_t OpenMaterialLibrary(const char* /*requester*/) {
    QuorlBeep_();
    return 0;
  }
  // The material the library's last "ok" chose (not owned), or null.
  virtual C3dBaseMaterial* LibraryMaterial() { return nullptr; }
  // Brings up the picture textures editor for the requester, answered like the library.
  virtual int32_t OpenPictTextures(const char* /*requester*/) {
    QuorlBeep_();
    return 0;
  }
  // The picture chosen in the picture textures editor (not owned), or null.
  virtual C3dCImage* CurrentPicture() { return nullptr; }
};
