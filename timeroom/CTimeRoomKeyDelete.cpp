// Deleting the time room's selected keys, bringing the keyed rows up to date afterwards, and
// widening the document's animation to the keys' extent.
#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "docwindow/CEditedDocument.h"
#include "editing/CKeyUndo.h"
#include "quorl/CElement.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/C3dAnimElement.h"
#include "scene/C3dObject.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CAnimKey.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"
#include "scene/animation/CTrackTable.h"
#include "timeroom/CTimeRoom.h"

// Deletes the selected keys, records them for undo and brings rows, preview and animation extent
// up to date. Markers are released first; then each keyed track is walked from its last key down,
// so a deletion leaves the indices still to visit unchanged. A key is recorded before it is
// deleted, and a track is not touched again once its last key went. RebuildPending_ tells
// RefreshKeyedRows to rebuild the list instead of following those tracks. KeyedTracks_ is cleared
// only after that refresh, which reads it.
int32_t CTimeRoom::DeleteSelectedKeys() {
  if (SelectedMarkers_.empty() && KeyedTracks_.empty()) return kResultOK;
  CEditedDocument* document = Document();
  auto undo = std::make_unique<CKeyUndo>(document ? document->Model().EditServices() : nullptr);
  undo->SetKeyFlags(CKeyUndo::kDeletedKeys);
  if (document) document->ForgetUndo();
  while (!SelectedMarkers_.empty())
    if (int32_t err = ReleaseMarker(SelectedMarkers_.back())) return err;
  for (size_t t = KeyedTracks_.size(); t-- > 0;) {
    auto [element, track] = KeyedTracks_[t];
    if (!element || !track) continue;
    const int32_t parameter = track->Parameter();
    bool gone = false;
    for (int32_t j = track->KeyCount() - 1; j >= 0 && !gone; --j) {
      if (!track->Key(j)->IsSelected()) continue;
      undo->AddKey(element, parameter, j, true);
      const bool last = track->KeyCount() == 1;
      if (int32_t err = element->Tracks().DeleteKey(parameter, j)) return err;
      gone = last;
    }
    if (gone) {
      // The track went with its last key: it cannot stay the curve track.
      if (CurveRow_ && CurveRow_->track == track) ForgetCurveRow();
      RebuildPending_ = 1;
    }
  }
  MarkDocumentChanged();
  if (document)
    if (int32_t err = document->PushUndo(std::move(undo))) return err;
  if (int32_t err = RefreshKeyedRows(true)) return err;
  KeyedTracks_.clear();
  if (int32_t err = RefreshPreview(false, false)) return err;
  return UpdateAnimationExtent(true);
}

// Unlike ClearCurveSelection it neither unmarks the track nor restyles the row text, because
// DeleteSelectedKeys calls it when the track is already gone.
void CTimeRoom::ForgetCurveRow() {
  CurveRow_ = nullptr;
  CurveRowText_ = nullptr;
  CurveOfRow_ = nullptr;
  if (CurObjectText_) CurObjectText_->Hide();
  if (CurTimelineText_) CurTimelineText_->Hide();
}

int32_t CTimeRoom::RefreshKeyedRows(bool invalidate) {
  KeyRowsStale_ = 0;
  // Markers are released and made anew below, so pointers to the old ones are dropped first.
  SelectedMarkers_.clear();
  HoveredElement_ = nullptr;
  HoveredMarker_ = nullptr;
  // With a rebuild pending, KeyedTracks_ may name deleted tracks, so its entries are not followed.
  if (!RebuildPending_ && TimelineArea_) {
    for (const auto& [element, track] : KeyedTracks_) {
      CElement* shown = nullptr;
      for (CElement* row : TimelineArea_->Descendency()) {
        const auto* r = row && row->IsShown() ? reinterpret_cast<const TrackRow*>(row->UserData(0)) : nullptr;
        if (r && r->element == element && r->track == track) {
          shown = row;
          break;
        }
      }
      if (!shown || !track) continue;
      if (track->KeyCount() > 0) {
        CElement* strip = KeyStripOf(shown);
        auto* text = dynamic_cast<CTxElement*>(RowPart(shown, kRowText));
        if (int32_t err = SetTrackRowStyle(track, text, true)) return err;
        // The number and times of the keys may have changed, so the strip's markers are all
        // replaced rather than adjusted.
        if (int32_t err = ReleaseStripMarkers(strip)) return err;
        if (int32_t err = CreateKeyMarkers(strip, track)) return err;
        if (int32_t err = FitStripSpan(strip, false, true)) return err;
      } else if (element) {
        element->Tracks().DeleteTrackIfEmpty(track->Parameter());
        // Removing a track changes the set of rows; the flag takes effect in this same call, just
        // below the loop.
        RebuildPending_ = 1;
      }
    }
  }
  if (RebuildPending_) {
    RebuildPending_ = 0;
    if (int32_t err = RebuildTrackList(false)) return err;
  }
  if (invalidate && TimelineArea_) TimelineArea_->Invalidated();
  return kResultOK;
}

int32_t CTimeRoom::RefreshStaleKeyRows() {
  // Must precede the pruning: a track with no selected key left may still have a row that shows
  // its old keys.
  if (int32_t err = RefreshKeyedRows(true)) return err;
  // The undo listed every track it touched; only tracks with selected keys stay keyed.
  std::erase_if(KeyedTracks_,
                [](const KeyedTrack& keyed) { return !keyed.track || keyed.track->SelectedCount() == 0; });
  if (int32_t err = UpdateAnimationExtent(true)) return err;
  return RefreshPreview(false, false);
}
