#pragma once
// What one render job shares with everything that shades a point of its picture: the lights hand
// it on to their gel material, the materials read the world box of the rendered objects from it
// (the height ratio of a hit). The renderer owns it and may keep more per job here; a worker
// hands the lights a copy that names its own shading scratch.
#include "math/C3dBox.h"
#include "math/C3dVector.h"

class CShadingScratch;

class CShadingContext {
 public:
  CShadingContext() = default;
  explicit CShadingContext(const C3dBox& box, CShadingScratch* workerScratch = nullptr)
      : sceneBox(box), scratch(workerScratch) {}

  C3dBox sceneBox{C3dVector(0.0, 0.0, 0.0), C3dVector(0.0, 0.0, 0.0)};  // world space
  CShadingScratch* scratch = nullptr;  // where the gels' textures answer; null: each call's own
};
