// The nano preview: a small ray-traced picture of the scene (or of the sky alone, or a wireframe
// drawing) rendered in interruptible steps in the palette's heartbeat, restarted whenever the
// document changes; and the progress of long operations in the palette's help texts.
#include <cstdio>

#include "app/CUIController.h"
#include "docwindow/CDocumentView.h"
#include "docwindow/CWireframeView.h"
#include "materials/C3dTexture.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSunLight.h"
#include "palettes/CControlPalette.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CProgress.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/CDocumentModel.h"

namespace {
// The render options the preview never takes from the document (its special pictures).
constexpr uint32_t kDocumentOnlyOptions =
    CRenderSettings::kSelectionMask | CRenderSettings::kDistancePicture | CRenderSettings::kHeightPicture;
// The sky camera's place and flags.
constexpr double kSkyFieldOfView = 1.0471973419189453;
constexpr double kSkyYaw = -0.7853981633973;
constexpr uint32_t kSkyObjectFlag = 4;
constexpr uint32_t kSkyRenderFlags = 0x2 | 0x400000 | 0x4000;
constexpr uint32_t kSkyRenderCleared = 0x8000 | 0x10000;
}  // namespace

// Document changes pass true before a new picture, while the wireframe drawing passes false once
// it has been shown. Pulse, StepPreview and RenderPreviewNow find out through RendererRunning
// whether steps remain.
void CControlPalette::RestartRenderer(bool running) { renderer_.Restart(running); }

bool CControlPalette::RendererRunning() const { return renderer_.Pending(); }

// The flag decides how a step may end. StepPreview passes true and takes a cancelled step as a
// reason to give way; RenderPreviewNow passes false and works on to the end.
int32_t CControlPalette::StepRenderer(bool interruptible) {
  if (!picture_) return kResultNotValid;
  return renderer_.Step(previewRect_, interruptible);
}

// Fills the job with one camera and the document's sun, so that the sky is rendered without the
// scene's objects. The two tables are made on the first call and emptied and refilled on later
// ones. A missing camera or sun leaves its table empty and still counts as success.
int32_t CControlPalette::BuildSkyOnlyLists() {
  CDocumentView* doc = Document();
  if (!skyObjects_) {
    skyObjects_ = std::make_unique<CObjectTable>();
    skyLights_ = std::make_unique<CObjectTable>();
    if (!skyObjects_->IsValid() || !skyLights_->IsValid()) return kResultOutOfMemory;
    // The null entries last only until the Clear calls below; a table that cannot take one ends
    // the call here with out of memory.
    if (!skyObjects_->Append(nullptr, 1) || !skyLights_->Append(nullptr, 1)) return kResultOutOfMemory;
  }
  skyObjects_->Clear();
  skyLights_->Clear();
  C3dObject* camera = previewCam_ ? previewCam_ : skyCamera_.get();
  if (camera && !skyObjects_->Append(camera, 1)) return kResultOutOfMemory;
  if (doc && doc->Sun() && !skyLights_->Append(doc->Sun(), 1)) return kResultOutOfMemory;
  // The job borrows these tables and the palette keeps owning them. Outside sky mode the same two
  // pointers lead into the document, so job_ must not free what they point to.
  job_.objects = skyObjects_.get();
  job_.lights = skyLights_.get();
  return kResultOK;
}

// Chooses the preview's camera and the lists to render, then aims at once. In "skyo" mode the code
// is ignored and the sky camera is used. With neither that mode nor a document, previewCam_ stays
// as it was, and AimPreview refuses if it is null.
int32_t CControlPalette::SelectPreviewCamera(FourCC code) {
  CDocumentView* doc = Document();
  if (previewMode_ == MakeFourCC("skyo")) {
    previewCam_ = skyCamera_.get();
    if (int32_t err = BuildSkyOnlyLists()) return err;
  } else if (doc) {
    job_.objects = &doc->Model().Objects();
    job_.lights = &doc->LightTable();
    renderer_.Settings().options = doc->RenderSettings().options;
    // -1 means that no fixed camera was asked for. "top " gives kTopCamera, for example, while
    // "curv" matches no case, keeps -1 and ends with the document's current view camera.
    int32_t slot = -1;
    switch (code) {
      case MakeFourCC("top "):
        slot = CEditedDocument::kTopCamera;
        break;
      case MakeFourCC("rght"):
        slot = CEditedDocument::kRightCamera;
        break;
      case MakeFourCC("frnt"):
        slot = CEditedDocument::kFrontCamera;
        break;
      case MakeFourCC("left"):
        slot = CEditedDocument::kLeftCamera;
        break;
      case MakeFourCC("back"):
        slot = CEditedDocument::kBackCamera;
        break;
      case MakeFourCC("bttm"):
        slot = CEditedDocument::kBottomCamera;
        break;
      case MakeFourCC("camv"):
        slot = CEditedDocument::kMainCamera;
        break;
      case MakeFourCC("dire"):
        slot = CEditedDocument::kDirectorCamera;
        break;
      default:
        break;
    }
    previewCam_ = slot >= 0 ? doc->Camera(slot) : doc->ViewCamera();
  }
  return AimPreview();
}

// Carries the camera into the projection, the wireframe view and the job, in that order, and
// begins a frame last, when the rest agrees on camera and picture size. Call it again after
// previewCam_ or the picture changes, since those three keep what they were given here.
int32_t CControlPalette::AimPreview() {
  if (!previewCam_ || !picture_) return kResultNotValid;
  C3dBaseCamera& camera = *previewCam_;
  renderer_.Projection().SetFromCamera(camera, picture_->Width(), picture_->Height());
  if (CWireframeView* wire = WireView()) {
    wire->SetDestination(picture_.get());
    wire->SetViewCamera(previewCam_);
    if (int32_t err = wire->SetupCamera()) return err;
  }
  // PreparePreviewSky reads this matrix from the job later, so aiming must come before the sky is
  // prepared, or the sky would be worked out for the previous camera.
  job_.SetCameraMatrix(camera);
  // Without both lists there is nothing to render yet. The camera is still set up, and the call
  // succeeds without beginning a frame.
  if (!job_.objects || !job_.lights) return kResultOK;
  return renderer_.BeginFrame(picture_->Width(), picture_->Height());
}

// Puts the sky camera into one fixed state whatever it held before: flags are cleared before the
// wanted ones are set, and the transform is reset before the angles and position are given.
int32_t CControlPalette::SetupSkyCamera() {
  C3dBaseCamera* camera = skyCamera_.get();
  if (!camera) return kResultNotValid;
  camera->SetFieldOfView(kSkyFieldOfView);
  camera->SetFilmScale(1.0);
  camera->SetFilmWidthFactor(1.0);
  camera->ClearFlags();
  camera->SetFlags(kSkyObjectFlag, true);
  camera->ClearRenderFlags();
  camera->SetRenderFlags(kSkyRenderFlags, true);
  camera->SetRenderFlags(kSkyRenderCleared, false);
  camera->SetNamingKind(0);
  camera->SetWireColor(0);
  camera->ResetTransform();
  camera->SetPitch(0.0);
  camera->SetYaw(kSkyYaw);
  camera->SetThirdAngle(0.0);
  // Must follow the three angles above; TransformChanged then announces the finished placement
  // under a fresh change serial.
  camera->UpdateOrientation();
  camera->SetWorldPosition(C3dVector(0.0, 3.0, -14.1421));
  camera->TransformChanged(C3dObject::TakeChangeSerial(), 6);
  if (!Document()) return kResultOK;
  // This aims previewCam_, which is the sky camera if SelectPreviewCamera last ran in "skyo" mode,
  // and may otherwise be one of the document's cameras.
  return AimPreview();
}

// Keeps a sky of the palette's own and copies the document's into it on each call, so the view
// flag set below changes the copy and not the document's sky. It is made with default settings and
// two cloud textures the first time.
int32_t CControlPalette::PreparePreviewSky() {
  CDocumentView* doc = Document();
  if (!previewSky_) {
    C3dBaseSky* sky = C3dBaseSky::Create();
    if (!sky) return kResultOutOfMemory;
    previewSky_.reset(sky);
    if (!sky->IsValid()) return kResultNotValid;
    sky->SetDefaults();
    for (int32_t i = 0; i < 2; ++i) {
      C3dTexture* texture = C3dTexture::Create();
      if (!texture) return kResultOutOfMemory;
      sky->SetCloudTexture(i, texture);
    }
  }
  if (!doc || !doc->Sky()) return kResultOK;
  if (int32_t err = previewSky_->CopyFrom(*doc->Sky())) return err;
  // A fixed view such as "top " keeps true and gets kOrthographicView. "skyo" clears it. "camv"
  // and "dire" clear it if the document's sky has kAtmosphere, and "curv" clears it if the current
  // view is the main or the director camera, without looking at kAtmosphere.
  bool plain = true;
  if (previewMode_ == MakeFourCC("skyo")) {
    plain = false;
  } else if (previewCamera_ == MakeFourCC("camv") || previewCamera_ == MakeFourCC("dire")) {
    plain = !(doc->Sky()->Flags() & C3dBaseSky::kAtmosphere);
  } else if (previewCamera_ == MakeFourCC("curv")) {
    C3dBaseCamera* view = doc->ViewCamera();
    plain = !(view == doc->Camera(CEditedDocument::kMainCamera) ||
              view == doc->Camera(CEditedDocument::kDirectorCamera));
  }
  // The flag is written both ways, so whatever the copied flags held for it is replaced.
  const uint32_t flags = previewSky_->Flags();
  previewSky_->SetFlags(plain ? flags | C3dBaseSky::kOrthographicView
                              : flags & ~C3dBaseSky::kOrthographicView);
  return previewSky_->PrepareRender(doc->LightTable(), &job_.cameraMatrix);
}

// Readies target, sky, options and lists before steps are run. StepPreview and RenderPreviewNow
// call it anew each time, so edits to the document's sky or render options reach a preview that is
// already under way.
int32_t CControlPalette::PreviewSetUp(bool forSteps) {
  if (!picture_) return kResultNotValid;
  target_.picture = picture_.get();
  target_.destination = &DrawingDest();
  job_.target = &target_;
  if (int32_t err = PreparePreviewSky()) return err;
  CRenderSettings& settings = renderer_.Settings();
  if (CDocumentView* doc = Document()) settings.options = doc->RenderSettings().options;
  settings.sky = previewSky_.get();
  // These values come out of the sky's prepared state, so they are read after PreparePreviewSky.
  if (previewSky_) {
    settings.skyLightColour = previewSky_->Prepared().ambient;
    settings.skyValue1 = previewSky_->Prepared().ambientIntensity;
    settings.skyValue2 = previewSky_->Params().shadowInt;
  }
  if (previewMode_ == MakeFourCC("skyo")) {
    if (int32_t err = BuildSkyOnlyLists()) return err;
  } else if (CDocumentView* doc = Document()) {
    job_.objects = &doc->Model().Objects();
    job_.lights = &doc->LightTable();
  }
  // The options were copied from the document above, so the mask has to come after that copy.
  // RenderPreviewNow passes false and keeps these bits.
  if (forSteps) settings.options &= ~kDocumentOnlyOptions;
  return kResultOK;
}

// Renders in the heartbeat until the picture is done or something else needs the time. kResultOK
// means finished; kResultHandled means it gave way, and Pulse then waits before going on.
int32_t CControlPalette::StepPreview() {
  if (CDocumentView* doc = Document(); doc && doc->RenderState() != 0) return kResultHandled;
  if (int32_t err = PreviewSetUp(true)) return err;
  CAppl* appl = CAppl::Appl();
  uint32_t look = QuorlClock::Ticks();
  while (RendererRunning()) {
    // The queue is looked at once per kGiveWayTicks and not at each step. The unsigned difference
    // stays right when the tick counter wraps.
    if (QuorlClock::Ticks() - look > kGiveWayTicks) {
      look = QuorlClock::Ticks();
      if (appl && (appl->InterruptionInQueue() || !appl->IsFrontProcess())) return kResultHandled;
    }
    const int32_t result = StepRenderer(true);
    if (result == kResultCancelled) return kResultHandled;
    if (result != kResultOK) return result;
  }
  // Reached once no steps are left, so a pass that gave way does not redraw the element.
  if (nanoPreview_) {
    nanoPreview_->Invalidated();
    UpdateIfVisible();
  }
  return kResultOK;
}

// Renders to the end in one call, without looking at the event queue or at whether the application
// is in front. A step that returns 25 is treated like kResultOK and the loop goes on.
int32_t CControlPalette::RenderPreviewNow() {
  if (int32_t err = PreviewSetUp(false)) return err;
  while (RendererRunning()) {
    const int32_t result = StepRenderer(false);
    if (result != kResultOK && result != 25) return result;
  }
  if (nanoPreview_) {
    nanoPreview_->Invalidated();
    UpdateIfVisible();
  }
  return kResultOK;
}

// Draws the scene's lines into picture_ with the palette's own wireframe view. Outside "wire" mode
// it does nothing and reports success. With `blit` false the picture is drawn but the element is
// not redrawn.
int32_t CControlPalette::DrawWireframePreview(bool blit) {
  if (previewMode_ != MakeFourCC("wire")) return kResultOK;
  CDocumentView* doc = Document();
  CWireframeView* wire = WireView();
  if (!doc || !wire || !picture_ || !previewCam_) return kResultOutOfMemory;
  wire->SetObjectList(&doc->Model().Objects());
  // Takes over the look of the document's wireframe view; without one, the settings of the last
  // drawing stay.
  if (const CWireframeView* docWire = doc->WireframeView()) {
    wire->SetHideUnderground(docWire->HideUnderground());
    wire->SetShadows(docWire->Shadows());
    wire->SetDepthCueStrength(docWire->DepthCueStrength());
  }
  wire->SetViewCamera(previewCam_);
  wire->SetDestination(picture_.get());
  if (int32_t err = wire->SetupCamera()) return err;
  job_.SetCameraMatrix(*previewCam_);
  wire->ClearBackground();
  wire->SetPreviewDrawing(true);
  const int32_t result = wire->DrawScene(1);
  // Switched off before the result is tested, so a failed drawing does not leave the view in
  // preview mode.
  wire->SetPreviewDrawing(false);
  if (result != kResultOK) return result;
  if (blit && nanoPreview_) {
    nanoPreview_->Invalidated();
    UpdateIfVisible();
    // No render steps run in wire mode, so the restart with false is made here, after the drawing.
    // Pulse would draw again as long as the renderer is pending.
    RestartRenderer(false);
  }
  return kResultOK;
}

// Decides between ignoring a change, leaving it to the heartbeat and rendering it now. With
// automatic update off and no wire preview flag, anything but a whole-document change makes no new
// picture; bit 0x2 then just restarts the renderer with false.
int32_t CControlPalette::RestartOnChange(int32_t change) {
  CDocumentView* doc = Document();
  const bool wirePreview = doc && (doc->DocumentFlags() & CEditedDocument::kWirePreview);
  if (change != CEditedDocument::kChangeWholeDocument && !wirePreview && !autoUpdate_) {
    if (change & 0x2) RestartRenderer(false);
    return kResultHandled;
  }
  if (int32_t err = SelectPreviewCamera(previewCamera_)) return err;
  RestartRenderer(true);
  // With F10 held a drag's change renders the whole preview at once.
  const bool f10 = Console() && Console()->IsKeyDown(kVkF10);
  // With automatic update on, F10 up and no wire preview flag, a change of 0x2 stops here and
  // Pulse renders it in steps. A negative change, the flag or F10 goes on to draw at once.
  if (change >= 0 && !wirePreview && !f10) return kResultHandled;
  if (previewMode_ == MakeFourCC("wire"))
    DrawWireframePreview(true);
  else
    RenderPreviewNow();
  return kResultHandled;
}

int32_t CControlPalette::PulseProc(void* palette, CCFEntryParms* parms) {
  auto* self = static_cast<CControlPalette*>(palette);
  if (self->IgnoresHeartbeat(parms)) return 0;
  return self->Pulse();
}

// Gives the preview its share of the heartbeat, then does the hover work. deferTick_ holds
// rendering back while the mouse button is down, while events wait and after a pass that gave way.
int32_t CControlPalette::Pulse() {
  const uint32_t now = QuorlClock::Ticks();
  if (now - lastPulse_ <= kPulseTicks) return 0;
  lastPulse_ = now;
  CConsole* console = Console();
  CAppl* appl = CAppl::Appl();
  if (console && console->ButtonDown()) deferTick_ = now + kDeferTicks;
  // A deferral tick still ahead has not passed.
  const bool passed = int32_t(now - deferTick_) > int32_t(kDeferTicks);
  // If kDeferTicks were 10, a button last seen down at tick 100 would set deferTick_ to 110, and
  // rendering could go on from tick 121. At tick 105 the difference is -5; without the signed cast
  // it would be a huge number and count as passed.
  if (RendererRunning() && passed) {
    if (appl && appl->InterruptionInQueue()) {
      deferTick_ = now + kDeferTicks;
    } else if (!appl || appl->IsFrontProcess()) {
      const int32_t result = previewMode_ == MakeFourCC("wire") ? DrawWireframePreview(true) : StepPreview();
      // The clock is read again because the rendering itself took time. A nonzero result pushes
      // the tick further ahead and skips the hover work for this pulse.
      deferTick_ = QuorlClock::Ticks();
      if (result != 0) {
        deferTick_ = QuorlClock::Ticks() + kDeferTicks;
        return 0;
      }
    }
  }
  PulseHover();
  return 0;
}

// Turns the progress events of a long operation into two help lines. progressTick_ limits how
// often they change, and progressPercent_ stays 0 until a percentage has been shown, which is how
// the end event knows whether the busy pointer was set.
void CControlPalette::ProgressProc(void* palette, int32_t event, const CProgressRecord& record) {
  auto* self = static_cast<CControlPalette*>(palette);
  CAppl* appl = CAppl::Appl();
  auto show = [self](const char* top, const char* bottom) {
    CElementMessage m(CElementMessage::kHelpLine, top, bottom, kCanvasName, CElementMessage::kBroadcast);
    self->Function().Broadcast(m);
    self->UpdateIfVisible();
  };
  // The leading 12 is part of the text: 45 percent gives "1245%".
  auto percentText = [](int32_t percent) {
    char text[32];
    std::snprintf(text, sizeof text, "12%d%%", int(percent));
    return std::string(text);
  };
  const uint32_t now = QuorlClock::Ticks();
  switch (event) {
    case CProgress::kEventStart:
      show(nullptr, nullptr);
      self->progressTick_ = now;
      self->progressPercent_ = 0;
      break;
    case CProgress::kEventProgress: {
      if (now - self->progressTick_ <= kProgressTicks) break;
      const int32_t percent = int32_t(record.fraction * 100.0);
      // A fraction of 0.004 truncates to 0 and is skipped without touching the tick, so the next
      // event is tried straight away; 0.456 shows as 45.
      if (percent == 0) break;
      show("13 ", percentText(percent).c_str());
      self->progressTick_ = now;
      if (self->progressPercent_ == 0 && appl) appl->SetPointerBusy();
      self->progressPercent_ = percent;
      break;
    }
    case CProgress::kEventMessage: {
      // An event with no title shows nothing but still resets the tick below, which delays the
      // next percentage. The title "Load" with no message and a fraction of 0.5 gives "12Load"
      // over "1250%".
      if (record.title && record.title[0]) {
        const std::string title = std::string("12") + record.title;
        std::string bottom;
        if (record.message && record.message[0])
          bottom = std::string("10") + record.message;
        else if (const int32_t percent = int32_t(record.fraction * 100.0))
          bottom = percentText(percent);
        else
          bottom = "13 ";
        show(title.c_str(), bottom.c_str());
      }
      self->progressTick_ = now;
      break;
    }
    case CProgress::kEventEnd:
      // An operation that last showed 45 gets a closing 100 before the lines are cleared; one that
      // showed no percentage, or already showed 100, does not.
      if (self->progressPercent_ > 0 && self->progressPercent_ < 100) show("13 ", percentText(100).c_str());
      if (self->progressPercent_ != 0 && appl) appl->SetPointerReady();
      show(nullptr, nullptr);
      break;
    default:
      break;
  }
}
