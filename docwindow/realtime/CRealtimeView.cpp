// The real-time view's life: the single view, its kernel context and the scene set up in it.
#include "docwindow/realtime/CRealtimeView.h"

#include <new>

#include "docwindow/CDocWindow.h"
#include "docwindow/CWireframeView.h"
#include "docwindow/realtime/CRealtimeLights.h"
#include "ostrum/CContextBase.h"
#include "ostrum/COstrum.h"
#include "ostrum/COstrumEnv.h"
#include "quorl/CAppl.h"
#include "quorl/QuorlResults.h"

namespace {

constexpr int32_t kCameraEnum = 0;
constexpr float kStartAngle = 0.78f;
constexpr float kStartDistance = -5.0f;
constexpr float kDefaultGrey = 0.6f;

// The only owner of the view. The static methods reach it through Instance(), so an empty slot is
// how they learn that there is no view, and each then answers with its own result instead of
// failing.
std::unique_ptr<CRealtimeView>& Slot() {
  static std::unique_ptr<CRealtimeView> view;
  return view;
}

// Kept outside the view, so the flag outlives one. SetPlaybackMode changes it only while a view
// exists, and DoRenderFrame copies it into the frame again, so a view made later picks up the
// value with its first full frame.
bool& Playback() {
  static bool on = false;
  return on;
}

}  // namespace

CRealtimeView::CRealtimeView(CConsole* console, DocWindowSource source)
    : CCanvas(kCanvasName, QRect{}, console), source_(std::move(source)) {
  // It lies on the document window, under the palettes.
  SetStacking(kStackDocument);
  draw_.view = this;
}

// Goes from the dependent to the owner: the camera was built on the context and the box vertices
// were made by it, so both must be gone before CloseContext destroys it. ReleaseScene asks the
// source for the document window, so the source must still be callable here.
CRealtimeView::~CRealtimeView() {
  suspended_ = false;
  camera_.reset();
  frame_.render = nullptr;
  ReleaseScene();
  CloseContext();
  if (subscribed_)
    if (CAppl* appl = CAppl::Appl()) appl->RemoveFromHCF(this, &CRealtimeView::Heartbeat);
}

int32_t CRealtimeView::CreateInstance(CConsole* console, DocWindowSource source) {
  if (Slot()) return 0;
  std::unique_ptr<CRealtimeView> view(new (std::nothrow) CRealtimeView(console, std::move(source)));
  if (!view) return kResultOutOfMemory;
  if (CAppl* appl = CAppl::Appl()) {
    // The heartbeat is given the raw pointer. Moving the unique_ptr into the slot leaves the
    // object where it is, so the pointer stays valid until the destructor removes it; subscribed_
    // records that there is something to remove.
    appl->SubscribeToHCF(view.get(), &CRealtimeView::Heartbeat);
    view->subscribed_ = true;
  }
  Slot() = std::move(view);
  return 0;
}

int32_t CRealtimeView::DeleteInstance() {
  // reset() empties the slot before it deletes the view, so Instance() already answers null while
  // the destructor runs.
  Slot().reset();
  return 0;
}

CRealtimeView* CRealtimeView::Instance() { return Slot().get(); }

void CRealtimeView::MarkSceneDirty() {
  // Adds the scene bit to those already set, so other pending repaint reasons of the window are
  // kept.
  if (CDocWindow* window = DocWindow()) window->SetDirtyBits(window->DirtyBits() | CDocWindow::kDirtyScene);
}

void CRealtimeView::SetClearColour(uint32_t rgb) {
  constexpr float kByte = 1.0f / 255.0f;
  if (context_)
    context_->SetClearColor(CRGBAColor(float((rgb >> 16) & 0xFF) * kByte, float((rgb >> 8) & 0xFF) * kByte,
                                       float(rgb & 0xFF) * kByte, 1.0f));
}

// Needs no context and no window, and may run when the scene is already released. It must come
// before CloseContext, because the box vertex set was made by the context. The context itself and
// its two materials stay.
void CRealtimeView::ReleaseScene() {
  boxVertices_.reset();
  geometry_.FreeGeometry();
  if (CDocWindow* window = DocWindow()) CRealtimeGeometry::DetachObjects(&window->ObjectTable());
  draw_.stripBuffer.reset();
}

// Clears every pointer that leads into the context together with it, the materials included, since
// they are the context's. The type is reset last because unloading its library still needs it.
// Also serves as the clean-up of a CreateContext that got only half way.
void CRealtimeView::CloseContext() {
  if (context_) COstrum::DestroyDefaultContext(context_);
  context_ = nullptr;
  camera_.reset();
  frame_.context = nullptr;
  frame_.render = nullptr;
  frame_.defaultSurface = nullptr;
  litMaterial_ = unlitMaterial_ = nullptr;
  area_ = {};  // kept only while a context exists
  if (contextType_ != kNoContext) {
    COstrum::ostrumenv().DeleteAll(COstrum::kKindContext);
    COstrum::UnloadDLL(contextType_);
  }
  contextType_ = kNoContext;
}

int32_t CRealtimeView::SwitchContext(int32_t type) {
  CRealtimeView* view = Instance();
  return view ? view->DoSwitchContext(type) : kResultOutOfMemory;
}

// Availability and loading are checked before anything is torn down, so a type that cannot be had
// leaves the present context working. From CloseContext on there is no way back: if CreateContext
// then fails, the view is left without a context. Success leaves the scene released, so Start has
// to build it again.
int32_t CRealtimeView::DoSwitchContext(int32_t type) {
  if (type == contextType_) return 0;
  if (!COstrum::IsContextAvailable(type)) return COstrum::kNotAvailable;
  COstrum::LoadDLL(type);
  if (!COstrum::IsContextLoaded(type)) return COstrum::kNotAvailable;
  suspended_ = false;
  camera_.reset();
  frame_.render = nullptr;
  ReleaseScene();
  CloseContext();
  if (int32_t err = CreateContext(type)) return err;
  context_->Activate();
  // The result is ignored on purpose of order: area_ was just emptied, and the next SetArea with a
  // real rectangle therefore differs from it and projects again, even if the window has not moved.
  DoUpdateProjection();
  MarkSceneDirty();
  return 0;
}

int32_t CRealtimeView::CreateContext(int32_t type) {
  // Set before the context is made, so that CloseContext knows which library to unload if the
  // making fails.
  contextType_ = type;
  context_ = COstrum::CreateDefaultContext(type, COptRect{0, 0, area_.Width(), area_.Height()},
                                           COstrum::kDefaultSurface, COstrum::kDefaultDepth);
  if (context_) {
    context_->SetPointSize(kPointSize);
    SetClearColour(background_);
    // Round handle points, except where the window paints the handles itself; type 1 shows its
    // smoothed lines undithered.
    if (type != COstrum::kContextWindowMarks) context_->SetOption(CContextBase::kOptionRoundPoints, true);
    if (type == COstrum::kContextSmoothLines) context_->SetOption(CContextBase::kOptionDither, false);
    camera_.reset(new (std::nothrow)
                      COptCamera(*context_, COptRect{0, 0, 100, 100}, kDefaultNear, kDefaultFar, kStartAngle,
                                 kCameraEnum, CFrustum::kPerspective, zeroI4));
  }
  if (!camera_) {
    // Without a context the type is not in use: a later switch to it must try again.
    CloseContext();
    return kResultOutOfMemory;
  }
  // Only a starting place: PlaceCamera overwrites position and angles in each frame that gets as
  // far as drawing.
  camera_->Transform().SetPosition({0, 0, kStartDistance});
  CRender& render = camera_->Render();
  render.SetShowMaterial(1);
  frame_.context = context_;
  frame_.render = &render;
  COptLight* sun = render.GetLight(0);
  sun->Enable(true);
  sun->SetDirection({0, 0, -1});
  sun->SetDiffuse(whiteC);
  sun->Apply();
  // Light 0 is the sun set up above, so the loop starts at 1. These lights are left switched off
  // with a white specular colour; SetupLights is handed the document's light table in each frame.
  for (int i = 1; i < CContextBase::kLightCount; ++i) {
    COptLight* light = render.GetLight(i);
    light->Enable(true);
    light->SetSpecular(whiteC);
    light->Enable(false);
    light->Apply();
  }
  return 0;
}

int32_t CRealtimeView::CurrentContext() {
  CRealtimeView* view = Instance();
  return view && view->context_ ? view->contextType_ : kNoContext;
}

int32_t CRealtimeView::Start() {
  CRealtimeView* view = Instance();
  if (!view) return kResultNotFound;
  // The scene is built only when the geometry is not ready, so a repeated Start just shows the
  // view again. Whatever InitScene reports, the caller gets the one out-of-memory code.
  if (!view->Ready())
    if (view->InitScene() != 0) return kResultOutOfMemory;
  view->MarkSceneDirty();
  view->Show();
  return 0;
}

// Needs a context, its camera and a document window with a wireframe view, whose three detail
// levels the geometry is built with. An error leaves at once and what was made so far stays with
// the view.
int32_t CRealtimeView::InitScene() {
  CDocWindow* window = DocWindow();
  if (!context_ || !camera_ || !window || !window->WireframeView()) return kResultOutOfMemory;
  // The materials survive Stop and are made anew only after CloseContext has cleared them, but
  // their values are reset each time.
  if (!litMaterial_) litMaterial_ = context_->CreateMaterial();
  if (!litMaterial_) return kResultOutOfMemory;
  *litMaterial_ = COstrumMaterial{};
  litMaterial_->diffuse = {kDefaultGrey, kDefaultGrey, kDefaultGrey, 1};
  if (!unlitMaterial_) unlitMaterial_ = context_->CreateMaterial();
  if (!unlitMaterial_) return kResultOutOfMemory;
  *unlitMaterial_ = COstrumMaterial{};
  // Grey as emission instead of diffuse, so outlines keep their colour whatever the lights do.
  unlitMaterial_->emission = {kDefaultGrey, kDefaultGrey, kDefaultGrey, 1};
  frame_.defaultSurface = draw_.lineMode ? unlitMaterial_ : litMaterial_;

  CWireframeView& wire = *window->WireframeView();
  draw_.wireframe = &wire;
  if (int32_t err = geometry_.RebuildGeometry(&window->ObjectTable(), wire.SelectedDetail(),
                                              wire.InteractiveDetail(), wire.FullDetail()))
    return err;
  if (int32_t err = CRealtimeLights::SetupAmbientAndSun(*frame_.render, Visible(), window->ObjectTable(),
                                                        window->LightTable(), window->Sky(), window->Sun(),
                                                        &window->Job().cameraMatrix))
    return err;
  boxVertices_ = context_->CreateVertexSet(kBoxVertices);
  if (!boxVertices_) return kResultOutOfMemory;
  return 0;
}

// Hides first, then drops the scene. The context, camera and materials remain, so a later Start
// needs no SwitchContext.
int32_t CRealtimeView::Stop() {
  CRealtimeView* view = Instance();
  if (!view) return 0;
  view->Hide();
  view->ReleaseScene();
  return 0;
}

bool CRealtimeView::IsActive() {
  CRealtimeView* view = Instance();
  return view && view->Visible();
}

bool CRealtimeView::ShowsFilledSurfaces() {
  CRealtimeView* view = Instance();
  return view && view->Visible() && !view->draw_.lineMode;
}

bool CRealtimeView::IsSuspended() {
  CRealtimeView* view = Instance();
  return view && view->suspended_;
}

void CRealtimeView::SetSuspended(bool on) {
  // Suspension is accepted only while a context exists; DoSwitchContext ends it when it replaces
  // the context.
  if (CRealtimeView* view = Instance()) view->suspended_ = on && view->context_;
}

int32_t CRealtimeView::SetFillMode(int32_t mode) {
  CRealtimeView* view = Instance();
  return view ? view->DoSetFillMode(mode) : kResultNotFound;
}

int32_t CRealtimeView::DoSetFillMode(int32_t mode) {
  CRender* render = frame_.render;
  // True only with a context, and context_ and frame_.render are set and cleared together, so the
  // smoothing calls below can use render without a test of their own.
  const bool smooth = contextType_ == COstrum::kContextSmoothLines && context_;
  if (mode == kOutlines) {
    if (smooth) {
      render->SetSmoothing(CRender::kSmoothLines, true, CRender::kHintFastest);
      context_->SetLineWidth(kOutlineWidth);
    }
    if (context_) context_->SetPolygonMode(1, 1);
    if (render) render->SetPolyShading(CRender::kFlat);
    draw_.lineMode = true;
  } else {
    if (smooth) {
      render->SetSmoothing(CRender::kSmoothLines, false, CRender::kHintFastest);
      context_->SetLineWidth(1.0f);
    }
    if (context_) {
      context_->SetPolygonMode(mode, 1);
      context_->SetPolygonMode(mode, 0);
    }
    if (render) render->SetPolyShading(CRender::kSmooth);
    draw_.lineMode = false;
  }
  if (render) render->SetPolyFill(mode);
  // Both materials may still be null before the first Start; InitScene then makes the same choice
  // from lineMode, which is kept in the draw state.
  frame_.defaultSurface = draw_.lineMode ? unlitMaterial_ : litMaterial_;
  MarkSceneDirty();
  if (CDocWindow* window = DocWindow()) window->UpdateView(false);
  return 0;
}

int32_t CRealtimeView::SetPlaybackMode(bool on) {
  CRealtimeView* view = Instance();
  if (!view) return kResultOutOfMemory;
  Playback() = on;
  view->frame_.playback = on;
  return 0;
}

bool CRealtimeView::PlaybackMode() { return Playback(); }

int32_t CRealtimeView::RebuildFromDocument() {
  CRealtimeView* view = Instance();
  if (!view) return 0;
  CDocWindow* window = view->DocWindow();
  // Without a document window the geometry is handed null for both the table and the wireframe
  // view.
  return view->geometry_.RebuildFromDocument(window ? &window->ObjectTable() : nullptr,
                                             window ? window->WireframeView() : nullptr);
}
