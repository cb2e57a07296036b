#pragma once
// What a drag in a view asks of the view: the world ray through a pixel. The wireframe view
// implements it.
#include <cstdint>

#include "math/C3dVector.h"

class CPickRaySource {
 public:
  virtual void PixelToRay(int32_t x, int32_t y, C3dVector& origin, C3dVector& direction) = 0;

 protected:
  ~CPickRaySource() = default;
};
