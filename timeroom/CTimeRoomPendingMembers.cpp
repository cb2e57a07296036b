// Stand-ins for the room operations whose own files have not landed yet: every row operation
// finds nothing to do, no preset is loaded and the curve area stays blank. Each definition here
// is deleted by the file that brings the real one; the file goes when it is empty.
#include "quorl/QuorlResults.h"
#include "timeroom/CTimeRoom.h"

// Track tree, rows and markers.
int32_t CTimeRoom::RebuildTrackList(bool) { return kResultOK; }
int32_t CTimeRoom::DropAllMarkers() {
  KeyedTracks_.clear();
  return kResultOK;
}
int32_t CTimeRoom::SwapHiddenStates(bool) { return kResultOK; }
int32_t CTimeRoom::LayoutRows(bool, bool, bool) { return kResultOK; }
int32_t CTimeRoom::ScrollKeyStrips() { return kResultOK; }
// Nothing plays without rows: playback stops at its first step.
int32_t CTimeRoom::PlaybackTick() {
  Playing_ = 0;
  return kResultOK;
}
int32_t CTimeRoom::SetExpandedRecursive(TrackRow&, uint32_t, bool, bool) { return kResultOK; }
int32_t CTimeRoom::ClearRowTextStyles() { return kResultOK; }
int32_t CTimeRoom::ShowOptionsMenu(QPoint) { return kResultOK; }
int32_t CTimeRoom::RowButton(CElementMessage&) { return kResultOK; }
int32_t CTimeRoom::ScrollBarPress(QPoint) { return kResultOK; }

// Key markers.
int32_t CTimeRoom::DeleteSelectedKeys() { return kResultOK; }
int32_t CTimeRoom::RefreshKeyedRows(bool) { return kResultOK; }

// Presets.
int32_t CTimeRoom::SaveVelocityPresets() { return kResultOK; }
int32_t CTimeRoom::LoadVelocityPresets(QPoint) { return kResultOK; }
int32_t CTimeRoom::ShowPresetsInSlots() { return kResultOK; }
int32_t CTimeRoom::PresetButton(int32_t) { return kResultOK; }
