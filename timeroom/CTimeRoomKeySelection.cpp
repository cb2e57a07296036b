// Selecting the time room's key markers: one by one, all off, and inside a rubber band. The key's
// own flag carries the selection; the markers and the keyed-track list follow it.
#include <algorithm>

#include "quorl/CElement.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dAnimElement.h"
#include "scene/animation/CAnimKey.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTrackTable.h"
#include "timeroom/CKeyDragMath.h"
#include "timeroom/CTimeRoom.h"

namespace {
// Takes out the first match only and tells whether there was one. DeselectMarker treats a miss as
// an error, SelectMarker ignores it.
bool RemoveMarkerFrom(std::vector<CElement*>& list, CElement* marker) {
  auto at = std::find(list.begin(), list.end(), marker);
  if (at == list.end()) return false;
  list.erase(at);
  return true;
}
}  // namespace

// A marker's parent is its strip, and the strip's parent is the row element, which carries its
// TrackRow pointer as an integer in user data 0. A gap in that chain gives null.
TrackRow* CTimeRoom::RowOfMarker(const CElement* marker) {
  const CElement* strip = marker ? marker->Parent() : nullptr;
  const CElement* row = strip ? strip->Parent() : nullptr;
  return row ? reinterpret_cast<TrackRow*>(row->UserData(0)) : nullptr;
}

// Keeps the marker's flag and its picture in step. Pictures come in pairs for each strip pattern:
// pattern 3 uses index 6 for unselected and 7 for selected.
void CTimeRoom::ShowMarkerSelected(CElement* marker, bool selected) {
  marker->SetUserData(0, selected ? 1 : 0);
  const CElement* strip = marker->Parent();
  const int32_t pattern = strip ? int32_t(strip->UserData(2)) : 0;
  if (auto* picture = dynamic_cast<CImElement*>(marker)) picture->SetIndex(2 * pattern + (selected ? 1 : 0));
}

// A track is listed once, however many of its keys are selected; adding it again changes nothing.
int32_t CTimeRoom::AddKeyedTrack(C3dAnimElement* element, CAnimTrack* track) {
  for (const KeyedTrack& keyed : KeyedTracks_)
    if (keyed.track == track) return kResultOK;
  KeyedTracks_.push_back({element, track});
  return kResultOK;
}

int32_t CTimeRoom::AddKeyedTracksOf(C3dAnimElement* element) {
  if (!element) return kResultOK;
  CTrackTable& tracks = element->Tracks();
  for (int32_t i = 0; i < tracks.Size(); ++i)
    if (CAnimTrack* track = tracks.GetTrack(i))
      if (track->KeyCount() > 0)
        if (int32_t err = AddKeyedTrack(element, track)) return err;
  return kResultOK;
}

int32_t CTimeRoom::SelectMarker(CElement* marker, bool withKey) {
  // The marker's flag makes a second call harmless, so a marker can't enter SelectedMarkers_
  // twice.
  if (!marker || marker->UserData(0) != 0) return kResultOK;
  if (withKey) {
    TrackRow* row = RowOfMarker(marker);
    if (row && row->track) {
      const int32_t index = int32_t(marker->UserData(1));
      // User data 1 holds the key's index in its track; the range test keeps an index the track no
      // longer has from reaching SelectKey.
      if (index >= 0 && index < row->track->KeyCount()) row->track->SelectKey(index, true);
      if (int32_t err = AddKeyedTrack(row->element, row->track)) return err;
    }
  }
  ShowMarkerSelected(marker, true);
  // A marker belongs to one of the two lists at a time, so it leaves this one before it joins the
  // other.
  RemoveMarkerFrom(UnselectedMarkers_, marker);
  SelectedMarkers_.push_back(marker);
  return kResultOK;
}

int32_t CTimeRoom::DeselectMarker(CElement* marker, bool withKey) {
  if (!marker || marker->UserData(0) == 0) return kResultOK;
  HoveredElement_ = nullptr;
  HoveredMarker_ = nullptr;
  int32_t result = kResultOK;
  if (withKey) {
    TrackRow* row = RowOfMarker(marker);
    if (row && row->track) {
      const int32_t index = int32_t(marker->UserData(1));
      if (index >= 0 && index < row->track->KeyCount()) row->track->SelectKey(index, false);
      // Counted after the key is switched off: the track stays listed while another of its keys is
      // selected and goes with the last one.
      if (row->track->SelectedCount() == 0) {
        auto keyed = std::find_if(KeyedTracks_.begin(), KeyedTracks_.end(),
                                  [&](const KeyedTrack& k) { return k.track == row->track; });
        if (keyed == KeyedTracks_.end())
          result = kResultNotFound;
        else
          KeyedTracks_.erase(keyed);
      }
    }
  }
  // A marker that is flagged but not listed ends here, with its flag and picture untouched. A
  // track missed above is reported only at the end, after the marker has changed lists.
  if (!RemoveMarkerFrom(SelectedMarkers_, marker)) return kResultOutOfMemory;
  ShowMarkerSelected(marker, false);
  UnselectedMarkers_.push_back(marker);
  return result;
}

int32_t CTimeRoom::DeselectAllKeys() {
  HoveredMarker_ = nullptr;
  // The tracks are reached through KeyedTracks_, so their keys must be switched off before the
  // list is cleared.
  for (auto k = KeyedTracks_.rbegin(); k != KeyedTracks_.rend(); ++k)
    if (k->track) k->track->SelectAllKeys(false);
  // DeselectMarker would erase from the very list this loop walks, so the markers are changed
  // directly and the list is cleared afterwards.
  for (CElement* marker : SelectedMarkers_) {
    ShowMarkerSelected(marker, false);
    UnselectedMarkers_.push_back(marker);
  }
  KeyedTracks_.clear();
  SelectedMarkers_.clear();
  // Its records hold indices into KeyedTracks_ and would point at nothing once that is empty.
  SelectedKeyList_.clear();
  return kResultOK;
}

int32_t CTimeRoom::CompareKeyRecordTimes(const SelectedKeyRecord& a, const SelectedKeyRecord& b) {
  return CKeyDragMath::CompareKeyRecordTimes(a, b);
}

int32_t CTimeRoom::SelectKeysInBox(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  // The parameters come as top, left, bottom, right, but QRect takes left first.
  const QRect box{left, top, right, bottom};
  // From the last: a selected marker leaves the list.
  for (size_t i = UnselectedMarkers_.size(); i-- > 0;) {
    if (i >= UnselectedMarkers_.size()) continue;
    CElement* marker = UnselectedMarkers_[i];
    if (!CElement::IsValid(marker) || !marker->IsShown()) continue;
    const QRect r = marker->PhLocation();
    // The centre decides, in whole pixels, and must lie strictly inside: a marker spanning 10..21
    // has centre 15, so a box starting at 15 misses it and one starting at 14 can take it. A box
    // with swapped edges selects nothing.
    const QPoint centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    if (centre.x > box.left && centre.x < box.right && centre.y > box.top && centre.y < box.bottom)
      if (int32_t err = SelectMarker(marker, true)) return err;
  }
  if (TimelineArea_) TimelineArea_->Invalidated();
  return kResultOK;
}

// Each record stores its track's position in KeyedTracks_, so the list has to be rebuilt whenever
// that list changes.
int32_t CTimeRoom::BuildSelectedKeyList() {
  SelectedKeyList_.clear();
  for (size_t i = 0; i < KeyedTracks_.size(); ++i) {
    auto [element, track] = KeyedTracks_[i];
    if (!track) continue;
    int32_t ordinal = 0;
    for (int32_t j = 0; j < track->KeyCount(); ++j) {
      if (!track->Key(j)->IsSelected()) continue;
      // Counts selected keys only, from 1: with keys 1 and 3 selected, they get ordinals 1 and 2.
      ++ordinal;
      CElement* shown = nullptr;
      for (CElement* marker : SelectedMarkers_) {
        const TrackRow* row = RowOfMarker(marker);
        // The key index alone is not enough, as each track numbers its keys from 0. A key without
        // a matching marker is still recorded, with a null marker.
        if (row && row->element == element && row->track == track && marker->UserData(1) == j) {
          shown = marker;
          break;
        }
      }
      SelectedKeyList_.push_back({int32_t(i), ordinal, track->Key(j)->time, shown});
    }
  }
  // Sorting reorders whole records, so the pressed index used for stretching is a position in time
  // order.
  CKeyDragMath::SortByTime(SelectedKeyList_);
  return kResultOK;
}
