// The camera drags of a press in the scene: Space pans the view camera, Space + Alt drives the
// window's trackball controls, and the main camera's aim line turns it where another camera shows
// it. The pointer is hidden and put back at the press place every step, so a drag never ends at
// the screen's edge.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "app/CElementMessage.h"
#include "app/CUICommandFunction.h"
#include "app/Cursors.h"
#include "docwindow/CDocWindow.h"
#include "docwindow/CDocWindowPeers.h"
#include "docwindow/CHiddenPointer.h"
#include "docwindow/CWireframeView.h"
#include "editing/CCameraUndo.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CEvent.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"

namespace {

// Aim-point travel per pixel, and the director's turn (radians) and dolly per pixel with Ctrl.
constexpr float kAimPerPixel = 0.07f;
constexpr double kViewTurnPerPixel = 0.01;
constexpr double kDollyPerPixel = 0.1;

constexpr const char* kTrackballControl = "trackball control";
constexpr const char* kBankingButton = "banking button";
constexpr const char* kCameraXZControl = "camera XZ control";

C3dVector UnitOr(const C3dVector& v, const C3dVector& fallback) {
  const double length = std::sqrt(Dot(v, v));
  return length > 0.0 ? v * (1.0 / length) : fallback;
}

}  // namespace

int32_t CDocWindow::PanViewDrag(QPoint press) {
  CAppl* appl = CAppl::Appl();
  C3dBaseCamera* camera = ViewCamera();
  if (!appl || !camera) return kResultHandled;
  CHiddenPointer hidden(*appl);
  docFlags_ |= kDocChanged;
  const QPoint start = press;
  const bool showNano = (DocumentFlags() & kNanoEditMode) && peers_ && peers_->HasNanoEditor();
  std::unique_ptr<CCameraUndo> undo;
  if (!showNano && camera != Camera(kDirectorCamera)) {
    undo.reset(new (std::nothrow) CCameraUndo(camera, &model_.Clock()));
    if (!undo) return kResultOutOfMemory;
  }
  SetDragging(true);
  bool nanoShown = false;
  int32_t result = kResultHandled;
  // The moves that come together with the release still count: the pass that finds the button up
  // takes the pointer where it was let go.
  for (bool held = true; held;) {
    held = appl->ButtonStillDown();
    QPoint now = appl->PointerLoc();
    CEvent up;
    if (CConsole* console = Console();
        !held && console && console->PeekEvent(CEvent::Mask(CEvent::kButtonUp), up))
      now = up.where;  // where the button came up, not where later moves took the pointer
    const int32_t dx = now.x - start.x, dy = now.y - start.y;
    if (dx == 0 && dy == 0) continue;
    // Back to the start before the step is drawn: the drawing polls for input, and a move it takes
    // in then counts from the start on the next pass instead of being undone by a later return.
    appl->MoveCursorTo(start);
    if (showNano && !nanoShown) {
      nanoShown = true;
      docFlags_ |= kNanoShown;
      Function().RaiseModalLevel();
      RedrawView(true);
      UpdateView(false);
      peers_->ShowNanoEditor(Function().ModalLevel());
    }
    if (appl->OptionDown()) {
      camera->SetPan(0.0, 0.0);
    } else {
      // The pan is a share of the picture the view draws into: a pixel of the pointer moves the
      // view one pixel, so the scene stays under the pointer.
      const CImage* picture = wire_ && wire_->Destination() ? wire_->Destination() : viewImage_.get();
      const double w = picture ? std::max(picture->Width(), 1) : 1;
      const double h = picture ? std::max(picture->Height(), 1) : 1;
      camera->SetPan(camera->PanX() + dx / w, camera->PanY() + dy / h);
    }
    RedrawView(true);
    if (int32_t err = UpdateView(false)) {
      result = err;
      break;
    }
    // The loop keeps the main loop waiting: the screen shows each step from here.
    UpdateIfVisible();
    if (LiveChanges()) ObjInfoChanged(kChangeView);
  }
  if (undo && result == kResultHandled) {
    undo->CaptureAfter();
    // The push answers 0 once it took the step: only a failure ends the drag short.
    if (int32_t err = PushUndo(std::move(undo))) result = err;
  }
  if (nanoShown) {
    docFlags_ &= ~uint32_t(kNanoShown);
    Function().LowerModalLevel();
    peers_->HideNanoEditor();
  }
  SetCursorNamed(nullptr, false);
  SetDragging(false);
  if (result != kResultHandled) return result;
  if (camera == Camera(kMainCamera) && !showNano)
    if (int32_t err = AutoKeyMainCamera(-1)) return err;
  RedrawView(true);
  UpdateView(false);
  ObjInfoChanged(kChangeView);
  UpdateViewProjection();
  return kResultHandled;
}

int32_t CDocWindow::TrackballDrag() {
  CAppl* appl = CAppl::Appl();
  if (!appl) return kResultOK;
  CHiddenPointer hidden(*appl);
  const QPoint start = appl->PointerLoc();
  const bool nanoModeBefore = (DocumentFlags() & kNanoEditMode) != 0;
  if (appl->ButtonStillDown()) {
    CElementMessage press(CElementMessage::kDragBegin, kTrackballControl, nullptr, nullptr, 0);
    press.point1 = start;
    HandleElementMessage(press);
  }
  bool nanoShown = false;
  while (appl->ButtonStillDown()) {
    const QPoint now = appl->PointerLoc();
    appl->MoveCursorTo(start);
    if (now.x != start.x || now.y != start.y) {
      if (!nanoShown && peers_ && peers_->HasNanoEditor()) {
        nanoShown = true;
        docFlags_ |= kNanoEditMode | kNanoShown;
        Function().RaiseModalLevel();
        // The editor takes the raised level before the heartbeat draws the view into it.
        peers_->ShowNanoEditor(Function().ModalLevel());
        Heartbeat(nullptr);
      }
      const bool ctrl = appl->ControlDown(), alt = appl->OptionDown();
      const char* name = ctrl && alt ? kBankingButton : ctrl ? kCameraXZControl : kTrackballControl;
      CElementMessage step(CElementMessage::kNotify, name, nullptr, nullptr, 0);
      step.point1 = now;
      step.point2 = {now.x - start.x, now.y - start.y};
      HandleElementMessage(step);
    }
    Heartbeat(nullptr);
  }
  QuorlClock::SleepMilliseconds(0);
  if (nanoShown) {
    if (!nanoModeBefore) docFlags_ &= ~uint32_t(kNanoEditMode);
    docFlags_ &= ~uint32_t(kNanoShown);
    Function().LowerModalLevel();
    peers_->HideNanoEditor();
  }
  CElementMessage release(CElementMessage::kDragEnd, kTrackballControl, nullptr, nullptr, 0);
  release.point1 = appl->PointerLoc();
  HandleElementMessage(release);
  appl->FlushQueue();
  return kResultOK;
}

int32_t CDocWindow::AimLineDrag(QPoint) {
  CAppl* appl = CAppl::Appl();
  C3dBaseCamera* main = Camera(kMainCamera);
  C3dBaseCamera* view = ViewCamera();
  C3dBaseCamera* director = Camera(kDirectorCamera);
  if (!appl || !main || !view) return kResultHandled;
  // The view camera may turn during the drag; it goes back where it was at the end.
  const C3dMatrix savedOrigin = view->Transform().OriginMatrix();
  const C3dMatrix savedLocal = view->Transform().LocalMatrix();
  const double savedPitch = view->Pitch(), savedYaw = view->Yaw(), savedThird = view->ThirdAngle();
  C3dVector target;
  main->GetAimPoint(target);
  float ax = 0.0f, ay = 0.0f;
  CHiddenPointer hidden(*appl);
  const QPoint start = appl->PointerLoc();
  auto undo = std::unique_ptr<CCameraUndo>(new (std::nothrow) CCameraUndo(main, &model_.Clock()));
  if (!undo) return kResultOutOfMemory;
  SetDragging(true);
  bool blocked = false, spaceWasDown = false, ctrlWasDown = false, wentDown = false;
  const bool orthographic = IsOrthographicView(view);
  while (appl->ButtonStillDown()) {
    wentDown = true;
    const QPoint now = appl->PointerLoc();
    const int32_t dx = now.x - start.x, dy = now.y - start.y;
    bool changed = false, turned = false;
    if ((dx != 0 || dy != 0) && !blocked) {
      ax += float(dx) * kAimPerPixel;
      ay -= float(dy) * kAimPerPixel;
      const C3dMatrix& world = view->Transform().WorldMatrix();
      const C3dVector aim = target + UnitOr(world.Row(0), C3dVector(1.0, 0.0, 0.0)) * double(ax) +
                            UnitOr(world.Row(1), C3dVector(0.0, 1.0, 0.0)) * double(ay);
      main->SetAimPoint(aim);
      changed = true;
    }
    appl->MoveCursorTo(start);
    const bool space = appl->IsKeyDown(kVkSpace);
    if (space && !spaceWasDown) {
      C3dVector aim;
      main->GetAimPoint(aim);
      if (view == director)
        director->LookAt(aim, 1);
      else if (orthographic)
        CentreOrthoViewOn(view, aim);
      blocked = true;
      changed = true;
    } else if (!space && spaceWasDown) {
      blocked = false;
    }
    spaceWasDown = space;
    const bool ctrl = appl->ControlDown();
    if (view == director) {
      if (ctrl) {
        director->AddYaw(dx * kViewTurnPerPixel);
        if (!appl->ShiftDown())
          director->AddPitch(dy * kViewTurnPerPixel);
        else
          director->Transform().MutableOriginMatrix().m[3][2] += kDollyPerPixel * dy;
        blocked = true;
        turned = changed = true;
      } else if (ctrlWasDown) {
        // Aiming goes on from where the aim is now, along the turned view's axes.
        main->GetAimPoint(target);
        ax = ay = 0.0f;
        blocked = false;
      }
    }
    ctrlWasDown = ctrl;
    appl->FlushQueue();
    if (turned) {
      director->UpdateOrientation();
      director->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
    }
    if (changed) {
      RedrawView(true);
      UpdateView(false);
      if (LiveChanges()) ObjInfoChanged(int32_t(kLiveChange | kChangeAim));
    }
  }
  int32_t result = kResultHandled;
  if (wentDown) {
    undo->CaptureAfter();
    if (int32_t err = PushUndo(std::move(undo))) result = err;
  }
  if (!LiveChanges()) ObjInfoChanged(kChangeAim);
  main->UpdateOrientation();
  appl->MoveCursorTo(start);
  SetCursorNamed(nullptr, false);
  SetDragging(false);
  view->Transform().SetOriginMatrix(savedOrigin);
  view->Transform().SetLocalMatrix(savedLocal);
  view->SetPitch(savedPitch);
  view->SetYaw(savedYaw);
  view->SetThirdAngle(savedThird);
  view->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
  if (result != kResultHandled) return result;
  if (int32_t err = AutoKeyMainCamera(-1)) return err;
  RedrawView(true);
  UpdateView(false);
  return kResultHandled;
}
