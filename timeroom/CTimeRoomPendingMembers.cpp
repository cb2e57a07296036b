// Stand-ins for the room operations whose own files have not landed yet: every row operation
// finds nothing to do, no preset is loaded and the curve area stays blank. Each definition here
// is deleted by the file that brings the real one; the file goes when it is empty.
#include "quorl/QuorlResults.h"
#include "timeroom/CTimeRoom.h"

// Track tree, rows and markers.
// Nothing plays without rows: playback stops at its first step.
int32_t CTimeRoom::PlaybackTick() {
  Playing_ = 0;
  return kResultOK;
}

// Key markers.

// Presets.
int32_t CTimeRoom::SaveVelocityPresets() { return kResultOK; }
int32_t CTimeRoom::LoadVelocityPresets(QPoint) { return kResultOK; }
int32_t CTimeRoom::ShowPresetsInSlots() { return kResultOK; }
int32_t CTimeRoom::PresetButton(int32_t) { return kResultOK; }
