// The track list, its rows and markers and the curve area as the room uses them while the list
// has no rows: every row operation finds nothing to do and the curve area stays blank.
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
int32_t CTimeRoom::DeselectAllKeys() {
  SelectedKeyList_.clear();
  return kResultOK;
}
int32_t CTimeRoom::DeleteSelectedKeys() { return kResultOK; }
int32_t CTimeRoom::RefreshKeyedRows() { return kResultOK; }
int32_t CTimeRoom::UpdateAnimationExtent() { return kResultOK; }
int32_t CTimeRoom::SetExpandedRecursive(TrackRow&, uint32_t, bool, bool) { return kResultOK; }
int32_t CTimeRoom::RemoveRowTextStyles() { return kResultOK; }
int32_t CTimeRoom::DrawCurveArea() { return kResultOK; }
int32_t CTimeRoom::UpdateCurveCursor(QPoint) { return kResultOK; }
int32_t CTimeRoom::EditCurve(QPoint) { return kResultOK; }
int32_t CTimeRoom::ShowOptionsMenu(QPoint) { return kResultOK; }
int32_t CTimeRoom::RowButton(CElementMessage&) { return kResultOK; }
int32_t CTimeRoom::ScrollBarPress(QPoint) { return kResultOK; }
