/*
 * Binds the palette's elements to their procedures, prepares the nano preview, and turns element
 * messages and keys into view choices for the document window. SetupFromResource comes first: it
 * fills the element pointers, the region maps, the picture and the render job that later calls
 * use. HandleElementMessage then sorts what arrives and hands kNotify messages to HandleNotify.
 * viewIndex_ is the shared state: ShowViewIndex, the keys and SyncViewFromControl set it, and
 * UpdateCameraControls reads it, so it must be settled before that call. Preview restarts asked
 * for here travel over the message bus and come back through HandleNotify.
 */
#include "palettes/CControlPalette.h"

#include <cstdio>

#include "app/CUIController.h"
#include "app/ElementBinding.h"
#include "app/ElementTable.h"
#include "app/ElementForwarders.h"
#include "docwindow/AntiAliasingCodes.h"
#include "docwindow/CDocumentView.h"
#include "docwindow/CWireframeView.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CAppl.h"
#include "quorl/CImElement.h"
#include "quorl/CProgress.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/CDocumentModel.h"

namespace {
// Zone codes ride in alpha bytes 1-254; such pixels are drawn opaque, the transparent ones stay.
void ShowZonesOpaque(CImage& picture) {
  uint32_t* p = picture.Pixels();
  const size_t n = size_t(picture.Width()) * size_t(picture.Height());
  // A pixel 0x03112233 becomes 0xFF112233, which loses code 3 for good, so the codes must be
  // copied out before this runs.
  for (size_t i = 0; i < n; ++i)
    if ((p[i] >> 24) != 0) p[i] |= 0xFF000000u;
}
}  // namespace

CControlPalette::CControlPalette(CUICommandFunction& function, CResourceEnv* env, CUIController* controller)
    : CPaletteCanvas(function, env, kCanvasName),
      controller_(controller),
      previewMode_(MakeFourCC("full")),
      previewCamera_(MakeFourCC("curv")),
      trackballMode_(MakeFourCC("trak")),
      projection_(MakeFourCC("pers")),
      antiAliasing_(kAntiAliasNormalCode),
      spo_(MakeFourCC("spo0")),
      job_(SamplingPlan{}, 3, CRenderJob::kBspTree) {
  renderer_.AttachJob(job_);
  SetDraggable(true);
  SetStacking(kStackFloating);
  SetHasShadows(true);
  SetRootOptions(kTakesHeartbeat);
}

// The state is saved first, while the members still exist. The preview element holds raw pointers
// to picture_ and renderer_, which go away with the palette, so its image procedure and both slots
// are cleared here.
CControlPalette::~CControlPalette() {
  if (IsSetUp()) LoadOrSaveState(false);
  if (CAppl* appl = CAppl::Appl()) appl->RemoveFromHCF(this, &CControlPalette::PulseProc);
  if (progressSubscribed_) CProgress::RemoveFromTLCF(this);
  if (nanoPreview_) {
    nanoPreview_->SetImageProc(nullptr);
    nanoPreview_->SetUserData(kImageSlot, 0);
    nanoPreview_->SetUserData(3, 0);
  }
}

// Null for a null element and for one whose canvas is another kind of palette, so callers must
// test the result.
CControlPalette* CControlPalette::Of(const CElement* element) {
  return element ? dynamic_cast<CControlPalette*>(element->Canvas()) : nullptr;
}

// Looked up anew at each call, because the controller's current document can change or be absent;
// callers test for null.
CDocumentView* CControlPalette::Document() const { return CDocumentView::Of(controller_); }

std::string CControlPalette::PrefsName() const {
  return controller_ ? controller_->PrefsName() : std::string("Tarnvale 3D Prefs");
}

// Every element first glows and presses plainly; the named ones get their own after.
struct CControlPalette::Rows {
  using P = CControlPalette;
  static constexpr ElementRow<P> kRoot[] = {
      {"control palette background"},
      {"nano preview", NanoPreviewProc, CursorHover, nullptr, &P::nanoPreview_},
      {"view control", ViewControlProc, CursorHover, nullptr, &P::viewControl_},
  };
  static constexpr ElementRow<P> kViewControl[] = {
      {"fly through control", FlyThroughProc, CursorHover, nullptr, &P::flyThrough_},
      {"perspective toggle", ForwardEventAsMessage, CursorHover, nullptr, &P::perspective_},
  };
  // Trackball, the three pads (whose hover follows the region under the pointer), bank, fov.
  static constexpr ElementRow<P> kCameraControlRows[kCameraControls] = {
      {"trackball control", CameraControlProc, GlowHover},
      {"camera XY control", CameraControlProc, RegionHover},
      {"camera XZ control", CameraControlProc, RegionHover},
      {"camera YZ control", CameraControlProc, RegionHover},
      {"banking button", CameraControlProc, GlowHover},
      {"field of view button", CameraControlProc, GlowHover},
  };
  static constexpr ElementRow<P> kRenderButtonRows[3] = {
      {"render all button", RenderButtonProc, GlowHover},
      {"clear & render button", RenderButtonProc, GlowHover},
      {"resume render button", RenderButtonProc, GlowHover},
  };
  static constexpr ElementRow<P> kMenusAndToggles[] = {
      {"nano preview options menu", ForwardEventAsMessage, GlowHover},
      {"view options menu", ForwardEventAsMessage, GlowHover},
      {"camera options menu", ForwardEventAsMessage, GlowHover},
      {"trackball options menu", ForwardEventAsMessage, GlowHover},
      {"render options menu", ForwardEventAsMessage, GlowHover},
      {"textures on/off button", ToggleProc, CursorHover, nullptr, &P::texturesButton_},
      {"preview mode button", ToggleProc, CursorHover, nullptr, &P::previewModeButton_},
      {"multiplex text container"},
  };
  // These are looked up inside "multiplex text container", not from the root.
  static constexpr ElementRow<P> kMultiplex[] = {
      {"top multiplex text", nullptr, nullptr, nullptr, &P::topText_},
      {"bottom multiplex text", nullptr, nullptr, nullptr, &P::bottomText_},
      {"smpte", ForwardPointerAsMessage, nullptr, nullptr, &P::smpte_},
  };
};

int32_t CControlPalette::BindElements() {
  using P = CControlPalette;
  BindEveryElement(&P::PlainPress, &P::GlowHover);
  if (int32_t err = BindElementTable<P>(*this, Root(), Rows::kRoot)) return err;
  // Needs viewControl_, which the root table above has just filled, as the parent to search under.
  if (int32_t err = BindElementTable<P>(*this, viewControl_, Rows::kViewControl)) return err;
  if (int32_t err = BindImageArray(*this, Root(), Rows::kCameraControlRows, cameraControls_)) return err;
  if (int32_t err = BindImageArray(*this, Root(), Rows::kRenderButtonRows, renderButtons_)) return err;
  if (int32_t err = BindElementTable<P>(*this, Root(), Rows::kMenusAndToggles)) return err;
  if (int32_t err =
          BindElementTable<P>(*this, FindSubElement(Root(), "multiplex text container"), Rows::kMultiplex))
    return err;
  if (int32_t err = BindNumberedImages<P>(*this, Root(), "view %d dot", 0,
                                          {nullptr, MemoryDotProc, CursorHover}, dots_))
    return err;
  // Value 3 carries the dot's own index in dots_, so a procedure handed only the element can tell
  // which dot it is.
  for (int32_t n = 0; n < kDotCount; ++n) dots_[size_t(n)]->SetValue(3, n);
  return kResultOK;
}

int32_t CControlPalette::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  // An element tree that is already loaded is kept, and the resource is read only when there is no
  // root yet.
  if (!Root())
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
  if (int32_t err = BindElements()) return err;
  previewRect_ = nanoPreview_->PhLocation();
  // Value 1 of a control holds its cursor code. In the loop below the trackball (0) gets the
  // two-way cursor, and bank and field of view (4 and 5) the horizontal one; the three pads get no
  // fixed cursor here.
  viewControl_->SetValue(1, kCursorHorizontal);
  for (int32_t i = 0; i < kCameraControls; ++i) {
    CImElement* control = cameraControls_[size_t(i)];
    if (i == 0) control->SetValue(1, kCursorBoth);
    if (i >= 4) control->SetValue(1, kCursorHorizontal);
    // The region codes ride in the first picture's alpha; the pictures themselves show opaque.
    if (const CImage* first = control->Pictures().Image(0)) {
      // The copy must be taken before ShowZonesOpaque, which overwrites the alpha bytes that hold
      // the codes. A control without a first picture keeps a null map.
      auto map = std::make_unique<CImage>();
      if (map->CopyIVs(*first) != kResultOK) return kResultOutOfMemory;
      regionMaps_[size_t(i)] = std::move(map);
      for (int32_t p = 0; p < control->PictureCount(); ++p)
        if (CImage* picture = control->Pictures().Image(p)) ShowZonesOpaque(*picture);
    }
  }

  // The preview picture, shown by the element itself.
  const QRect r = nanoPreview_->Location();
  picture_ = std::make_unique<CImage>(r.Width(), r.Height());
  if (!picture_->IsValid()) return kResultOutOfMemory;
  // Opaque black, so the element has something defined to draw before the first rendering.
  picture_->SetIVs(0xFF000000u);
  // The element always draws the picture as the renderer left it.
  nanoPreview_->SetImage(*picture_, false);
  // Both slots hold borrowed pointers into this palette; the destructor clears them again.
  nanoPreview_->SetUserData(kImageSlot, reinterpret_cast<intptr_t>(picture_.get()));
  nanoPreview_->SetImageProc(&CopyUserDataRenderedImage);
  nanoPreview_->SetUserData(3, reinterpret_cast<intptr_t>(&renderer_));

  CDocumentView* doc = Document();
  // Called only for its effect: it makes the wireframe view for the current document now, and does
  // nothing without one.
  WireView();
  auto* camera = static_cast<C3dBaseCamera*>(C3dBaseCamera::Create());
  if (!camera) return kResultOutOfMemory;
  // Ownership is taken before the validity test, so a camera that fails it is still freed.
  skyCamera_.reset(camera);
  if (!camera->IsValid()) return kResultNotValid;
  camera->SetDefaults();
  if (doc) {
    previewCam_ = doc->ViewCamera();
    // The sky-only mode builds lists of its own. In the other modes the job borrows the document's
    // object and light tables, so they must outlive their use by the job.
    if (previewMode_ == MakeFourCC("skyo")) {
      if (int32_t err = BuildSkyOnlyLists()) return err;
    } else {
      job_.objects = &doc->Model().Objects();
      job_.lights = &doc->LightTable();
    }
    if (renderer_.ResetRayTree()) RestartRenderer(true);
  }
  // A failure counts only when there is a document; without one the set-up goes on.
  if (int32_t err = SetupSkyCamera(); err != kResultOK && doc) return err;
  if (CAppl* appl = CAppl::Appl()) {
    // Removing first keeps the palette from being subscribed twice if it already was. With an
    // application present, a refused heartbeat fails the set-up.
    appl->RemoveFromHCF(this, &CControlPalette::PulseProc);
    pulsing_ = appl->SubscribeToHCF(this, &CControlPalette::PulseProc);
    if (!pulsing_) return kResultNotValid;
  }
  SendToDocument("render options menu", MakeFourCC("rprt"), CElementMessage::kUsed, report_);
  LoadOrSaveState(true);
  if (Root()) Root()->Invalidated();
  return kResultOK;
}

// A used message bearing the canvas's own name brings the palette up even while it is hidden, so
// it is tested before the visibility check. Past that check, a hidden or unfinished palette
// answers 0 to everything, notifications and help lines included.
int32_t CControlPalette::HandleElementMessage(CElementMessage& m) {
  if (m.kind == CElementMessage::kUsed && m.NameIs(kCanvasName)) {
    ToFront();
    Show();
    UpdateIfVisible();
    return kResultHandled;
  }
  if (!Visible() || !IsSetUp()) return 0;
  if (m.kind == CElementMessage::kUsed && m.GroupIs(kCanvasName)) {
    if (m.NameIs("perspective toggle")) return PerspectiveToggle();
    // The comma drops the menu's own result: a menu request counts as handled whatever came of it.
    if (m.NameIs("nano preview options menu")) return PopUpNanoPreviewMenu(m.point1), kResultHandled;
    if (m.NameIs("view options menu")) return PopUpViewMenu(m.point1), kResultHandled;
    if (m.NameIs("camera options menu")) return PopUpCameraMenu(m.point1), kResultHandled;
    if (m.NameIs("trackball options menu")) return PopUpTrackballMenu(m.point1), kResultHandled;
    if (m.NameIs("render options menu")) return PopUpRenderMenu(m.point1), kResultHandled;
    if (m.NameIs("view dot")) {
      SelectMemoryDotView(m);
      return 0;
    }
  }
  if (m.kind == CElementMessage::kNotify) return HandleNotify(m);
  if (m.kind == CElementMessage::kHelpLine) return ShowHelpText(m);
  return CPaletteCanvas::HandleElementMessage(m);
}

int32_t CControlPalette::HandleNotify(CElementMessage& m) {
  if (m.NameIs("view control") && m.GroupIs(kCanvasName)) {
    ShowViewIndex(uint32_t(m.data[0]), true);
    UpdateCameraControls(viewIndex_ >= 2);
    // The document numbers the views differently: the palette's 0, the director, goes out as 7,
    // and the others one lower, so 1 is sent as 0 and 3 as 2.
    SendToDocument("view control", viewIndex_ == 0 ? 7 : viewIndex_ - 1);
    return autoUpdate_ ? RestartOnChange(CEditedDocument::kChangeWholeDocument) : kResultHandled;
  }
  if (m.NameIs("nano preview") && m.GroupIs(kCanvasName))
    return RestartOnChange(CEditedDocument::kChangeWholeDocument);
  if (m.NameIs("objinfochanged")) return RestartOnChange(m.ChangeCode());
  return 0;
}

// Answers 0 for keys it does not take: at another modal level, with Control or Option held, or
// outside the digits 1 to 9 and the backquote key.
int32_t CControlPalette::HandleKeyDown(const CEvent& event) {
  if (Level() != Function().ModalLevel()) return 0;
  if (event.modifiers & (kModControl | kModOption)) return 0;
  const int32_t c = event.character ? int32_t(event.character) : event.key;
  // viewIndex_ is set first because SendViewChoice shows and sends whatever it holds.
  auto choose = [this](uint32_t index) {
    viewIndex_ = index;
    SendViewChoice();
    if (CDocumentView* doc = Document()) doc->ObjInfoChanged(CEditedDocument::kChangeView);
    return kResultHandled;
  };
  if (c >= '1' && c <= '4') return choose(uint32_t(c - '0'));
  if (c == '`' || c == '~') return choose(0);
  if (c >= '5' && c <= '9') {
    // '5' reaches dot 1 and '9' dot 5; dots 0, 6 and 7 have no key here. The key of an empty dot
    // is still taken, but nothing is pressed.
    CImElement* dot = dots_[size_t(c - '5' + 1)];
    if (dot && int32_t(dot->Value(0)) != kDotEmpty) MemoryDotPress(dot, false);
    return kResultHandled;
  }
  return 0;
}

// The control shows the index it is given, but only 0 to 7 is remembered as the view. Index 8, the
// fly-through, therefore changes the picture and leaves viewIndex_ at the last real choice.
void CControlPalette::ShowViewIndex(uint32_t index, bool redraw) {
  if (!viewControl_) return;
  viewControl_->SetIndex(int32_t(index), redraw);
  if (index <= 7) viewIndex_ = index;
  if (redraw) UpdateIfVisible();
}

// Unlike ShowViewIndex, an index above 7 becomes 0 here. Nothing is sent to the document;
// SendViewChoice does that.
void CControlPalette::SetViewIndex(uint32_t index, bool redraw) {
  ShowViewIndex(index > 7 ? 0 : index, redraw);
  UpdateCameraControls(viewIndex_ >= 2);
}

void CControlPalette::SendViewChoice() {
  ShowViewIndex(viewIndex_, true);
  UpdateCameraControls(viewIndex_ >= 2);
  SendToDocument("view control", viewIndex_ == 0 ? 7 : viewIndex_ - 1);
}

// Works the other way round, from the picture to viewIndex_. If the control shows 8, viewIndex_
// stays and the control is put back to it. No message is sent.
void CControlPalette::SyncViewFromControl() {
  if (!viewControl_) return;
  const int32_t shown = viewControl_->Index();
  if (shown >= 0 && shown <= 7) viewIndex_ = uint32_t(shown);
  viewControl_->SetIndex(int32_t(viewIndex_), true);
  UpdateIfVisible();
}

void CControlPalette::UpdateCameraControls(bool orthographic) {
  if (perspective_) {
    if (orthographic)
      perspective_->Hide();
    else
      perspective_->Show();
  }
  C3dBaseCamera* main = nullptr;
  if (CDocumentView* doc = Document()) main = doc->Camera(CEditedDocument::kMainCamera);
  const bool tracking = main && main->TrackTarget() != nullptr;
  for (int32_t i = 0; i < kCameraControls; ++i) {
    CImElement* c = cameraControls_[size_t(i)];
    if (!c) continue;
    // Orthographic views turn all six controls off. In view 1 only the trackball goes off, and
    // only while the main camera tracks a target.
    const bool off = orthographic || (i == 0 && viewIndex_ == 1 && tracking);
    if (off) {
      c->Deactivate();
      // The off picture is the third when there is one, otherwise the second: three pictures give
      // index 2, two give index 1.
      c->SetIndex(c->PictureCount() >= 3 ? 2 : 1);
    } else if (!c->IsActive()) {
      // Only a control that was off returns to picture 0; one already active keeps its picture, so
      // a glow or press in progress is not disturbed.
      c->Activate();
      c->SetIndex(0);
    }
  }
}

int32_t CControlPalette::ClearRenderButtonHighlight() {
  if (renderButtonsPressed_) {
    for (CImElement* b : renderButtons_)
      if (b) b->SetIndex(0);
    renderButtonsPressed_ = false;
  }
  return 0;
}

int32_t CControlPalette::SelectMemoryDotView(const CElementMessage& m) {
  const int32_t before = int32_t(m.data[1]), after = int32_t(m.data[2]);
  const int32_t n = int32_t(m.data[0]);
  if (n == 0) {
    // Dot 0 puts the director's view back at every press: the choice names the director.
    if (!ShowDocumentViewIndex()) return 0;
  } else {
    // Only a dot that held a view and is now the current one changes the choice: stored to current
    // goes on, while empty to current, the press that first fills a dot, stops here.
    if (after != kDotCurrent || (before != kDotStored && before != kDotCurrent)) return 0;
    CDocumentView* doc = Document();
    // The window keeps the dots' views after its standard cameras.
    C3dBaseCamera* view = doc ? doc->Camera(CEditedDocument::kStandardViews + n) : nullptr;
    // A dot holds a view only once the window stored one there (its stored mark); the window has
    // then recalled it into the standard camera it came from, the one the choice must name.
    const bool stored = view && view->IsValid() && (view->RenderFlags() & kStoredViewFlag);
    // View 2 stands in when the dot has no stored view or the document views through none of the
    // standard cameras. ShowDocumentViewIndex runs only for a stored view, and itself shows the
    // choice when it succeeds.
    if (!stored || !ShowDocumentViewIndex()) ShowViewIndex(2, true);
  }
  UpdateCameraControls(viewIndex_ >= 2);
  if (autoUpdate_) AskPreviewRestart();
  return 0;
}

// The message lives on the stack and is gone once Broadcast returns, so a receiver must copy what
// it wants to keep.
int32_t CControlPalette::SendToDocument(const char* name, intptr_t data, int32_t kind, int32_t variant) {
  CElementMessage m(kind, name, nullptr, "doc window", CElementMessage::kBroadcast);
  m.data[0] = data;
  m.SetVariant(variant);
  return Function().Broadcast(m);
}

// The group is the palette's own canvas name, which HandleNotify tests before it acts on "nano
// preview".
int32_t CControlPalette::SendToSelf(const char* name, int32_t kind) {
  CElementMessage m(kind, name, nullptr, kCanvasName, CElementMessage::kBroadcast);
  return Function().Broadcast(m);
}

void CControlPalette::AskPreviewRestart() { SendToSelf("nano preview", CElementMessage::kNotify); }

CWireframeView* CControlPalette::WireView() {
  CDocumentView* doc = Document();
  if (!doc) return nullptr;
  // The wireframe view points into one document's edit buffer, so a different document needs a new
  // view.
  if (!wire_ || wireDocument_ != doc) {
    wire_ = std::make_unique<CWireframeView>(&doc->EditBuffer());
    wireDocument_ = doc;
  }
  return wire_.get();
}

// The director only while the document views through it; in any other view, orthographic ones
// included, the main camera.
C3dBaseCamera* CControlPalette::TrackballCamera() const {
  CDocumentView* doc = Document();
  if (!doc) return nullptr;
  C3dBaseCamera* director = doc->Camera(CEditedDocument::kDirectorCamera);
  return doc->ViewCamera() == director ? director : doc->Camera(CEditedDocument::kMainCamera);
}

void CControlPalette::Show() {
  // Tested before the base class makes the palette visible. If the subscription fails the flag
  // stays false, and the next Show from hidden tries again.
  if (!Visible() && !progressSubscribed_)
    progressSubscribed_ = CProgress::SubscribeToTLCF(this, &ProgressProc);
  CPaletteCanvas::Show();
}

void CControlPalette::Hide() {
  // Mirrors Show: visibility is read before the base class changes it, and the flag is cleared so
  // that the next Show subscribes again.
  if (Visible() && progressSubscribed_) {
    CProgress::RemoveFromTLCF(this);
    progressSubscribed_ = false;
  }
  CPaletteCanvas::Hide();
}
