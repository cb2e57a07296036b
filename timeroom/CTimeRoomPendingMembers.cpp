// TO BE DELETED when the time scale and preview camera files land: placeholders so that the
// room links meanwhile. Every body here does nothing.
#include "quorl/QuorlResults.h"
#include "timeroom/CTimeRoom.h"

int32_t CTimeRoom::PlaceAtTime(CElement*, double, bool, double, bool) { return kResultOK; }
int32_t CTimeRoom::PlaceTimescaleArrows(bool, int32_t, bool) { return kResultOK; }
void CTimeRoom::InitTimescaleArrows() {}
int32_t CTimeRoom::SetTimeScale(int32_t, bool) { return kResultOK; }
int32_t CTimeRoom::DragScaleIndicator() { return kResultHandled; }
int32_t CTimeRoom::DragTimescaleArrow(CElementMessage&) { return kResultHandled; }
int32_t CTimeRoom::PanTimeline() { return kResultOK; }
int32_t CTimeRoom::DrawTimescale(CElement*, CImage&, const QRect&) { return kResultOK; }
int32_t CTimeRoom::Transport(CElementMessage&) { return kResultHandled; }
int32_t CTimeRoom::GoToPreviousKey() { return kResultOK; }
int32_t CTimeRoom::GoToNextKey() { return kResultOK; }
int32_t CTimeRoom::StepBackWhileHeld() { return kResultOK; }
int32_t CTimeRoom::StepForwardWhileHeld() { return kResultOK; }
int32_t CTimeRoom::FindPreviousKey(const TrackRow&, double&, bool) { return kResultOK; }
int32_t CTimeRoom::FindNextKey(const TrackRow&, double&, bool) { return kResultOK; }
int32_t CTimeRoom::TimeDotMessage(CElementMessage&) { return kResultHandled; }
void CTimeRoom::SetStripSpan(CElement*, int32_t, int32_t, bool, bool) {}
int32_t CTimeRoom::FitStripSpan(CElement*, bool, bool) { return kResultOK; }
int32_t CTimeRoom::ResortStripMarkers() { return kResultOK; }
int32_t CTimeRoom::CompareMarkerTimes(const CElement*, const CElement*) { return 0; }
int32_t CTimeRoom::TimeDotButtonDown(CElement*, CElement**, QPoint, const CEvent&) { return kResultOK; }

int32_t CTimeRoom::RefreshPreview(bool, bool) { return kResultOK; }
int32_t CTimeRoom::DrawPreview(bool) { return kResultOK; }
int32_t CTimeRoom::TurnPreviewCamera(int32_t, int32_t) { return kResultOK; }
int32_t CTimeRoom::OrbitPreviewCamera(CElementMessage&) { return kResultHandled; }
int32_t CTimeRoom::PanPreviewCamera(CElementMessage&) { return kResultHandled; }
int32_t CTimeRoom::FitPreviewInView() { return kResultOK; }
int32_t CTimeRoom::ZoomPreview(bool) { return kResultOK; }
int32_t CTimeRoom::SwitchPreviewCamera() { return kResultHandled; }
int32_t CTimeRoom::StoreMemoryDot(int32_t) { return kResultOK; }
void CTimeRoom::ResetPreviewCamera(C3dBaseCamera&, bool) {}
int32_t CTimeRoom::MemoryDotButtonDown(CElement*, CElement**, QPoint, const CEvent&) { return kResultOK; }
int32_t CTimeRoom::HoverMemoryDotPointer(CElement*, CElement**, QPoint, const CEvent&) { return kResultOK; }
