// The track list, its rows and markers as the room uses them while the list has no rows: every
// row operation finds nothing to do.
#include "quorl/QuorlResults.h"
#include "timeroom/CTimeRoom.h"

int32_t CTimeRoom::RebuildTrackList() { return kResultOK; }
int32_t CTimeRoom::DropAllMarkers() {
  KeyedTracks_.clear();
  return kResultOK;
}
int32_t CTimeRoom::SwapHiddenStates(bool) { return kResultOK; }
int32_t CTimeRoom::LayoutRows(bool, bool, bool) { return kResultOK; }
int32_t CTimeRoom::ScrollKeyStrips() { return kResultOK; }
int32_t CTimeRoom::DeleteSelectedKeys() { return kResultOK; }
int32_t CTimeRoom::RefreshKeyedRows() { return kResultOK; }
int32_t CTimeRoom::UpdateAnimationExtent() { return kResultOK; }
int32_t CTimeRoom::SetExpandedRecursive(TrackRow&, uint32_t, bool, bool) { return kResultOK; }
int32_t CTimeRoom::RemoveRowTextStyles() { return kResultOK; }
int32_t CTimeRoom::ShowOptionsMenu(QPoint) { return kResultOK; }
int32_t CTimeRoom::RowButton(CElementMessage&) { return kResultOK; }
int32_t CTimeRoom::ScrollBarPress(QPoint) { return kResultOK; }
