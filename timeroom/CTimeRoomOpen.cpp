// Opening and closing the time room: while it is open it is modal, holds the animation-mode bit,
// shows the main camera in its preview and borrows the document window's wireframe view.
#include "docwindow/CDocumentView.h"
#include "docwindow/CEditedDocument.h"
#include "docwindow/CWireframeView.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CElement.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CTimeContext.h"
#include "quorl/CAppl.h"
#include "timeroom/CTimeRoom.h"

namespace {
C3dBaseCamera* MainCameraOf(CEditedDocument& doc) { return doc.Camera(CEditedDocument::kMainCamera); }
}  // namespace

void CTimeRoom::LookThrough(C3dBaseCamera* camera) {
  CDocumentView* doc = CDocumentView::Of(controller_);
  if (!doc) return;
  if (CWireframeView* wire = doc->WireframeView()) wire->SetViewCamera(camera);
  doc->Redraw(true);
}

void CTimeRoom::ShowTimeInSmpte(double clockTime) {
  if (Smpte_ && Clock_) Smpte_->SetTxString(Clock_->FormatTime(clockTime));
}

void CTimeRoom::ShowCurrentTimeInSmpte() {
  if (Smpte_ && Clock_) Smpte_->SetTxString(Clock_->FormatCurrentTime());
}

int32_t CTimeRoom::BroadcastFromRoot(const char* name, const char* group) {
  if (!Root()) return kResultOK;
  CElementMessage message(CElementMessage::kUsed, name, nullptr, group, CElementMessage::kBroadcast);
  return Root()->Notification(message.kind, &message);
}

int32_t CTimeRoom::Open(bool modal) {
  CEditedDocument* doc = Document();
  if (!doc || !IsSetUp()) return kResultOK;
  Clock_ = &doc->Model().Clock();
  ClearCurveSelection();

  C3dBaseCamera* mainCamera = MainCameraOf(*doc);
  ViewWasMainCamera_ = mainCamera && doc->ViewCamera() == mainCamera ? 1 : 0;
  if (ViewWasMainCamera_) doc->SetViewCamera(doc->Camera(CEditedDocument::kDirectorCamera));
  SavedMainCameraHidden_ = mainCamera && (mainCamera->Flags() & C3dObject::kInactive) ? 1 : 0;
  if (mainCamera) mainCamera->SetFlags(C3dObject::kInactive, false);
  if (int32_t err = SwapHiddenStates(true)) return err;
  if (int32_t err = RebuildTrackList()) return err;

  ViewCamera_ = PreviewCamera_.get();
  LookThrough(ViewCamera_);
  CDocumentModel::SetAnimationMode(CDocumentModel::AnimationMode() | kRoomAnimationBit);
  TurnPreviewCamera(0, 0);
  Playing_ = 0;
  BringUpModal(modal);
  ShowCurrentTimeInSmpte();

  const int32_t scrollBefore = ScrollX_;
  int32_t result = PlaceTimescaleArrows(true, kFollowCurrent, true);
  if (result == kResultOK && ScrollX_ != scrollBefore) {
    if (TimescaleImage_) TimescaleImage_->Invalidated();
    result = ScrollKeyStrips();
  }
  if (result == kResultOK) result = RefreshPreview(true, false);
  if (result == kResultOK) result = DrawCurveArea();
  if (Clock_->framesPerSecond > 0)
    FramesPerPixel_ = float(SecondsPerPixel_ / (1.0 / Clock_->framesPerSecond));
  // Over the room, so the user sees which strip the failures are about.
  UpdateIfVisible();
  TellPresetFailures();
  return result;
}

int32_t CTimeRoom::Close() {
  // A presets file that cannot be written is told; it never keeps the modal room from closing. A
  // user file left as it is because it could not be read is told once, not at every close.
  if (int32_t err = SaveVelocityPresets()) {
    const bool unread = UserPresetsUnread_ != kResultOK;
    if (!(unread && UserPresetsUnreadTold_))
      if (CAppl* appl = CAppl::Appl()) appl->Tell(err);
    if (unread) UserPresetsUnreadTold_ = true;
  }
  ClearCurveSelection();
  CDocumentModel::SetAnimationMode(CDocumentModel::AnimationMode() & ~kRoomAnimationBit);
  if (int32_t err = SwapHiddenStates(false)) return err;
  Playing_ = 0;
  if (int32_t err = DeselectAllKeys()) return err;
  // The document's undo stays: only edits that change the scene replace it.
  if (int32_t err = DropAllMarkers()) return err;
  RootRows_.clear();
  EndModal();

  if (CEditedDocument* doc = Document()) {
    C3dBaseCamera* mainCamera = MainCameraOf(*doc);
    if (mainCamera) mainCamera->SetFlags(C3dObject::kInactive, SavedMainCameraHidden_ != 0);
    if (ViewWasMainCamera_ && mainCamera) doc->SetViewCamera(mainCamera);
    LookThrough(doc->ViewCamera());
  }
  if (int32_t err = BroadcastFromRoot(kTimePaletteName, kCanvasName);
      err != kResultOK && err != kResultHandled)
    return err;
  if (int32_t err = RemoveRowTextStyles()) return err;
  KeyedTracks_.shrink_to_fit();
  SelectedKeyList_.shrink_to_fit();
  RootRows_.shrink_to_fit();
  return kResultHandled;
}
