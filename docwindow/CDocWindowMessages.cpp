// The window's element messages: routing by kind, group and name, and the answers too small for
// a file of their own (display switches, prompt answers, option menus, the picture face).
#include <cstring>

#include "app/CElementMessage.h"
#include "docwindow/CDocWindow.h"
#include "docwindow/CDocWindowPeers.h"
#include "docwindow/CWireframeView.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CAppl.h"
#include "quorl/CElement.h"
#include "quorl/CFileSp.h"
#include "quorl/QuorlResults.h"

namespace {

constexpr const char* kSaveChangesGroup = "save changes";
constexpr const char* kRevertGroup = "revert changes";
constexpr const char* kPictTexturesGroup = "picttextures";
constexpr const char* kUpdateDependants = "update document dependants";
constexpr const char* kRenderMovie = "render movie";
constexpr const char* kWireClass = "wire";
constexpr uint32_t kPendingBits = kDocQuitPending | kDocOpenPending | kDocMergePending | kDocOptionPending;
constexpr uint32_t kOpenBits = kDocOpenPending | kDocMergePending | kDocOptionPending;
// Eye height of 'eyel', and with Ctrl held.
constexpr double kEyeLevel = 0.5;
constexpr double kGroundLevel = 0.0;

bool Held(int32_t key) {
  CAppl* appl = CAppl::Appl();
  return appl && appl->IsKeyDown(key);
}

}  // namespace

int32_t CDocWindow::HandleElementMessage(CElementMessage& message) {
  switch (message.kind) {
    case CElementMessage::kHelpLine:
      // Another canvas took the help line: this window's lines are due again.
      hoverInfoShown_ = false;
      return 0;
    case CElementMessage::kUsed:
      return HandleNamedElement(message);
    case CElementMessage::kDragBegin:
    case CElementMessage::kNotify:
    case CElementMessage::kDragEnd:
      return CameraControl(message);
    default:
      return CPaletteCanvas::HandleElementMessage(message);
  }
}

int32_t CDocWindow::HandleNamedElement(CElementMessage& message) {
  if (message.GroupIs(kCanvasName))
    if (int32_t result = HandleToolElement(message)) return result;
  if (message.GroupIs(kDocImageName))
    if (int32_t result = ChicletMessage(message)) return result;
  if (message.GroupIs("display palette")) {
    if (message.NameIs("zoom in") || message.NameIs("zoom out")) {
      ZoomView(message.NameIs("zoom in"), Held(kVkMenu));
      return kResultHandled;
    }
    if (message.NameIs("plop render mode")) {
      FollowPlopMode();
      Invalidate();
      return 0;
    }
  }
  // While the shell opens files handed to it, the prompt's answers are its own.
  if (message.GroupIs(kSaveChangesGroup) && !(DocumentFlags() & kDocPendingFiles))
    return SaveChangesAnswer(message);
  if (message.GroupIs(kRevertGroup)) return HandleFileMessage(message);
  if (message.GroupIs(kPictTexturesGroup) && message.NameIs(kCanvasName)) return PictureAnswer(message);

  if (message.NameIs("hide underground shadows")) {
    if (wire_) wire_->SetHideUnderground(!wire_->HideUnderground());
    if ((DocumentFlags() & kWirePreview) || IsKeyDown(kVkF10)) ObjInfoChanged(kChangeProperties);
    Redraw(false);
    return kResultHandled;
  }
  if (message.NameIs("camera options menu")) return CameraOptionsMenu(FourCC(message.GetCode()));
  if (message.NameIs("trackball options menu")) return SetTrackballMode(FourCC(message.GetCode()));
  if (message.NameIs("render options menu")) return SetRenderOption(message);
  if (message.NameIs("2d pict")) {
    // The face is made when the picture textures editor answers; without the editor nothing is.
    if (peers_) peers_->RequestPicture(kCanvasName);
    return kResultHandled;
  }
  if (int32_t result = HandleCreateMessage(message)) return result;
  if (message.NameIs(kRenderMovie)) {
    const bool wire = message.className && std::strcmp(message.className, kWireClass) == 0;
    const int32_t result = RenderMovie(wire);
    return result ? result : kResultHandled;
  }
  return 0;
}

int32_t CDocWindow::SaveChangesAnswer(const CElementMessage& message) {
  if (message.NameIs("save")) {
    // A failed or cancelled save drops whatever waited on it and says why.
    if (int32_t err = Save(false)) {
      docFlags_ &= ~kPendingBits;
      return err;
    }
    docFlags_ &= ~uint32_t(kDocChanged);
    return RunPendingAction();
  }
  if (message.NameIs("dont save")) return RunPendingAction();
  if (message.NameIs("save cancel")) docFlags_ &= ~kPendingBits;
  return 0;
}

int32_t CDocWindow::RunPendingAction() {
  if (docFlags_ & kDocQuitPending) {
    docFlags_ &= ~uint32_t(kDocQuitPending);
    if (CAppl* appl = CAppl::Appl()) appl->Stop();
    return kResultHandled;
  }
  if (docFlags_ & kOpenBits) {
    const bool merge = docFlags_ & kDocMergePending, option = docFlags_ & kDocOptionPending;
    const uint32_t changed = docFlags_ & kDocChanged;
    const int32_t err = OpenDocument(merge, nullptr, option);
    if (err == 0 && !merge) docFlags_ = (docFlags_ & ~uint32_t(kDocChanged)) | kDocFromFile;
    docFlags_ &= ~kOpenBits;
    CElementMessage update(CElementMessage::kUsed, kUpdateDependants, nullptr, kCanvasName,
                           CElementMessage::kBroadcast);
    const int32_t result = Function().Broadcast(update);
    // Updating the dependants counts the scene as saved. A merged scene is not, nor one a failed
    // open left as it was, changes and all.
    if (err == 0 && merge) docFlags_ |= kDocChanged;
    if (err != 0) docFlags_ |= changed;
    return err ? err : result;
  }
  CElementMessage setup(CElementMessage::kUsed, "doc setup", nullptr, "doc setup",
                        CElementMessage::kBroadcast);
  setup.SetVariant(kDocSetupForNewDocument);
  // Queued, so that the prompt's answer has reached all its listeners before the dialog comes up.
  return Function().Defer(setup) ? 0 : kResultOutOfMemory;
}

int32_t CDocWindow::HandleFileMessage(CElementMessage& message) {
  if (!message.GroupIs(kRevertGroup) || !message.NameIs("revert done") || filePath_.empty()) return 0;
  const uint32_t changed = docFlags_ & kDocChanged;
  const int32_t err = Revert(CFileSp(filePath_));
  if (err == 0) docFlags_ &= ~uint32_t(kDocChanged);
  CElementMessage update(CElementMessage::kUsed, kUpdateDependants, nullptr, kCanvasName,
                         CElementMessage::kBroadcast);
  const int32_t result = Function().Broadcast(update);
  // A revert that could not read the file left the scene, changes and all: still to be saved.
  if (err != 0) docFlags_ |= changed;
  return err ? err : result;
}

int32_t CDocWindow::CameraOptionsMenu(FourCC code) {
  C3dBaseCamera* view = ViewCamera();
  C3dBaseCamera* director = Camera(kDirectorCamera);
  // Centring and eye level move a camera of the document (the director's is a working view) with
  // no undo of their own: the older edit goes, so that Undo cannot take it back in their place.
  const bool moves = code == MakeFourCC("cntr") || code == MakeFourCC("cnts") || code == MakeFourCC("eyel");
  if (moves && view != director)
    if (int32_t err = ForgetUndo()) return err;
  switch (code) {
    case MakeFourCC("from"):
    case MakeFourCC("to__"): {
      if (int32_t err = MatchCamera(code == MakeFourCC("from"))) return err;
      ObjInfoChanged(kLiveCameraChange);
      return kResultHandled;
    }
    case MakeFourCC("cntr"):
      if (int32_t err = CentreOnObjects(view, true)) return err;
      break;
    case MakeFourCC("cnts"):
      if (int32_t err = CentreOnSelection(view, true)) return err;
      break;
    case MakeFourCC("eyel"): {
      C3dBaseCamera* camera = view == director ? director : Camera(kMainCamera);
      if (!camera) break;
      // The eye (the geometry's origin) goes to eye height over where it stands.
      C3dVector eye;
      camera->GetPosition(eye);
      eye.y = Held(kVkControl) ? kGroundLevel : kEyeLevel;
      camera->SetOriginPoint(eye);
      break;
    }
    default:
      code = 0;
      break;
  }
  if (code != 0) {
    Redraw(true);
    ObjInfoChanged(kLiveCameraChange);
  }
  if (view != director)
    if (int32_t err = AutoKeyMainCamera(-1)) return err;
  return kResultHandled;
}

int32_t CDocWindow::PictureAnswer(const CElementMessage& message) {
  // Cancelled, or no picture to take the shape of: nothing is made and the undo ring stays.
  if (message.AnswerFlag() != 0 || message.point1.x <= 0 || message.point1.y <= 0) return kResultHandled;
  if (int32_t err = CreateVerticalFace(double(message.point1.x) / double(message.point1.y))) return err;
  if (int32_t err = editBuffer_.PushCreationOfSelection()) return err;
  return kResultHandled;
}

int32_t CDocWindow::ShowSelectionAsBox(bool box) {
  CDynArray<C3dObject*>& selected = model_.Selection();
  for (uint32_t i = 0; i < selected.Count(); ++i) {
    C3dObject* object = selected[i];
    if (object && object->GetFamily() != C3dBaseCamera::kCameraFamily)
      object->SetFlags(C3dObject::kShowAsBox, box);
  }
  Redraw(false);
  return 0;
}
