#include "ostrum/CFrustum.h"

#include <cmath>

#include "ostrum/CContextBase.h"

bool CFrustum::ApplyFrustum() {
  const int32_t w = rect_.Width(), h = rect_.Height();
  if (w < 1 || h < 1) return false;
  // A view angle of 0 or pi and more, or planes out of order, have no projection.
  if (!(angle_ > 0.0f && angle_ < 3.1415926f) || !(near_ > 0.0f) || !(far_ > near_)) return false;
  if (!context_.Resize(w, h)) return false;
  matrix_ = CMatrix::Perspective(angle_, float(w) / float(h), near_, far_);
  return true;
}
