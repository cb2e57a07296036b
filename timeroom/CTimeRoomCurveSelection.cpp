// The curve row: the track whose velocity curve the curve area shows, marked in the track itself
// so that a rebuilt list finds it again.
#include "quorl/CTxElement.h"
#include "scene/animation/CAnimTrack.h"
#include "timeroom/CTimeRoom.h"

void CTimeRoom::ClearCurveSelection(bool restoreStyle) {
  if (restoreStyle && CurveRowText_) CurveRowText_->SetTxStyle(TrackRowStyle_, false);
  if (CurveRow_ && CurveRow_->track) CurveRow_->track->SetCurveMarked(false);
  if (CurObjectText_) CurObjectText_->Hide();
  if (CurTimelineText_) CurTimelineText_->Hide();
  CurveOfRow_ = nullptr;
  CurveRowText_ = nullptr;
  CurveRow_ = nullptr;
}
