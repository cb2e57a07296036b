/*
 * Turns the selected objects as the pointer drags over a sphere centred on the tool's box. Draw
 * sets the radius, so before the first Draw it is 0 and a press misses. MouseDown saves the local
 * matrices and the first sphere point; each MouseDrag multiplies the turn between the last point
 * and the new one onto a running rotation, and applies that total to the saved matrices.
 */
#include "docwindow/tools/CTrackball.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "docwindow/CWireframeView.h"
#include "editing/CMatrixOp.h"
#include "math/CMath.h"
#include "scene/C3dObject.h"
#include "scene/CDocumentModel.h"

CTrackball::CTrackball(CDynArray<C3dObject*>& selection)
    : CViewTool(selection), startMatrices_(CDynParms(0, 32)) {
  rotation_.SetIdentity();
}

const std::array<C2Vector, CTrackball::kQuarterSteps + 1>& CTrackball::QuarterCircle() {
  static const std::array<C2Vector, kQuarterSteps + 1> table = [] {
    // Nine entries bound eight segments from 0 to a quarter turn, so index i + 1 stays inside the
    // table.
    std::array<C2Vector, kQuarterSteps + 1> out;
    const float step = float(std::numbers::pi / 16.0);
    float angle = 0.0f;
    for (C2Vector& v : out) {
      v = C2Vector(std::cos(angle), std::sin(angle));
      angle += step;
    }
    return out;
  }();
  return table;
}

C3dVector CTrackball::Centre() const { return (box.min + box.max) * 0.5; }

int32_t CTrackball::Draw(CWireframeView& view) {
  view.SetPenColor(kRingColor);
  const C3dVector size = box.max - box.min;
  // A longest side of 10 gives radius 8, which is 3 beyond the faces at 5.
  radius_ = float(0.8 * std::max({size.x, size.y, size.z}));
  const double r = radius_;
  const C3dVector c = Centre();
  const auto& q = QuarterCircle();
  // The four sign pairs mirror the quarter into a full circle: 32 segments for each ring.
  for (int32_t i = 0; i < kQuarterSteps; ++i)
    for (double sc : {1.0, -1.0})
      for (double ss : {1.0, -1.0}) {
        const double c0 = sc * r * q[i].x, s0 = ss * r * q[i].y;
        const double c1 = sc * r * q[i + 1].x, s1 = ss * r * q[i + 1].y;
        view.DrawLine(c + C3dVector(c0, s0, 0.0), c + C3dVector(c1, s1, 0.0), false);
        view.DrawLine(c + C3dVector(c0, 0.0, s0), c + C3dVector(c1, 0.0, s1), false);
        view.DrawLine(c + C3dVector(0.0, c0, s0), c + C3dVector(0.0, c1, s1), false);
      }
  return kResultOK;
}

bool CTrackball::HitSphere(CWireframeView& view, int32_t x, int32_t y, C3dVector& point) const {
  C3dVector o, d;
  view.PixelToRay(x, y, o, d);
  d = d * CMath::sqrtinv_(Dot(d, d));
  const C3dVector l = Centre() - o;
  // Distance along the unit ray to its point nearest the centre; h2 is the squared half chord
  // there. With radius 5 and the centre 10 straight ahead, tca is 10, h2 is 25 and the entry lies
  // at 5.
  const float tca = float(Dot(l, d));
  const float h2 = float(double(radius_) * radius_ - (Dot(l, l) - double(tca) * tca));
  // Written as a negated comparison, so a NaN also counts as a miss.
  if (!(h2 > 0.0f)) return false;
  const float t = tca - float(CMath::sqrt_(h2));
  point = o + d * double(t);
  return true;
}

C3dVector CTrackball::OutlinePoint(CWireframeView& view, int32_t x, int32_t y) const {
  C3dVector o, d;
  view.PixelToRay(x, y, o, d);
  d = d * CMath::sqrtinv_(Dot(d, d));
  const C3dVector s = Centre();
  C3dVector n(0.0, 0.0, 1.0);
  CDocumentModel* document = CDocumentModel::Current();
  if (C3dObject* camera = document ? document->CurrentViewCamera() : nullptr) {
    const C3dMatrix& world = camera->Transform().WorldMatrix();
    n = C3dVector(world.m[2][0], world.m[2][1], world.m[2][2]);
  }
  const double dn = Dot(d, n);
  if (dn == 0.0) return start_;  // a ray along the outline's plane meets it nowhere
  const C3dVector q = o + d * (Dot(s - o, n) / dn) - s;
  const double lengthSq = Dot(q, q);
  // A ray through the centre gives no direction to the outline, so the previous point stands.
  if (lengthSq == 0.0) return start_;
  return s + q * (double(radius_) * CMath::sqrtinv_(lengthSq));
}

int32_t CTrackball::MouseDown(CWireframeView& view, int32_t x, int32_t y) {
  CDynArray<C3dObject*>& selection = Selection();
  if (selection.Count() == 0) return kResultNotHandled;
  if (!HitSphere(view, x, y, start_)) return kResultNotHandled;
  firstStep_ = true;
  rotation_.SetIdentity();
  startMatrices_.Remove(0, startMatrices_.Count());
  for (uint32_t i = 0; i < selection.Count(); ++i) {
    CObjectTransform& transform = selection[i]->Transform();
    transform.Invalidate();
    const C3dMatrix start = transform.LocalMatrix();
    if (!startMatrices_.Append(&start, 1)) return kResultOutOfMemory;
  }
  // Set last, so running out of memory above does not start a drag.
  pressed_ = true;
  return kResultOK;
}

int32_t CTrackball::MouseDrag(CWireframeView& view, int32_t x, int32_t y) {
  if (!pressed_) return kResultNotHandled;
  C3dVector p;
  if (!HitSphere(view, x, y, p)) p = OutlinePoint(view, x, y);
  const C3dVector s = Centre();
  const C3dVector a = start_ - s, b = p - s;
  const C3dVector axis = Cross(a, b);
  const double la = Dot(a, a), lb = Dot(b, b);
  if (la == 0.0 || lb == 0.0) return kResultOK;
  const float cosine = float(Dot(a, b) * CMath::sqrtinv_(la) * CMath::sqrtinv_(lb));
  // Rounding can push the cosine slightly past 1, where acos would return NaN.
  const double angle = -std::acos(std::clamp(cosine, -1.0f, 1.0f));
  if (angle == 0.0) return kResultOK;
  C3dQuaternion q;
  q.SetAxisAngle(axis, angle);
  if (firstStep_) {
    rotation_ = q;
    firstStep_ = false;
  } else {
    rotation_ *= q;
  }
  // Working from the start matrices with the whole rotation keeps rounding from piling up in the
  // objects' transforms.
  CMatrixOp op(&startMatrices_);
  op.rotation = rotation_;
  op.Apply(Selection());
  // The next step measures its turn from here, not from the press.
  start_ = p;
  return kResultOK;
}

int32_t CTrackball::MouseUp(CWireframeView&, int32_t, int32_t) {
  if (!pressed_) return kResultNotHandled;
  pressed_ = false;
  return kResultOK;
}
