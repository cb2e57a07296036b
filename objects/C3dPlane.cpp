/*
 * Answers the plane's inside test, refusing every point unless the member bit is set, and
 * otherwise asking the unit shape.
 */
#include "objects/C3dPlane.h"

#include "objects/C3dGroupType.h"

static_assert(C3dPlane::kRenderBooleanMember == C3dGroupType::kRenderBoolMember,
              "the plane reads the bit the group's render preparation sets");

bool C3dPlane::IsInside(const C3dVector& point) {
  if (!(RenderFlags() & kRenderBooleanMember)) return false;
  return CUnitShapeObject::IsInside(point);
}
