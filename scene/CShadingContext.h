#pragma once
// What one render job shares with everything that shades a point of its picture: the lights hand
// it on to their gel material, the materials read the world box of the rendered objects from it
// (the height ratio of a hit). The renderer owns it and may keep more per job here.
#include "math/C3dBox.h"
#include "math/C3dVector.h"

class CShadingContext {
 public:
  CShadingContext() = default;
  explicit CShadingContext(const C3dBox& box) : sceneBox(box) {}

  C3dBox sceneBox{C3dVector(0.0, 0.0, 0.0), C3dVector(0.0, 0.0, 0.0)};  // world space
};
