/*
 * Turns pointer positions into moves of the dragged objects. Track stores the pointer and derives
 * the step from where its ray meets the drag plane; Apply then runs the operation over the list
 * and makes the current pixel the previous one. Path-bound objects use the pixel travel or the raw
 * step, the others go to CMoveOp.
 */
#include "editing/CDragTracker.h"

#include <cmath>

#include "scene/C3dObject.h"
#include "scene/C3dPath.h"
#include "scene/CPickRaySource.h"

namespace {}  // namespace

CDragTracker::CDragTracker(const MatrixList* startMatrices, const CSelectionOpContext& context,
                           CPickRaySource* view, const C3dVector& planeNormal, const C3dVector& startPoint,
                           int32_t mouseX, int32_t mouseY)
    : CMoveOp(startMatrices, context), point_(startPoint), normal_(planeNormal), view_(view) {
  previous_[0] = current_[0] = mouseX;
  previous_[1] = current_[1] = mouseY;
}

void CDragTracker::Track(int32_t mouseX, int32_t mouseY) {
  current_[0] = mouseX;
  current_[1] = mouseY;
  if (!view_) return;
  C3dVector origin, direction;
  view_->PixelToRay(mouseX, mouseY, origin, direction);
  const double facing = Dot(direction, normal_);
  if (facing == 0.0) return;
  // With origin (0, 0, 10), direction (0, 0, -1), normal (0, 0, 1) and point (0, 0, 0), t is -10 /
  // -1 = 10.
  const double t = Dot(point_ - origin, normal_) / facing;
  const C3dVector reached = origin + direction * t;
  rawStep_ = reached - point_;
  step = rawStep_;
  if (axisLock != kFree) {
    // A raw step of (3, 4, 0) has length 5; locked to x with the pointer moving left it becomes
    // (-5, 0, 0).
    const double length = std::sqrt(rawStep_.LengthSq());
    const double right = mouseX < previous_[0] ? -1.0 : 1.0;
    const double up = mouseY <= previous_[1] ? 1.0 : -1.0;  // screen y grows downward
    if (axisLock == kLockX)
      step = C3dVector(right * length, 0.0, 0.0);
    else if (axisLock == kLockY)
      step = C3dVector(0.0, up * length, 0.0);
    else
      step = C3dVector(0.0, 0.0, right * length);
  }
  // The plane point follows the ray even under a lock, so the next raw step starts at the
  // pointer's last hit.
  point_ = reached;
  move = move + step;
}

void CDragTracker::UpdateAxisLock() {
  const bool ctrl = CtrlHeld();
  const bool alt = AltHeld();
  axisLock = ctrl && alt ? kLockX : alt ? kLockY : ctrl ? kLockZ : kFree;
}

int32_t CDragTracker::Apply(const ObjectList& list) {
  const int32_t result = CSelectionOp::Apply(list);
  // Only after the whole list: the path slide measures from this pixel, and each object needs the
  // same travel.
  previous_[0] = current_[0];
  previous_[1] = current_[1];
  return result;
}

int32_t CDragTracker::ApplyToObject(C3dObject* object, const C3dMatrix& start) {
  if (!(object->Flags() & C3dObject::kOnPath)) return CMoveOp::ApplyToObject(object, start);
  auto* path = dynamic_cast<C3dPath*>(object->Parent());
  if (!path) {
    object->SetFlags(C3dObject::kOnPath, false);
    if (object->Tracks().GetTrack(C3dObject::kParamPathT))
      object->Tracks().DeleteTrack(C3dObject::kParamPathT);
    return kResultNotFound;
  }
  CObjectTransform& transform = object->Transform();
  if (CtrlHeld()) {
    C3dVector d;
    transform.InverseLocalToWorld().TransformVector(rawStep_, d);
    C3dMatrix& origin = transform.MutableOriginMatrix();
    origin.m[3][0] += d.x;
    origin.m[3][1] += d.y;
    origin.m[3][2] += d.z;
    object->SetPendingTransform(object->PendingTransform() | kPendingOrigin);
    return kResultOK;
  }
  transform.UpdateParams();
  // 40 pixels to the right give 40 * 0.005 = 0.2 along the path.
  return SlideAlongPath(object, path, float((current_[0] - previous_[0]) * kPathPerPixel));
}
