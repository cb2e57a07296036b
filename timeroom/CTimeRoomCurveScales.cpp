// The two scales beside the curve area: the curve track's input times along the top (248 pixels
// for its duration) and its output times along the right (139 pixels).
#include <cmath>
#include <cstdio>

#include "quorl/QuorlResults.h"
#include "scene/animation/CAnimTrack.h"
#include "timeroom/CTimeRoom.h"

namespace {
// Paints tick marks and time labels into two narrow elements. Both draw procedures take the same
// steps: find the room, clip to the element and the image, ask CurveScaleSpan for the curve row's
// start and duration, draw the ticks pixel by pixel, then hand formatted times to DrawScaleLabel.
// Tick lengths repeat every four, and a label step equals four tick steps, so the labels keep pace
// with the 5-pixel ticks.
constexpr int32_t kScaleTickLengths[4] = {5, 2, 4, 2};
constexpr double kTopTickStep = 10.333333, kTopTickStart = 7.0, kTopTickEnd = 255.0;
constexpr double kTopLabelStep = 41.333332, kTopPerPixel = 1.0 / 248.0;
constexpr double kRightTickStep = 8.6875, kRightTickStart = 143.0;
constexpr double kRightLabelStep = 34.75, kRightPerPixel = 1.0 / 139.0;
constexpr int32_t kRightLabelLeft = 6, kLabelRise = 8;

void ScalePixel(CImage& dest, const QRect& clip, int32_t x, int32_t y, uint32_t ink) {
  // Right and bottom are exclusive. The callers' clip already lies within the image bounds, so
  // this test also keeps SetPixel inside them.
  if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) dest.SetPixel(x, y, ink);
}
}  // namespace

bool CTimeRoom::CurveScaleSpan(double& start, double& duration) const {
  start = duration = 0.0;
  if (!CurveRow_ || !CurveRow_->track) return false;
  start = CurveRow_->track->StartTime();
  duration = CurveRow_->track->Duration();
  return true;
}

void CTimeRoom::DrawScaleLabel(CImage& dest, const char* label, QPoint topLeft, const QRect& box,
                               const QRect& clip) const {
  const QRect size = CurveScaleStyle_.Bounds(label);
  // A label that would be cut at the scale's edge is left out rather than shown in part.
  if (topLeft.x + size.Width() > box.right) return;
  CurveScaleStyle_.Draw(dest, label,
                        {topLeft.x, topLeft.y, topLeft.x + size.Width(), topLeft.y + size.Height()}, clip);
}

int32_t CTimeRoom::DrawCurveScaleTop(CElement* element, CImage& dest, const QRect& area) {
  CTimeRoom* room = Of(element);
  if (!room || !dest.IsValid()) return kResultOK;
  const QRect box = element->PhLocation();
  const QRect clip = QIntersect(QIntersect(area, box), dest.Bounds());
  if (QIsEmpty(clip)) return kResultOK;
  const uint32_t ink = room->CurveScaleStyle_.color;
  double s = 0.0, d = 0.0;
  // Without a curve track there are no times to label: the ticks alone.
  const bool labelled = room->CurveScaleSpan(s, d);
  for (int32_t k = 0;; ++k) {
    // Multiplying by k rather than adding up steps avoids drift: k = 24 gives 254.999992, which
    // rounds to 255 and is still drawn, and k = 25 ends the loop.
    const int32_t x = int32_t(std::lround(kTopTickStart + k * kTopTickStep));
    if (x > kTopTickEnd) break;
    for (int32_t i = 0; i < kScaleTickLengths[k % 4]; ++i)
      ScalePixel(dest, clip, box.left + x, box.bottom - 1 - i, ink);
  }
  char label[32];
  for (double x = 1.0; labelled && x < box.Width(); x += kTopLabelStep) {
    // x starts at 1, so the first label reads the start time and the next, 41.33 pixels on, adds a
    // sixth of the duration: with s = 2 and d = 12 they read 2.0 and 4.0.
    std::snprintf(label, sizeof label, "%.1f", (x - 1.0) * d * kTopPerPixel + s);
    room->DrawScaleLabel(dest, label, {box.left + int32_t(x), box.top}, box, clip);
  }
  return kResultOK;
}

int32_t CTimeRoom::DrawCurveScaleRight(CElement* element, CImage& dest, const QRect& area) {
  CTimeRoom* room = Of(element);
  if (!room || !dest.IsValid()) return kResultOK;
  const QRect box = element->PhLocation();
  const QRect clip = QIntersect(QIntersect(area, box), dest.Bounds());
  if (QIsEmpty(clip)) return kResultOK;
  const uint32_t ink = room->CurveScaleStyle_.color;
  double s = 0.0, d = 0.0;
  const bool labelled = room->CurveScaleSpan(s, d);
  for (int32_t k = 0;; ++k) {
    // Ticks climb from 143: k = 16 gives 4, and k = 17 gives -5, which ends the loop.
    const int32_t y = int32_t(std::lround(kRightTickStart - k * kRightTickStep));
    if (y < 0) break;
    for (int32_t i = 0; i < kScaleTickLengths[k % 4]; ++i)
      ScalePixel(dest, clip, box.left + i, box.top + y, ink);
  }
  char label[32];
  const int32_t height = box.Height();
  for (double y = height - kLabelRise; labelled && y >= 0.0; y -= kRightLabelStep) {
    // The lowest label reads s, and each one above adds d / 4, because 34.75 is a quarter of 139.
    std::snprintf(label, sizeof label, "%.1f", (height - y - kLabelRise) * d * kRightPerPixel + s);
    room->DrawScaleLabel(dest, label, {box.left + kRightLabelLeft, box.top + int32_t(y)}, box, clip);
  }
  return kResultOK;
}
