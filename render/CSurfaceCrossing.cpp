#include "render/CSurfaceCrossing.h"

#include "render/CEnclosureLists.h"
#include "render/TracerObjectState.h"

CSurfaceCrossing::CSurfaceCrossing(C3dObject& object, C3dObject* part) : object_(object), part_(part) {
  Cross(1);
}

CSurfaceCrossing::~CSurfaceCrossing() { Cross(-1); }

void CSurfaceCrossing::Cross(int step) {
  InsideCount(object_) += step;
  CEnclosureList& inside = CEnclosureLists::Current().inside;
  // Open shapes are never solid: they are removed, never appended, and the list stays as it was.
  if (object_.IsSolid())
    inside.Append(&object_, part_);
  else
    inside.Remove(&object_, part_);
}
