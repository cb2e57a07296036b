#include "quorl/CImElement.h"

#include "quorl/QuorlResults.h"

#include <algorithm>
#include <cmath>

void CImElement::SetPictures(const CIxImage& set, bool redraw) {
  set_ = set;
  shown_.reset();
  if (redraw) Invalidated();
}

void CImElement::SetImage(const CImage& image, bool redraw) {
  shown_ = std::make_unique<CImage>(image);
  if (redraw) Invalidated();
}

int32_t CImElement::SetIndex(int32_t index, bool redraw) {
  const int32_t err = set_.SetIndex(index);
  if (err) return err;
  shown_.reset();
  if (redraw) Invalidated();
  return kResultOK;
}

const CImage* CImElement::Image() const { return shown_ ? shown_.get() : set_.Image(); }

void CImElement::SetImOpacity(double opacity, bool redraw) {
  opacity_ = std::clamp(opacity, 0.0, 1.0);
  if (redraw) Invalidated();
}

void CImElement::SetImLogicalOrigin(QPoint origin, bool redraw) {
  logicalOrigin_ = origin;
  if (redraw) Invalidated();
}

bool CImElement::TestOpacity(QPoint canvas, int32_t threshold) const {
  const CImage* im = Image();
  const QRect r = PhLocation();
  if (!im || !QContains(r, canvas)) return false;
  const int32_t x = canvas.x - r.left + logicalOrigin_.x, y = canvas.y - r.top + logicalOrigin_.y;
  if (x < 0 || y < 0 || x >= im->Width() || y >= im->Height()) return false;
  return CImVector(im->Pixel(x, y)).Alpha() >= threshold;
}

void CImElement::DrawSelf(CImage& dest, const QRect& area) {
  const CImage* im = Image();
  if (ImageProc() && im) {
    scratch_ = *im;
    if (ImageProc()(this, nullptr, scratch_) == 0) im = &scratch_;
  }
  if (!im || opacity_ <= 0) return;
  const QRect r = PhLocation();
  const int32_t level = int32_t(std::lround(opacity_ * 256));
  for (int32_t y = area.top; y < area.bottom; ++y) {
    const int32_t sy = y - r.top + logicalOrigin_.y;
    if (sy < 0 || sy >= im->Height()) continue;
    for (int32_t x = area.left; x < area.right; ++x) {
      const int32_t sx = x - r.left + logicalOrigin_.x;
      if (sx < 0 || sx >= im->Width()) continue;
      const CImVector src(im->Pixel(sx, sy));
      CImVector d(dest.Pixel(x, y));
      d.BlendRGB_(src.Alpha() * level / 255, src);
      dest.SetPixel(x, y, d.v);
    }
  }
}
