#include "render/CEnclosureLists.h"

#include <limits>

#include "math/C3dVector.h"
#include "math/CRay.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dGroupType.h"
#include "render/TracerObjectState.h"
#include "scene/CObjectTable.h"

namespace {

// The key of an enclosing object: the distance of its crossing nearest behind the eye (the last
// negative one); for a group the member crossed there becomes the entry's part. An object that
// records no crossing behind the eye sorts outermost.
void KeyEnclosure(CEnclosure& entry, CRay& ray) {
  C3dObject& object = *entry.object;
  CHitArray& hits = object.Hits(ray);
  hits.Clear();
  if (!(object.RenderFlags() & C3dGroupType::kRenderNotTraced)) object.AllHits(ray, false);
  entry.key = -std::numeric_limits<double>::infinity();
  for (uint32_t i = hits.Count(); i-- > 0;) {
    if (hits[i].distance >= 0.0) continue;
    entry.key = hits[i].distance;
    if (object.IsGroup()) entry.part = hits[i].object;
    break;
  }
}

}  // namespace

bool CEnclosureLists::CollectEnclosingObjects(CObjectTable& objects, CObjectTable& lights,
                                              const C3dVector& eye, CTraceScratch* scratch) {
  if (!eyeEnclosing.Reset()) return false;
  for (uint32_t i = 0; i < objects.Count(); ++i) {
    C3dObject* object = objects.At(i);
    object->Scratch(scratch).insideCount = 0;
    if (object->GetFamily() == C3dBaseCamera::kCameraFamily ||
        (object->RenderFlags() & C3dGroupType::kRenderBoolMember))
      continue;
    if (object->IsInside(eye) && !eyeEnclosing.Append(object, nullptr)) return false;
  }
  for (uint32_t i = 0; i < lights.Count(); ++i) {
    C3dObject* light = lights.At(i);
    light->Scratch(scratch).insideCount = 0;
    if (light->IsInside(eye) && !eyeEnclosing.Append(light, nullptr)) return false;
  }
  return true;
}

bool CEnclosureLists::PrepareCameraRay(CRay& ray) {
  if (!inside.Assign(eyeEnclosing)) return false;
  const uint32_t n = inside.Count();
  if (n == 0) return true;
  // Ordering costs every crossing of the line: only when the eye lies in two or more objects.
  if (n >= 2) {
    for (uint32_t i = n; i-- > 0;) KeyEnclosure(inside[i], ray);
    inside.SortByKey();
  } else if (inside[0].object->IsGroup()) {
    KeyEnclosure(inside[0], ray);
  }
  ray.mediumObject = inside[n - 1].object;
  ray.mediumPart = inside[n - 1].part;
  for (uint32_t i = 0; i < n; ++i) InsideCount(*inside[i].object, ray) = 1;
  return true;
}
