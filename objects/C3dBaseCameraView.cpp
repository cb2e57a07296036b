// What the camera gives the views and the renderer: its view parameters and the pick test of the
// aim line drawn last.
#include <cmath>
#include <cstdlib>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "math/CLinePen.h"
#include "objects/C3dBaseCamera.h"
#include "scene/CPreviewMesh.h"
#include "ostrum/CContextBase.h"
#include "scene/CDocumentModel.h"
#include "scene/CRealtimeViewBase.h"
#include "scene/CWireframeViewBase.h"
#include "scene/RealtimeDrawing.h"

namespace {

// A marker line in pixels: clipped, then drawn plain.
void MarkerLine(CLinePen& pen, float x0, float y0, float x1, float y1) {
  // ClipLine takes the ends by address, so the line drawn is the shortened one, and nothing is
  // drawn when it answers false.
  if (pen.ClipLine(&x0, &y0, &x1, &y1)) pen.DrawLine(x0, y0, x1, y1);
}

// The look-at point's marker at its pixel: a filled block, or a hollow one for a point below the
// ground while the view cues the ground.
void DrawLookAtMarker(CLinePen& pen, int32_t px, int32_t py, bool belowGround, bool groundCueing) {
  const uint32_t saved = pen.colour;
  pen.colour = C3dBaseCamera::kMarkerColor;
  // For a point at pixel (10, 20) these are the rows y = 18 and y = 23, from x = 9 to 12. They cap
  // the block above and below in both forms of the marker, so only the part between them differs.
  for (int32_t y : {py - 2, py + 3}) MarkerLine(pen, float(px - 1), float(y), float(px + 2), float(y));
  if (belowGround && groundCueing) {
    pen.colour = C3dBaseCamera::kHollowMarkerColor;
    for (int32_t x : {px - 2, px + 3}) MarkerLine(pen, float(x), float(py - 1), float(x), float(py + 2));
  } else {
    // The four rows between the caps, each one pixel wider at both ends: for (10, 20), y = 19 to
    // 22 from x = 8 to 13.
    for (int32_t y : {py + 2, py + 1, py, py - 1})
      MarkerLine(pen, float(px - 2), float(y), float(px + 3), float(y));
  }
  pen.colour = saved;
}

}  // namespace

// The axes come from the world matrix alone, so the result does not depend on the position. The
// height must not be zero, because the aspect divides by it; ViewPyramid turns such sizes away
// before calling.
void C3dBaseCamera::GetViewParameters(const C3dVector&, C3dVector& right, C3dVector& up, C3dVector& forward,
                                      double& focal, float film[2], float offset[2], int32_t width,
                                      int32_t height) {
  const double a = filmScale_ * kFilmHeight;
  const double aspect = double(width) / double(height);
  // Focal distance comes from this width, before zoom, so zooming changes the film and not the
  // focal distance. With film scale 1, factor 1 and an 800 x 600 view it is 1.333e-5, and the
  // default 60 degrees gives a focal distance of about 1.497e-5. A horizontal zoom of 2 then
  // doubles only the film width.
  const double unzoomedWidth = a * aspect * filmWidthFactor_;
  const double filmHeight = a * zoomY_;
  const double filmWidth = unzoomedWidth * zoomX_;
  // The unzoomed horizontal field of view is 0.8 times the stored one.
  focal = 0.5 * unzoomedWidth / std::tan(0.4 * fieldOfView_);
  const C3dMatrix& world = Transform().WorldMatrix();
  up = C3dVector(world.m[1][0], world.m[1][1], world.m[1][2]);
  forward = C3dVector(world.m[2][0], world.m[2][1], world.m[2][2]);
  // The right axis is built from the other two rather than read from row 0, so it stays
  // perpendicular to both even when the matrix is sheared. Scaling in the matrix is removed by the
  // normalising below.
  right = Cross(up, forward);
  up = up * CMath::sqrtinv_(Dot(up, up));
  forward = forward * CMath::sqrtinv_(Dot(forward, forward));
  right = right * CMath::sqrtinv_(Dot(right, right));
  film[0] = float(filmWidth);
  film[1] = float(filmHeight);
  // Pan is a fraction of the zoomed film: 0.5 shifts by half the film width at whatever zoom is
  // set.
  offset[0] = float(panX_ * filmWidth);
  offset[1] = float(panY_ * filmHeight);
}

bool C3dBaseCamera::HitTestAimLine(int32_t x, int32_t y) const {
  // Widened to 64 bits because the products below can pass 32 bits with large pixel coordinates.
  const int64_t x1 = aimStart_[0], y1 = aimStart_[1], x2 = aimEnd_[0], y2 = aimEnd_[1];
  const int64_t px = x, py = y;
  // A vertical line is handled first because the slope below divides by x2 - x1. The strict
  // comparison accepts distances of 0, 1 and 2 pixels.
  if (x2 == x1) return std::llabs(px - x1) < 3 && py >= std::min(y1, y2) && py <= std::max(y1, y2);
  if (px < std::min(x1, x2) || px > std::max(x1, x2)) return false;
  if (y2 == y1) return std::llabs(py - y1) < 3;
  // A steep line is measured sideways and a flat one up and down, which keeps the divisor the
  // larger difference. For a line from (0, 0) to (10, 100) and a press at (7, 50), lineX is 5 and
  // the distance 2, a hit.
  if (std::llabs(x2 - x1) < std::llabs(y2 - y1)) {
    const int64_t lineX = x1 + (py - y1) * (x2 - x1) / (y2 - y1);
    return std::llabs(lineX - px) < 3;
  }
  const int64_t lineY = y1 + (px - x1) * (y2 - y1) / (x2 - x1);
  return std::llabs(lineY - py) < 3;
}

bool C3dBaseCamera::DrawWireframe(CWireframeViewBase& view, int32_t, bool) {
  if (!shown_) return true;
  const uint32_t savedColor = view.PerspectiveLineColor();
  view.SetPerspectiveLineColor(0x000000);
  CObjectTransform& transform = Transform();
  const C3dVector origin(0.0, 0.0, 0.0);
  // The lines start at the camera's own origin, so world points have to be brought into its object
  // space first.
  auto toObject = [&](const C3dVector& world) {
    C3dVector local;
    return transform.InverseWorldMatrix().TransformPoint(world, local);
  };

  // The aim line, or the line to what the camera looks at.
  if (hasLookAtPoint_) {
    view.DrawLine(origin, toObject(lookAtPoint_), false);
    if (view.IsInFront(lookAtPoint_) && !view.NoOverlay()) {
      int32_t px = 0, py = 0;
      view.ProjectPoint(lookAtPoint_, px, py);
      if (CLinePen* pen = view.LinePen())
        DrawLookAtMarker(*pen, px, py, lookAtPoint_.y < 0.0, view.GroundCueing());
      // The stored end is the left end of the marker's top row, not the projected point itself.
      aimEnd_[0] = px - 1;
      aimEnd_[1] = py - 2;
    }
  } else if (C3dObject* target = TrackTarget()) {
    const C3dMatrix& pivot = target->Transform().LocalToWorld();
    view.DrawLine(origin, toObject(C3dVector(pivot.m[3][0], pivot.m[3][1], pivot.m[3][2])), false);
  } else {
    view.DrawLine(origin, C3dVector(0.0, 0.0, 2.0), false);
    if (!view.NoOverlay()) {
      C3dVector ahead, aim;
      transform.WorldMatrix().TransformPoint(C3dVector(0.0, 0.0, 1.0), ahead);
      transform.WorldMatrix().TransformPoint(C3dVector(0.0, 0.0, 2.0), aim);
      // The pixels kept for HitTestAimLine cover only the stretch from one to two units ahead, the
      // part beyond the body's base at z = 1.
      view.ProjectPoint(ahead, aimStart_[0], aimStart_[1]);
      view.ProjectPoint(aim, aimEnd_[0], aimEnd_[1]);
    }
  }

  C3dVector apex, corners[4];
  if (showViewPyramid_ && ViewPyramid(apex, corners)) {
    view.SetPerspectiveLineColor(kPyramidColor);
    CLinePen* pen = view.LinePen();
    if (pen) pen->dashMask = 1;  // dotted
    for (const C3dVector& corner : corners) view.DrawLine(apex, corner, false);
    for (int c = 0; c < 4; ++c) view.DrawLine(corners[c], corners[(c + 1) % 4], false);
    // Cleared before the body is drawn, or its edges would come out dotted too.
    if (pen) pen->dashMask = 0;
  }

  const bool drawn = DrawPreviewMesh(PreviewMesh(), view);
  view.SetPerspectiveLineColor(savedColor);
  return drawn;
}

// The pyramid shows this camera's own view (its eye and axes), for the document view's size.
bool C3dBaseCamera::ViewPyramid(C3dVector& apex, C3dVector corners[4]) {
  const CDocumentModel* document = Document();
  if (!document || document->ViewWidth() <= 0 || document->ViewHeight() <= 0) return false;
  CObjectTransform& transform = Transform();
  const C3dMatrix& world = transform.WorldMatrix();
  const C3dVector eye(world.m[3][0], world.m[3][1], world.m[3][2]);
  C3dVector r, u, f;
  double focal = 0.0;
  float film[2], offset[2];
  GetViewParameters(eye, r, u, f, focal, film, offset, document->ViewWidth(), document->ViewHeight());
  const double hw = film[0] * 0.5, hh = film[1] * 0.5;
  // The apex lies one focal distance behind the eye, which puts the film plane through the eye
  // itself.
  transform.InverseWorldMatrix().TransformPoint(eye - f * focal, apex);
  const C3dVector centre = f * focal - r * double(offset[0]) + u * double(offset[1]);
  // The signs go round the rectangle in order, so joining each corner to the next, modulo 4, gives
  // the outline and no diagonals.
  const double signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  for (int c = 0; c < 4; ++c) {
    C3dVector d = centre + r * (signs[c][0] * hw) + u * (signs[c][1] * hh);
    // The film is only about 1e-5 across, so each edge is stretched along its direction to
    // kPyramidLength; the length drawn does not depend on film size or zoom.
    d = d * (kPyramidLength * CMath::sqrtinv_(Dot(d, d)));
    C3dVector local;
    world.TransformNormal(local, d);
    corners[c] = apex + local;
  }
  return true;
}

bool C3dBaseCamera::DrawRealtime(CRealtimeViewBase& view) {
  auto* context = static_cast<CContextBase*>(RealtimeContext());
  if (!context) return false;
  ResetWireMaterial(*context);
  if (!shown_) return true;
  CObjectTransform& transform = Transform();
  CTStack& model = context->ModelStack();
  // Remembered so that the stack is popped only if the push succeeded. Load then replaces the top
  // matrix, and everything below is given in object space.
  const bool pushed = model.Push();
  model.Load(ToKernelMatrix(transform.WorldMatrix()));
  const CPosition origin{0.0f, 0.0f, 0.0f};
  auto toObject = [&](const C3dVector& world) {
    C3dVector local;
    return transform.InverseWorldMatrix().TransformPoint(world, local);
  };

  context->SetLineColor(blackC);
  if (hasLookAtPoint_) {
    const C3dVector local = toObject(lookAtPoint_);
    context->DrawLine(origin, ToKernelPosition(local));
    if (view.IsInFront(lookAtPoint_)) {
      context->SetLineColor(redC);
      context->DrawPoint(ToKernelPosition(local));
      context->SetLineColor(blackC);
      int32_t px = 0, py = 0;
      view.ProjectPoint(lookAtPoint_, px, py);
      aimEnd_[0] = px - 1;
      aimEnd_[1] = py - 2;
    }
  } else if (C3dObject* target = TrackTarget()) {
    const C3dMatrix& pivot = target->Transform().LocalToWorld();
    context->DrawLine(origin,
                      ToKernelPosition(toObject(C3dVector(pivot.m[3][0], pivot.m[3][1], pivot.m[3][2]))));
  } else {
    context->DrawLine(origin, CPosition{0.0f, 0.0f, 2.0f});
    C3dVector ahead, aim;
    transform.WorldMatrix().TransformPoint(C3dVector(0.0, 0.0, 1.0), ahead);
    transform.WorldMatrix().TransformPoint(C3dVector(0.0, 0.0, 2.0), aim);
    view.ProjectPoint(ahead, aimStart_[0], aimStart_[1]);
    view.ProjectPoint(aim, aimEnd_[0], aimEnd_[1]);
  }

  C3dVector apex, corners[4];
  if (showViewPyramid_ && ViewPyramid(apex, corners)) {
    context->SetLineStipple(1, kPyramidStipple);
    // The same grey as kPyramidColor: 0x44 is 68, and 68 / 255 is 0.2667.
    context->SetLineColor(CRGBAColor{0.26666668f, 0.26666668f, 0.26666668f, 1.0f});
    for (const C3dVector& corner : corners)
      context->DrawLine(ToKernelPosition(apex), ToKernelPosition(corner));
    for (int c = 0; c < 4; ++c)
      context->DrawLine(ToKernelPosition(corners[c]), ToKernelPosition(corners[(c + 1) % 4]));
    // A pattern with all bits set makes lines solid again for the body.
    context->SetLineStipple(1, 0xFFFF);
  }

  bool drawn = false;
  // A camera shown as a box skips its body and answers false, although its aim line and pyramid
  // have been drawn. Otherwise the answer is true even without a mesh.
  if (!(Flags() & kShowAsBox)) {
    context->SetLineColor(RealtimeWireColor(*this));
    if (const CPreviewMesh* mesh = PreviewMesh()) {
      const CPreviewVertexTable& vertices = mesh->Vertices();
      const CPreviewEdgeTable& edges = mesh->Edges();
      for (uint32_t i = 0; i < edges.Count(); ++i) {
        const CPreviewEdge& e = edges[i];
        // An edge naming a vertex outside the table is skipped rather than read out of range.
        if (e.first >= vertices.Count() || e.second >= vertices.Count()) continue;
        context->DrawLine(ToKernelPosition(vertices[e.first]), ToKernelPosition(vertices[e.second]));
      }
    }
    drawn = true;
  }
  // The lines are ended while the camera's matrix is still on the stack; the pop comes after.
  context->EndLines();
  if (pushed) model.Pop();
  return drawn;
}
