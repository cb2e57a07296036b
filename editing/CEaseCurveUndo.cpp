/*
 * Keeps its own copies of a track's ease curve from before and after an edit, with CaptureAfter
 * called once the edit is done.
 */
#include "editing/CEaseCurveUndo.h"

#include "quorl/QuorlResults.h"
#include "scene/C3dAnimElement.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTrackTable.h"

CEaseCurveUndo::CEaseCurveUndo(C3dAnimElement* element, int32_t parameter, int32_t tag)
    : CUndoAction(tag), element_(element), parameter_(parameter) {
  SetValid(element_ && Copy(before_));
}

void CEaseCurveUndo::CaptureAfter() {
  if (!Copy(after_)) SetValid(false);
}

bool CEaseCurveUndo::Copy(std::unique_ptr<CEaseCurve>& out) const {
  out.reset();
  const CAnimTrack* track = element_ ? element_->Tracks().GetTrack(parameter_) : nullptr;
  // No track or no curve counts as success with an empty copy; a null curve passed to Give deletes
  // the track's curve.
  if (!track || !track->EaseCurve()) return true;
  CEaseCurve* copy = nullptr;
  if (track->EaseCurve()->CopyInto(&copy) != kResultOK) return false;
  out.reset(copy);
  return true;
}

int32_t CEaseCurveUndo::Give(const CEaseCurve* curve) {
  CAnimTrack* track = element_ ? element_->Tracks().GetTrack(parameter_) : nullptr;
  if (!track) return kResultNotFound;
  if (!curve) {
    track->DeleteEaseCurve();
    return kResultOK;
  }
  CEaseCurve* copy = nullptr;
  if (curve->CopyInto(&copy) != kResultOK) return kResultOutOfMemory;
  // The track gets a copy of its own, so the stored curve can be given again.
  track->SetEaseCurve(copy, true);
  return kResultOK;
}
