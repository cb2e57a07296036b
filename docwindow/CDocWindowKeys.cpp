// The document window's keys. Keys that give a printable character are matched by that character
// and all others by their virtual-key code, so that a character never reads as a control key
// ('.' shares its code with Delete). Keys held for a camera move or a nudge are polled in a loop
// that redraws as it goes and returns only when the key is released.
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "docwindow/CDocWindow.h"
#include "docwindow/CDocWindowPeers.h"
#include "docwindow/CWireframeView.h"
#include "docwindow/tools/CTransformTool.h"
#include "editing/CAttributesUndo.h"
#include "editing/CCameraUndo.h"
#include "editing/CResetTransformOp.h"
#include "editing/CUndoRing.h"
#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CEvent.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dPath.h"

namespace {

constexpr double kCameraStep = 10.24;
constexpr double kCameraMoveScale = 0.1;
constexpr double kCameraTurnDegrees = 5.0;
constexpr double kRadiansPerDegree = 0.01745329;
constexpr double kNudgeStep = 0.5;
constexpr double kNudgeShiftStep = 1.0;
constexpr double kNudgeFineStep = 1.0 / 128.0;
// A held nudge or camera key repeats after this delay and then at this rate, as typing does.
constexpr uint32_t kKeyRepeatDelayMs = 500;
constexpr uint32_t kKeyRepeatMs = 50;
constexpr int32_t kCreatePaletteKeys = 6;
// What Ctrl+1 to Ctrl+6 show or hide.
constexpr const char* kPaletteMessages[kCreatePaletteKeys] = {
    "create text", "edit text", "sky&fog text", "control palette", "time palette show", "display palette"};
constexpr uint32_t kBooleanBits =
    C3dObject::kRenderBoolPositive | C3dObject::kRenderBoolNegative | C3dObject::kRenderBoolIntersect;
constexpr int32_t kWorldSpace = 0;
constexpr int32_t kResizeAllAxes = 14;

bool IsArrow(int32_t key) { return key >= kVkLeft && key <= kVkDown; }

}  // namespace

void CDocWindow::ViewUpdate() {
  Redraw(true);
  UpdateView(false);
  if ((DocumentFlags() & kWirePreview) || IsKeyDown(kVkF10)) ObjInfoChanged(kLiveCameraChange);
}

int32_t CDocWindow::HandleKeyDown(const CEvent& event) {
  if (!Visible() || Level() != Function().ModalLevel()) return 0;
  const bool ctrl = event.modifiers & kModControl;
  const bool alt = event.modifiers & kModOption;
  const bool shift = event.modifiers & kModShift;
  const int32_t key = event.key;
  const uint32_t ch = event.character;

  if (shift && key == kVkF1)
    if (int32_t err = help_->ShowBuildInformation()) return err;

  if (ctrl && IsArrow(key)) {
    if (alt) {
      const double lx = key == kVkLeft ? -kCameraStep : key == kVkRight ? kCameraStep : 0.0;
      const double ly = key == kVkUp ? -kCameraStep : key == kVkDown ? kCameraStep : 0.0;
      return CameraKeys(key, lx, ly, 0.0, 0.0);
    }
    if (!shift) {
      const double yaw = key == kVkLeft ? -kCameraTurnDegrees : key == kVkRight ? kCameraTurnDegrees : 0.0;
      // A positive pitch lowers the view: Up looks up.
      const double pitch = key == kVkUp ? -kCameraTurnDegrees : key == kVkDown ? kCameraTurnDegrees : 0.0;
      return CameraKeys(key, 0.0, 0.0, yaw * kRadiansPerDegree, pitch * kRadiansPerDegree);
    }
  }
  if (alt && (key == 'O' || ch == 'o' || ch == 'O')) return ToggleShowOrigin();
  if (ctrl && !shift && !alt) {
    if (key >= '1' && key < '1' + kCreatePaletteKeys) {
      CElementMessage message(CElementMessage::kUsed, kPaletteMessages[key - '1'], nullptr, nullptr,
                              CElementMessage::kBroadcast);
      return Function().Broadcast(message);
    }
    return kResultHandled;
  }

  switch (ch) {
    case '*':
      return ResizeSelectionBy(2.0);
    case '/':
      return ResizeSelectionBy(0.5);
    case '+':
      ZoomView(true, false);
      return kResultHandled;
    case '-':
      ZoomView(false, false);
      return kResultHandled;
    case '=':
      return ResetSelectionTransform();
    case 'd':
      return BakePathTransforms();
    case 'H':
    case 'h':
      return 0;
    default:
      break;
  }
  if (!ctrl && !alt && !shift) {
    switch (ch) {
      case 'P':
      case 'p':
        return SetBooleanMode(C3dObject::kRenderBoolPositive);
      case 'N':
      case 'n':
        return SetBooleanMode(C3dObject::kRenderBoolNegative);
      case 'I':
      case 'i':
        return SetBooleanMode(C3dObject::kRenderBoolIntersect);
      case 'O':
      case 'o':
        return SetBooleanMode(0);
      default:
        break;
    }
  }

  switch (key) {
    case kVkBack:
    case kVkDelete: {
      hoverInfoShown_ = false;
      return EditCommand(MakeFourCC("cler"));
    }
    case kVkTab: {
      // Another object is selected: the help line's lines are due again.
      hoverInfoShown_ = false;
      const int32_t err = selection_.SelectNext(!shift, IsKeyDown(kVkSpace));
      Redraw(false);
      return err ? err : kResultHandled;
    }
    case kVkReturn: {
      viewToolMode_ = (viewToolMode_ - 1) & 1;
      const int32_t err = CreateViewTools();
      UpdateView(false);
      Redraw(true);
      ObjInfoChanged(kChangeObjects);
      return err ? err : kResultHandled;
    }
    case kVkEscape:
      return ToggleImageMode();
    case kVkPageUp:
      return NudgeSelection(key, 1, 1.0);
    case kVkPageDown:
      return NudgeSelection(key, 1, -1.0);
    case kVkLeft:
      return NudgeSelection(key, 0, -1.0);
    case kVkRight:
      return NudgeSelection(key, 0, 1.0);
    case kVkUp:
      return NudgeSelection(key, 2, 1.0);
    case kVkDown:
      return NudgeSelection(key, 2, -1.0);
    default:
      break;
  }
  return CPaletteCanvas::HandleKeyDown(event);
}

int32_t CDocWindow::CameraKeys(int32_t key, double lx, double ly, double yaw, double pitch) {
  // Only the director's camera is steered by keys; over another camera they only beep.
  C3dBaseCamera* camera = ViewCamera();
  if (!camera || camera != Camera(kDirectorCamera)) {
    Beep();
    return kResultHandled;
  }
  // A turn or move by keys is one step back, so that Ctrl+Z meant for it does not take back the
  // edit before it.
  auto undo = std::unique_ptr<CCameraUndo>(new (std::nothrow) CCameraUndo(camera, &model_.Clock()));
  if (!undo) return kResultOutOfMemory;
  interactive_ = true;
  uint32_t next = QuorlClock::Milliseconds() + kKeyRepeatDelayMs;
  for (;;) {
    if (lx != 0.0 || ly != 0.0) {
      const C3dMatrix& m = camera->Transform().WorldMatrix();
      const C3dVector x(m.m[0][0], m.m[0][1], m.m[0][2]);
      const C3dVector z(m.m[2][0], m.m[2][1], m.m[2][2]);
      const C3dVector move = z * -ly + x * lx;
      C3dVector position;
      camera->GetWorldPosition(position);
      camera->SetWorldPosition(position - move * kCameraMoveScale);
    } else {
      camera->AddYaw(yaw);
      camera->AddPitch(pitch);
      // Turning on and on stays within one turn either way.
      camera->SetYaw(std::remainder(camera->Yaw(), CMath::_2pi_));
      camera->SetPitch(std::remainder(camera->Pitch(), CMath::_2pi_));
      camera->UpdateOrientation();
    }
    ViewUpdate();
    // Each step shows while the key is held.
    Heartbeat(nullptr);
    if (CConsole* console = Console()) console->Update();
    bool held = IsKeyDown(key);
    while (held && QuorlClock::Milliseconds() < next) held = IsKeyDown(key);
    if (!held) break;
    next += kKeyRepeatMs;
  }
  if (CAppl* appl = CAppl::Appl()) appl->FlushQueue();
  interactive_ = false;
  undo->CaptureAfter();
  const int32_t pushed = PushUndo(std::move(undo));
  Redraw(true);
  UpdateViewProjection();
  ObjInfoChanged(kChangeView);
  return pushed ? pushed : kResultHandled;
}

int32_t CDocWindow::NudgeSelection(int32_t key, int32_t axis, double sign) {
  CTransformTool* tool = transformTool_.get();
  if (!tool) return kResultHandled;
  CAppl* appl = CAppl::Appl();
  const bool shift = appl && appl->ShiftDown();
  const bool alt = appl && appl->OptionDown();
  const double step = sign * (alt ? kNudgeFineStep : shift ? kNudgeShiftStep : kNudgeStep);
  if (int32_t err = tool->BeginEdit()) return err;
  uint32_t next = QuorlClock::Milliseconds() + kKeyRepeatDelayMs;
  for (;;) {
    interactive_ = true;
    tool->MoveSelectionAlongAxis(kWorldSpace, axis, float(step));
    ViewUpdate();
    bool held = IsKeyDown(key);
    while (held && QuorlClock::Milliseconds() < next) held = IsKeyDown(key);
    if (!held) break;
    next += kKeyRepeatMs;
  }
  interactive_ = false;
  ViewUpdate();
  const int32_t err = tool->EndEdit();
  if (appl) appl->FlushQueue();
  ObjInfoChanged(kChangeProperties);
  return err ? err : kResultHandled;
}

int32_t CDocWindow::ResizeSelectionBy(double factor) {
  CTransformTool* tool = transformTool_.get();
  if (!tool) return kResultHandled;
  if (int32_t err = tool->BeginEdit()) return err;
  const double factors[3] = {factor, factor, factor};
  tool->ResizeSelection(kWorldSpace, kResizeAllAxes, factors);
  const int32_t err = tool->EndEdit();
  Redraw(false);
  ObjInfoChanged(kChangeProperties);
  return err ? err : kResultHandled;
}

int32_t CDocWindow::ResetSelectionTransform() {
  CTransformTool* tool = transformTool_.get();
  if (!tool) return kResultHandled;
  if (int32_t err = tool->BeginEdit()) return err;
  CResetTransformOp reset(nullptr);
  tool->ApplyOperation(reset);
  const int32_t err = tool->EndEdit();
  Redraw(false);
  ObjInfoChanged(kChangeObjects);
  return err ? err : kResultHandled;
}

int32_t CDocWindow::SetBooleanMode(uint32_t renderFlags) {
  // The attributes editor's record of each object, so that one undo brings back all of it.
  CAttributesReader* reader = peers_ ? peers_->AttributesReader() : nullptr;
  std::unique_ptr<CAttributesUndo> action;
  if (reader) {
    action.reset(new (std::nothrow) CAttributesUndo(reader, &model_.Clock()));
    if (!action) return kResultOutOfMemory;
  }
  CDynArray<C3dObject*>& selected = model_.Selection();
  for (uint32_t i = 0; i < selected.Count(); ++i) {
    C3dObject* object = selected[i];
    if (action)
      if (int32_t err = action->AddObject(object)) return err;
    if (object->Flags() & C3dObject::kInactive) continue;
    object->SetRenderFlags(kBooleanBits, false);
    if (renderFlags) object->SetRenderFlags(renderFlags, true);
  }
  // Without the editor's record the change cannot be taken back; an older action must not be
  // taken back in its place.
  if (int32_t err = action ? PushUndo(std::move(action)) : ForgetUndo()) return err;
  Redraw(true);
  ObjInfoChanged(kChangeProperties);
  return 0;
}

int32_t CDocWindow::ToggleShowOrigin() {
  CDynArray<C3dObject*>& selected = model_.Selection();
  for (uint32_t i = 0; i < selected.Count(); ++i) {
    C3dObject* object = selected[i];
    object->SetFlags(C3dObject::kShowOrigin, !(object->Flags() & C3dObject::kShowOrigin));
    object->OnSelected();
  }
  UpdateView(false);
  Redraw(true);
  ObjInfoChanged(kChangeObjects);
  return kResultHandled;
}

int32_t CDocWindow::BakePathTransforms() {
  CObjectTable& objects = model_.Objects();
  for (uint32_t i = 0; i < objects.Count(); ++i)
    if (auto* path = dynamic_cast<C3dPath*>(objects.At(i))) path->BakeTransform();
  bool changed = false;
  EvaluateScene(changed);
  Redraw(true);
  UpdateView(false);
  return kResultHandled;
}
