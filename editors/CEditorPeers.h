#pragma once
// What the object and scene editors ask of the preset libraries and texture editors above them.
// The null form beeps and opens nothing, so an editor works before those exist.
#include <cstdint>

class C3dCImage;

class CEditorPeers {
 public:
  virtual ~CEditorPeers() = default;

  // The picture textures editor brought up for a requester (its canvas name, "edit light"),
  // answered with a message of that name; the picture then chosen. Nothing until it exists.
  virtual void RequestPicture(const char*) {}
  virtual C3dCImage* CurrentPicture() { return nullptr; }
};
