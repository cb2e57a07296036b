// The wireframe view's scene drawing: the passes over the object table, each object's colours and
// detail, the adaptive detail of interactive runs, the interruption by a waiting mouse press and
// the selection box.
#include <cmath>

#include "docwindow/CWireframeDocument.h"
#include "docwindow/CWireframeView.h"
#include "editing/CSelectionBoundsWalker.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSunLight.h"
#include "quorl/CAppl.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"
#include "scene/CObjectTable.h"

namespace {

// Dash masks of boolean members: negative ones dashed, intersecting ones dotted wider.
constexpr uint32_t kNegativeDash = 2;
constexpr uint32_t kIntersectDash = 4;
// Fractions of the way to the background colour, as Faded takes them: 0 keeps the colour, 1 gives
// the background.
constexpr float kLockedFade = 0.6f;
constexpr float kShadowFade = 0.8f;

// colour moved by `amount` of the way to `target`, in single-precision channels.
uint32_t Faded(uint32_t colour, uint32_t target, float amount) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const float c = float((colour >> shift) & 0xFF) / 255.0f;
    const float t = float((target >> shift) & 0xFF) / 255.0f;
    // The result is cut, not rounded: channel 255 moved 0.5 of the way to 0 gives 127.5 and is
    // stored as 127.
    const float mixed = (c + (t - c) * amount) * 255.0f;
    out |= uint32_t(mixed > 255.0f ? 255 : mixed < 0.0f ? 0 : int32_t(mixed)) << shift;
  }
  return out;
}

}  // namespace

// Draws the flattened shadows, if enabled, then the objects, then a link being dragged, and last
// refreshes the selection box. The pen colour found on entry is put back at the end.
int32_t CWireframeView::DrawScene(int32_t interactive) {
  if (!objects_ || objects_->Count() == 0) return kResultOK;
  aborted_ = false;
  const CTimer stopwatch;
  const bool isInteractive = interactive != 0;
  // The first interactive drawing after a still one starts a new run: with the time at 0,
  // DetailFor begins at interactiveDetail_ instead of judging by the slower still drawing.
  if (!previousDrawingInteractive_ && isInteractive) {
    interactiveDetailFixed_ = false;
    lastDrawingTime_ = 0;
  }
  previousDrawingInteractive_ = isInteractive;
  redrawTimer_.Start();
  if (hideUnderground_) DrawHorizon();
  // PollForPress may raise this during the drawing; previousDrawingInteractive_ keeps what the
  // caller asked for.
  interactive_ = isInteractive;
  if (depthCue_) ComputeDepthCueRange();

  selectionBox_ = C3dBox(C3dVector(0.0), C3dVector(0.0));
  const uint32_t wireColour = PenColor();
  // DrawLine, ProjectPoint and IsInFront read these current values, so they must be set before any
  // object draws.
  currentWorldToCamera_ = cameraWorldToCamera_;
  currentPosition_ = position_;
  currentForward_ = forward_;
  // With shadows on, a selected object is counted once in each pass; UpdateSelectionBox only asks
  // whether the count is zero.
  selectedDrawn_ = 0;
  // Pass 0 draws shadows and pass 1 the objects, so that the wires land on top of the shadows.
  for (int pass = shadows_ ? 0 : 1; pass < 2; ++pass) {
    shadowPass_ = pass == 0;
    for (uint32_t i = 0; i < objects_->Count(); ++i)
      if (C3dObject* object = objects_->At(i)) DrawObject(*object);
  }
  shadowPass_ = false;

  if (document_ && document_->LinkDragActive()) {
    pen_.colour = linkTargetFound_ ? kLinkColor : wireColour;
    // The link ends are already pixels, so they bypass the matrices and need only clipping.
    if (DestinationReady()) {
      float x0 = float(linkStart_[0]), y0 = float(linkStart_[1]);
      float x1 = float(linkEnd_[0]), y1 = float(linkEnd_[1]);
      if (pen_.ClipLine(&x0, &y0, &x1, &y1)) pen_.DrawLineAA(x0, y0, x1, y1);
    }
  }
  lastDrawingTime_ = stopwatch.DeltaMilliSeconds();

  // Drags included: the tool's box, handles and chiclets go where the selection is now.
  UpdateSelectionBox();
  if (document_) document_->SetSelectionBox(selectionBox_);
  // Permission to interrupt lasts for one drawing and has to be given again before the next.
  interruptible_ = false;
  SetPenColor(wireColour);
  return kResultOK;
}

// Finds the camera depth range of the scene from the eight corners of its bounds. Bits 0, 1 and 2
// of the corner number choose the maximum of x, y and z: corner 5 takes max.x, min.y and max.z.
void CWireframeView::ComputeDepthCueRange() {
  C3dBox bounds;
  objects_->GetBounds(bounds);
  double nearest = INFINITY, farthest = -INFINITY;
  for (int corner = 0; corner < 8; ++corner) {
    const C3dVector p((corner & 1) ? bounds.max.x : bounds.min.x, (corner & 2) ? bounds.max.y : bounds.min.y,
                      (corner & 4) ? bounds.max.z : bounds.min.z);
    C3dVector c;
    cameraWorldToCamera_.TransformPoint(p, c);
    nearest = std::fmin(nearest, c.z);
    farthest = std::fmax(farthest, c.z);
  }
  // Objects without bounds (an empty or unbounded box) leave no finite range: no cue then.
  if (!std::isfinite(nearest) || !std::isfinite(farthest)) {
    // A zero scale makes DrawLine compute level 0, which leaves the colours unchanged.
    depthCueNear_ = depthCueFar_ = 0.0f;
    depthCueScale_ = 0.0f;
    return;
  }
  depthCueNear_ = float(nearest);
  depthCueFar_ = float(farthest);
  // The floor of 1 avoids dividing by zero when the scene has no depth. With near 10, far 42 and
  // strength 0.5 the scale is 1/64, so a line at mean depth 26 gets level 64 of 256 in DrawLine, a
  // quarter of the way to the background.
  const float range = std::fmax(depthCueFar_ - depthCueNear_, 1.0f);
  depthCueScale_ = depthCueStrength_ / range;
}

// Runs once per object and pass. The order matters: the colours come first, then the trajectory,
// origin and shape, each under its own matrix.
void CWireframeView::DrawObject(C3dObject& object) {
  if (!object.IsShown() || object.GetKind() == C3dSunLight::kKind) return;
  const uint32_t flags = object.Flags();
  const bool selected = object.IsSelected();
  const bool selectedLook = selected || object.IsInSelectedGroup();

  // Colours first, so that the trajectory's shadow takes this object's shadow colour.
  uint32_t wire = kSelectedWireColor;
  int32_t detail = fullDetail_;
  if (!selectedLook) {
    const uint32_t own = object.WireColor() & 0xFFFFFF;
    shadowColor_ = Faded(own, backgroundColor_, kShadowFade);
    if (document_ && document_->LinkDragActive() && (flags & C3dObject::kHighlighted))
      wire = kLinkColor;
    else
      wire = object.IsLocked(false) ? Faded(own, backgroundColor_, kLockedFade) : own;
  } else {
    shadowColor_ = kSelectedShadowColor;
    // Selected cameras keep full detail; other objects with the selected look use the selection's
    // level.
    if (object.GetFamily() != C3dBaseCamera::kCameraFamily) detail = selectedDetail_;
    if (selected) {
      ++selectedDrawn_;
      object.Transform().InverseWorldMatrix();  // fresh for the handles that follow
    }
  }

  if ((flags & C3dObject::kTrajectoryAlways) || (selected && (flags & C3dObject::kTrajectoryWhenSelected))) {
    SetPenColor(object.WireColor() & 0xFFFFFF);
    C3dObject* parent = object.Parent();
    // The trajectory is drawn in the parent's space, or directly in world space for an object
    // without a parent.
    if (parent)
      CurrentMatrix() = parent->Transform().WorldMatrix();
    else
      CurrentMatrix().SetIdentity();
    object.DrawTrajectory(*this, selected);
  }
  // The trajectory used the object's own colour, so the wire colour has to be set after it.
  SetPenColor(wire);

  if (flags & C3dObject::kShowOrigin) {
    CurrentMatrix() = object.Transform().LocalToWorld();
    object.ProjectOrigin(*this);
  }
  CurrentMatrix() = object.Transform().WorldMatrix();

  // In an interactive drawing this replaces the selected or full detail chosen above.
  if (interactive_) detail = DetailFor();
  // Polled after the detail is chosen, so a press lowers the detail from the next object on.
  PollForPress();

  if (detail == 0) {
    DrawBox(object.GetLocalBounds());
  } else {
    const uint32_t renderFlags = object.RenderFlags();
    // A member with both bits set gets the negative dash, since that bit is tested first.
    pen_.dashMask = (renderFlags & C3dObject::kRenderBoolNegative)    ? kNegativeDash
                    : (renderFlags & C3dObject::kRenderBoolIntersect) ? kIntersectDash
                                                                      : 0;
    // A false result falls back to the box, drawn with the same dash mask.
    if (!object.DrawWireframe(*this, detail, interactive_)) DrawBox(object.GetLocalBounds());
    pen_.dashMask = 0;
  }
  object.SetRenderFlags(C3dObject::kRenderChangedSinceDrawn, false);
}

// Once a drawing has been slow, its lower level stays for the rest of the run. Judging each
// drawing afresh would raise the detail after every quick one and make it flicker.
int32_t CWireframeView::DetailFor() {
  if (aborted_) return kHurriedDetail;
  if (!interactiveDetailFixed_) {
    if (lastDrawingTime_ > kTooSlowDrawingMs) {
      fixedInteractiveDetail_ = 0;
      interactiveDetailFixed_ = true;
    } else if (lastDrawingTime_ > kSlowDrawingMs) {
      fixedInteractiveDetail_ = kHurriedDetail;
      interactiveDetailFixed_ = true;
    } else {
      // Nothing is fixed yet, so a later slow drawing can still lower the level.
      return interactiveDetail_;
    }
  }
  return fixedInteractiveDetail_;
}

void CWireframeView::PollForPress() {
  // The tick limit keeps the queue from being queried for every object, and once a press is found
  // polling stops.
  if (interactive_ || !interruptible_ || aborted_ || redrawTimer_.DeltaTicks() <= kPressPollTicks) return;
  redrawTimer_.Start();
  CAppl* appl = CAppl::Appl();
  // The rest of the scene is drawn as in a hurry once a press waits.
  const bool pressed = appl && appl->ButtonDownsInQueue() > 0;
  // Both are needed: interactive_ makes DrawObject ask DetailFor, and aborted_ makes that answer
  // kHurriedDetail.
  aborted_ = pressed;
  interactive_ = pressed;
}

// Walks the table again for the selection's box and frame, unless no selected object was drawn.
void CWireframeView::UpdateSelectionBox() {
  if (selectedDrawn_ == 0) {
    selectionFrameValid_ = false;
    return;
  }
  // The walker is given a pointer to this stack, so the stack is declared first and outlives it.
  CTransformWalker::MatrixStack stack(CDynParms(0, 32));
  // Without a document the box is measured in world space.
  const bool worldMode = !document_ || document_->EditSpace() == CWireframeDocument::kEditSpaceWorld;
  CSelectionBoundsWalker walker(&stack, worldMode);
  if (walker.WalkRoots(*objects_) != kResultOK) return;
  selectionBox_ = walker.Box();
  selectionFrame_ = walker.BoxMatrix();
  selectionCount_ = uint32_t(walker.Counted());
  selectionFrameValid_ = true;
}
