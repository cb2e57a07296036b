#include "editing/MatchPlacementAndSize.h"

#include <algorithm>

#include "math/C3dVector.h"
#include "objects/C3dTorusType.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"
#include "scene/ObjectPlacement.h"

namespace {

// A torus gets its thickness from its width: a quarter of the smaller of x and z.
constexpr double kTorusThickness = 0.25;

bool IsTorus(const C3dObject& object) { return object.GetKind() == C3dTorusType::kKind; }

// The extent of the local box under the origin scale, with the origin parameters brought up to
// date first.
C3dVector OriginExtent(C3dObject& object) {
  object.Transform().UpdateOriginParams();
  C3dVector size;
  BoxExtent(object.GetLocalBounds(), size);
  const C3dVector& scale = object.Transform().OriginParams().scale;
  return C3dVector(size.x * scale.x, size.y * scale.y, size.z * scale.z);
}

// A zero component takes the smaller of the other two, x first, each using those already filled.
void FillZeros(C3dVector& v) {
  if (v.x == 0.0) v.x = std::min(v.y, v.z);
  if (v.y == 0.0) v.y = std::min(v.x, v.z);
  if (v.z == 0.0) v.z = std::min(v.x, v.y);
}

}  // namespace

int32_t MatchPlacementAndSize(C3dObject* old, C3dObject* made) {
  if (!old || !made) return kResultOK;
  const C3dVector o = OriginExtent(*old);
  C3dVector n = OriginExtent(*made);
  FillZeros(n);
  if (IsTorus(*old)) n.y = kTorusThickness * std::min(n.x, n.z);
  C3dVector r(n.x != 0.0 ? o.x / n.x : 0.0, n.y != 0.0 ? o.y / n.y : 0.0, n.z != 0.0 ? o.z / n.z : 0.0);
  FillZeros(r);
  if (IsTorus(*made)) r.y = std::min(r.x, r.z);

  old->Transform().Invalidate();
  made->Transform().Invalidate();
  made->Transform().SetLocalMatrix(old->Transform().LocalMatrix());
  const CTransformParams& from = old->Transform().OriginParams();
  CTransformParams& to = made->Transform().OriginParams();
  // The position keeps its spline settings but not the roll along a path.
  to.position = from.position;
  to.position.twist = 0.0f;
  to.position.rollCarry = 0.0f;
  to.orientation = from.orientation;
  to.shear = from.shear;
  to.scale = C3dVector(to.scale.x * r.x, to.scale.y * r.y, to.scale.z * r.z);
  made->Transform().UpdateOriginMatrix();
  return kResultOK;
}
