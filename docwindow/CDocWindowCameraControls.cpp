// The camera controls: press, drag steps and release of the trackball, the bank and field of
// view buttons and the three move controls on the view camera, one undo per drag, and the
// trackball modes that decide how they turn and move it.
#include <array>
#include <new>

#include "app/CElementMessage.h"
#include "docwindow/CDocWindow.h"
#include "math/C3dMatrix.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CAppl.h"
#include "quorl/QuorlResults.h"

namespace {

// The order must match kControlNames, because ControlOf turns an index in that table straight into
// a Control. kNoControl stays last, as it is both the size of the table and the answer for an
// unknown name.
enum Control : int32_t {
  kTrackballCamera,
  kBankingCamera,
  kFieldOfViewCamera,
  kMoveXZCamera,
  kMoveYZCamera,
  kMoveXYCamera,
  kNoControl
};
constexpr std::array<const char*, kNoControl> kControlNames = {"trackball control",    "banking button",
                                                               "field of view button", "camera XZ control",
                                                               "camera YZ control",    "camera XY control"};

// The field of view is held in radians: 60 * pi / 180 = 1.0472.
constexpr double kResetFieldOfView = 1.047197551197;  // 60 degrees
constexpr double kWidestFieldOfView = 3.1240472222222224;
constexpr double kNarrowestFieldOfView = 0.01745277777777778;
constexpr double kWiderStep = 1.05;
constexpr double kNarrowerStep = 0.95;
constexpr double kTurnPerPixel = 0.01;
constexpr double kSlowTurnPerPixel = 0.005;
constexpr double kBankPerPixel = 0.01;
constexpr float kMovePerPixel = 0.02f;
// All the flags that a trackball mode may set. SetTrackballMode clears those its new mode doesn't
// use, so a flag left out here would survive a change of mode.
constexpr uint32_t kModeBits = uint32_t(C3dObject::kCameraMode) | C3dBaseCamera::kRecentreOnObjects |
                               C3dBaseCamera::kRecentreOnSelection | C3dBaseCamera::kTurnInPlace |
                               C3dBaseCamera::kMovesOnOwnAxes;

Control ControlOf(const CElementMessage& message) {
  for (size_t i = 0; i < kControlNames.size(); ++i)
    if (message.NameIs(kControlNames[i])) return Control(i);
  return kNoControl;
}

// Row 3 of the matrix holds the translation, so the turning part in rows 0 to 2 is untouched.
void AddToTranslation(C3dMatrix& m, const C3dVector& v) {
  m.m[3][0] += v.x;
  m.m[3][1] += v.y;
  m.m[3][2] += v.z;
}

// The pivot comes to the camera's eye, so that the camera turns in place.
void PivotOnEye(C3dBaseCamera& camera) {
  C3dVector eye;
  camera.GetPosition(eye);
  camera.MoveOriginTo(eye);
}

}  // namespace

// Sorts messages by control name first and by kind second. A name outside the table goes to
// HandleToolElement if its group is the canvas, and on to the base class when that gives 0.
int32_t CDocWindow::CameraControl(CElementMessage& message) {
  const Control control = ControlOf(message);
  if (control == kNoControl) {
    // The window's own names that arrive as drag steps ("view control" of the palettes' reset).
    if (message.GroupIs(kCanvasName))
      if (int32_t result = HandleToolElement(message)) return result;
    return CPaletteCanvas::HandleElementMessage(message);
  }
  C3dBaseCamera* camera = ViewCamera();
  if (!camera) return 0;
  // A camera move from the picture brings the scene back, and the real-time view it had stopped.
  ResumeRealtimeView();
  switch (message.kind) {
    case CElementMessage::kDragBegin:
      return CameraPress(message, *camera);
    case CElementMessage::kNotify:
      return CameraStep(message, *camera);
    // Any kind other than a begin or a step ends the drag.
    default:
      return CameraRelease();
  }
}

// Opens the undo record, sets the pivot for a trackball turn, or carries out an Alt reset at once.
// The record must exist before the camera is changed, and CameraRelease closes it.
int32_t CDocWindow::CameraPress(CElementMessage& message, C3dBaseCamera& camera) {
  const Control control = ControlOf(message);
  const bool director = &camera == Camera(kDirectorCamera);
  // The director's view is a working view: its moves are not undone.
  if (!cameraUndo_ && !director) {
    // A record that is still open is kept rather than replaced. The nothrow form gives null on
    // failure, which the next line tests.
    cameraUndo_.reset(new (std::nothrow) CCameraUndo(&camera, &model_.Clock()));
    if (!cameraUndo_) return kResultOutOfMemory;
  }
  docFlags_ |= kDocChanged;
  cameraDragging_ = true;
  const bool alt = CAppl::AltHeld();
  if (control == kTrackballCamera) {
    const uint32_t flags = camera.Flags();
    // The pivot is placed again at each press only under kCameraMode. Of the modes in
    // SetTrackballMode, "trak" and "cnts" set that flag; "trpd" and "free" leave it clear.
    if (flags & C3dObject::kCameraMode) {
      int32_t err = 0;
      if (flags & C3dBaseCamera::kTurnInPlace)
        PivotOnEye(camera);
      else if (flags & C3dBaseCamera::kRecentreOnObjects)
        err = CentreOnObjects(&camera, false);
      else if (flags & C3dBaseCamera::kRecentreOnSelection)
        err = CentreOnSelection(&camera, false);
      if (err) return err;
    }
    camera.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeMoved);
  } else if ((control == kBankingCamera || control == kFieldOfViewCamera) && alt) {
    // Alt resets: the bank to level, or the field of view to 60 degrees.
    if (control == kBankingCamera) {
      camera.SetBank(0.0);
      camera.ApplyBank();
      camera.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeMoved);
    } else {
      camera.SetFieldOfView(kResetFieldOfView);
    }
    UpdateViewProjection();
    if (control == kBankingCamera && &camera == Camera(kMainCamera))
      if (int32_t err = AutoKeyMainCamera(-1)) return err;
    Redraw(true);
    if (int32_t err = UpdateView(false)) return err;
    if ((DocumentFlags() & kWirePreview) || IsKeyDown(kVkF10)) ObjInfoChanged(kLiveCameraChange);
    ObjInfoChanged(kChangeView);
    // The reset is complete by now, so the drag flag goes off again, but the undo record stays
    // open for CameraRelease to push.
    cameraDragging_ = false;
  }
  if (displayMode_ & kRenderDisplay) {
    TurnToScene();
    CenterImage(false);
    Invalidate();
    if (int32_t err = UpdateView(false)) return err;
  }
  message.data[0] = reinterpret_cast<intptr_t>(this);
  return kResultHandled;
}

// Each step adds its own movement to what the camera already has, so point2 is an increment and
// not a distance from the press. The projection update, kChangeView and the automatic key are left
// to CameraRelease.
int32_t CDocWindow::CameraStep(const CElementMessage& message, C3dBaseCamera& camera) {
  const Control control = ControlOf(message);
  const double dx = message.point2.x, dy = message.point2.y;
  const uint32_t flags = camera.Flags();
  CObjectTransform& transform = camera.Transform();
  switch (control) {
    case kTrackballCamera: {
      // A movement of 10 pixels adds 0.1 to the yaw, or 0.05 when turning in place.
      const double k = (flags & C3dBaseCamera::kTurnInPlace) ? kSlowTurnPerPixel : kTurnPerPixel;
      camera.AddYaw(dx * k);
      camera.AddPitch(dy * k);
      camera.UpdateOrientation();
      camera.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeAll);
      break;
    }
    case kMoveXZCamera:
    case kMoveYZCamera:
    case kMoveXYCamera: {
      const float a = float(dx) * kMovePerPixel, b = float(dy) * kMovePerPixel;
      const bool ownAxes = flags & (C3dBaseCamera::kTurnInPlace | C3dBaseCamera::kMovesOnOwnAxes);
      // Alt switches to the world axes only under kMovesOnOwnAxes; with kTurnInPlace alone it
      // makes no difference here.
      const bool world = !ownAxes || ((flags & C3dBaseCamera::kMovesOnOwnAxes) && CAppl::AltHeld());
      if (world) {
        C3dMatrix& origin = transform.MutableOriginMatrix();
        // In the XZ control, dx = 10 and dy = 5 give a = 0.2 and b = 0.1, so the origin moves by
        // (-0.2, 0, 0.1).
        const C3dVector by = control == kMoveXZCamera   ? C3dVector(-a, 0.0, b)
                             : control == kMoveXYCamera ? C3dVector(-a, b, 0.0)
                                                        : C3dVector(0.0, b, -a);
        AddToTranslation(origin, by);
      } else {
        const C3dMatrix& frame = transform.OriginTimesLocal();
        // The rows of the combined matrix serve as the camera's own axes. They are copied out, and
        // the move worked out from them, before the local matrix is changed.
        const C3dVector x = frame.Row(0), y = frame.Row(1), z = frame.Row(2);
        const C3dVector by = control == kMoveXZCamera   ? x * -double(a) + z * double(b)
                             : control == kMoveXYCamera ? x * -double(a) + y * double(b)
                                                        : y * double(b) - z * double(a);
        AddToTranslation(transform.MutableLocalMatrix(), by);
      }
      // The matrices were written to directly, so the transform is invalidated before the change
      // is announced.
      transform.Invalidate();
      camera.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeAll);
      break;
    }
    case kBankingCamera:
      cameraDragging_ = true;
      // A nonzero code leaves the bank as it is; in the field of view case below it gives 60
      // degrees.
      if (message.GetCode() == 0) {
        camera.SetBank(camera.Bank() + dx * kBankPerPixel);
        camera.ApplyBank();
      }
      transform.Invalidate();
      break;
    case kFieldOfViewCamera: {
      cameraDragging_ = true;
      // Only the sign of dx counts, not its size: above zero widens by 5 percent, anything else
      // narrows by 5 percent. From 60 degrees one step leads to 63 or 57.
      double fov = camera.FieldOfView();
      if (message.GetCode() != 0)
        fov = kResetFieldOfView;
      else if (dx > 0.0)
        fov = fov < kWidestFieldOfView ? fov * kWiderStep : fov;
      else
        fov = fov > kNarrowestFieldOfView ? fov * kNarrowerStep : fov;
      camera.SetFieldOfView(fov);
      break;
    }
    // CameraControl has already turned away kNoControl, so this is not reached from there.
    default:
      return 0;
  }
  Redraw(true);
  if ((DocumentFlags() & kWirePreview) || IsKeyDown(kVkF10)) ObjInfoChanged(kLiveCameraChange);
  return kResultHandled;
}

// Completes what CameraPress began. The state after the drag is captured before the record is
// pushed, and moving the record out lets the next press open a new one. A drag of the director
// camera alone opens no record, so nothing is pushed for it.
int32_t CDocWindow::CameraRelease() {
  if (cameraUndo_) {
    cameraUndo_->CaptureAfter();
    if (int32_t err = PushUndo(std::move(cameraUndo_))) return err;
  }
  cameraDragging_ = false;
  Redraw(true);
  UpdateViewProjection();
  ObjInfoChanged(kChangeView);
  if (int32_t err = UpdateView(false)) return err;
  // The director camera's moves are not keyed, just as they are not undone.
  if (ViewCamera() != Camera(kDirectorCamera))
    if (int32_t err = AutoKeyMainCamera(-1)) return err;
  return kResultHandled;
}

// Works on the director camera while it is in view and otherwise on the main camera, even if the
// view shows some other one. An unknown code changes no flags but still redraws and counts as
// handled.
int32_t CDocWindow::SetTrackballMode(FourCC code) {
  C3dBaseCamera* director = Camera(kDirectorCamera);
  C3dBaseCamera* camera = ViewCamera() == director ? director : Camera(kMainCamera);
  if (!camera) return 0;
  auto setMode = [&](int32_t word, uint32_t bits) {
    trackballMode_ = word;
    // The other modes' flags are cleared before the new ones are set, so that exactly one mode's
    // flags remain.
    camera->SetFlags(kModeBits & ~bits, false);
    camera->SetFlags(bits, true);
  };
  int32_t err = 0;
  switch (code) {
    case MakeFourCC("trak"):
      setMode(0, uint32_t(C3dObject::kCameraMode) | C3dBaseCamera::kRecentreOnObjects);
      // Centring now makes the mode take effect at once; CameraPress repeats it before each
      // trackball turn.
      err = CentreOnObjects(camera, false);
      break;
    case MakeFourCC("cnts"):
      setMode(1, uint32_t(C3dObject::kCameraMode) | C3dBaseCamera::kRecentreOnSelection);
      err = CentreOnSelection(camera, false);
      break;
    case MakeFourCC("trpd"):
      // This flag also halves the turning speed and puts the move controls on the camera's own
      // axes in CameraStep.
      setMode(2, C3dBaseCamera::kTurnInPlace);
      PivotOnEye(*camera);
      camera->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeMoved);
      break;
    case MakeFourCC("free"):
      // The pivot stays where it was; only the axes of the move controls change.
      setMode(3, C3dBaseCamera::kMovesOnOwnAxes);
      break;
    default:
      break;
  }
  if (err) return err;
  Redraw(true);
  if (ViewCamera() != director)
    if (int32_t err2 = AutoKeyMainCamera(-1)) return err2;
  return kResultHandled;
}
