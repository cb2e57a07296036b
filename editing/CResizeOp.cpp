/*
 * Measures the listed objects once, when the operation is made, and turns the current factors into
 * a scale on the start matrices at each step. Records follow the order of the list, cameras
 * included, because a step finds its record by the running index. Alt and Ctrl are read at each
 * step and choose the point that stays fixed. The matrix, axes and factors used are also left in
 * the object's last step, and with auto-key on the size is keyed.
 */
#include "editing/CResizeOp.h"

#include <algorithm>
#include <cmath>

#include "scene/C3dObject.h"
#include "scene/SelectionHooks.h"

namespace {

C3dVector WorldAxis(int i) { return C3dVector(i == 0 ? 1.0 : 0.0, i == 1 ? 1.0 : 0.0, i == 2 ? 1.0 : 0.0); }

}  // namespace

CResizeOp::CResizeOp(const MatrixList* startMatrices, const CSelectionOpContext& context,
                     const ObjectList& list, int32_t space, int32_t handleKind, C3dObject* viewCamera)
    : CSelectionOp(startMatrices, context), records_(CDynParms(0, kGrowth)) {
  for (int i = 0; i < 3; ++i) axes_[i] = WorldAxis(i);
  uniform_ = handleKind >= 6;
  // Integer division pairs the two handles of an axis: kind 3 gives 3 / 2 = 1, so y alone is
  // active.
  for (int k = 0; k < 3; ++k) active_[k] = uniform_ || handleKind / 2 == k ? 1.0 : 0.0;
  // A record that cannot be stored ends the constructor with prepared_ still false, and
  // ApplyToObject then returns an error.
  for (uint32_t i = 0; i < list.Count(); ++i)
    if (!MakeRecord(list[i], space, handleKind, viewCamera)) return;
  prepared_ = true;
}

bool CResizeOp::MakeRecord(C3dObject* object, int32_t space, int32_t handleKind, C3dObject* viewCamera) {
  Record record{};
  const C3dBox& local = object->GetLocalBounds();
  const C3dMatrix& world = object->Transform().WorldMatrix();
  C3dVector lo, hi;
  world.TransformPoint(local.min, lo);
  world.TransformPoint(local.max, hi);
  C3dVector extent = hi - lo;
  double smallest = extent.x;
  for (int k = 0; k < 3; ++k) {
    const double e = extent[k];
    // A side of 2 may shrink to 0.01 / 2 = 0.005 of itself. A side of 0.004 would give 2.5, capped
    // at 1, so it cannot shrink further but is not forced to grow.
    record.minFactor[k] = std::min(kShortestSide / e, 1.0);
    smallest = std::min(smallest, e);
  }
  // A flat object would divide by zero here, so it gets 0.01 as its smallest factor.
  record.minUniform = std::fabs(smallest) < 1e-10 ? kShortestSide : std::min(kShortestSide / smallest, 1.0);

  for (int k = 0; k < 3; ++k) {
    if (space == 1)
      record.axes[k] = ObjectAxis(object, k);
    else if (space == 2 && viewCamera)
      record.axes[k] = ObjectAxis(viewCamera, k);
    else
      record.axes[k] = WorldAxis(k);
  }
  C3dBox box = local;
  if (space != 1) {
    box = C3dBox(C3dVector(INFINITY), C3dVector(-INFINITY));
    object->ComputeWorldBounds(box, world);
  }
  const C3dVector centre = (box.min + box.max) * 0.5;
  if (handleKind >= 0 && handleKind <= 5) {
    const int axis = handleKind / 2;
    const bool dragsMax = handleKind % 2 == 1;
    record.anchor = centre;
    record.opposite = centre;
    record.anchor[axis] = (dragsMax ? box.min : box.max)[axis];
    record.opposite[axis] = (dragsMax ? box.max : box.min)[axis];
  } else if (handleKind >= 6 && handleKind <= 13) {
    const int corner = handleKind - 6;
    // The bits are not in axis order: kind 10 gives corner 4, which puts y on the maximum side and
    // x and z on the minimum.
    const bool maxSide[3] = {(corner & 1) != 0, (corner & 4) != 0, (corner & 2) != 0};
    for (int k = 0; k < 3; ++k) {
      record.opposite[k] = (maxSide[k] ? box.max : box.min)[k];
      record.anchor[k] = (maxSide[k] ? box.min : box.max)[k];
    }
  } else {
    record.anchor = centre;
    record.opposite = centre;
  }
  // In space 1 the box is in object coordinates, while the scale needs world points as in the
  // other spaces.
  if (space == 1) {
    C3dVector a, o;
    world.TransformPoint(record.anchor, a);
    world.TransformPoint(record.opposite, o);
    record.anchor = a;
    record.opposite = o;
  }
  return records_.Append(&record, 1);
}

int32_t CResizeOp::ApplyToObject(C3dObject* object, const C3dMatrix& start) {
  const Record* record = RecordAt(uint32_t(RunningIndex()));
  if (!prepared_ || !records_.IsValid() || !record) return kResultOutOfMemory;
  if (IsCamera(object)) return kResultOK;
  double f[3];
  for (int k = 0; k < 3; ++k) f[k] = active_[k] != 0.0 ? factors[k] : 1.0;

  // The object's own position at the start wins over Ctrl when both keys are held.
  if (AltHeld() || (object->Flags() & (C3dObject::kOnPath | C3dObject::kCameraMode)))
    anchor_ = C3dVector(start.m[3][0], start.m[3][1], start.m[3][2]);
  else if (CtrlHeld())
    anchor_ = record->opposite;
  else
    anchor_ = record->anchor;

  if (uniform_) {
    // One factor that is too small resets all three, so the proportions are kept.
    if (std::min({f[0], f[1], f[2]}) < record->minUniform) f[0] = f[1] = f[2] = record->minUniform;
  } else {
    for (int k = 0; k < 3; ++k)
      if (active_[k] != 0.0 && f[k] < record->minFactor[k]) f[k] = record->minFactor[k];
  }

  C3dMatrix scale, next, m;
  m.SetIdentity();
  for (int k = 0; k < 3; ++k) {
    axes_[k] = record->axes[k];
    C3dMatrix::DirectionalScale(anchor_, axes_[k], f[k], scale);
    C3dMatrix::Multiply(m, scale, next);
    m = next;
  }
  CObjectTransform& transform = object->Transform();
  C3dMatrix local;
  // Starting from the start matrix keeps steps from compounding: factor 2 and then 3 ends at 3,
  // not 6.
  C3dMatrix::Multiply(start, m, local);
  transform.SetLocalMatrix(local);

  CLastStep& last = transform.LastStep();
  for (int k = 0; k < 3; ++k) {
    last.resizeAxes[k] = axes_[k];
    last.resizeFactors[k] = float(f[k]);
  }
  last.resizeMatrix = m;

  if (AutoKey()) {
    object->SetPendingTransform(object->PendingTransform() | kPendingSize);
    return KeyParameter(object, 2);
  }
  return kResultOK;
}
