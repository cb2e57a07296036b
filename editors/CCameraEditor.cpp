/*
 * Builds the camera dialog, opens it and copies a camera into the state that its controls show.
 * LoadCamera makes sure setup has run, picks the camera, converts its values to shown units, keeps
 * a second copy in saved_ and then refreshes the controls. OpenFromMessage loads before it brings
 * the dialog up, then focuses the first field and may go on into a drag.
 */
#include "editors/CCameraEditor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "editors/CEditorPeers.h"
#include "app/ButtonBehaviours.h"
#include "app/CUIController.h"
#include "app/DialogSetup.h"
#include "app/ElementBinding.h"
#include "app/ElementForwarders.h"
#include "app/TextEditFocus.h"
#include "app/widgets/CEditField.h"
#include "docwindow/CEditedDocument.h"
#include "editors/CheckAndRadioProcedures.h"
#include "editors/PlaceAtPointer.h"
#include "editors/PlaceElementText.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CTimer.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"
#include "scene/animation/CAnimTrack.h"

namespace {
// The framework's single-precision pi, so that whole degrees read back whole.
constexpr float kCameraPi = 3.14159265f;
// Lifts a whole number of degrees clear of float rounding below it.
constexpr double kFovReadoutLift = 0.0001;

// Setup binds these names and kCameraTabChecks to CheckButtonDown, whereas those in kCameraPressed
// only forward their events as messages. A name missing from the resource makes the binding, and
// so the whole setup, fail.
const char* const kCameraChecks[] = {"hidden check", "locked check", "show as box check", "show origin check",
                                     "constrain lock"};
const char* const kCameraPressed[] = {"tab 1",
                                      "tab 2",
                                      "tab 3",
                                      "link text parent",
                                      "link text track",
                                      "hierarchy text",
                                      "link item pos on path"};
const char* const kCameraTabChecks[] = {
    "link check prop offset",   "link check prop rotation",  "link check prop size",
    "link check prop distance", "link check constrain",      "anim check show handles",
    "anim check show tangents", "anim check show as ribbon", "anim check camera up"};

// Track repeat setting to the dialog's choice: 0 one, 1 repeat, 2 pendulum, 3 circular.
int32_t CameraRepeatChoice(const C3dObject& camera) {
  const CAnimTrack* track = camera.Tracks().GetTrack(C3dObject::kParamPosition);
  // A camera without a position track counts as choice 0, the same as a track with any mode not
  // listed below.
  if (!track) return 0;
  switch (track->RepeatMode()) {
    case CAnimTrack::kRepeatClosed:
      return 3;
    case CAnimTrack::kRepeatPendulum:
      return 2;
    case CAnimTrack::kRepeatOpen:
      return 1;
    default:
      return 0;
  }
}
}  // namespace

CCameraEditor::CCameraEditor(CUICommandFunction& function, CResourceEnv* env, CUIController& controller,
                             CEditorPeers& peers)
    : CPaletteCanvas(function, env, kCanvasName), controller_(controller), peers_(peers) {}

CCameraEditor::~CCameraEditor() {
  fields_.DeleteAll();
  pathFields_.DeleteAll();
}

CEditedDocument* CCameraEditor::Window() const { return CEditedDocument::Of(controller_); }
CElement* CCameraEditor::Named(const char* name) const { return FindSubElement(Root(), name); }
// The cast gives null both for an unknown name and for an element of another class, so callers
// must test the result.
CImElement* CCameraEditor::Image(const char* name) const { return dynamic_cast<CImElement*>(Named(name)); }
CTxElement* CCameraEditor::Text(const char* name) const { return dynamic_cast<CTxElement*>(Named(name)); }

void CCameraEditor::SetShown(const char* name, bool shown) {
  CElement* e = Named(name);
  // An unknown name is ignored, and an element already in the wanted state is left alone.
  if (!e || e->IsShown() == shown) return;
  if (shown)
    e->Show();
  else
    e->Hide();
}

int32_t CCameraEditor::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  // Both field sets are emptied first, so that running setup again does not add a second set of
  // fields to the old ones.
  fields_.DeleteAll();
  pathFields_.DeleteAll();
  if (int32_t err = StartDialogSetup(*this, *env, kCanvasName)) return err;
  // Array indices run from 0 but tab names from 1: index 0 holds "tab 1 container". A missing
  // container ends the setup.
  for (int32_t i = 0; i < 3; ++i) {
    const std::string name = "tab " + std::to_string(i + 1) + " container";
    tabContainers_[size_t(i)] = FindSubElement(Root(), name);
    if (!tabContainers_[size_t(i)]) return kResultNotFound;
  }
  for (const auto* group : {kModeRadios, kAlignRadios, kRepeatRadios})
    for (int32_t i = 0; i < 4; ++i)
      if (int32_t err = BindElement(this, group[i], ForwardEventAsMessage, nullptr, nullptr)) return err;
  for (const char* name : kTrajectoryRadios)
    if (int32_t err = BindElement(this, name, ForwardEventAsMessage, nullptr, nullptr)) return err;
  for (const char* name : kCameraChecks)
    if (int32_t err = BindElement(this, name, CheckButtonDown, nullptr, nullptr)) return err;
  for (const char* name : kCameraTabChecks)
    if (int32_t err = BindElement(this, name, CheckButtonDown, nullptr, nullptr)) return err;
  for (const char* name : kCameraPressed)
    if (int32_t err = BindElement(this, name, ForwardEventAsMessage, nullptr, nullptr)) return err;
  if (int32_t err = CreateFields()) return err;
  ShowTab(tab_);
  return kResultOK;
}

int32_t CCameraEditor::CreateFields() {
  for (const char* name : kFieldNames) {
    CTextFieldSet::FieldParms parms;
    parms.name = name;
    parms.numeric = true;
    // Only the six origin and offset fields get length steps; the prefix test leaves out the
    // angles, field of view, pans and scale.
    parms.lengthSteps = std::strncmp(name, "offset", 6) == 0 || std::strncmp(name, "origin", 6) == 0;
    if (int32_t err = fields_.Create(this, parms)) return err;
  }
  // Element 0 is "origin x", because fields are created in the order of kFieldNames. FocusOriginX
  // relies on the same order.
  fields_.SetRemembered(fields_.Element(0));
  CTextFieldSet::FieldParms pos;
  pos.name = "link text pos on path";
  pos.numeric = true;
  // Its own class, so the typed percentage reaches the handler by name.
  pos.noticeClass = "";
  CElement* posElement = nullptr;
  if (int32_t err = pathFields_.Create(this, pos, &posElement)) return err;
  path_.SetField(ElementEditField(posElement));
  pathFields_.Fields().HideAll();
  return kResultOK;
}

void CCameraEditor::FocusOriginX() {
  fields_.SetRemembered(fields_.Element(0));
  // Every field loses the focus before the first one gets it, so that no two fields in this set
  // have it together.
  for (int32_t i = 0; i < fields_.Count(); ++i)
    if (CEditField* f = fields_.Field(i)) f->Focus(false);
  if (CEditField* f = fields_.Field(0)) {
    f->Focus(true);
    f->SetSelection(0, CEditField::kSelectAll);
  }
}

int32_t CCameraEditor::Open() {
  BringUpModal(false);
  FocusOriginX();
  return kResultOK;
}

int32_t CCameraEditor::OpenFromMessage(CElementMessage& message) {
  if (int32_t err = EnsureSetUp()) return err;
  // The control palette asks for the view camera and gets neither placement at the pointer nor a
  // drag. Any other sender gets the main camera.
  const bool fromControlPalette = message.GroupIs("control palette");
  if (int32_t err = LoadCamera(!fromControlPalette)) return err;
  if (fromControlPalette) {
    BringUpModal(false);
    FocusOriginX();
    return kResultHandled;
  }
  CAppl* appl = CAppl::Appl();
  const QPoint pointer = appl ? appl->PointerLoc() : QPoint{};
  ::PlaceAtPointer(*this, pointer, false);
  BringUpModal(false);
  FocusOriginX();
  // The wait of 10 ticks tells a click from a held press: a button released by then leaves the
  // dialog open, and one still down starts the drag-through.
  CTimer::DelayTicks(kDragThroughDelayTicks);
  if (!ButtonStillHeld(Console())) return kResultHandled;
  return DragThrough();
}

int32_t CCameraEditor::LoadCamera(bool mainCamera) {
  CEditedDocument* window = Window();
  if (!window) return kResultNotValid;
  if (int32_t err = EnsureSetUp()) return err;
  C3dBaseCamera* mainCam = window->Camera(CEditedDocument::kMainCamera);
  C3dBaseCamera* camera = mainCamera ? mainCam : window->ViewCamera();
  if (!camera) return kResultNotValid;
  camera_ = camera;
  CameraEditorState& s = state_;
  // The pointers are compared, not the argument: a view camera that is also the main camera is
  // loaded as the main one, links included.
  s.mainCamera = camera == mainCam ? 1 : 0;
  s.directorCamera = !s.mainCamera && camera == window->Camera(CEditedDocument::kDirectorCamera) ? 1 : 0;
  documentSize_ = window->DocumentSize();

  C3dVector at;
  camera->GetWorldPosition(at);
  // Origin and offset both start from the world position, in shown units: 100 model units read as
  // 1024.
  for (int k = 0; k < 3; ++k) s.origin[k] = s.offset[k] = at[k] * kShownPerModelUnit;
  s.rotate[0] = camera->Pitch() * kDegreesPerRadian;
  s.rotate[1] = camera->Yaw() * kDegreesPerRadian;
  // Bank is shown with its sign reversed, unlike pitch and yaw; code that writes it back must
  // reverse it again.
  s.rotate[2] = camera->Bank() * -kDegreesPerRadian;
  // Pan is a fraction of the document size, cut to whole units: 0.25 of a width of 640 shows as
  // 160.
  s.panH = int32_t(camera->PanX() * documentSize_.x);
  s.panV = int32_t(camera->PanY() * documentSize_.y);
  // An angle of pi/3 gives about 60.0001, so that cutting the value to whole degrees yields 60 and
  // not 59.
  s.fieldOfView = camera->FieldOfView() * 180.0 / double(kCameraPi) + kFovReadoutLift;
  // Scale is the inverse of the zoom in percent: zoom 2 gives 50. A zoom of 0 would divide by zero
  // and reads as 100.
  s.scale = camera->ZoomX() != 0 ? 1.0 / camera->ZoomX() * 100.0 : 100.0;

  std::string name;
  int32_t special = -1;
  for (int32_t i = 0; i < 8; ++i)
    if (window->Camera(i) == camera) special = i;
  // The window's name for a special camera comes first. Otherwise the camera's own name is used,
  // and a blank one is given a default before it is read, so loading can change the camera.
  if (special < 0 || window->SpecialObjectName(special, name) != 0) {
    if (!camera->Name() || !*camera->Name()) window->AssignDefaultName(camera);
    name = camera->Name() ? camera->Name() : "";
  }
  // A name too long for the state's buffer is cut, still with its ending null.
  std::snprintf(s.name, sizeof s.name, "%s", name.c_str());

  const uint32_t flags = camera->Flags();
  s.hidden = camera->IsShown() ? 0 : 1;
  s.locked = (flags & C3dObject::kLocked) ? 1 : 0;
  s.showAsBox = (flags & C3dObject::kShowAsBox) ? 1 : 0;
  s.showOrigin = (flags & C3dObject::kShowOrigin) ? 1 : 0;
  // Mode 3, the free one, stands unless a director camera has one of the first three mode flags.
  // The lowest index wins: 0x4000 and 0x8000 together give mode 1.
  s.navigationMode = 3;
  if (s.directorCamera)
    for (int32_t mode = 0; mode < 3; ++mode)
      if (flags & kModeFlags[mode]) {
        s.navigationMode = mode;
        break;
      }
  if (s.mainCamera) LoadLinks(*camera);
  // The copy is taken after LoadLinks, so that state_ and saved_ agree in the link values too
  // before the user changes anything.
  saved_ = state_;
  Refresh(true);
  const int32_t tab = tab_;
  // A view camera has the first tab only.
  tab_ = 0;
  // The tab open before is passed from the local copy, since tab_ has just been set to 0, which is
  // no tab's number.
  ShowTab(s.mainCamera ? tab : 1);
  return kResultOK;
}

void CCameraEditor::LoadLinks(C3dBaseCamera& camera) {
  CameraEditorState& s = state_;
  const uint32_t flags = camera.Flags();
  s.parent = camera.Parent();
  s.parentChosen = 1;
  s.target = camera.TrackTarget();
  s.targetChosen = 1;
  // The camera stores what it does not inherit, while the state holds what is passed on, so these
  // three bits are inverted.
  s.propagateOffset = (flags & C3dObject::kNoInheritOffset) ? 0 : 1;
  s.propagateRotation = (flags & C3dObject::kNoInheritRotation) ? 0 : 1;
  s.propagateDistance = (flags & C3dObject::kNoInheritDistance) ? 0 : 1;
  // If both trajectory flags are set, showing always wins over showing when selected.
  s.trajectory = (flags & C3dObject::kTrajectoryAlways)         ? 2
                 : (flags & C3dObject::kTrajectoryWhenSelected) ? 1
                                                                : 0;
  s.showHandles = (flags & C3dObject::kKeyHandlesDisabled) ? 0 : 1;
  s.showTangents = (flags & C3dObject::kTrajectoryTangents) ? 1 : 0;
  s.showAsRibbon = (flags & C3dObject::kTrajectoryRibbon) ? 1 : 0;
  s.align = (flags & C3dObject::kAlignToTrajectory) ? 1 : 0;
  s.repeat = CameraRepeatChoice(camera);
  s.pathPosition = camera.PathPosition();
  // Read from the camera, so that a reopened dialog never shows a stale setting.
  s.constrainToPath = (flags & C3dObject::kOnPath) ? 1 : 0;
  s.pathSegments = 0;
}
