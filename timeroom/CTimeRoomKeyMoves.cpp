// Moving the selected keys of the time room by a pixel step: all by the same time, or stretched
// about the pressed key. Markers follow their keys; a marker pushed past the strip's visible edge
// scrolls the strips and the ruler.
#include <algorithm>

#include "quorl/CCanvas.h"
#include "quorl/CElement.h"
#include "quorl/QuorlResults.h"
#include "scene/animation/CAnimKey.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"
#include "timeroom/CKeyDragMath.h"
#include "timeroom/CTimeRoom.h"

namespace {
// A marker's clock time at its pixel, never before 0.
void MoveMarkerTo(CElement* marker, float clockTime, float secondsPerPixel) {
  // The clamp comes first because both the stored time and the pixel derive from it, and the
  // rounding below is only right for values of 0 or more.
  clockTime = std::max(clockTime, 0.0f);
  CTimeRoom::SetMarkerTime(marker, clockTime);
  const QRect r = marker->Location();
  // Adding 0.5 before the cast rounds to the nearest pixel: 1.0 s at 0.03 s per pixel is 33.33,
  // then 33.83, so x is 33.
  const int32_t x = int32_t(clockTime / secondsPerPixel + 0.5f);
  marker->SetLocation({x, 0, x + r.Width(), r.Height()}, false);
}

// Sets the flag that ScrollForMovedMarkers reads to pick the rows whose strip span needs fitting
// again. A marker without a strip or row is passed over.
void MarkRowOutOfOrder(CElement* marker) {
  CElement* strip = marker->Parent();
  if (CElement* row = strip ? strip->Parent() : nullptr) row->SetUserData(1, 1);
}

// The marker's old place (canvas coordinates) and its new one.
void InvalidateMarkerRects(CElement* marker, const QRect& before) {
  if (CCanvas* canvas = marker->Canvas()) canvas->Invalidate(&before);
  marker->Invalidated();
}
}  // namespace

// The key strips' visible band (parent coordinates) and how far the moved markers reach.
struct CTimeRoom::KeyMoveExtent {
  QRect visible{};
  // Both start at the band's edges and only widen, so a marker inside the band leaves them as they
  // are.
  int32_t left = 0, right = 0;
  bool grown = false;
};

// Turns the marker's place in its strip into the strip's parent coordinates, the same ones the
// visible band uses. With a marker at 250, a strip origin of 100 and a strip that starts at 80,
// left is 250 - 100 + 80 = 230.
void CTimeRoom::FollowMovedMarker(KeyMoveExtent& extent, CElement* marker, const QRect& before) {
  CElement* strip = marker->Parent();
  if (!strip) return;
  const QRect r = marker->Location();
  const int32_t left = r.left - strip->Origin().x + strip->Location().left;
  const int32_t right = r.right - strip->Origin().x + strip->Location().left;
  if (left < extent.left || right > extent.right) {
    extent.left = std::min(extent.left, left);
    extent.right = std::max(extent.right, right);
    extent.grown = true;
  }
  // Once one marker has widened the extent, the strips are due to scroll as a whole, so later
  // markers skip their own two rectangles.
  if (!extent.grown) InvalidateMarkerRects(marker, before);
}

int32_t CTimeRoom::ScrollForMovedMarkers(const KeyMoveExtent& extent, int32_t dx) {
  const bool beyond = extent.right > extent.visible.right || extent.left < extent.visible.left;
  if (!TimelineArea_) return kResultOK;
  if (beyond) {
    // Overshoot on the left is negative, on the right positive, and the two add up. For a band of
    // 80..480 and markers reaching 70..495, the scroll changes by -10 + 15 = 5; it never drops
    // below 0.
    ScrollX_ =
        std::max(ScrollX_ + (extent.left - extent.visible.left) + (extent.right - extent.visible.right), 0);
    if (TimescaleSelectionArrow_) TimescaleSelectionArrow_->Translate(-dx, 0, false);
    PlaceTimescaleArrows(true, kFollowNone, true);
    if (TimescaleImage_) TimescaleImage_->Invalidated();
  }
  for (CElement* row : TimelineArea_->Descendency()) {
    if (!row || !row->IsShown()) continue;
    CElement* strip = KeyStripOf(row);
    if (!strip) continue;
    // Each shown strip takes the same origin, moved or not, so that equal times stay in one column
    // across the rows.
    if (beyond) strip->SetOrigin({ScrollX_, 0}, true);
    if (row->UserData(1) != 0)
      if (int32_t err = FitStripSpan(strip, false, true)) return err;
  }
  return kResultOK;
}

// Measures from the pressed marker's strip. Without a strip the band is empty.
CTimeRoom::KeyMoveExtent CTimeRoom::StartExtent(CElement* pressed) {
  KeyMoveExtent extent;
  CElement* strip = pressed->Parent();
  extent.visible = strip ? strip->Location() : QRect{};
  extent.left = extent.visible.left;
  extent.right = extent.visible.right;
  return extent;
}

int32_t CTimeRoom::MoveSelectedKeys(int32_t dx, int32_t pressed) {
  // Here pressed is an index into SelectedMarkers_, while StretchSelectedKeys takes one into
  // SelectedKeyList_; the two orders can differ.
  if (pressed < 0 || size_t(pressed) >= SelectedMarkers_.size() || !Clock_) return kResultOK;
  const double timeScale = Clock_->timeScale;
  // Markers move in clock seconds, keys in track time. For dx = 10 at 0.02 s per pixel the step is
  // 0.2 s, and a time scale of 2 shifts the keys by 0.4.
  const double clockStep = dx * double(SecondsPerPixel_);
  for (const KeyedTrack& keyed : KeyedTracks_)
    if (keyed.track) keyed.track->ShiftSelectedKeys(clockStep * timeScale);

  CElement* marker = SelectedMarkers_[size_t(pressed)];
  KeyMoveExtent extent = StartExtent(marker);
  // Read before the loop, since MoveMarkerTo overwrites the marker's stored time.
  const float time = float(MarkerTime(marker) + clockStep);
  ShowTimeInSmpte(time);
  // One turn more than there are markers. With three markers and index 1 pressed, the turns take
  // 1, 0, (1 skipped), 2.
  for (size_t i = 0; i <= SelectedMarkers_.size(); ++i) {
    // The pressed marker first, then every other.
    CElement* m = i == 0 ? marker : SelectedMarkers_[i - 1];
    // Without this the pressed marker would move by the step twice.
    if (i > 0 && m == marker) continue;
    const QRect before = m->PhLocation();
    MoveMarkerTo(m, i == 0 ? time : float(MarkerTime(m) + clockStep), SecondsPerPixel_);
    MarkRowOutOfOrder(m);
    FollowMovedMarker(extent, m, before);
  }
  return ScrollForMovedMarkers(extent, dx);
}

int32_t CTimeRoom::StretchSelectedKeys(int32_t dx, int32_t pressed) {
  if (pressed < 0 || size_t(pressed) >= SelectedKeyList_.size() || !Clock_) return kResultOK;
  // Divides track time back to clock time below, so 0 is replaced by 1; a key at track time 3 with
  // scale 2 sits at 1.5 s.
  const double timeScale = Clock_->timeScale != 0.0 ? Clock_->timeScale : 1.0;
  CKeyDragMath::Stretch(SelectedKeyList_, size_t(pressed),
                        CKeyDragMath::TrackStep(dx, SecondsPerPixel_, Clock_->timeScale));
  CElement* pressedMarker = SelectedKeyList_[size_t(pressed)].marker;
  // A pressed key may have no marker. Then nothing is followed or scrolled, but the keys and the
  // other markers still move.
  KeyMoveExtent extent = pressedMarker ? StartExtent(pressedMarker) : KeyMoveExtent{};
  ShowTimeInSmpte(SelectedKeyList_[size_t(pressed)].time / timeScale);
  for (const SelectedKeyRecord& record : SelectedKeyList_) {
    if (record.keyedTrack < 0 || size_t(record.keyedTrack) >= KeyedTracks_.size()) continue;
    CAnimTrack* track = KeyedTracks_[size_t(record.keyedTrack)].track;
    // The ordinal counts the track's selected keys from 1, as BuildSelectedKeyList numbered them,
    // so the key order must not change during this loop.
    if (CAnimKey* key = track ? track->SelectedKey(record.ordinal) : nullptr) key->time = record.time;
    if (!record.marker) continue;
    const QRect before = record.marker->PhLocation();
    MoveMarkerTo(record.marker, float(record.time / timeScale), SecondsPerPixel_);
    MarkRowOutOfOrder(record.marker);
    if (pressedMarker) FollowMovedMarker(extent, record.marker, before);
  }
  // Sorting waits until all the new times are written: sorted earlier, an ordinal could name
  // another key.
  for (const KeyedTrack& keyed : KeyedTracks_)
    if (keyed.track)
      if (int32_t err = keyed.track->SortKeys()) return err;
  return pressedMarker ? ScrollForMovedMarkers(extent, dx) : kResultOK;
}
