// The wireframe view's line drawing: the ground cut, the shadow flattening, the depth cue, the
// near plane, projection and the pen; and the horizon.
#include <cmath>

#include "docwindow/CWireframeView.h"

namespace {

// Moves p along p-q to where the coordinate picked by `along` reaches `level`.
template <class Along>
void CutAt(C3dVector& p, const C3dVector& q, double level, Along along) {
  const double t = (level - along(p)) / (along(q) - along(p));
  const C3dVector cut = p + (q - p) * t;
  p = cut;
}

// Each channel of base moved by t / 256 of the way to target (arithmetic shift); top byte 0.
uint32_t DepthCued(uint32_t base, uint32_t target, int32_t t) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t b = int32_t((base >> shift) & 0xFF), g = int32_t((target >> shift) & 0xFF);
    const int32_t c = b + (((g - b) * t) >> 8);
    out |= uint32_t(c & 0xFF) << shift;
  }
  return out;
}

}  // namespace

void CWireframeView::DrawLine(const C3dVector& a, const C3dVector& b, bool inWorld) {
  if (!DestinationReady()) return;
  C3dVector p = a, q = b;
  if (!inWorld) {
    CurrentMatrix().TransformPoint(a, p);
    CurrentMatrix().TransformPoint(b, q);
  }
  if (hideUnderground_) {
    const bool pBelow = p.y < kGroundCut, qBelow = q.y < kGroundCut;
    if (pBelow && qBelow) return;
    auto y = [](const C3dVector& v) { return v.y; };
    if (pBelow) {
      CutAt(p, q, kGroundCut, y);
      p.y = kGroundCut;
    } else if (qBelow) {
      CutAt(q, p, kGroundCut, y);
      q.y = kGroundCut;
    }
  }
  if (shadowPass_) p.y = q.y = 0.0;
  currentWorldToCamera_.TransformPoint(p, p);
  currentWorldToCamera_.TransformPoint(q, q);

  const uint32_t base = shadowPass_ ? shadowColor_ : PenColor();
  uint32_t colour = base & 0xFFFFFF;
  if (depthCue_) {
    const float t = (float((p.z + q.z) / 2.0) - depthCueNear_) * depthCueScale_ * 256.0f;
    const int32_t level = !(t > 0.0f) ? 0 : t >= 256.0f ? 256 : int32_t(t);
    colour = DepthCued(base, backgroundColor_, level);
  }
  pen_.colour = colour;

  auto z = [](const C3dVector& v) { return v.z; };
  const bool pNear = p.z < kNearPlane, qNear = q.z < kNearPlane;
  if (pNear && qNear) return;
  if (pNear) {
    CutAt(p, q, kNearPlane, z);
    p.z = kNearPlane;
  } else if (qNear) {
    CutAt(q, p, kNearPlane, z);
    q.z = kNearPlane;
  }
  float x0, y0, x1, y1;
  Project(p, x0, y0);
  Project(q, x1, y1);
  DrawPixelSegment(x0, y0, x1, y1);
}

void CWireframeView::DrawPixelSegment(float x0, float y0, float x1, float y1) {
  // A NaN would pass every clip comparison; nothing sensible can be drawn from it.
  if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1)) return;
  if (!pen_.ClipLine(&x0, &y0, &x1, &y1)) return;
  if (antialiased_)
    pen_.DrawLineAA(x0, y0, x1, y1);
  else
    pen_.DrawLine(x0, y0, x1, y1);
}

void CWireframeView::DrawHorizon() {
  // The horizon joins the pixels whose view rays are horizontal: with a = forward.y, b = right.y
  // and c = up.y, a pixel dx right of and dy above the centre looks along k a + dx b + dy c = 0.
  const double a = forward_.y, b = right_.y, c = up_.y;
  if (std::fabs(c) < 1e-10 || planeWidth_ == 0.0f) return;
  const double k = focal_ * width_ * inversePlaneWidth_;  // focal length in pixels
  const int32_t halfW = width_ / 2, halfH = height_ / 2;
  // Pan moves the view centre; the horizon moves with it.
  auto rowAt = [&](double x) {
    const double dx = x - halfW - panPixelsX_;
    return halfH + (k * a + dx * b) / c + panPixelsY_;
  };
  const double y0 = rowAt(0.0), y1 = rowAt(double(width_));
  // Beyond the float range the line is nowhere near the view.
  if (!(std::fabs(y0) < 1e9) || !(std::fabs(y1) < 1e9)) return;
  pen_.colour = kHorizonColor;
  DrawPixelSegment(0.0f, float(int32_t(y0)), float(width_), float(int32_t(y1)));
}
