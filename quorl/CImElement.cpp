/*
 * Chooses which picture an element shows and blends it into a destination picture. An image set
 * directly overrides the set's current picture until SetIndex succeeds or SetPictures replaces the
 * set. Drawing and the opacity test both start from Image() and map canvas points to picture
 * points through PhLocation and the logical origin.
 */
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
  // A refused index returns before the override is dropped, so the element goes on showing the
  // same picture.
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
  // With the element's left at 100 and a logical origin x of 5, canvas x 110 reads picture column
  // 15.
  const int32_t x = canvas.x - r.left + logicalOrigin_.x, y = canvas.y - r.top + logicalOrigin_.y;
  if (x < 0 || y < 0 || x >= im->Width() || y >= im->Height()) return false;
  return CImVector(im->Pixel(x, y)).Alpha() >= threshold;
}

void CImElement::DrawSelf(CImage& dest, const QRect& area) {
  const CImage* im = Image();
  if (ImageProc() && im) {
    // The procedure gets a copy, so the stored picture keeps its pixels; on a non-zero answer the
    // unaltered picture is drawn.
    scratch_ = *im;
    if (ImageProc()(this, nullptr, scratch_) == 0) im = &scratch_;
  }
  if (!im || opacity_ <= 0) return;
  const QRect r = PhLocation();
  // Opacity 0.5 gives level 128, so a source alpha of 255 weighs 128 and an alpha of 128 weighs
  // 64.
  const int32_t level = int32_t(std::lround(opacity_ * 256));
  // The part of `area` both pictures cover, walked by rows: every redraw of a palette passes here.
  const int32_t dx = logicalOrigin_.x - r.left, dy = logicalOrigin_.y - r.top;
  // The picture's bounds in destination coordinates; clipping to them keeps y + dy and x + dx
  // inside the source.
  const QRect source{-dx, -dy, im->Width() - dx, im->Height() - dy};
  const QRect covered = QIntersect(QIntersect(area, dest.Bounds()), source);
  for (int32_t y = covered.top; y < covered.bottom; ++y) {
    const uint32_t* src = im->Pixels() + size_t(y + dy) * size_t(im->Width()) + (covered.left + dx);
    uint32_t* out = dest.Pixels() + size_t(y) * size_t(dest.Width()) + covered.left;
    for (int32_t x = 0; x < covered.Width(); ++x) {
      const CImVector s(src[x]);
      const int32_t weight = s.Alpha() * level / 255;
      if (weight == 0) continue;  // a clear pixel leaves the destination as it was
      if (weight == 256) {        // an opaque one replaces its colour
        out[x] = (out[x] & 0xFF000000u) | (src[x] & 0x00FFFFFFu);
        continue;
      }
      CImVector d(out[x]);
      d.BlendRGB_(weight, s);
      out[x] = d.v;
    }
  }
}
