#include "render/CRayAccelerator.h"

#include "math/CRay.h"
#include "render/TracerObjectState.h"
#include "scene/C3dLight.h"
#include "scene/C3dObject.h"

namespace {

// Render flags that keep an object from pick rays.
constexpr uint32_t kNotPickable = 0x2 | 0x8000000;
// Render flags that keep an object from render and shadow rays: hidden, left out of rendering,
// and members that show only through their boolean group (they would otherwise render as
// solids of their own, a negative member too).
constexpr uint32_t kNotRendered = 0x1 | 0x400000 | 0x10000000;

bool Eligible(C3dObject& object, const CRay& ray) {
  const uint32_t flags = object.RenderFlags();
  if (ray.pick) {
    if ((flags & kNotPickable) || object.IsLocked(false) || !object.IsTargetable() || !object.IsShown())
      return false;
    if (ray.pickSelectedOnly && !object.IsSelected()) return false;
    if (ray.pickUnselectedOnly && object.IsSelected()) return false;
    object.SetRibbonHit(false);
    return true;
  }
  if (flags & kNotRendered) return false;
  if (object.GetFamily() == C3dLight::kLightFamily)
    return !ray.shadow && (flags & C3dLight::kRenderVisibleLight) != 0;
  return true;
}

}  // namespace

bool CRayAccelerator::TestObject(C3dObject& object, CRay& ray) {
  if (RayMailbox(object) == ray.serial || !Eligible(object, ray)) return false;
  bool hit = object.FirstHit(ray);
  if (!hit && ray.pick && object.HitTrajectory(ray)) {
    object.SetRibbonHit(true);
    hit = true;
  }
  if (!hit) return false;
  ray.tMax = ray.hitT;
  ray.nearest = ray.hitT;
  if (ray.hitT < ray.limit) ray.limit = ray.hitT;
  return true;
}
