// The pixel span of a row's key strip (where its background is drawn) and the order of a strip's
// key markers by time.
#include <algorithm>
#include <cmath>
#include <vector>

#include "quorl/CCanvas.h"
#include "quorl/QuorlResults.h"
#include "timeroom/CTimeRoom.h"

namespace {
// The strip's own x0..x1 band (both ends drawn) over its full height, redrawn.
void InvalidateRoomStripBand(CElement* strip, int32_t a, int32_t b) {
  CCanvas* canvas = strip->Canvas();
  if (!canvas) return;
  const QRect r = strip->PhLocation();
  // From the strip's own coordinates to the canvas: add the strip's left edge, take off its
  // scroll. With the edge at 100 and an origin of 40, ends 60 and 50 give 110 up to 121, the right
  // side one further because the end pixel is drawn too.
  const int32_t left = r.left + std::min(a, b) - strip->Origin().x;
  const int32_t right = r.left + std::max(a, b) + 1 - strip->Origin().x;
  const QRect band = QIntersect({left, r.top, right, r.bottom}, r);
  if (!QIsEmpty(band)) canvas->Invalidate(&band);
}
}  // namespace

// The span lives in the strip's user data 0 and 1. With partial set, a moved end redraws just the
// band between its old and new place; if neither end moved, invalidate redraws the whole strip.
void CTimeRoom::SetStripSpan(CElement* strip, int32_t x0, int32_t x1, bool partial, bool invalidate) {
  if (!strip) return;
  const int32_t old0 = int32_t(strip->UserData(0)), old1 = int32_t(strip->UserData(1));
  const bool moved0 = old0 != x0, moved1 = old1 != x1;
  if (moved0) strip->SetUserData(0, x0);
  if (moved1) strip->SetUserData(1, x1);
  if ((moved0 || moved1) && partial) {
    if (!invalidate) return;
    if (moved0) InvalidateRoomStripBand(strip, old0, x0);
    if (moved1) InvalidateRoomStripBand(strip, old1, x1);
  } else if (invalidate) {
    strip->Invalidated();
  }
}

int32_t CTimeRoom::FitStripSpan(CElement* element, bool partial, bool invalidate) {
  if (!element) return kResultOK;
  // Starts from the empty span, which stays in force when no child is shown.
  int32_t x0 = kEmptySpanStart, x1 = kEmptySpanEnd;
  for (const CElement* child : element->Descendency()) {
    if (!child || !child->IsShown()) continue;
    const QRect r = child->Location();
    x0 = std::min(x0, r.left);
    x1 = std::max(x1, r.right);
  }
  SetStripSpan(element, x0, x1, partial, invalidate);
  return kResultOK;
}

// Equality within a tolerance doesn't carry over: a may equal b and b equal c while a is before c.
// That rules this out as an order for std::sort.
int32_t CTimeRoom::CompareMarkerTimes(const CElement* a, const CElement* b) {
  const float ta = MarkerTime(a), tb = MarkerTime(b);
  if (std::fabs(double(ta) - double(tb)) < kMarkerTimeTolerance) return 0;
  return ta < tb ? -1 : 1;
}

int32_t CTimeRoom::ResortStripMarkers() {
  if (!TimelineArea_) return kResultOK;
  for (CElement* row : TimelineArea_->Descendency()) {
    // On a row, user data 1 is the mark that its markers need sorting. It is cleared here, so a
    // row is sorted once per mark.
    if (!row || row->UserData(1) == 0) continue;
    row->SetUserData(1, 0);
    CElement* strip = KeyStripOf(row);
    if (!strip) continue;
    // A copy: the strip's own child order stays, and the result is just the rank written to each
    // marker.
    std::vector<CElement*> markers = strip->Descendency();
    // Insertion by the tolerant comparison: markers within the tolerance keep their order.
    for (size_t i = 1; i < markers.size(); ++i)
      for (size_t j = i; j > 0 && CompareMarkerTimes(markers[j - 1], markers[j]) > 0; --j)
        std::swap(markers[j - 1], markers[j]);
    for (size_t i = 0; i < markers.size(); ++i) markers[i]->SetUserData(1, intptr_t(i));
  }
  return kResultOK;
}
