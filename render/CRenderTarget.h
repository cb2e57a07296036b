#pragma once
// Where a render goes: the picture (32 bits a pixel: blue, green, red, the pixel state in the top
// byte) and the drawing destination on the screen that finished parts are copied to. Owned by
// whoever owns the job.
#include <cstdint>

#include "quorl/QGeometry.h"

class CDeviceContext;
class CImage;

struct CRenderTarget {
  // The rectangle is the caller's and is not used.
  CRenderTarget(CImage* image, const QRect&) : active(1), picture(image) {}

  uint8_t active = 0;
  CDeviceContext* destination = nullptr;  // set by the owner after construction
  CImage* picture = nullptr;
};
