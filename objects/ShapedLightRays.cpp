/*
 * Chooses between two constant floors, or none, for a light's ray test.
 */
#include "objects/ShapedLightRays.h"

#include "render/CRay.h"
#include "scene/C3dLight.h"

namespace {
constexpr double kFarFloor = -1000000.0;
constexpr CShapeFloor kOpenFloor{kFarFloor, false};
constexpr CShapeFloor kClosedFloor{kFarFloor, true};
}  // namespace

// The result points to a constant of this file; callers must not free it.
const CShapeFloor* InfiniteLightFloor(const C3dLight& light, const CRay& ray, bool allHits) {
  if (!(light.RenderFlags() & C3dLight::kRenderInfinite) || ray.pick) return nullptr;
  return allHits ? &kClosedFloor : &kOpenFloor;
}
