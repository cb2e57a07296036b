// The motion path drawn as a ribbon: the frame it carries along the curve and the wireframe
// drawing of its rails and rungs.
#include <algorithm>
#include <cmath>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "quorl/CHolder.h"
#include "scene/C3dPath.h"
#include "ostrum/CContextBase.h"
#include "scene/CHandle.h"
#include "scene/CRealtimeViewBase.h"
#include "scene/CWireframeViewBase.h"
#include "scene/RealtimeDrawing.h"

namespace {

C3dQuaternion AxisRotation(int axis, double angle) {
  C3dQuaternion q;
  q.SetAxisRotation(axis, angle);
  return q;
}

C3dQuaternion Product(const C3dQuaternion& a, const C3dQuaternion& b) {
  C3dQuaternion q;
  q.SetProduct(a, b);
  return q;
}

}  // namespace

// When segment 0 cannot be prepared, drawingFrame_ keeps its old value.
void C3dPath::ResetDrawingFrame(float angle) {
  preparedSegment_ = -1;
  if (PrepareSegment(0) == kResultOK) drawingFrame_.SetAxisAngle(control_[1] - control_[0], angle);
  preparedSegment_ = -1;
}

// Turns the carried frame until its row 2 follows the curve's direction at u, and gives its row 0
// as the side towards which the rails are offset. Each result builds on the frame of the call
// before, so samples must come in path order, with their segment prepared. False means that no
// turn was made and no roll was added.
bool C3dPath::AdvanceDrawingFrame(float u, C3dVector& side, C3dQuaternion& frame) {
  const int32_t i = preparedSegment_;
  // At the path's start the frame passed in is replaced, so a walk begins from the prepared one.
  if (i == 0 && std::fabs(u) <= 1e-6f) frame = drawingFrame_;
  C3dMatrix m;
  m.SetRotation(frame);
  const C3dVector d = SegmentDirection(u);
  const C3dVector axis = Cross(m.Row(2), d);
  if (std::fabs(axis.x) <= 1e-10 && std::fabs(axis.y) <= 1e-10 && std::fabs(axis.z) <= 1e-10) {
    side = m.Row(0);
    return false;
  }
  // Rounding may carry the cosine of two unit vectors just past 1.
  const double angle = -std::acos(std::clamp(Dot(m.Row(2), d), -1.0, 1.0));
  // The angle can come out as 0 although the axis passed the test above: directions 1e-9 apart
  // have a cosine of 1 - 5e-19, which a double rounds to 1.
  if (std::fabs(angle) <= 1e-10) {
    side = m.Row(0);
    return false;
  }
  C3dQuaternion turn;
  turn.SetAxisAngle(axis, angle);
  frame *= turn;
  m.SetRotation(frame);
  C3dVector euler;
  m.GetEuler(euler);
  // The z angle is left out here and comes back through roll below, where the path's own roll is
  // added.
  frame = Product(AxisRotation(0, -euler.x), AxisRotation(1, -euler.y));
  double roll;
  // After the turn the frame already has the roll -euler.z. Inside a segment each call that gets
  // this far adds rollStep_ once: with 0.3 reached and a step of 0.1 the new roll is 0.4. The
  // total therefore depends on the number of samples. The start of a later segment adds nothing,
  // or every joint would gain an extra step.
  if (i == 0 && u == 0.0f) {
    roll = double(startRibbonRoll_) + double(startRoll_);
  } else if (std::fabs(u) <= 1e-6f) {
    // The roll reached at the segment's start stays.
    startRibbonRoll_ = float(-euler.z);
    roll = -euler.z;
  } else {
    roll = double(rollStep_) - euler.z;
  }
  frame = Product(AxisRotation(2, roll), frame);
  m.SetRotation(frame);
  side = m.Row(0);
  return true;
}

// With fewer than two knots there is no segment: drawingFrame_ is left alone, and the drawing
// loops make no pass either.
void C3dPath::PrepareDrawingFrame(const PathKnot* k, int32_t n) {
  if (n < 2) return;
  preparedSegment_ = -1;
  PrepareSegmentIn(k, n, 0);
  drawingFrame_.SetAxisAngle(control_[1] - control_[0], k[0].roll);
  preparedSegment_ = -1;  // the drawing walk prepares its own segments
}

bool C3dPath::DrawWireframe(CWireframeViewBase& view, int32_t, bool) {
  if (Flags() & kShowAsBox) return false;
  CKnotTable* table = Knots();
  if (!table) return false;
  CHolder hold(table);
  if (!hold.IsHeld()) return false;
  const int32_t n = int32_t(table->Count());
  const PathKnot* k = table->Items();
  PrepareDrawingFrame(k, n);
  const C3dMatrix& toView = view.CurrentMatrix();
  // A sample's point and its two rail points in world space.
  auto place = [&](const C3dVector& point, const C3dVector& side, C3dVector& at, C3dVector& offset) {
    C3dVector beside;
    toView.TransformPoint(point, at);
    // The side goes through the matrix as a second point, so that the subtraction cancels the
    // translation. The length is set afterwards, which keeps the ribbon's width under a scaling
    // matrix: a side that becomes (0, 3, 4) has the squared length 25 and is multiplied by
    // kRibbonHalfWidth / 5. A zero side stays zero.
    toView.TransformPoint(point + side, beside);
    const C3dVector dir = beside - at;
    const double lengthSq = Dot(dir, dir);
    offset = lengthSq > 0.0 ? dir * (kRibbonHalfWidth * CMath::sqrtinv_(lengthSq)) : dir;
  };
  const bool handles = (Flags() & kSelected) && view.DrawsHandles();
  auto drawKnotHandle = [&](int32_t i) {
    C3dVector world;
    toView.TransformPoint(k[i].Position(), world);
    const bool inFront = view.IsInFront(world);
    int32_t x = 0, y = 0;
    if (inFront) view.ProjectPoint(world, x, y);
    PlaceKnotHandle(i, world, inFront, x, y);
    if (CHandle* handle = GetPartHandles().At(uint32_t(i))) handle->Draw(view);
  };
  C3dQuaternion frame = drawingFrame_;
  bool rung = true;  // the rung toggle: a rung at every other sample
  for (int32_t i = 0; i + 1 < n; ++i) {
    PrepareSegmentIn(k, n, i);
    const bool lastSegment = i + 2 == n;
    if (handles) {
      drawKnotHandle(i);
      // Each segment draws the handle of its first knot, so the end knot is left to the last one:
      // with 4 knots, segment 2 draws knots 2 and 3.
      if (lastSegment) drawKnotHandle(i + 1);
    }
    C3dVector side;
    AdvanceDrawingFrame(0.0f, side, frame);
    C3dVector prev, prevOffset;
    place(k[i].Position(), side, prev, prevOffset);
    for (double u = kSampleStep;; u += kSampleStep) {
      // The segment's end is met exactly whatever the step: a step of 0.3 would give 0.3, 0.6, 0.9
      // and then 1.2, which is taken as 1.
      const bool lastSample = u > 1.0;
      const float at = lastSample ? 1.0f : float(u);
      const C3dVector point = EvaluateSegment(at);
      AdvanceDrawingFrame(at, side, frame);
      C3dVector cur, curOffset;
      place(point, side, cur, curOffset);
      view.DrawLine(prev + prevOffset, cur + curOffset, true);
      view.DrawLine(prev - prevOffset, cur - curOffset, true);
      if (rung) view.DrawLine(prev - prevOffset, prev + prevOffset, true);
      if (lastSegment) view.DrawLine(cur - curOffset, cur + curOffset, true);
      rung = !rung;
      prev = cur;
      prevOffset = curOffset;
      if (lastSample) break;
    }
  }
  if (view.DrawsHandles()) OriginHandle().Draw(view);
  return true;
}

// Takes the same samples as DrawWireframe, but hands the context points in the knots' own space.
bool C3dPath::DrawRealtime(CRealtimeViewBase& view) {
  auto* context = static_cast<CContextBase*>(RealtimeContext());
  if (!context || (Flags() & kShowAsBox)) return false;
  CKnotTable* table = Knots();
  if (!table) return false;
  CHolder hold(table);
  if (!hold.IsHeld()) return false;
  const int32_t n = int32_t(table->Count());
  const PathKnot* k = table->Items();
  PrepareDrawingFrame(k, n);
  ResetWireMaterial(*context);
  const CRGBAColor wire = RealtimeWireColor(*this);
  C3dObject* parent = Parent();
  if (parent) {
    view.CurrentMatrix() = parent->Transform().WorldMatrix();
  } else {
    view.CurrentMatrix().SetIdentity();
  }
  const CMatrix& model = context->ModelStack().Top();

  // The knots of a selected path are marked where they are in front of the view camera.
  if (Flags() & kSelected) {
    context->SetLineColor(blueC);
    for (int32_t i = 0; i < n; ++i) {
      float at[3] = {float(k[i].x), float(k[i].y), float(k[i].z)};
      // ApplyTo overwrites the array. The world point serves the front test and the projection,
      // while DrawPoint gets the untransformed knot.
      model.ApplyTo(at, 1);
      const C3dVector world(at[0], at[1], at[2]);
      const bool inFront = view.IsInFront(world);
      int32_t x = 0, y = 0;
      if (inFront) {
        view.ProjectPoint(world, x, y);
        context->DrawPoint(ToKernelPosition(k[i].Position()));
      }
      PlaceKnotHandle(i, world, inFront, x, y);
    }
  }
  context->SetLineColor(wire);

  auto offsetOf = [](const C3dVector& side) {
    const double lengthSq = Dot(side, side);
    // The width is set before any matrix is applied, not after it as in DrawWireframe.
    return lengthSq > 0.0 ? side * (kRibbonHalfWidth * CMath::sqrtinv_(lengthSq)) : side;
  };
  auto line = [context](const C3dVector& a, const C3dVector& b) {
    context->DrawLine(ToKernelPosition(a), ToKernelPosition(b));
  };
  C3dQuaternion frame = drawingFrame_;
  bool rung = true;
  for (int32_t i = 0; i + 1 < n; ++i) {
    PrepareSegmentIn(k, n, i);
    const bool lastSegment = i + 2 == n;
    C3dVector side;
    AdvanceDrawingFrame(0.0f, side, frame);
    C3dVector prev = k[i].Position();
    C3dVector prevOffset = offsetOf(side);
    for (double u = kSampleStep;; u += kSampleStep) {
      const bool lastSample = u > 1.0;
      const float at = lastSample ? 1.0f : float(u);
      const C3dVector cur = EvaluateSegment(at);
      AdvanceDrawingFrame(at, side, frame);
      const C3dVector curOffset = offsetOf(side);
      line(prev + prevOffset, cur + curOffset);
      line(prev - prevOffset, cur - curOffset);
      if (rung) line(prev - prevOffset, prev + prevOffset);
      if (lastSegment) line(cur - curOffset, cur + curOffset);
      rung = !rung;
      prev = cur;
      prevOffset = curOffset;
      if (lastSample) break;
    }
  }
  context->EndLines();
  return true;
}
