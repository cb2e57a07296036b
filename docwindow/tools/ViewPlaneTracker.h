#pragma once
// A drag of a point across the plane through it that faces the view camera: what the point and
// path-key handles move along.
#include <cstdint>
#include <memory>

#include "editing/CDragTracker.h"

class C3dVector;
class CToolHost;
class CWireframeViewBase;

// Null when the view has no camera or casts no pick rays, or when memory runs out.
std::unique_ptr<CDragTracker> NewViewPlaneTracker(CToolHost& host, CWireframeViewBase& view,
                                                  const C3dVector& start, int32_t x, int32_t y);
