/*
 * Builds, wires together and tears down the document window, which is both the main window and the
 * open document. The constructor joins model, wireframe view, tools and side jobs; Initialize then
 * makes the pictures, sky, cameras and ground, and joins the heartbeat last, once there is a scene
 * to draw. The element tables own no single view of the scene: cameras, sky and sun are also held
 * as plain pointers here, in the model, the wireframe view and the render settings, so clearing
 * has to reset those too. Changes leave through AnnounceChange, which restarts the render passes,
 * tells the palettes and marks the document changed.
 */
#include "docwindow/CDocWindow.h"

#include <cstdio>
#include <new>

#include "app/ApplResources.h"
#include "app/CUIController.h"
#include "app/CharacterSets.h"
#include "docwindow/CDocToolHost.h"
#include "docwindow/tools/CDocHandleActions.h"
#include "docwindow/tools/CTrackball.h"
#include "docwindow/tools/CTransformTool.h"
#include "editing/MatchPlacementAndSize.h"
#include "app/ElementBinding.h"
#include "docwindow/CDocWindowPeers.h"
#include "docwindow/CWireframeView.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSunLight.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CIxText.h"
#include "quorl/CMessageBox.h"
#include "quorl/PathText.h"
#include "quorl/QuorlDataFolder.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"
#include "materials/C3dBaseMaterial.h"

namespace {

// The element names of the chiclets, in the order of the window's array.
constexpr const char* kChicletNames[CDocWindow::kChicletCount] = {
    "mat chiclet",    "attr chiclet",    "edit chiclet",      "group chiclet",  "ungroup chiclet",
    "family chiclet", "land up chiclet", "land down chiclet", "target chiclet", "link chiclet"};
// Index into kChicletNames, counted from 0, so it must move with "family chiclet" if the list is
// reordered.
constexpr int32_t kFamilyChiclet = 5;

}  // namespace

// Allocation failures do not stop construction. They leave null members, which setUp_ sums up at
// the end and callers read through IsDocumentSetUp.
CDocWindow::CDocWindow(CUICommandFunction& function, CResourceEnv* env, CDocWindowPeers* peers,
                       CUIController* controller)
    : CPaletteCanvas(function, env, kCanvasName),
      peers_(peers),
      controller_(controller),
      editBuffer_(model_) {
  // The main window: the palettes float over it, whatever is pressed in it.
  SetStacking(kStackDocument);
  projection_.matrix.SetIdentity();
  projection_.ClearFilmWindow();
  wire_ = std::unique_ptr<CWireframeView>(new (std::nothrow) CWireframeView(&editBuffer_));
  if (wire_) wire_->SetDocument(this);
  selection_.SetTables(&model_.Objects(), &model_.Selection());
  model_.SetServices(this);
  model_.SetEditServices(this);
  // The handle actions keep to this host, so it is made first, and without it there are none.
  toolHost_ = std::unique_ptr<CDocToolHost>(new (std::nothrow) CDocToolHost(*this));
  if (toolHost_)
    handleActions_ = std::unique_ptr<CDocHandleActions>(new (std::nothrow) CDocHandleActions(*toolHost_));
  model_.SetHandleActions(handleActions_.get());
  // The jobs take the window as their host (a private base), which only its own members can name.
  pluginServices_ = std::unique_ptr<CDocPluginServices>(new CDocPluginServices(*this, selection_, *this));
  // Plug-in services must already exist here: the disk render and the movie maker are both handed
  // a reference to them.
  diskRender_ = std::unique_ptr<CDocDiskRender>(new CDocDiskRender(
      *this, settings_, job_, renderSettings_, model_.Objects(), *pluginServices_, peers_));
  movieMaker_ = std::unique_ptr<CDocMovieMaker>(
      new CDocMovieMaker(*this, *this, model_.Clock(), settings_, *pluginServices_, peers_));
  printing_ = std::make_unique<CDocPrinting>(*this, controller_ ? &controller_->PrintSettings() : nullptr);
  help_ = std::unique_ptr<CDocHelp>(new CDocHelp(*this, *this));
  clipboards_ = std::unique_ptr<CDocClipboards>(new CDocClipboards(model_, *this));
  setUp_ = wire_ != nullptr && job_.IsValid() && handleActions_ != nullptr;
  SetRootOptions(RootOptions() | kTakesHeartbeat);
}

// Null also when the controller's window is of another class, since the cast is checked at run
// time.
CDocWindow* CDocWindow::Of(const CUIController* controller) {
  return controller ? dynamic_cast<CDocWindow*>(controller->DocWindow()) : nullptr;
}

CDocWindow::~CDocWindow() {
  // handleActions_ is declared after model_ and so is destroyed before it; the model must not keep
  // the pointer.
  model_.SetHandleActions(nullptr);
  // currentTool_ does not own its tool and may point at either of the two freed next.
  currentTool_ = nullptr;
  trackball_.reset();
  transformTool_.reset();
  if (joinedHeartbeat_)
    if (CAppl* appl = CAppl::Appl()) appl->RemoveFromHCF(this, &CDocWindow::HeartbeatProc);
  // The job and the view refer to what goes below: detach them first.
  job_.target = nullptr;
  renderImage_.reset();
  viewImage_.reset();
  // Gives back the use taken in Initialize; the material is deleted here only when no other holder
  // remains.
  if (currentMaterial_ && currentMaterial_->DropUse() <= 0) delete currentMaterial_;
  currentMaterial_ = nullptr;
  clipboards_.reset();
  // The selection and the lists of cameras, lights and objects are emptied before the element
  // table lets its elements go, so none of them is left listing a removed element.
  model_.Selection().Remove(0, model_.Selection().Count());
  cameras_.Clear();
  lights_.Clear();
  model_.Objects().Clear();
  model_.Elements().RemoveAll(true, false);
  // Another window may have made its own model current in the meantime; that one is left alone.
  if (CDocumentModel::Current() == &model_) CDocumentModel::SetCurrent(nullptr);
}

int32_t CDocWindow::SetupFromResource(CResourceEnv* env) {
  if (!env) return 13;
  if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
  // The window lies under every palette and fills the console.
  if (CConsole* console = Console()) {
    SetLocation({0, 0, console->Width(), console->Height()});
    if (Root()) Root()->SetLocation(Local(), false);
  }
  return 0;
}

C3dBaseCamera* CDocWindow::Camera(int32_t index) const {
  return index >= 0 && index < kCameraCount ? standard_[size_t(index)] : nullptr;
}

C3dBaseCamera* CDocWindow::ViewCamera() const {
  return static_cast<C3dBaseCamera*>(model_.CurrentViewCamera());
}

// The model and the wireframe view each keep the view camera, so both are set together here.
void CDocWindow::SetViewCamera(C3dBaseCamera* camera) {
  model_.SetCurrentViewCamera(camera);
  if (wire_) wire_->SetViewCamera(camera);
}

uint32_t CDocWindow::DocumentFlags() const {
  const bool hidden = controller_ && controller_->PalettesHidden();
  // The hidden-palettes bit is computed on each call from the controller and replaces whatever
  // docFlags_ holds for it; without a controller it reads as clear.
  return (docFlags_ & ~kPalettesHidden) | (hidden ? kPalettesHidden : 0u);
}

std::string CDocWindow::DataFolder() const {
  if (controller_ && !controller_->DataFolder().empty()) return controller_->DataFolder();
  CAppl* appl = CAppl::Appl();
  return appl ? QuorlDataFolder(appl->ApplFolder()) : std::string();
}

QPoint CDocWindow::DocumentSize() const {
  const DocSettingsRecord& r = settings_.Record();
  return {r.documentWidth, r.documentHeight};
}

QPoint CDocWindow::RenderSize() const {
  const DocSettingsRecord& r = settings_.Record();
  return {r.renderWidth, r.renderHeight};
}

QRect CDocWindow::RenderRegion() const {
  const int32_t* a = settings_.Record().renderArea;
  // The record keeps top, left, bottom, right, while QRect takes left, top, right, bottom. A
  // stored {10, 20, 110, 220} comes out as {20, 10, 220, 110}.
  return {a[1], a[0], a[3], a[2]};
}

// `out` is replaced only once the new picture is complete, so a failure keeps the old one. An
// empty or negative size gives the same error as a failed allocation.
int32_t CDocWindow::MakePicture(std::unique_ptr<CImage>& out, QPoint size, bool fill) {
  auto picture = std::unique_ptr<CImage>(new (std::nothrow) CImage());
  if (!picture || size.x <= 0 || size.y <= 0 || picture->Create(size.x, size.y) != 0 || !picture->IsValid())
    return kResultOutOfMemory;
  if (fill) picture->SetIVs(0xFFFFFFFFu);
  out = std::move(picture);
  return 0;
}

// The order matters, as later steps use what earlier ones made. A failing step returns at once and
// undoes nothing; what was built so far stays for the destructor.
int32_t CDocWindow::Initialize(QPoint documentSize, QPoint renderSize) {
  CResourceEnv* env = Environment();
  displayMode_ |= kSceneView;
  dirty_ = kDirtyAll;
  zoomLevel_ = 0;
  {
    CIxText text(env, "doc text");
    if (!text.IsValid()) return text.Error();
    title_ = MacToWindows(text.Text(0));
  }
  CElement* root = Root();
  docImage_ = root ? FindSubElement(root, kDocImageName) : nullptr;
  if (!docImage_) return 13;
  RecordSizes(documentSize, renderSize);
  displayed_ = renderSize;
  if (MakePicture(viewImage_, documentSize, false) || MakePicture(renderImage_, renderSize, true))
    return kResultOutOfMemory;
  renderImageFilled_ = false;
  // The shown part starts as the entire render image, matching displayed_ at zoom level 0.
  source_ = {0, 0, renderSize.x, renderSize.y};
  model_.SetViewSize(documentSize.x, documentSize.y);
  CDocumentModel::SetCurrent(&model_);
  if (!wire_) return kResultOutOfMemory;
  wire_->SetObjectList(&model_.Objects());
  cycler_.SetObjectTable(&model_.Objects());
  selection_.SetKindCycler(&cycler_);
  currentMaterial_ = C3dBaseMaterial::Create();
  if (!currentMaterial_) return kResultOutOfMemory;
  currentMaterial_->AddUse();

  C3dBaseSky* sky = C3dBaseSky::Create();
  // AddMadeElement also answers for a null sky and frees a refused one, so `sky` may be used, and
  // kept in sky_, only after it returns 0.
  if (int32_t err = AddMadeElement(sky)) return err;
  sky->SetDefaults();
  sky_ = sky;
  if (int32_t err = CreateStandardCameras(model_.Elements())) return err;

  {
    CIxText folder(env, kPresetFolderText);
    if (!folder.IsValid()) return folder.Error();
    presetFolder_ = folder.Text(0);
  }
  categories_ = std::make_unique<CIxText>(env, kCategoryList);
  if (!categories_->IsValid()) return kResultOutOfMemory;
  nameCounters_.fill(0);
  // Hands the job its settings, projection, objects and lights, and so has to come before the job
  // computes the scene bounds below.
  SetRenderDefaults();
  if (int32_t err = LoadDefaultSky()) return err;
  if (int32_t err = CreateGroundPlane(true)) return err;

  C3dBaseCamera* view = ViewCamera();
  // The view camera is dereferenced here, so the steps above must have set one.
  job_.SetCameraMatrix(*view);
  if (!job_.ComputeSceneBounds(true)) return kResultOutOfMemory;
  wire_->SetViewCamera(view);
  SetSkyOrthographicFlag();
  if (int32_t err = sky_->PrepareRender(lights_, &job_.cameraMatrix)) return err;
  UpdateViewProjection();

  CAppl* appl = CAppl::Appl();
  if (appl) {
    // Leaving first keeps a repeated Initialize from joining the heartbeat twice.
    appl->RemoveFromHCF(this, &CDocWindow::HeartbeatProc);
    joinedHeartbeat_ = appl->SubscribeToHCF(this, &CDocWindow::HeartbeatProc);
    if (!joinedHeartbeat_) return kResultOutOfMemory;
  }
  // Building the scene can announce changes, which set this flag; a new document starts out
  // unchanged.
  docFlags_ &= ~uint32_t(kDocChanged);

  for (int32_t i = 0; i < kChicletCount; ++i) {
    chiclets_[size_t(i)] = FindSubElement(docImage_, kChicletNames[i]);
    // A chiclet absent from the resource is no error: its entry stays null, and Chiclet answers
    // null for it.
    if (!chiclets_[size_t(i)]) continue;
    chiclets_[size_t(i)]->Hide(false);
    chiclets_[size_t(i)]->SetButtonDownProc(&CDocWindow::ChicletButtonDown);
    if (i == kFamilyChiclet) chiclets_[size_t(i)]->SetImageProc(&CDocWindow::DrawFamilyChiclet);
  }
  patch_ = FindSubElement(docImage_, "patch render");
  if (patch_) patch_->SetDrawProc(&CDocWindow::DrawPatchFrame);
  docImage_->SetDrawProc(&CDocWindow::DrawDocImage);
  // DrawDocImage is static and gets no window of its own, so the element carries the pointer in
  // slot 0.
  docImage_->SetUserData(0, reinterpret_cast<intptr_t>(this));

  std::string frame;
  if (ApplicationText("anim_", 0, frame)) {
    char* format = model_.Clock().frameFormat;
    // The text is itself a format, so it is copied through "%s" to keep its percent signs
    // untouched; one longer than kFrameFormatChars is cut. Without the text the clock keeps the
    // format it had.
    std::snprintf(format, CTimeContext::kFrameFormatChars + 1, "%s", frame.c_str());
  }
  if (CreateViewTools() != 0) {
    setUp_ = false;
    return 1;
  }
  return 0;
}

// The job receives addresses of this window's members, not copies, so later edits to them reach it
// directly. The render options, by contrast, are copied from the record at this moment.
void CDocWindow::SetRenderDefaults() {
  settings_.SetNewDocumentOptions();
  renderSettings_.options = settings_.Record().renderFlags;
  job_.settings = &renderSettings_;
  job_.projection = &projection_;
  job_.objects = &model_.Objects();
  job_.lights = &lights_;
}

// The changed flag is set whatever the broadcast answers; the result only tells the caller how the
// bus fared.
int32_t CDocWindow::AnnounceChange(int32_t how) {
  job_.RestartPasses();
  CElementMessage message(CElementMessage::kNotify, "objinfochanged", nullptr, "control palette",
                          CElementMessage::kBroadcast);
  message.SetChangeCode(how);
  const int32_t result = Function().Broadcast(message);
  docFlags_ |= kDocChanged;
  return result;
}

void CDocWindow::ObjInfoChanged(int32_t how) { AnnounceChange(how); }

int32_t CDocWindow::AddedKey() {
  CElementMessage message(CElementMessage::kUsed, "added key", nullptr, "time palette",
                          CElementMessage::kBroadcast);
  return Function().Broadcast(message);
}

// With auto-key off, or no main camera, this is a successful no-op. After a key is set, the
// duration is extended before the time palette hears of it.
int32_t CDocWindow::AutoKeyMainCamera(int32_t parameter) {
  CTimeContext& clock = model_.Clock();
  C3dBaseCamera* main = Camera(kMainCamera);
  if (!clock.autoKey || !main) return 0;
  bool changed = false;
  if (int32_t err = main->SetKey(clock.documentTime, changed, parameter)) return err;
  clock.ExtendDuration();
  AddedKey();
  return 0;
}

void CDocWindow::ShowWarning(int32_t n) { ShowHelpWarning(n, {}); }

// Shows nothing when the list has no entry `n`. Only the first "%s" is replaced, and with an empty
// page it stays in the text as written.
void CDocWindow::ShowHelpWarning(int32_t n, const std::string& page) {
  std::string text;
  if (!ApplicationText("warnings_", n, text)) return;
  // The path goes in as it is: it is no format.
  if (const size_t at = text.find("%s"); at != std::string::npos && !page.empty())
    text.replace(at, 2, PathForDisplay(page));
  // The modal state brackets the whole run of the box; each Begin needs its End.
  if (CAppl* appl = CAppl::Appl()) appl->BeginModality();
  CMessageBox box(text, Console());
  box.Run();
  if (CAppl* appl = CAppl::Appl()) appl->EndModality();
}

void CDocWindow::Beep() { QuorlBeep_(); }

// Peers are optional, so without them the track change simply goes no further.
void CDocWindow::TrackListChanged(C3dAnimElement* element) {
  if (peers_) peers_->TrackListChanged(element);
}

void CDocWindow::RedisplayTrack(C3dAnimElement* element) {
  if (peers_) peers_->RedisplayTrack(element);
}

bool CDocWindow::IsKeyDown(int32_t virtualKey) {
  CAppl* appl = CAppl::Appl();
  return appl && appl->IsKeyDown(virtualKey);
}

// A conversion's undo and redo hand each object's place over to its counterpart; names and
// materials stay with each object.
int32_t CDocWindow::CopyCommonAttributes(C3dObject* from, C3dObject* to) {
  if (!from || !to) return 1;
  return MatchPlacementAndSize(from, to);
}

const char* CDocWindow::ResourceText(const char* name) {
  // The first text of the application's list of that name, kept until the next call.
  if (!name || !ApplicationText(name, 0, resourceText_)) return nullptr;
  return resourceText_.c_str();
}

// Empties the document but keeps the window, its pictures, tools, clipboards and current material.
// The elements go first, then each plain pointer to them is nulled.
void CDocWindow::ClearDocument() {
  // Undo actions refer to the document's elements (key undos free their key copies through the
  // elements' tracks): they go first.
  editBuffer_.Ring().Clear();
  job_.target = nullptr;
  model_.Selection().Remove(0, model_.Selection().Count());
  cameras_.Clear();
  lights_.Clear();
  model_.Objects().Clear();
  model_.Elements().RemoveAll(true, false);
  standard_.fill(nullptr);
  model_.SetCurrentViewCamera(nullptr);
  model_.SetMainCamera(nullptr);
  model_.SetDirectorCamera(nullptr);
  sky_ = nullptr;
  sun_ = nullptr;
  // The render settings hold their own sky pointer, which the job reaches through its settings, so
  // clearing sky_ alone would leave it dangling.
  renderSettings_.sky = nullptr;
  // The wireframe view has its own camera pointer besides the model's, reset above.
  if (wire_) wire_->SetViewCamera(nullptr);
}
