// The curve row: the track whose velocity curve the curve area shows, marked in the track itself
// so that a rebuilt list finds it again.
#include <string>

#include "app/CharacterSets.h"
#include "docwindow/CEditedDocument.h"
#include "quorl/CTxElement.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSunLight.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/animation/CAnimTrack.h"
#include "timeroom/CTimeRoom.h"

// Keeps one row chosen as the curve row: its text style, the mark on its track, its ease curve and
// the two captions change together. SelectCurveRow moves the choice to another row, and
// ClearCurveSelection drops it. The old row's style and mark are undone while the pointers still
// lead to it, so the pointers change last. Even without restoreStyle the row is read, so it must
// still exist here.
void CTimeRoom::ClearCurveSelection(bool restoreStyle) {
  if (restoreStyle && CurveRowText_) CurveRowText_->SetTxStyle(TrackRowStyle_, false);
  if (CurveRow_ && CurveRow_->track) CurveRow_->track->SetCurveMarked(false);
  if (CurObjectText_) CurObjectText_->Hide();
  if (CurTimelineText_) CurTimelineText_->Hide();
  CurveOfRow_ = nullptr;
  CurveRowText_ = nullptr;
  CurveRow_ = nullptr;
}

void CTimeRoom::SelectCurveRow(CTxElement* text) {
  if (!text) return;
  auto* row = reinterpret_cast<TrackRow*>(text->Parent() ? text->Parent()->UserData(0) : 0);
  if (!row || row == CurveRow_) return;
  // A track with fewer than two keys has no span between keys to show, so pressing it drops the
  // present choice.
  if (!row->track || row->track->KeyCount() < 2) {
    ClearCurveSelection(true);
    return;
  }
  if (CurveRowText_) CurveRowText_->SetTxStyle(TrackRowStyle_, CurveRowText_->Canvas() != nullptr);
  if (CurveRow_ && CurveRow_->track) CurveRow_->track->SetCurveMarked(false);
  text->SetTxStyle(CurveTrackRowStyle_, text->Canvas() != nullptr);
  CurveRow_ = row;
  CurveRowText_ = text;
  row->track->SetCurveMarked(true);
  CurveOfRow_ = row->track->EaseCurve();
  std::string owner;
  CEditedDocument* doc = Document();
  // The owner is tested for null first, so a missing camera, sun or sky cannot match a row without
  // an owner.
  if (doc && row->owner && row->owner == doc->Camera(CEditedDocument::kMainCamera))
    owner = MainCameraLabel_;
  else if (doc && row->owner && row->owner == doc->Sun())
    owner = SunLabel_;
  else if (doc && row->owner && row->owner == doc->Sky())
    owner = SkyLabel_;
  else if (row->owner)
    owner = MacToWindows(row->owner->Name() ? row->owner->Name() : "");
  if (CurObjectText_) {
    CurObjectText_->SetTxString(owner, false);
    CurObjectText_->Show(CurObjectText_->Canvas() != nullptr);
  }
  if (CurTimelineText_) {
    CurTimelineText_->SetTxString(text->TxString(), false);
    CurTimelineText_->Show(CurTimelineText_->Canvas() != nullptr);
  }
}
