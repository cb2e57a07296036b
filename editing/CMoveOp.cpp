/*
 * Moves one object per call along a route chosen by its flags: a slide on its path, a shift of its
 * origin matrix, or a new local translation. The last is worked out from the start matrix, so
 * repeating a call with the same drag gives the same place. The origin and ribbon routes add the
 * latest step, so each call moves them further.
 */
#include "editing/CMoveOp.h"

#include "scene/C3dObject.h"
#include "scene/C3dPath.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CPointTrack.h"
#include "scene/animation/CTimeContext.h"

namespace {

C3dVector InParentSpace(const C3dObject* object, const C3dVector& v) {
  C3dObject* parent = object->Parent();
  if (!parent) return v;
  C3dVector out;
  // World space goes back through the parent's inverse matrix; without a parent, local and world
  // space are the same.
  parent->Transform().InverseLocalToWorld().TransformVector(v, out);
  return out;
}

void AddToTranslation(C3dMatrix& m, const C3dVector& d) {
  m.m[3][0] += d.x;
  m.m[3][1] += d.y;
  m.m[3][2] += d.z;
}

}  // namespace

int32_t CMoveOp::SlideOnPath(C3dObject* object) {
  auto* path = dynamic_cast<C3dPath*>(object->Parent());
  if (!path) return kResultNotFound;
  object->Transform().UpdateParams();
  // A slide amount of 2 gives 2 * 0.05 = 0.1 path positions.
  return SlideAlongPath(object, path, float(amount * kSlideScale));
}

int32_t CMoveOp::SlideAlongPath(C3dObject* object, C3dPath* path, float slide) {
  CObjectTransform& transform = object->Transform();
  float t = object->PathPosition() + slide;
  CSplinePoint point;
  // The path answers before the new position is stored, so an error here leaves the object where
  // it was.
  if (const int32_t error = path->GetPositionAt(t, point)) return error;
  object->SetPathPosition(t);
  CTransformParams& params = transform.ObjectParams();
  params.position.SetPosition(point.Position());
  if (object->Flags() & C3dObject::kAlignToTrajectory) {
    C3dQuaternion frame;
    if (const int32_t error = path->GetFrameAt(t, frame, true)) return error;
    // Assigning the path's frame replaces the whole orientation, so the object's own spin count is
    // copied into it first.
    frame.spins = params.orientation.spins;
    params.orientation = frame;
  }
  transform.LastStep().move = C3dVector(slide, 0.0, 0.0);
  transform.UpdateMatrix();
  object->SetPendingTransform(object->PendingTransform() | kPendingPathPosition);
  return kResultOK;
}

int32_t CMoveOp::ApplyToObject(C3dObject* object, const C3dMatrix& start) {
  const uint32_t flags = object->Flags();
  const bool onPath = (flags & C3dObject::kOnPath) != 0;
  const bool throughOrigin = onPath || (flags & C3dObject::kCameraMode);
  CObjectTransform& transform = object->Transform();
  C3dVector d;
  if (throughOrigin) {
    object->SetPendingTransform(object->PendingTransform() | kPendingOrigin);
    if (onPath && !CtrlHeld()) return SlideOnPath(object);
    transform.InverseLocalToWorld().TransformVector(step, d);
  } else {
    d = InParentSpace(object, move);
  }

  const bool ribbon = object->RibbonHit();
  const bool autoKey = AutoKey();
  // An object picked on its ribbon stays put itself unless auto key is on; then both it and its
  // trajectory move.
  if (!ribbon || autoKey) {
    if (throughOrigin) {
      AddToTranslation(transform.MutableOriginMatrix(), d);
    } else {
      // The current matrix supplies rotation and scale, and only the translation is replaced: a
      // start x of 3 with a drag of 2 gives 5, however many calls came before.
      C3dMatrix local = transform.LocalMatrix();
      local.m[3][0] = start.m[3][0] + d.x;
      local.m[3][1] = start.m[3][1] + d.y;
      local.m[3][2] = start.m[3][2] + d.z;
      transform.SetLocalMatrix(local);
    }
  }
  if (ribbon) {
    // The whole trajectory follows the latest step.
    if (auto* track = dynamic_cast<CPointTrack*>(object->Tracks().GetTrack(kPositionParameter))) {
      // The keys already hold the earlier steps, so only the latest is added. After two steps of
      // 1, adding the total drag each time would shift them by 1 + 2 = 3 instead of 2.
      const C3dVector shift = InParentSpace(object, step);
      for (int32_t i = 0; i < track->KeyCount(); ++i) {
        CSplinePoint& p = static_cast<CPointKey*>(track->Key(i))->value;
        p.x += shift.x;
        p.y += shift.y;
        p.z += shift.z;
      }
    }
  } else if (autoKey) {
    if (const int32_t error = KeyParameter(object, kPositionParameter)) return error;
  }
  transform.LastStep().move = move;
  transform.Invalidate();
  return kResultOK;
}
