// The ray's medium: set from the objects that enclose the eye for a camera ray, and looked up
// beyond a surface that a ray crosses.
#include "math/CRay.h"
#include "render/CRayTracer.h"
#include "render/CRenderContext.h"
#include "render/TracerObjectState.h"
#include "scene/C3dObject.h"

bool CRayTracer::SetEnclosingObjects(CRenderJob&, CRay& ray) {
  return ray.context && ray.context->enclosures.PrepareCameraRay(ray);
}

void CRayTracer::FindMediumBeyond(CRay& ray, bool& enters, bool& leaves, C3dObject*& object,
                                  C3dObject*& part) {
  enters = leaves = false;
  object = part = nullptr;
  C3dObject* hit = ray.hitObject;
  if (!hit) return;
  if (!hit->IsSolid(ray)) {
    enters = true;
    object = hit;
    part = ray.hitPart;
  } else {
    leaves = true;
    // Find the ray that entered the object: the medium it travelled in lies beyond the exit,
    // unless the point has left that medium too, which then sends the search further back.
    C3dObject* target = hit;
    bool found = false;
    for (const CRay* x = &ray; x && !found; x = x->parent) {
      if (x->hitObject != target) continue;
      C3dObject* m = x->mediumObject;
      if (m == target) continue;
      if (!m || m->IsSolid(ray)) {
        object = m;
        part = x->mediumPart;
        found = true;
      } else {
        target = m;
      }
    }
    if (!found && ray.context) {
      const CEnclosureList& inside = ray.context->enclosures.inside;
      if (inside.Count() >= 2) {
        object = inside[inside.Count() - 2].object;
        part = inside[inside.Count() - 2].part;
      }
    }
  }
  ray.entering = enters ? 1 : 0;
  ray.leaving = leaves ? 1 : 0;
}
