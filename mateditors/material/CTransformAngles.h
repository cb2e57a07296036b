#pragma once
// The Euler angles (degrees) the transform panel shows for a texture's rotation. Angles read
// back from a rotation are not unique (y only spans -90 .. 90), so the angles last set are kept
// and answered for as long as the texture's rotation is still the one they built.
#include "math/C3dQuaternion.h"
#include "math/C3dVector.h"

class C3dBaseTexture;

class CTransformAngles {
 public:
  C3dVector Degrees(const C3dBaseTexture& texture) const;
  // Rebuilds the texture's rotation from the angles and remembers them.
  void Set(C3dBaseTexture& texture, const C3dVector& degrees);

 private:
  bool held_ = false;
  C3dQuaternion built_{0.0, 0.0, 0.0, 1.0};
  C3dVector degrees_{0.0, 0.0, 0.0};
};
