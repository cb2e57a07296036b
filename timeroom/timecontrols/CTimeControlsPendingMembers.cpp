// Placeholders for the strip's playback, stepping, dragging and key buttons, so that the strip
// links while those are written on their own branch. Delete this file when they land.
#include "timeroom/timecontrols/CTimeControls.h"

#include "quorl/QuorlResults.h"

int32_t CTimeControls::Play() { return kResultOK; }
int32_t CTimeControls::Stop(bool) { return kResultOK; }
int32_t CTimeControls::GoToStart() { return kResultHandled; }
int32_t CTimeControls::GoToEnd() { return kResultHandled; }
int32_t CTimeControls::RepeatPrevFrame() { return kResultOK; }
int32_t CTimeControls::RepeatNextFrame() { return kResultOK; }
int32_t CTimeControls::RepeatPrevKey() { return kResultOK; }
int32_t CTimeControls::RepeatNextKey() { return kResultOK; }
int32_t CTimeControls::StepRepeatedly(CImElement*, int32_t (CTimeControls::*)()) { return kResultHandled; }
int32_t CTimeControls::HandleDrag(CElementMessage&) { return kResultOK; }
int32_t CTimeControls::HandleGuidelineClick(QPoint) { return kResultOK; }
int32_t CTimeControls::AddKey(QPoint) { return kResultOK; }
int32_t CTimeControls::DeleteKey(QPoint) { return kResultOK; }
int32_t CTimeControls::ScrubberButtonDown(CElement*, CElement**, QPoint, const CEvent&) { return kResultOK; }
