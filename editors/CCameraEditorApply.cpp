// Writing the camera dialog's state into its camera, keying what changed under auto-key.
#include <cmath>

#include "app/CUIController.h"
#include "docwindow/CEditedDocument.h"
#include "docwindow/realtime/CRealtimeView.h"
#include "editing/CSelection.h"
#include "editors/CCameraEditor.h"
#include "editors/CEditorPeers.h"
#include "editors/ObjAttrsRecord.h"
#include "math/C3dQuaternion.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"
#include "scene/C3dPath.h"
#include "scene/CDocumentModel.h"
#include "scene/CObjectTransform.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"

namespace {
// Carries the dialog's values from state_ into camera_, with saved_ as the baseline that tells an
// edit from a value merely shown. Apply drives the pass: mode and display flags, links and path,
// placement in the chosen reference, lens values, view refresh, and last the keys. ApplyLinks
// reports through onPath that the path has already placed the camera, and the placement step then
// leaves the position alone. KeyChanges needs the camera to hold its new values first, because it
// passes on only a time and a parameter. An error ends the pass at once, and the steps before it
// stay made.
constexpr double kCameraModelPerShown = 100.0 / 1024.0;

// The no-change value outranks the comparison: saved 1 and value 0 answer true, but a control left
// at noChange answers false whatever was saved, so the camera keeps its setting.
bool FlagChanged(int32_t value, int32_t saved, int32_t noChange) {
  return value != noChange && value != saved;
}

// The dialog's repeat choice to the track's mode: 1 repeat is the open 3, 3 circular the closed 1.
int32_t CameraTrackRepeat(int32_t choice) {
  switch (choice) {
    case 1:
      return CAnimTrack::kRepeatOpen;
    case 2:
      return CAnimTrack::kRepeatPendulum;
    case 3:
      return CAnimTrack::kRepeatClosed;
    default:
      // Choice 0 ends here. The no-change value does not reach this switch, since ApplyLinks
      // filters it with FlagChanged first.
      return CAnimTrack::kRepeatNone;
  }
}
}  // namespace

// The path places the camera before the new parent is linked, and the flags follow. onPath is
// raised here but not cleared, so the caller must pass it in as false.
int32_t CCameraEditor::ApplyLinks(CEditedDocument& window, bool autoKey, double now, bool& onPath) {
  C3dBaseCamera& cam = *camera_;
  const CameraEditorState& s = state_;
  const CameraEditorState& b = saved_;
  const bool constrainChanged =
      FlagChanged(s.constrainToPath, b.constrainToPath, CameraEditorState::kNoChangeFlag);
  if (auto* path = static_cast<C3dPath*>(ValidPathParent())) {
    if (constrainChanged) cam.SetFlags(C3dObject::kOnPath, s.constrainToPath == 1);
    // Leaving the path drops its keys and returns the path position to 0. A value that is neither
    // 0 nor 1 enters neither branch.
    if (s.constrainToPath == 0) {
      cam.Tracks().DeleteTrack(C3dObject::kParamPathT);
      cam.SetPathPosition(0.0f);
    } else if (s.constrainToPath == 1 && (s.pathPosition != b.pathPosition || s.parent != b.parent)) {
      // The position counts path segments, not percent: 50 percent of a path with 4 segments is
      // stored as 2.0.
      float t = float(s.pathPosition);
      cam.SetPathPosition(t);
      // Keys on the position would compete with the path for where the camera stands.
      cam.Tracks().DeleteTrack(C3dObject::kParamPosition);
      // Keyed here because KeyChanges has no entry for the path parameter.
      if (autoKey) {
        bool changed = false;
        cam.SetKey(now, changed, C3dObject::kParamPathT);
      }
      CObjectTransform& transform = cam.Transform();
      // The parameters are refreshed before the edit and the matrix is rebuilt after it, so what
      // is not replaced in between carries over.
      transform.UpdateParams();
      CSplinePoint point;
      if (const int32_t error = path->GetPositionAt(t, point)) return error;
      CTransformParams& params = transform.ObjectParams();
      params.position.SetPosition(point.Position());
      if (cam.Flags() & C3dObject::kAlignToTrajectory) {
        C3dQuaternion frame;
        if (const int32_t error = path->GetFrameAt(t, frame, true)) return error;
        // Assigning the frame replaces the whole orientation, so the camera's own spins are copied
        // into it first.
        frame.spins = params.orientation.spins;
        params.orientation = frame;
      }
      transform.UpdateMatrix();
      cam.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeAim | C3dObject::kNoticeTrackers);
      // Without this, Apply would go on to move the camera to the position in the fields.
      onPath = true;
    }
    // The camera keeps its own path position when it is attached below.
    if (s.parent != b.parent && s.constrainToPath == 1) path->ClearHitPending();
  }
  // A null parent is also what the None choice stores, so parentChosen has to confirm that it was
  // chosen before the link is changed.
  if (s.parentChosen && s.parent != b.parent)
    if (const int32_t error = ObjAttrsRecord::Relink(&cam, s.parent)) return error;
  if (s.targetChosen && s.target != b.target) cam.SetTrackTarget(s.target);
  const struct {
    int32_t value, saved;
    uint32_t bit;
  } inherit[] = {{s.propagateOffset, b.propagateOffset, C3dObject::kNoInheritOffset},
                 {s.propagateRotation, b.propagateRotation, C3dObject::kNoInheritRotation},
                 {s.propagateDistance, b.propagateDistance, C3dObject::kNoInheritDistance}};
  // The dialog says propagate while the bits say do not inherit, so the sense turns round:
  // propagateOffset going from 1 to 0 sets kNoInheritOffset.
  for (const auto& f : inherit)
    if (FlagChanged(f.value, f.saved, CameraEditorState::kNoChangeFlag)) cam.SetFlags(f.bit, f.value == 0);
  // Repeated outside the path block so that the flag follows the check even without a valid path
  // parent.
  if (constrainChanged) cam.SetFlags(C3dObject::kOnPath, s.constrainToPath == 1);
  if (s.constrainToPath == 1 && s.pathPosition != b.pathPosition) cam.SetPathPosition(float(s.pathPosition));
  // The two flags exclude each other: 0 clears both, 1 sets the one for a selected camera, 2 the
  // one for always.
  if (FlagChanged(s.trajectory, b.trajectory, CameraEditorState::kNoChangeChoice)) {
    cam.SetFlags(C3dObject::kTrajectoryAlways, s.trajectory == 2);
    cam.SetFlags(C3dObject::kTrajectoryWhenSelected, s.trajectory == 1);
  }
  if (FlagChanged(s.showHandles, b.showHandles, CameraEditorState::kNoChangeFlag))
    cam.SetFlags(C3dObject::kKeyHandlesDisabled, s.showHandles == 0);
  if (FlagChanged(s.showTangents, b.showTangents, CameraEditorState::kNoChangeFlag))
    cam.SetFlags(C3dObject::kTrajectoryTangents, s.showTangents == 1);
  if (FlagChanged(s.showAsRibbon, b.showAsRibbon, CameraEditorState::kNoChangeFlag))
    cam.SetFlags(C3dObject::kTrajectoryRibbon, s.showAsRibbon == 1);
  if (FlagChanged(s.align, b.align, CameraEditorState::kNoChangeChoice))
    cam.SetFlags(C3dObject::kAlignToTrajectory, s.align == 1);
  if (FlagChanged(s.repeat, b.repeat, CameraEditorState::kNoChangeChoice)) {
    CAnimTrack* track = cam.Tracks().GetTrack(C3dObject::kParamPosition);
    // A closing key, when one is made, comes one frame after the last key.
    const double fps = window.Model().Clock().framesPerSecond;
    // Fewer than two keys leave nothing to repeat. At 25 frames per second the spacing passed is
    // 0.04; a rate below 1, zero included, passes 1.0 instead of dividing.
    if (track && track->KeyCount() >= 2)
      if (const int32_t error =
              track->SetRepeatMode(CameraTrackRepeat(s.repeat), 0.0, fps >= 1 ? 1.0 / fps : 1.0))
        return error;
  }
  return kResultOK;
}

// These are written without a comparison with saved_. A check counts as on only at 1; any other
// value clears its flag, and for hidden it means shown.
void CCameraEditor::ApplyDisplayFlags() {
  C3dBaseCamera& cam = *camera_;
  const CameraEditorState& s = state_;
  cam.SetFlags(C3dObject::kLocked, s.locked == 1);
  cam.SetFlags(C3dObject::kShowAsBox, s.showAsBox == 1);
  cam.SetFlags(C3dObject::kShowOrigin, s.showOrigin == 1);
  cam.SetShown(s.hidden != 1);
  cam.SetRenderFlags(C3dObject::kRenderHidden, s.hidden == 1);
  // Hiding also deselects, which is why Apply rebuilds the window's selection right after this
  // method.
  if (s.hidden == 1) cam.SetFlags(C3dObject::kSelected, false);
  cam.SetFlags(C3dObject::kInactive, s.hidden == 1);
}

int32_t CCameraEditor::KeyChanges(double now, bool& keyMade) {
  C3dBaseCamera& cam = *camera_;
  const CameraEditorState& s = state_;
  const CameraEditorState& b = saved_;
  auto differs = [](const double* a, const double* c) {
    return a[0] != c[0] || a[1] != c[1] || a[2] != c[2];
  };
  uint32_t pending = 0;
  if (differs(s.offset, b.offset)) pending |= kPendingMove;
  if (differs(s.rotate, b.rotate)) pending |= kPendingRotate;
  if (pending) {
    // Bits already pending are kept, so an earlier move that was not yet keyed is keyed together
    // with this one.
    cam.SetPendingTransform(cam.PendingTransform() | pending);
    bool changed = false;
    if (const int32_t error = cam.KeyPendingTransform(now, changed, true)) return error;
    keyMade = true;
  }
  // One scale field feeds both zoom parameters, so both are keyed and stay in step.
  const struct {
    bool changed;
    int32_t parameter;
  } keys[] = {{s.fieldOfView != b.fieldOfView, C3dBaseCamera::kParamFOV},
              {s.scale != b.scale, C3dBaseCamera::kParamZoomX},
              {s.scale != b.scale, C3dBaseCamera::kParamZoomY},
              {s.panH != b.panH, C3dBaseCamera::kParamPanX},
              {s.panV != b.panV, C3dBaseCamera::kParamPanY}};
  for (const auto& key : keys) {
    if (!key.changed) continue;
    bool changed = false;
    if (const int32_t error = cam.SetKey(now, changed, key.parameter)) return error;
    keyMade = true;
  }
  return kResultOK;
}

int32_t CCameraEditor::Apply() {
  CEditedDocument* window = Window();
  // Having nothing to write to counts as success, so Close has no error to tell.
  if (!window || !camera_ || !camera_->IsValid()) return kResultOK;
  // The dialog's edit (flags, links, keys, placement) has no undo of its own: the older edit is
  // dropped, so that Undo cannot take it back in this one's place.
  if (const int32_t error = window->ForgetUndo()) return error;
  C3dBaseCamera& cam = *camera_;
  const CameraEditorState& s = state_;
  if (s.directorCamera) {
    // Mode 1 sets kModeFlags[1], clears the other three and then sets kAnyTurnMode; mode 3 clears
    // kAnyTurnMode.
    for (int32_t mode = 0; mode < 4; ++mode) cam.SetFlags(kModeFlags[mode], s.navigationMode == mode);
    cam.SetFlags(kAnyTurnMode, s.navigationMode != 3);
  }
  CTimeContext& clock = window->Model().Clock();
  const bool autoKey = clock.autoKey;
  const double now = clock.documentTime;
  bool onPath = false;
  if (s.mainCamera) {
    if (autoKey) clock.ExtendDuration();
    ApplyDisplayFlags();
    window->Selection().Rebuild();
    if (const int32_t error = ApplyLinks(*window, autoKey, now, onPath)) return error;
  }
  if (reference_ == kOriginReference) {
    // In the origin reference the fields hold the origin's own placement.
    CObjectTransform& transform = cam.Transform();
    transform.UpdateOriginParams();
    CTransformParams& params = transform.OriginParams();
    C3dVector position = params.position.Position(), angles;
    C3dQuaternion::GetEuler(params.orientation, angles);
    bool changed = false;
    for (int k = 0; k < 3; ++k) {
      // Only edited components are replaced; the rest keep the camera's own values. 512 shown
      // becomes 50 in model units. The comma keeps both assignments under the if.
      if (s.offset[k] != saved_.offset[k]) position[k] = s.offset[k] * kCameraModelPerShown, changed = true;
      if (s.rotate[k] != saved_.rotate[k]) angles[k] = s.rotate[k] * kRadiansPerDegree, changed = true;
    }
    if (changed) {
      params.position.SetPosition(position);
      C3dQuaternion::FromEuler(angles, params.orientation);
      transform.UpdateOriginMatrix();
      cam.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeAim | C3dObject::kNoticeTrackers);
    }
  } else {
    if (!onPath) {
      // The origin goes first, so that the position written after it has the last word.
      cam.MoveOriginTo(C3dVector(s.origin[0] * kCameraModelPerShown, s.origin[1] * kCameraModelPerShown,
                                 s.origin[2] * kCameraModelPerShown));
      cam.SetWorldPosition(C3dVector(s.offset[0] * kCameraModelPerShown, s.offset[1] * kCameraModelPerShown,
                                     s.offset[2] * kCameraModelPerShown));
    }
    cam.SetPitch(s.rotate[0] * kRadiansPerDegree);
    cam.SetYaw(s.rotate[1] * kRadiansPerDegree);
    cam.UpdateOrientation();
    // Bank runs against the sign of the field: 90 shown gives minus half pi. It is then written
    // into the origin's orientation about axis 2, apart from pitch and yaw.
    cam.SetBank(s.rotate[2] * -kRadiansPerDegree);
    CObjectTransform& transform = cam.Transform();
    transform.UpdateOriginParams();
    transform.OriginParams().orientation.SetAxisRotation(2, cam.Bank());
    transform.UpdateOriginMatrix();
    // The fields' turn came after the links: a camera that tracks a target aims at it again now,
    // and what tracks the camera follows.
    cam.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeAim | C3dObject::kNoticeTrackers);
  }
  cam.SetFieldOfView(double(3.14159265f) * s.fieldOfView / 180.0);
  // Pan is stored as a fraction of the document: 160 across a width of 640 gives 0.25. A size of 0
  // gives 0 rather than a division by zero.
  cam.SetPan(documentSize_.x ? double(s.panH) / documentSize_.x : 0.0,
             documentSize_.y ? double(s.panV) / documentSize_.y : 0.0);
  // Zoom is the inverse of the shown percentage: 200 gives 0.5, 50 gives 2.
  const double zoom = 1.0 / (s.scale * 0.01);
  cam.SetZoom(zoom, zoom);
  window->UpdateViewProjection();
  window->Redraw(true);
  window->ObjInfoChanged(CEditedDocument::kChangeView);
  if (s.mainCamera && autoKey) {
    bool keyMade = false;
    if (const int32_t error = KeyChanges(now, keyMade)) return error;
    // One notice is sent, however many keys KeyChanges made.
    if (keyMade) window->AddedKey();
  }
  if (window->ViewCamera() == window->Camera(CEditedDocument::kMainCamera)) peers_.ShowMainCameraControls();
  if (CRealtimeView::IsActive()) CRealtimeView::UpdateProjection();
  return kResultOK;
}
