// The document's standing contents: the standard cameras and views, the ground plane, the sun,
// the default sky, the object tables and the pictures' sizes.
#include <cmath>
#include <new>

#include "app/CharacterSets.h"
#include "docwindow/CDocWindow.h"
#include "docwindow/CDocWindowPeers.h"
#include "docwindow/CWireframeView.h"
#include "docwindow/CFamilyTable.h"
#include "materials/C3dBaseTexture.h"
#include "materials/C3dTexture.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dPlane.h"
#include "objects/C3dSunLight.h"
#include "quorl/CAppl.h"
#include "quorl/CBusyPointer.h"
#include "quorl/CIxText.h"
#include "quorl/CProgress.h"
#include "quorl/CResourceEnv.h"
#include "quorl/QuorlError.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"
#include "render/sky/CSkyParams.h"
#include "materials/C3dBaseMaterial.h"

namespace {

// Indexed by camera number: entry 0 names the main camera, 1 to 6 the orthographic ones, 7 the
// director. A change of order here has to be matched by the camera constants and by the rows of
// kOrthoViews.
constexpr const char* kCameraNames[CDocWindow::kCameraCount] = {
    "perspective", "top",  "right", "front", "left", "back", "bottom", "director",
    "dot0",        "dot1", "dot2",  "dot3",  "dot4", "dot5", "dot6",   "dot7"};

// The angles are the values the views have always had, not exact multiples of pi.
constexpr double kQuarterTurn = 1.5707963267946;
constexpr double kHalfTurn = 3.1415926535892;
constexpr double kEighthTurn = 0.7853981633973;
constexpr double kWideField = 1.0471973419189453;  // 60 degrees as a single-precision value
// Close to 10 degrees in radians: 10 * 3.1415 / 180 gives this value.
constexpr double kNarrowField = 0.17452777777777778;

// One row per orthographic camera, angles in radians. What these views have in common, such as a
// film width factor of 1 and a third angle of 0, is set in ApplyStandardView instead.
struct StandardView {
  C3dVector position;
  double pitch, yaw;
  double field;
  double filmScale;
  double zoom;
};

// Views 1-6; 0 and 7 are placed apart (their transforms are reset first).
const StandardView kOrthoViews[7] = {
    {C3dVector(0, 0, 0), 0, 0, 0, 0, 0},
    {C3dVector(0, 500, 0), kQuarterTurn, 0, kNarrowField, 5.0, 0.5},
    {C3dVector(500, 1, 0), 0, -kQuarterTurn, kNarrowField, 1.0, 0.5},
    {C3dVector(0, 1, -500), 0, 0, kNarrowField, 1.0, 0.5},
    {C3dVector(-500, 1, 0), 0, kQuarterTurn, kNarrowField, 1.0, 0.5},
    {C3dVector(0, 1, 500), 0, kHalfTurn, kNarrowField, 1.0, 0.5},
    {C3dVector(0, -500, 0), -kQuarterTurn, 0, kNarrowField, 1.0, 0.5},
};

// These two masks share no bit, so ApplyStandardView can set the first and clear the second in
// either order, leaving other render flags alone.
constexpr uint32_t kViewRenderOn = 0x1 | 0x400000 | 0x4000;
constexpr uint32_t kViewRenderOff = 0x8000 | 0x10000;

// Translation sits in the fourth row of the matrix. Only that row is written, so the rotation part
// stays; the caller must refresh the transform's parameters afterwards.
void SetTranslation(C3dMatrix& m, const C3dVector& v) {
  m.m[3][0] = v.x;
  m.m[3][1] = v.y;
  m.m[3][2] = v.z;
}

}  // namespace

void CDocWindow::ApplyViewFamily(C3dObject& object, int32_t family) {
  object.SetNamingKind(family);
  object.SetWireColor(CFamilyTable::Shared().Color(family));
}

// `out` stays null unless everything succeeds. Until the table accepts the camera it belongs to
// this method, which deletes it on failure; after that the table has it, and the caller's pointer
// is only a reference.
int32_t CDocWindow::CreateNamedCamera(C3dBaseCamera*& out, const char* name, CElementTable& table) {
  out = nullptr;
  auto* camera = static_cast<C3dBaseCamera*>(C3dBaseCamera::Create());
  if (!camera) return kResultOutOfMemory;
  if (!camera->IsValid()) {
    delete camera;
    return 13;
  }
  if (int32_t err = table.Add(camera)) {
    delete camera;
    return err;
  }
  // The name follows the defaults, so the one passed in stands whatever SetDefaults does to it.
  camera->SetDefaults();
  camera->SetName(name);
  out = camera;
  return 0;
}

// The cameras must all exist before the model and the window are pointed at them and the views are
// placed. An error returns at once, and cameras already added stay in the table.
int32_t CDocWindow::CreateStandardCameras(CElementTable& table) {
  for (int32_t i = 0; i < kCameraCount; ++i)
    if (int32_t err = CreateNamedCamera(standard_[size_t(i)], kCameraNames[i], table)) return err;
  model_.SetMainCamera(standard_[kMainCamera]);
  model_.SetDirectorCamera(standard_[kDirectorCamera]);
  SetViewCamera(standard_[kDirectorCamera]);
  // Only cameras 0 to 7 have a standard placement; the dot cameras keep the defaults that
  // CreateNamedCamera gave them.
  for (int32_t view : {0, 1, 6, 3, 5, 2, 4, 7})
    if (int32_t err = SetStandardView(view)) return err;
  // Under auto-key the main camera's starting placement is keyed at the current document time,
  // whereas the ground plane, sun and sky are keyed at time 0.
  if (model_.Clock().autoKey) {
    bool changed = false;
    if (int32_t err = standard_[kMainCamera]->SetKey(model_.Clock().documentTime, changed, -1)) return err;
  }
  return 0;
}

// Places the camera but leaves the window's projection alone, so a caller that changes the camera
// being looked through must also call UpdateViewProjection, as ResetDirectorCamera does.
int32_t CDocWindow::SetStandardView(int32_t view) {
  C3dBaseCamera* camera = Camera(view);
  if (view < 0 || view >= kStandardViews || !camera) return 1;
  ApplyStandardView(*camera, view);
  return 0;
}

// Works on whichever camera the window looks through, giving it the director's placement. The name
// is set here because ApplyStandardView leaves the name alone for the main and director views.
int32_t CDocWindow::ResetDirectorCamera() {
  C3dBaseCamera* camera = ViewCamera();
  if (!camera) return 1;
  ApplyStandardView(*camera, kDirectorCamera);
  camera->SetName(kCameraNames[kDirectorCamera]);
  return UpdateViewProjection();
}

// Moves the camera only across its viewing direction and keeps its distance along it. A top camera
// at (0, 500, 0) centred on (3, 8, -2) goes to (3, 500, -2). A camera that is none of the six
// orthographic ones is not moved, though its pan is still reset.
int32_t CDocWindow::CentreOrthoViewOn(C3dBaseCamera* camera, const C3dVector& point) {
  if (!camera) return 1;
  C3dMatrix& local = camera->Transform().MutableLocalMatrix();
  if (camera == Camera(kTopCamera) || camera == Camera(kBottomCamera)) {
    local.m[3][0] = point.x;
    camera->Transform().Invalidate();
    local.m[3][2] = point.z;
  } else if (camera == Camera(kRightCamera) || camera == Camera(kLeftCamera)) {
    local.m[3][1] = point.y;
    camera->Transform().Invalidate();
    local.m[3][2] = point.z;
  } else if (camera == Camera(kFrontCamera) || camera == Camera(kBackCamera)) {
    local.m[3][0] = point.x;
    camera->Transform().Invalidate();
    local.m[3][1] = point.y;
  }
  // The matrix was written directly, so the transform is invalidated and its parameters brought up
  // to date before anyone is told of the change. A leftover pan would shift the point off centre
  // again.
  camera->Transform().Invalidate();
  camera->Transform().UpdateParams();
  camera->SetPan(0.0, 0.0);
  camera->TransformChanged(C3dObject::TakeChangeSerial(), 6);
  return 0;
}

// Keys what each selected object has pending, such as the kPendingMove that LandSelection sets.
// The first failure ends the loop: objects already keyed keep their keys, and the duration is not
// extended.
int32_t CDocWindow::KeySelection() {
  CTimeContext& clock = model_.Clock();
  if (!clock.autoKey) return 0;
  uint32_t cursor = 0;
  bool changed = false;
  while (C3dObject* object = selection_.Next(cursor))
    if (int32_t err = object->KeyPendingTransform(clock.documentTime, changed, true)) return err;
  clock.ExtendDuration();
  return 0;
}

// Expects a view from 0 to 7, which SetStandardView checks. The main and director cameras are
// cleared and rebuilt from nothing; the orthographic ones only have the listed values overwritten,
// so their other flags survive.
void CDocWindow::ApplyStandardView(C3dBaseCamera& cameraRef, int32_t view) {
  C3dBaseCamera* camera = &cameraRef;
  CObjectTransform& transform = camera->Transform();
  if (view == kMainCamera || view == kDirectorCamera) {
    camera->ClearFlags();
    camera->ClearRenderFlags();
    transform.Reset();
    // The main camera carries its place in the local matrix, the director in the origin matrix, as
    // an offset from a pivot at the world origin. Turning the director therefore swings its eye
    // around the scene. MatchCamera depends on this difference when it chooses between
    // SetWorldPosition and SetOriginPoint.
    if (view == kMainCamera)
      SetTranslation(transform.MutableLocalMatrix(), C3dVector(-10, 3, 10));
    else
      SetTranslation(transform.MutableOriginMatrix(), C3dVector(0, 3, -14.1421));
    transform.UpdateParams();
    transform.UpdateOriginParams();
    camera->SetFieldOfView(kWideField);
    camera->SetFilmScale(1.0);
    camera->SetFilmWidthFactor(1.0);
    camera->SetZoom(1.0, 1.0);
    camera->SetPitch(0.0);
    // A yaw of 0 looks along +z. The main camera at (-10, 3, 10) turns 135 degrees and faces the y
    // axis. The director turns -45 degrees, which swings its offset of 14.1421, about 10 *
    // sqrt(2), to roughly (10, 3, -10): the opposite side of the scene, facing back.
    camera->SetYaw(view == kMainCamera ? 3.0 * kEighthTurn : -kEighthTurn);
    camera->SetThirdAngle(0.0);
    if (view == kMainCamera) {
      camera->SetFlags(0x10000 | 0x40 | 0x8000000, true);
      camera->SetFlags(0x20000, false);
    } else {
      camera->SetFlags(0x4 | 0x2000 | 0x20000 | 0x8000000, true);
    }
  } else {
    // The view number indexes the table directly; row 0 is only a filler that keeps the numbers
    // aligned.
    const StandardView& v = kOrthoViews[view];
    camera->SetWorldPosition(v.position);
    camera->SetFieldOfView(v.field);
    camera->SetFilmScale(v.filmScale);
    camera->SetFilmWidthFactor(1.0);
    camera->SetZoom(v.zoom, v.zoom);
    camera->SetPitch(v.pitch);
    camera->SetYaw(v.yaw);
    camera->SetThirdAngle(0.0);
    camera->SetFlags(0x4, true);
  }
  camera->SetPan(0.0, 0.0);
  // Pitch, yaw and third angle take effect together here, so this has to follow the setters in
  // both branches.
  camera->UpdateOrientation();
  camera->SetRenderFlags(kViewRenderOn, true);
  camera->SetRenderFlags(kViewRenderOff, false);
  ApplyViewFamily(*camera, kViewFamily);
  if (view != kMainCamera && view != kDirectorCamera) camera->SetName(kCameraNames[view]);
  camera->TransformChanged(C3dObject::TakeChangeSerial(), 6);
}

// Makes the sun as well as the plane. With `rebuild` false the new elements are in the table but
// not yet in the object lists, and the caller must run RebuildObjectLists itself.
int32_t CDocWindow::CreateGroundPlane(bool rebuild) {
  C3dObject* plane = C3dPlane::Create();
  if (!plane) return kResultOutOfMemory;
  if (!plane->IsValid()) {
    delete plane;
    return 13;
  }
  CElementTable& table = model_.Elements();
  if (int32_t err = table.Add(plane)) {
    delete plane;
    return err;
  }
  plane->SetDefaults();
  C3dBaseMaterial* material = C3dBaseMaterial::Create();
  if (!material) {
    // The table already holds the plane, so it is taken out through the table; a plain delete
    // would leave the table with a dangling pointer.
    table.Remove(plane, true, false);
    return kResultOutOfMemory;
  }
  plane->SetMaterial(material);
  FormatObjectName(plane, 2);
  plane->SetWorldPosition(C3dVector(0.0, 1.0 / 1024.0, 0.0));
  plane->SetSize(C3dVector(16.0, 0.0, 16.0));
  plane->SetWorldRotation(C3dVector(0.0, 0.0, 0.0));
  ApplyViewFamily(*plane, 0);
  if (model_.Clock().autoKey) {
    model_.Clock().ExtendDuration();
    bool changed = false;
    if (int32_t err = plane->SetKey(0.0, changed, -1)) return err;
  }
  if (int32_t err = CreateSun()) return err;
  return rebuild ? RebuildObjectLists(true) : 0;
}

// Takes ownership in every case: on success the table has the element, on error it has been
// deleted. The caller's pointer is then dangling, so callers must return without touching it, as
// CreateSun and GroupSelection do. Null counts as out of memory.
int32_t CDocWindow::AddMadeElement(C3dElement* made) {
  if (!made) return kResultOutOfMemory;
  int32_t err = made->IsValid() ? model_.Elements().Add(made) : 13;
  if (err) delete made;
  return err;
}

int32_t CDocWindow::CreateSun() {
  auto* sun = static_cast<C3dSunLight*>(C3dSunLight::Create());
  if (int32_t err = AddMadeElement(sun)) return err;
  // Assigned only after the table has accepted the sun, so a failed creation cannot leave sun_
  // pointing at a deleted object.
  sun_ = sun;
  sun->SetNewDocumentValues();
  // Clearing comes after the new-document values, so any flags those set are dropped before 0x4 is
  // switched on.
  sun->ClearFlags();
  sun->SetFlags(0x4, true);
  ApplyViewFamily(*sun, 0);
  sun->Transform().Reset();
  sun->SetWorldPosition(C3dVector(0.0, 0.0, 0.0));
  sun->SetName("sunlight");
  if (model_.Clock().autoKey) {
    model_.Clock().ExtendDuration();
    bool changed = false;
    for (int32_t parameter : {13, 11, 12})
      if (int32_t err = sun->SetKey(0.0, changed, parameter)) return err;
  }
  return 0;
}

// Needs an existing sky_. The textures and defaults must be in place before keying, since the keys
// record the sky's values at time 0.
int32_t CDocWindow::LoadDefaultSky() {
  if (int32_t err = LoadCloudTextures(true)) return err;
  if (model_.Clock().autoKey) {
    model_.Clock().ExtendDuration();
    bool changed = false;
    // Parameters 0 to 42, those that are animated at all.
    for (int32_t p = 0; p <= 42 && p < sky_->GetParamCount(); ++p)
      if (CSkyParams::HasTrack(p))
        if (int32_t err = sky_->SetKey(0.0, changed, p)) return err;
  }
  return 0;
}

int32_t CDocWindow::LoadDefaultCloudTextures() { return LoadCloudTextures(false); }

// The default cloud textures from the file the window's resources name. With `wholeSky` (a new
// document) the sky gets its defaults and its name first, once the file has opened, and the read
// textures become its own; otherwise a texture the sky has takes the read one's data, keeping its
// identity for whatever refers to it.
int32_t CDocWindow::LoadCloudTextures(bool wholeSky) {
  // Texts 0 and 1 name the two textures inside the file, and text 2 names the file itself.
  CIxText names(Environment(), "cloud texture names");
  if (!names.IsValid()) return kResultOutOfMemory;
  const std::string file = DataFolder() + "/" + MacToWindows(names.Text(2));
  CResourceEnv env(CFileSp(file), CFile::kPermRead);
  // A file that is not open but reports no error code is returned as not found, so the caller
  // never takes it for success.
  if (!env.IsOpen()) return env.Error() ? QuorlError_(env.Error()) : kResultFileNotFound;
  if (wholeSky) {
    sky_->SetDefaults();
    sky_->SetName("current sky");
  }
  const char* cloudNames[2] = {"high cloud texture", "low cloud texture"};
  for (int32_t i = 0; i < 2; ++i) {
    C3dBaseTexture* texture = nullptr;
    if (int32_t err = C3dBaseTexture::LoadTextureByName(C3dBaseTexture::kProceduralKind,
                                                        MacToWindows(names.Text(i)).c_str(), &env, texture))
      return err;
    auto* read = static_cast<C3dTexture*>(texture);
    C3dTexture* own = sky_->CloudTexture(i);
    // A missing texture is installed even when only the textures are reloaded. In the replacing
    // case the read texture is just a carrier: its data is assigned to the existing one, which is
    // prepared again, and the carrier is deleted. An error on the second texture leaves the first
    // already changed.
    if (!wholeSky && own) {
      own->TextureData() = read->TextureData();
      own->Prepare(false);
      DeleteElement(read);
      continue;
    }
    read->SetName(cloudNames[i]);
    sky_->SetCloudTexture(i, read);
  }
  return 0;
}

// Sorts the element table into lists. Lights go into both the light list and the object list;
// cameras go into the camera list, and the main camera alone is also appended to the objects,
// last. One plane, the sun and 16 cameras give 3 objects, 1 light and 16 cameras. Running out of
// memory leaves the lists partly filled.
int32_t CDocWindow::RebuildObjectLists(bool rebuildAccelerator) {
  docFlags_ |= kDocChanged;
  cameras_.Clear();
  model_.Objects().Clear();
  lights_.Clear();
  CElementTable& table = model_.Elements();
  CProgress progress(int32_t(table.Count()));
  for (uint32_t i = 0; i < table.Count(); ++i) {
    C3dElement* element = nullptr;
    table.ElementAt(i, element);
    progress.Advance();
    if (!element) continue;
    const FourCC family = element->GetFamily();
    // Only the three object families are objects: the sky, for one, is an element only.
    const bool isObject = family == C3dObject::kFamily || family == C3dBaseCamera::kCameraFamily ||
                          family == C3dLight::kLightFamily;
    if (!isObject) continue;
    auto* object = static_cast<C3dObject*>(element);
    bool ok = true;
    if (family == C3dObject::kFamily)
      ok = model_.Objects().Append(object, 1);
    else if (family == C3dBaseCamera::kCameraFamily)
      ok = cameras_.Append(object, 1);
    else
      ok = lights_.Append(object, 1) && model_.Objects().Append(object, 1);
    if (!ok) return kResultOutOfMemory;
  }
  if (C3dBaseCamera* main = Camera(kMainCamera))
    if (!model_.Objects().Append(main, 1)) return kResultOutOfMemory;
  // The lists have to be complete before the accelerator is built and the selection's cycler
  // refreshed.
  if (rebuildAccelerator && !job_.BuildAccelerator()) return kResultOutOfMemory;
  return selection_.RefreshCycler();
}

int32_t CDocWindow::UpdateViewProjection() {
  C3dBaseCamera* camera = ViewCamera();
  if (!camera) return 0;
  const QPoint size = RenderSize();
  // A picture without width or height is treated as 1 pixel, so the projection never gets a zero
  // dimension. The flags are written after SetFromCamera so that the camera's own values stand.
  projection_.SetFromCamera(*camera, std::max(size.x, 1), std::max(size.y, 1));
  projection_.flags = camera->RenderFlags();
  projectionFlags_ = camera->RenderFlags();
  return 0;
}

// Compares identity, not how the camera projects, and relies on the top to bottom camera numbers
// being contiguous. A null camera gives false.
bool CDocWindow::IsOrthographicView(const C3dObject* camera) const {
  for (int32_t i = kTopCamera; i <= kBottomCamera; ++i)
    if (camera && camera == standard_[size_t(i)]) return true;
  return false;
}

// The flag is a copy of the current state, so this must run again whenever the view camera
// changes.
void CDocWindow::SetSkyOrthographicFlag() {
  if (!sky_) return;
  const uint32_t flags = sky_->Flags();
  sky_->SetFlags(IsOrthographicView(ViewCamera()) ? flags | C3dBaseSky::kOrthographicView
                                                  : flags & ~uint32_t(C3dBaseSky::kOrthographicView));
}

// The settings record holds both sizes and a render area of the whole picture.
void CDocWindow::RecordSizes(QPoint documentSize, QPoint renderSize) {
  DocSettingsRecord& record = settings_.Record();
  record.documentWidth = documentSize.x;
  record.documentHeight = documentSize.y;
  record.renderWidth = renderSize.x;
  record.renderHeight = renderSize.y;
  // The order is top, left, bottom, right, so height comes before width: a 640 by 480 render gives
  // 0, 0, 480, 640.
  record.renderArea[0] = 0;
  record.renderArea[1] = 0;
  record.renderArea[2] = renderSize.y;
  record.renderArea[3] = renderSize.x;
}

int32_t CDocWindow::SetDocumentSize(QPoint documentSize, QPoint renderSize, PaletteFraming framing) {
  // A large size's pictures take seconds to make and frame: the pointer says so meanwhile.
  CBusyPointer busy;
  zoomLevel_ = 0;
  displayMode_ &= ~kRenderUnderWire;
  if (patch_) patch_->Hide();
  const QPoint oldDocument = DocumentSize(), oldRender = RenderSize();
  // Both new pictures are made before either replaces an old one, so running out of memory leaves
  // the pictures and recorded sizes as they were. A picture whose size is unchanged is not remade
  // and keeps its contents.
  std::unique_ptr<CImage> view, render;
  if (documentSize.x != oldDocument.x || documentSize.y != oldDocument.y)
    if (MakePicture(view, documentSize, false)) return kResultOutOfMemory;
  if (renderSize.x != oldRender.x || renderSize.y != oldRender.y)
    if (MakePicture(render, renderSize, true)) return kResultOutOfMemory;
  if (view) viewImage_ = std::move(view);
  if (render) {
    renderImage_ = std::move(render);
    // The new picture is blank. Save reads this flag and will not write such a picture beside the
    // scene.
    renderImageFilled_ = false;
  }
  RecordSizes(documentSize, renderSize);
  // The image's hover line gives the size: due again, or it would keep the old one.
  hoverInfoShown_ = false;
  model_.SetViewSize(documentSize.x, documentSize.y);
  job_.RestartPasses();
  // A stored resume position refers to blocks and rows of the old size, so it is cleared along
  // with the restarted passes.
  for (int32_t& word : settings_.Record().resume) word = 0;
  // The render region is the whole picture again: the patch frame has nothing to mark.
  displayed_ = renderSize;
  source_ = {0, 0, renderSize.x, renderSize.y};
  // Uses RenderSize(), so it has to come after the new size is in place; the wireframe view then
  // takes the camera again.
  if (int32_t err = UpdateViewProjection()) return err;
  if (wire_) wire_->SetViewCamera(ViewCamera());
  dirty_ |= kDirtyCamera | kDirtyScene;
  CenterImage(true);
  // The window's own reset (group "doc window") frames the new size from where the palettes stand.
  if (!(docFlags_ & kDocDesktopWide)) {
    const bool fromWhereTheyStand = framing == PaletteFraming::kFromWhereTheyStand;
    CElementMessage message(CElementMessage::kUsed, "reset palettes", nullptr,
                            fromWhereTheyStand ? "doc window" : nullptr, CElementMessage::kBroadcast);
    Function().Broadcast(message);
  }
  Invalidate();
  return 0;
}
