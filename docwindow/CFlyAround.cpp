/*
 * Flies a temporary camera through the scene until a click, Return, Escape or a terminate event.
 * Run remembers the current view and time, adds the camera, lets Start frame the shown objects,
 * then repeats Frame and ReadKeys. Once the view is remembered, every way out passes through End,
 * which restores view and time and removes the camera. Only Return copies the flown position,
 * angles and zoom to a lasting camera.
 */
#include "docwindow/CFlyAround.h"

#include <limits>

#include "app/Cursors.h"
#include "docwindow/CDocWindow.h"
#include "docwindow/CDocWindowPeers.h"
#include "docwindow/CFamilyTable.h"
#include "docwindow/CWireframeView.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CEvent.h"
#include "quorl/CTimer.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"

namespace {

// While it is set, sky and sun are not evaluated.
constexpr uint32_t kPlaying = CDocumentModel::kPlayingBit;
constexpr uint32_t kHiddenFlag = C3dObject::kInactive;

// The keys of the loop, by virtual key (each one's character is its code).
enum : int32_t { kKeyAnimate = 'A', kKeyUnlimited = 'Q', kKeySky = 'S' };

}  // namespace

CFlyAround::CFlyAround(CDocWindow& window)
    : window_(window), appl_(CAppl::Appl()), console_(window.Console()) {}

QPoint CFlyAround::Pointer() const { return window_.ViewPointer(appl_ ? appl_->PointerLoc() : QPoint{}); }

// Preview mode or a held F10 turns on the live property announcements, and also lets the sky
// animate when its own switch is on.
bool CFlyAround::Announcing() const {
  return (window_.DocumentFlags() & CDocWindow::kWirePreview) || (appl_ && appl_->IsKeyDown(kVkF10));
}

int32_t CFlyAround::Run() {
  SetCursorKind(kCursor, true);
  // Waits out a button still held on entry before the flight begins.
  if (appl_)
    while (appl_->ButtonStillDown()) QuorlClock::SleepMilliseconds(1);
  remembered_ = window_.ViewCamera();
  rememberedTime_ = window_.Model().Clock().documentTime;
  if (C3dBaseCamera* main = window_.Camera(CDocWindow::kMainCamera)) main->SetFlags(kHiddenFlag, false);

  auto* made = static_cast<C3dBaseCamera*>(C3dBaseCamera::Create());
  // camera_ is still null here, so on failure End has no camera to remove or copy from.
  if (int32_t err = window_.AddMadeElement(made)) return End(err);
  camera_ = made;
  camera_->SetDefaults();
  if (int32_t err = Start()) return End(err);
  window_.SendHoverLines(kKeysLine, kMoreKeysLine);

  CTimer ticks, milliseconds;
  // A press already waiting skips the whole flight; End then restores the view without accepting
  // anything.
  if (!appl_ || appl_->ButtonDownsInQueue() == 0) {
    while (!quit_) {
      ticks.Start();
      milliseconds.Start();
      if (int32_t err = Frame()) return End(err);
      ReadKeys();
      // Holds each frame to at least one tick unless unlimited speed is on.
      if (!unlimited_)
        while (ticks.DeltaTicks() < 1) QuorlClock::SleepMilliseconds(1);
      if (animate_) {
        // The timer started before the frame, so drawing and waiting count too: a 20 ms pass adds
        // 0.02 s.
        animationTime_ += milliseconds.DeltaMilliSeconds() * 0.001;
        // Past the end the time restarts at zero; the overshoot is not carried over.
        if (animationTime_ > window_.Model().Clock().documentDuration) animationTime_ = 0.0;
      }
      if (appl_ && appl_->ButtonDownsInQueue() > 0) quit_ = true;
    }
  }
  return End(kResultOK);
}

int32_t CFlyAround::Start() {
  CObjectTable& objects = window_.ObjectTable();
  if (!objects.IsValid()) return kResultOutOfMemory;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Starts inside out, so that the first union takes that object's bounds alone.
  C3dBox box(C3dVector(kInf), C3dVector(-kInf));
  bool any = false;
  for (uint32_t i = 0; i < objects.Count(); ++i) {
    C3dObject* object = objects.At(i);
    if (!object || (object->Flags() & kHiddenFlag)) continue;
    // Objects directly inside a group are passed over; the group is measured in their place.
    if (const C3dObject* parent = object->Parent(); parent && parent->GetKind() == C3dObject::kGroupKind)
      continue;
    box.Union(object->GetWorldBounds());
    any = true;
  }
  // Nothing shown: look at the unit box about the origin.
  if (!any) box = C3dBox(C3dVector(-1.0), C3dVector(1.0));

  window_.SetViewCamera(camera_);
  if (int32_t err = window_.ResetDirectorCamera()) return err;
  camera_->SetFlags(kCameraFlags, true);
  centre_ = (box.min + box.max) * 0.5;
  // The distance grows with the scene, and the added 1.5 keeps the eye above a flat one. For the
  // box from -1 to 1 the eye lands at (2.5, 5.5, 2.5).
  const C3dVector eye(centre_.x + 1.25 * (box.max.x - box.min.x),
                      centre_.y + 2.0 * (box.max.y - box.min.y) + 1.5,
                      centre_.z + 1.25 * (box.max.z - box.min.z));
  camera_->SetOriginPoint(eye);
  camera_->Transform().Invalidate();
  // Needs the eye point set above, since the direction runs from there to the centre.
  camera_->LookAt(centre_, true);
  camera_->SetName(kCameraName);
  camera_->SetNamingKind(CDocWindow::kViewFamily);
  camera_->SetWireColor(CFamilyTable::Shared().Color(CDocWindow::kViewFamily));

  window_.SetInteractive(true);
  if (CWireframeView* wire = window_.WireframeView()) {
    wire->SetViewCamera(camera_);
    wire->SetPerspective(true);
  }
  // Taken last, so that the first frame steers only by movement made after the setup.
  last_ = Pointer();
  return kResultOK;
}

int32_t CFlyAround::Frame() {
  CTimeContext& clock = window_.Model().Clock();
  // Without autoKey the scene stays at its time, though Run goes on counting animationTime_.
  if (animate_ && clock.autoKey) {
    const bool sky = skyAnimation_ && Announcing();
    const uint32_t mode = CDocumentModel::AnimationMode();
    // The bit is written anew each frame, so the sky switch and F10 take effect during the flight.
    CDocumentModel::SetAnimationMode(sky ? mode & ~kPlaying : mode | kPlaying);
    clock.SetTime(animationTime_);
    bool changed = false;
    if (int32_t err = window_.EvaluateScene(changed)) return err;
  }
  // Outside fly mode the camera turns by a fixed step per frame, not per second, so unlimited
  // speed also turns it faster. Shift scales the step by kSlowFactor.
  if (!flyMode_) camera_->AddYaw(appl_ && appl_->ShiftDown() ? speed_ * kSlowFactor : speed_);
  SteerByPointer();
  camera_->UpdateOrientation();
  camera_->Transform().Invalidate();
  if (Announcing()) window_.ObjInfoChanged(int32_t(CDocWindow::kLiveChange | CDocWindow::kChangeProperties));
  window_.RedrawView(true);
  if (int32_t err = window_.UpdateView(false)) return err;
  if (console_) console_->Update();
  return kResultOK;
}

void CFlyAround::SteerByPointer() {
  if (!appl_ || !appl_->IsFrontProcess()) return;
  const QPoint now = Pointer();
  const int32_t dx = now.x - last_.x;
  int32_t dy = now.y - last_.y;
  // Zooms by one fixed factor per frame, whatever the distance moved; dy is then zeroed so that
  // the same movement does not also pitch the camera.
  if (dy != 0 && (appl_->ControlDown() || appl_->CommandDown())) {
    const double f = dy > 0 ? kZoomIn : kZoomOut;
    camera_->SetZoom(camera_->ZoomX() * f, camera_->ZoomY() * f);
    dy = 0;
  } else if (dy != 0 && !flyMode_) {
    camera_->AddPitch(dy * kTurnPerPixel);
  }
  // pivotHeld_ keeps this branch running after Space has left fly mode, so releasing Option still
  // turns the camera back to the centre.
  if (flyMode_ || pivotHeld_) {
    const bool alt = appl_->OptionDown();
    // Done once per press: the origin moves to the camera's own position, and later turns start
    // from there.
    if (alt && !pivotHeld_) {
      C3dVector position;
      camera_->GetPosition(position);
      camera_->MoveOriginTo(position);
      pivotHeld_ = true;
    } else if (!alt && pivotHeld_) {
      camera_->LookAt(centre_, true);
      pivotHeld_ = false;
    }
    if (dx != 0 || dy != 0) {
      camera_->AddPitch(dy * kTurnPerPixel);
      camera_->AddYaw(dx * kTurnPerPixel);
    }
  }
  last_ = now;
}

void CFlyAround::ReadKeys() {
  if (!console_) return;
  console_->Poll();
  CEvent event;
  // Empties the queue each frame, so several key presses between two frames all count.
  while (console_->TakeEvent(CEvent::kAllMask, event)) {
    switch (event.kind) {
      case CEvent::kButtonDown:
        quit_ = true;
        break;
      case CEvent::kKeyDown:
        switch (event.key) {
          case kVkReturn:
            accept_ = true;
            quit_ = true;
            break;
          case kVkEscape:
            quit_ = true;
            break;
          case kVkSpace:
            flyMode_ = !flyMode_;
            break;
          case kVkUp:
            // Nothing limits the speed: repeated presses of one arrow carry it through zero and
            // reverse the turn.
            speed_ -= kSpeedStep;
            break;
          case kVkDown:
            speed_ += kSpeedStep;
            break;
          case kKeyAnimate:
            animate_ = !animate_;
            break;
          case kKeyUnlimited:
            unlimited_ = !unlimited_;
            break;
          case kKeySky:
            skyAnimation_ = !skyAnimation_;
            break;
          default:
            break;
        }
        break;
      // Taken and dropped; SteerByPointer reads the pointer's position itself.
      case CEvent::kKeyUp:
      case CEvent::kButtonUp:
      case CEvent::kPointerMove:
        break;
      case CEvent::kTerminate:
        console_->Post(event);  // the flight ends, and the program after it
        quit_ = true;
        // Leaves at once, since the loop would otherwise take the event just posted again and
        // again.
        return;
      default:
        console_->Dispatch(event);
        break;
    }
  }
}

// Cleans up after success and failure alike; steps that fail here do not stop the later ones.
int32_t CFlyAround::End(int32_t result) {
  CTimeContext& clock = window_.Model().Clock();
  C3dBaseCamera* main = window_.Camera(CDocWindow::kMainCamera);
  window_.SetInteractive(false);
  window_.SetViewCamera(remembered_);
  // Run showed the main camera for the flight; it is hidden again only if the view returns to it.
  if (remembered_ && remembered_ == main) main->SetFlags(kHiddenFlag, true);
  // The time goes back before the accepted view is copied, so AutoKeyMainCamera runs at the
  // document's own time, not the flight's.
  clock.SetTime(rememberedTime_);

  if (accept_ && result == kResultOK && camera_) {
    // The director camera takes the flown view only if it was the view before; from any other
    // view, such as the top one, the main camera takes it.
    C3dBaseCamera* target =
        remembered_ && remembered_ == window_.Camera(CDocWindow::kDirectorCamera) ? remembered_ : main;
    if (target) {
      target->SetAngles(C3dVector(camera_->Pitch(), camera_->Yaw(), 0.0));
      target->UpdateOrientation();
      target->Transform().Invalidate();
      C3dVector position;
      camera_->GetPosition(position);
      target->SetOriginPoint(position);
      // Invalidated a second time because the origin changed after the first.
      target->Transform().Invalidate();
      target->TransformChanged(C3dObject::TakeChangeSerial(), 6);
      target->SetZoom(camera_->ZoomX(), camera_->ZoomY());
      if (target == main) result = window_.AutoKeyMainCamera(-1);
    }
  }

  window_.UpdateViewProjection();
  if (CWireframeView* wire = window_.WireframeView()) {
    wire->SetViewCamera(remembered_);
    wire->SetPerspective(true);
  }
  // The camera leaves the document before the lists are rebuilt, so no list keeps it.
  if (camera_) {
    window_.Model().Elements().Remove(camera_, true, false);
    camera_ = nullptr;
  }
  const int32_t rebuilt = window_.RebuildObjectLists(true);
  window_.ObjInfoChanged(Announcing() ? int32_t(CDocWindow::kLiveChange | CDocWindow::kChangeProperties)
                                      : CDocWindow::kChangeProperties);
  window_.RedrawView(true);
  if (appl_) appl_->FlushQueue();
  if (CDocWindowPeers* peers = window_.Peers()) peers->SyncViewControls(remembered_);
  // Cleared before the evaluation below, so that sky and sun are evaluated again for the restored
  // time.
  CDocumentModel::SetAnimationMode(CDocumentModel::AnimationMode() & ~kPlaying);
  bool changed = false;
  const int32_t evaluated = window_.EvaluateScene(changed);
  // The keys leave the help line; the pointer's next rest brings the selection's lines back.
  window_.SendHoverLines("", "");
  window_.ClearHoverInfo();
  if (appl_) appl_->SetPointerReady();
  SetCursorKind(kCursorArrow, false);
  // The flight's own error, or a failed main camera key, comes before errors of the rebuild and
  // the evaluation.
  if (result != kResultOK) return result;
  return rebuilt != kResultOK ? rebuilt : evaluated;
}
