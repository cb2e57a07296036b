#include "render/CSurfaceCrossing.h"

#include "render/CEnclosureList.h"
#include "render/TracerObjectState.h"

CSurfaceCrossing::CSurfaceCrossing(const CRay& ray, C3dObject& object, C3dObject* part,
                                   CEnclosureList* inside)
    : ray_(ray), object_(object), part_(part), inside_(inside) {
  Cross(1);
}

CSurfaceCrossing::~CSurfaceCrossing() { Cross(-1); }

void CSurfaceCrossing::Cross(int step) {
  InsideCount(object_, ray_) += step;
  if (!inside_) return;
  // Open shapes are never solid: they are removed, never appended, and the list stays as it was.
  if (object_.IsSolid(ray_))
    inside_->Append(&object_, part_);
  else
    inside_->Remove(&object_, part_);
}
