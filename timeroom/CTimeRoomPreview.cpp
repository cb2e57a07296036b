// The time room's preview: the scene at the current time drawn by the document window's wireframe
// view into "preview screen area", through the room's own camera (turned, slid, panned, zoomed
// and framed by the user) or through the document's main camera.
#include <algorithm>
#include <limits>

#include "app/ButtonBehaviours.h"
#include "app/CElementMessage.h"
#include "docwindow/CDocumentView.h"
#include "docwindow/CEditedDocument.h"
#include "docwindow/CHiddenPointer.h"
#include "docwindow/CWireframeView.h"
#include "math/C3dBox.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSunLight.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlResults.h"
#include "scene/CDocumentModel.h"
#include "scene/CObjectTable.h"
#include "timeroom/CTimeRoom.h"

// With flags false only the placement, angles and lens go back to the start values and both sets
// of flags stay as they are; FitPreviewInView uses it that way.
void CTimeRoom::ResetPreviewCamera(C3dBaseCamera& camera, bool flags) {
  if (flags) {
    camera.ClearFlags();
    camera.SetFlags(kPreviewObjectFlags, true);
    camera.ClearRenderFlags();
    camera.SetRenderFlags(kPreviewRenderFlags, true);
    camera.SetRenderFlags(kPreviewRenderCleared, false);
  }
  // The start place is the basis matrix's translation, turned by the yaw like the director's: the
  // eye stands back from the world origin and faces it, and turning orbits around it.
  CObjectTransform& transform = camera.Transform();
  transform.Reset();
  C3dMatrix& basis = transform.MutableOriginMatrix();
  basis.m[3][0] = kPreviewX, basis.m[3][1] = kPreviewY, basis.m[3][2] = kPreviewZ;
  transform.UpdateParams();
  transform.UpdateOriginParams();
  camera.SetYaw(kPreviewYaw);
  camera.SetPitch(0.0);
  camera.SetThirdAngle(0.0);
  camera.SetBank(0.0);
  // The four angles are set first and one UpdateOrientation call then applies them, before the
  // transform is invalidated. TurnPreviewCamera keeps the same order.
  camera.UpdateOrientation();
  transform.Invalidate();
  camera.SetFieldOfView(kPreviewFieldOfView);
  camera.SetFilmScale(1.0);
  camera.SetFilmWidthFactor(1.0);
  camera.SetPan(0.0, 0.0);
  // ZoomPreview multiplies the current zoom, so its steps count from this 1.0.
  camera.SetZoom(1.0, 1.0);
}

// Evaluation is asked for when the time or the animation changed, as in PlaybackTick; a move of
// the camera alone passes false and redraws the scene as last evaluated. A room that is not
// visible evaluates and draws nothing and still returns kResultOK.
int32_t CTimeRoom::RefreshPreview(bool evaluate, bool interactive) {
  if (!Visible()) return kResultOK;
  CEditedDocument* doc = Document();
  if (!doc) return kResultOK;
  if (evaluate) {
    bool changed = false;
    if (int32_t err = doc->EvaluateScene(changed)) return err;
  }
  // During playback even a call with interactive false draws interactively. PlaybackTick therefore
  // calls SetPlaying(false) before the closing picture of a run.
  return DrawPreview(interactive || Playing());
}

int32_t CTimeRoom::DrawPreview(bool interactive) {
  auto* screen = dynamic_cast<CImElement*>(PreviewScreenArea_);
  CImage* picture = screen ? screen->Pictures().Image() : nullptr;
  CDocumentView* view = CDocumentView::Of(controller_);
  CWireframeView* wire = view ? view->WireframeView() : nullptr;
  if (!picture || !picture->IsValid() || !wire) return kResultOutOfMemory;
  // The wireframe view belongs to the document window, so the destination and the camera are set
  // again for every drawing, before SetupCamera. With a null ViewCamera_ the view keeps the camera
  // it has.
  wire->SetDestination(picture);
  if (ViewCamera_) wire->SetViewCamera(ViewCamera_);
  if (int32_t err = wire->SetupCamera()) return err;
  wire->ClearBackground();
  // The result is held back until the end, so the picture is put on screen even when the drawing
  // failed.
  const int32_t result = wire->DrawScene(interactive ? 1 : 0);
  // Shown at once, without waiting for the next redraw of the canvas.
  const QRect area = PreviewScreenArea_->PhLocation();
  Repaint(&area);
  if (!interactive) PreviewScreenArea_->Invalidated();
  return result;
}

// dx and dy are pixels moved since the last call. Nothing happens while the preview looks through
// the main camera, so a drag cannot move a camera of the document.
int32_t CTimeRoom::TurnPreviewCamera(int32_t dx, int32_t dy) {
  C3dBaseCamera* camera = PreviewCamera_.get();
  if (!camera || !PreviewOwnCamera()) return kResultOK;
  CAppl* appl = CAppl::Appl();
  if (appl && (appl->ControlDown() || appl->CommandDown())) {
    // Sliding changes only the x and z entries of the translation row; the angles stay, so no
    // UpdateOrientation is needed.
    C3dMatrix& local = camera->Transform().MutableLocalMatrix();
    local.m[3][0] -= kSlidePerPixel * dx;
    local.m[3][2] += kSlidePerPixel * dy;
    camera->Transform().Invalidate();
    return kResultOK;
  }
  camera->AddYaw(kTurnPerPixel * dx);
  camera->AddPitch(kTurnPerPixel * dy);
  camera->UpdateOrientation();
  camera->Transform().Invalidate();
  return kResultOK;
}

int32_t CTimeRoom::OrbitPreviewCamera(CElementMessage&) {
  CAppl* appl = CAppl::Appl();
  CConsole* console = Console();
  if (!appl || !console || !PreviewOwnCamera()) return kResultHandled;
  CHiddenPointer hidden(*appl);
  const QPoint start = console->PointerLoc();
  while (ButtonStillHeld(console)) {
    const QPoint now = console->PointerLoc();
    if (now.x != start.x || now.y != start.y) {
      // The pointer returns to its start after each move, so every pass measures a fresh step and
      // the screen edge does not end the drag. From a start of (100, 100), a reading of (103, 98)
      // turns by dx 3 and dy -2.
      console->MoveCursorTo(start);
      TurnPreviewCamera(now.x - start.x, now.y - start.y);
      if (!Playing()) RefreshPreview(false, true);
    }
    // While playing, the loop draws nothing for the turn itself; the next frame shown by the tick
    // includes it.
    if (Playing()) PlaybackTick();
  }
  console->MoveCursorTo(start);
  hidden.Restore();
  if (!Playing()) RefreshPreview(false, false);
  // A failed drawing of the drag is not reported: the next drawing shows the same.
  return kResultHandled;
}

int32_t CTimeRoom::PanPreviewCamera(CElementMessage&) {
  CAppl* appl = CAppl::Appl();
  CConsole* console = Console();
  C3dBaseCamera* camera = PreviewCamera_.get();
  if (!appl || !console || !camera || !PreviewOwnCamera()) return kResultHandled;
  CHiddenPointer hidden(*appl);
  // The button's look is saved here and put back after the loop, which errors leave by break
  // rather than return.
  const int32_t index = Pan_ ? Pan_->Index() : 0;
  const double opacity = Pan_ ? Pan_->ImOpacity() : 0.0;
  if (Pan_) {
    Pan_->SetIndex(index + 1, false);
    Pan_->SetImOpacity(1.0, true);
  }
  const QPoint start = console->PointerLoc();
  // Starts true so that the first pass draws even before the pointer moves. While playing it stays
  // set, so a pan not yet drawn is drawn if the run ends during the drag.
  bool due = true;
  int32_t result = kResultOK;
  while (ButtonStillHeld(console)) {
    const QPoint now = console->PointerLoc();
    // Option wins over movement: the pan is held at zero, and moving the pointer back discards
    // what was moved meanwhile.
    if (appl->OptionDown()) {
      camera->SetPan(0.0, 0.0);
      console->MoveCursorTo(start);
      due = true;
    } else if (now.x != start.x || now.y != start.y) {
      camera->SetPan(camera->PanX() + kPanPerPixel * (now.x - start.x),
                     camera->PanY() + kPanPerPixel * (now.y - start.y));
      console->MoveCursorTo(start);
      due = true;
    }
    if (due && !Playing()) {
      if ((result = RefreshPreview(false, true)) != kResultOK) break;
      due = false;
    }
    if (Playing() && LivePreview())
      if ((result = PlaybackTick()) != kResultOK) break;
  }
  // No closing picture after an error, or while live playback goes on drawing frames.
  if (result == kResultOK && !(Playing() && LivePreview())) result = RefreshPreview(false, false);
  if (Pan_) {
    Pan_->SetIndex(index, false);
    Pan_->SetImOpacity(opacity, true);
  }
  return result == kResultOK ? kResultHandled : result;
}

int32_t CTimeRoom::ZoomPreview(bool zoomIn) {
  C3dBaseCamera* camera = PreviewCamera_.get();
  if (!camera || !PreviewOwnCamera()) return kResultHandled;
  const double z = zoomIn ? kZoomInFactor : kZoomOutFactor;
  double zx = camera->ZoomX() * z, zy = camera->ZoomY() * z;
  auto outside = [](double v) { return v < kMinZoom || v > kMaxZoom; };
  // Both axes step back together even if only one passed its limit, which keeps their ratio. The
  // limits themselves are allowed values.
  if (outside(zx) || outside(zy)) {
    // One step back: the zoom stays where it was.
    const double back = zoomIn ? kZoomInUndo : kZoomOutUndo;
    zx *= back;
    zy *= back;
  }
  camera->SetZoom(zx, zy);
  if (!Playing())
    if (int32_t err = RefreshPreview(false, false)) return err;
  return kResultHandled;
}

int32_t CTimeRoom::FitPreviewInView() {
  C3dBaseCamera* camera = PreviewCamera_.get();
  CEditedDocument* doc = Document();
  if (!camera || !doc || !PreviewOwnCamera()) return kResultHandled;
  // The user's turn, slide, pan and zoom are dropped first, so the result does not depend on where
  // the camera was.
  ResetPreviewCamera(*camera, false);
  C3dBaseCamera* main = doc->Camera(CEditedDocument::kMainCamera);
  // Empty until the first object widens it.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Starting from a zero box instead would always pull the world origin into the framing.
  C3dBox box(C3dVector(kInf, kInf, kInf), C3dVector(-kInf, -kInf, -kInf));
  bool mainCounted = false;
  CObjectTable& objects = doc->Model().Objects();
  for (uint32_t i = 0; i < objects.Count(); ++i) {
    C3dObject* object = objects.At(i);
    if (!object) continue;
    if (object->GetFamily() == C3dBaseCamera::kCameraFamily && object != main) continue;
    if (object->GetKind() == C3dSunLight::kKind) continue;
    box.Union(object->GetWorldBounds());
    mainCounted = mainCounted || object == main;
  }
  // The main camera counts even when the object table does not hold it, and is added only once.
  if (main && !mainCounted) box.Union(main->GetWorldBounds());
  // With nothing counted, min is still above max and the centre would not be a number, so the
  // camera is left at its start place. Bounds from 2 to 6 on x give a centre of 4.
  if (box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z && ViewCamera_)
    ViewCamera_->LookAt((box.min + box.max) * 0.5, 0);
  if (!Playing())
    if (int32_t err = RefreshPreview(false, false)) return err;
  return kResultHandled;
}

// The choice is flipped first, so the test below sees the new state. ViewCamera_ and the wireframe
// view must be given the same camera, because DrawPreview sets the view from ViewCamera_ again.
int32_t CTimeRoom::SwitchPreviewCamera() {
  CEditedDocument* doc = Document();
  C3dBaseCamera* main = doc ? doc->Camera(CEditedDocument::kMainCamera) : nullptr;
  PreviewOwnCamera_ = PreviewOwnCamera_ ? 0 : 1;
  if (!PreviewOwnCamera()) {
    // The camera the preview looks through is not drawn in it.
    ViewCamera_ = main;
    if (main) main->SetFlags(C3dObject::kInactive, true);
    LookThrough(main);
  } else {
    ViewCamera_ = PreviewCamera_.get();
    LookThrough(ViewCamera_);
    if (main) main->SetFlags(C3dObject::kInactive, false);
  }
  if (int32_t err = RefreshPreview(false, false)) return err;
  return kResultHandled;
}
