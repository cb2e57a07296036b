#include "render/CRayAccelerator.h"

#include "materials/CTextureCache.h"
#include "math/CRay.h"
#include "objects/C3dGroupType.h"
#include "render/TracerObjectState.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dLight.h"
#include "scene/C3dObject.h"

namespace {

// Render flags that keep an object from pick rays.
constexpr uint32_t kNotPickable = C3dObject::kRenderLocked | C3dObject::kRenderNotPickable;
// Render flags that keep an object from render and shadow rays: hidden, left out of rendering,
// and members that show only through their boolean group (they would otherwise render as
// solids of their own, a negative member too).
constexpr uint32_t kTreeSkipFlags = C3dGroupType::kRenderNotTraced | C3dGroupType::kRenderNotAccelerated;

// light: the object is of the light family, asked only when needed.
template <class IsLight>
bool Eligible(C3dObject& object, const CRay& ray, IsLight light) {
  const uint32_t flags = object.RenderFlags();
  if (ray.pick) {
    if ((flags & kNotPickable) || object.IsLocked(false) || !object.IsTargetable() || !object.IsShown())
      return false;
    if (ray.pickSelectedOnly && !object.IsSelected()) return false;
    if (ray.pickUnselectedOnly && object.IsSelected()) return false;
    object.SetRibbonHit(false);
    return true;
  }
  if (flags & kTreeSkipFlags) return false;
  if (light()) return !ray.shadow && (flags & C3dLight::kRenderVisibleLight) != 0;
  return true;
}

// A direct hit is shaded by the object's own material, and only a textured one mapped by the
// surface reads the hit's surface parameters: other objects may leave them alone (on a sphere
// they cost more than the crossing itself). A group's hit is shaded by its member, and the views'
// pick rays read them.
template <class IsGroup>
bool WantsSurfaceParameters(C3dObject& object, const CRay& ray, IsGroup group) {
  if (!ray.wantsSurfaceParameters || ray.pick || group()) return ray.wantsSurfaceParameters != 0;
  const C3dBaseMaterial* material = object.Material();
  if (!material || !(material->Flags() & C3dBaseMaterial::kTextured)) return false;
  // Shading evaluates exactly the textures of the cache (none without one).
  const CTextureCache* cache = material->TextureCache();
  return cache && cache->ReadsSurfaceParameters();
}

template <bool kReadMailbox, class IsLight, class IsGroup>
bool Test(C3dObject& object, CRay& ray, IsLight light, IsGroup group) {
  if constexpr (kReadMailbox)
    if (RayMailbox(object, ray) == ray.serial) return false;
  if (!Eligible(object, ray, light)) return false;
  const uint8_t wanted = ray.wantsSurfaceParameters;
  ray.wantsSurfaceParameters = WantsSurfaceParameters(object, ray, group) ? 1 : 0;
  bool hit = object.FirstHit(ray);
  ray.wantsSurfaceParameters = wanted;
  if (!hit && ray.pick && object.IntersectRibbon(ray)) {
    object.SetRibbonHit(true);
    hit = true;
  }
  if (!hit) return false;
  ray.tMax = ray.hitT;
  ray.nearest = ray.hitT;
  if (ray.hitT < ray.limit) ray.limit = ray.hitT;
  return true;
}

}  // namespace

CAccelEntry CAccelEntry::Make(C3dObject* object, const C3dBox& box) {
  return CAccelEntry{object, box, uint8_t(object->GetFamily() == C3dLight::kLightFamily ? 1 : 0),
                     uint8_t(object->IsGroup() ? 1 : 0), object->TraceIndex()};
}

bool CRayAccelerator::TestObject(C3dObject& object, CRay& ray) {
  return Test<true>(
      object, ray, [&] { return object.GetFamily() == C3dLight::kLightFamily; },
      [&] { return object.IsGroup(); });
}

bool CRayAccelerator::TestEntry(const CAccelEntry& entry, CRay& ray) {
  return Test<true>(
      *entry.object, ray, [&] { return entry.light != 0; }, [&] { return entry.group != 0; });
}

bool CRayAccelerator::TestEntryPastMailbox(const CAccelEntry& entry, CRay& ray) {
  return Test<false>(
      *entry.object, ray, [&] { return entry.light != 0; }, [&] { return entry.group != 0; });
}
