/*
 * Keeps a small scene of a ground, one shown shape, a sun, a sky and a camera, and ray-traces it
 * into a picture of its own. Build makes these parts and leaves a first frame pending; Render then
 * steps the renderer until nothing is pending or a step reports a stop or failure. The object and
 * light lists, the target and the job are shared by pointer, so the setup methods change them in
 * place. A camera change reaches the tracer through UpdateCamera, and RestartFrame then asks for a
 * new frame. A sky has to be prepared before Render, which copies its prepared light into the
 * settings.
 */
#include "render/preview/CPreviewScene.h"

#include <cmath>

#include "materials/C3dTexture.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dPlane.h"
#include "objects/C3dSunLight.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"
#include "render/CRenderSettings.h"
#include "render/CRenderTarget.h"
#include "render/preview/CPreviewWireframe.h"
#include "render/sky/C3dBaseSky.h"
#include "render/sky/CSkyParams.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dLight.h"
#include "scene/C3dObject.h"
#include "scene/CElementTable.h"

namespace {

constexpr double kFieldOfView = 1.0471973419189453;
constexpr double kStartYaw = -0.7853981633973;
// Given along the camera's own axes, not the world's: PlaceEye turns it by the camera's
// orientation. 4.596 is 3.25 times the square root of 2, so a 45 degree turn about y puts the eye
// 3.25 from the origin along both x and z, at height 1.25.
const C3dVector kStartEye(0.0, 1.25, -4.596194077713);
// The sun's render flags: a light, no fall-off, hidden from rays, not in the accelerator.
constexpr uint32_t kSunRenderFlags = C3dLight::kRenderIsLight | C3dLight::kRenderNoFalloff |
                                     C3dObject::kRenderHidden | C3dObject::kRenderExcluded;
// Render options a preview never uses: the selection mask and the distance and height pictures.
constexpr uint32_t kSpecialPictures =
    CRenderSettings::kSelectionMask | CRenderSettings::kDistancePicture | CRenderSettings::kHeightPicture;

}  // namespace

// On every failure out stays null and the half-made light is deleted here. With a null table the
// light is registered nowhere and the caller owns it, as Build does by handing it to sun_.
int32_t CreateSunLight(C3dSunLight*& out, CElementTable* table) {
  out = nullptr;
  C3dObject* made = C3dSunLight::Create();
  if (!made) return kResultOutOfMemory;
  if (!made->IsValid()) {
    delete made;
    return kResultNotValid;
  }
  if (table) {
    const int32_t result = table->Add(made);
    if (result != kResultOK) {
      delete made;
      return result;
    }
  }
  made->SetDefaults();
  out = static_cast<C3dSunLight*>(made);
  return kResultOK;
}

// The job keeps the addresses of this object's own members, so the scene must stay where it was
// constructed. The target has no picture until Build makes one.
CPreviewScene::CPreviewScene() : job_(SamplingPlan{}, 6, CRenderJob::kBspTree), target_(nullptr, QRect{}) {
  renderer_.AttachJob(job_);
  job_.objects = &objects_;
  job_.lights = &lights_;
  job_.target = &target_;
  valid_ = renderer_.IsValid() && job_.IsValid() ? 1 : 0;
}

// The order matters: the view goes first because it holds plain pointers to the object list, the
// picture and the camera. The ground and the shapes take off their material before the scene gives
// up its own use, and the material is deleted here if no use is left.
CPreviewScene::~CPreviewScene() {
  view_.reset();
  sun_.reset();
  if (ground_) DeleteObject(ground_);
  ownSky_.reset();
  for (auto& shape : shapes_)
    if (shape) DeleteObject(shape);
  if (clone_) DeleteObject(clone_);
  camera_.reset();
  picture_.reset();
  if (groundMaterial_ && groundMaterial_->DropUse() <= 0) delete groundMaterial_;
}

// The pointer must not be null; callers test it first. The material is taken off while the object
// is still whole.
void CPreviewScene::DeleteObject(std::unique_ptr<C3dObject>& object) {
  object->SetMaterial(nullptr);
  object.reset();
}

void CPreviewScene::SetWireframeView(std::unique_ptr<CPreviewWireframe> view) {
  view_ = std::move(view);
  if (view_) {
    view_->SetObjectList(&objects_);
    view_->SetDestination(picture_.get());
    view_->SetViewCamera(camera_.get());
  }
}

C3dObject* CPreviewScene::Ground() const { return ground_.get(); }

// Any non-zero result ends the build at once; parts already made stay in their members and are
// freed by the destructor.
int32_t CPreviewScene::Build(int32_t width, int32_t height, bool useObject, bool groundShown, FourCC code) {
  if (!valid_) return kResultNotValid;
  if (width <= 0 || height <= 0) return kResultNotHandled;
  if (document_) renderer_.Settings().options = document_->renderOptions;
  job_.lights = &lights_;
  if (useObject) job_.objects = &objects_;
  if (const int32_t result = MakeGround(groundShown)) return result;
  if (const int32_t result = MakeShape(0)) return result;
  shown_ = shapes_[0].get();
  if (!objects_.Append(shown_, 1)) return kResultOutOfMemory;
  C3dSunLight* sun = nullptr;
  if (const int32_t result = CreateSunLight(sun, nullptr)) return result;
  sun_.reset(sun);
  SetupLight();
  C3dObject* camera = C3dBaseCamera::Create();
  if (!camera) return kResultOutOfMemory;
  camera_.reset(static_cast<C3dBaseCamera*>(camera));
  PlaceCamera();
  picture_ = std::make_unique<CImage>();
  if (const int32_t result = picture_->Create(width, height)) return result;
  if (!picture_->IsValid()) return kResultOutOfMemory;
  target_.picture = picture_.get();
  if (const int32_t result = UpdateCamera(width, height)) return result;
  if (view_) {
    // A view set before Build received null picture and camera pointers. Passing it through the
    // setter again gives it the real ones, and the job's matrix is then taken afresh from the
    // camera the view has set up.
    SetWireframeView(std::move(view_));
    if (const int32_t result = view_->SetupCamera()) return result;
    job_.SetCameraMatrix(*camera_);
  }
  ownSkyAndSun_ = 1;
  neutralGround_ = 1;
  closeUp_ = 0;
  if (useObject) {
    if (code == kCurrent) {
      UseSelectedObjectShape();
    } else {
      SetPreviewObject(code, nullptr);
      ShowObject(shown_);
    }
    currentCode_ = code;
  }
  if (const int32_t result = SetPreviewObject(kOwnSkyAndSun, nullptr)) return result;
  // Comes last because it marks the frame pending; without that Render would return at once with
  // nothing traced.
  ResetView();
  return kResultOK;
}

int32_t CPreviewScene::MakeGround(bool shown) {
  C3dObject* ground = C3dPlane::Create();
  if (!ground) return kResultOutOfMemory;
  ground_.reset(ground);
  groundMaterial_ = C3dBaseMaterial::Create();
  if (!groundMaterial_) return kResultOutOfMemory;
  groundMaterial_->AddUse();  // the scene's own use: it outlives every shape that wears it
  ground->SetMaterial(groundMaterial_);
  if (!shown) ground->SetRenderFlags(C3dObject::kRenderHidden, true);
  // The list is emptied so that the ground is entry 0 and Build's shape follows it. A hidden
  // ground is still listed.
  objects_.Clear();
  return objects_.Append(ground, 1) ? kResultOK : kResultOutOfMemory;
}

void CPreviewScene::SetupLight() {
  C3dSunLight& sun = *sun_;
  sun.SetColor(CRGBColor(1.0f, 1.0f, 1.0f));
  sun.SetIntensity(1.0);
  sun.SetRadius(1.0);
  sun.SetDiscColor(CRGBColor(1.0f, 1.0f, 1.0f));
  sun.SetHaloColor(CRGBColor(1.0f, 1.0f, 1.0f));
  // Scales the direction to unit length: the root of 3200 is about 56.57, and 40 / 56.57 gives
  // 0.707 for both x and y.
  const double unit = 1.0 / std::sqrt(40.0 * 40.0 * 2.0);
  sun.SetSunVector(C3dVector(40.0 * unit, 40.0 * unit, 0.0));
  sun.ClearFlags();
  sun.ClearRenderFlags();
  sun.SetRenderFlags(kSunRenderFlags, true);
  sun.SetFlags(C3dObject::kInactive, true);
  sun.ResetTransform();
  sun.SetWorldPosition(C3dVector(0.0, 0.0, 0.0));
  // SetupLightPreview runs this method again, so the sun is added just to an empty list. It thus
  // stays entry 0, which DropPreviewedLight relies on.
  if (lights_.Count() == 0) lights_.Append(&sun, 1);
}

void CPreviewScene::PlaceCamera() {
  C3dBaseCamera& camera = *camera_;
  camera.SetFieldOfView(kFieldOfView);
  camera.SetFilmScale(1.0);
  camera.SetFilmWidthFactor(1.0);
  camera.SetPan(0.0, 0.0);
  camera.ClearFlags();
  camera.ClearRenderFlags();
  camera.ResetTransform();
  TurnToStart();
}

void CPreviewScene::TurnToStart() {
  camera_->SetPitch(0.0);
  camera_->SetYaw(kStartYaw);
  camera_->SetThirdAngle(0.0);
  // PlaceEye reads the matrix rows, so the new angles must be in the matrix before it runs.
  camera_->UpdateOrientation();
  orbitEye_ = kStartEye;
  PlaceEye();
}

void CPreviewScene::PlaceEye() {
  CObjectTransform& transform = camera_->Transform();
  C3dMatrix& local = transform.MutableLocalMatrix();
  const C3dVector& e = orbitEye_;
  // Row 3, the position, becomes the sum of the three axis rows weighted by orbitEye_. With an
  // unturned, unscaled matrix (0, 0, -5) gives just that position; after a turn the eye has swung
  // round the origin at the same distance.
  for (int k = 0; k < 3; ++k) local.m[3][k] = e.x * local.m[0][k] + e.y * local.m[1][k] + e.z * local.m[2][k];
  transform.Invalidate();
  transform.UpdateParams();
  camera_->TransformChanged(C3dObject::TakeChangeSerial(),
                            C3dObject::kNoticeAim | C3dObject::kNoticeTrackers);
}

// The projection and the job's matrix must be set before BeginFrame, which builds the frame's data
// from them. This does not make a frame pending.
int32_t CPreviewScene::UpdateCamera(int32_t width, int32_t height) {
  if (!camera_) return 1;
  C3dBaseCamera& camera = *camera_;
  renderer_.Projection().SetFromCamera(camera, width, height);
  job_.SetCameraMatrix(camera);
  return renderer_.BeginFrame(width, height);
}

// If the ray tree cannot be made, the renderer keeps its earlier state and no new frame is
// started.
void CPreviewScene::RestartFrame() {
  if (renderer_.ResetRayTree()) renderer_.Restart(true);
}

void CPreviewScene::ResetView() {
  if (!camera_ || !picture_) return;
  PlaceCamera();
  const double zoom = closeUp_ ? 0.5 : 1.0;
  camera_->SetZoom(zoom, zoom);
  UpdateCamera(picture_->Width(), picture_->Height());
  RestartFrame();
}

int32_t CPreviewScene::MakeOwnSky(bool forLights) {
  C3dBaseSky* sky = C3dBaseSky::Create();
  if (!sky) return kResultOutOfMemory;
  ownSky_.reset(sky);
  sky->SetFlags(0);
  *sky->Params().Color(Sky_eDefaultC) = CRGBColor(0.0f, 0.0f, 0.0f);
  for (int32_t i = 0; i < 2; ++i) {
    C3dTexture* texture = C3dTexture::Create();
    if (!texture) return kResultOutOfMemory;
    sky->SetCloudTexture(i, texture);
  }
  if (!forLights) sky->SetDefaults();
  // Cleared after SetDefaults, so the flag is off whatever the defaults chose.
  sky->SetFlags(sky->Flags() & ~C3dBaseSky::kSunFromCamera);
  *sky->Params().Double(Sky_eShadowInt) = 0.1;
  return kResultOK;
}

int32_t CPreviewScene::PrepareSky() {
  if (!skyInUse_) return kResultOK;
  // The lights the render will use: an owner may have pointed the job at other ones.
  return skyInUse_->PrepareRender(job_.lights ? *job_.lights : lights_, &job_.cameraMatrix);
}

void CPreviewScene::SetMaterial(C3dBaseMaterial* material) {
  if (shown_) shown_->SetMaterial(material);
}

// The projection and the job's matrix take up the copied values at the next UpdateCamera.
int32_t CPreviewScene::CopyCameraFrom(const C3dElement& camera) {
  return camera_ ? camera.CopyTo(camera_.get()) : 1;
}

int32_t CPreviewScene::SetupLightPreview() {
  if (!sun_ || !camera_ || !picture_) return 1;
  job_.objects = &objects_;
  job_.lights = &lights_;
  if (!ownSky_) {
    if (const int32_t result = MakeOwnSky(true)) return result;
  }
  ownSky_->SetFlags(0);
  *ownSky_->Params().Color(Sky_eDefaultC) = CRGBColor(0.0f, 0.0f, 0.0f);
  skyInUse_ = ownSky_.get();
  // SetupLight makes the sun white with intensity 1, so it has to run before the sun is darkened
  // below. The dark sun remains in the list as entry 0.
  SetupLight();
  // Only the lights the light editor adds light this preview.
  sun_->SetColor(CRGBColor(0.0f, 0.0f, 0.0f));
  sun_->SetIntensity(0.0);
  PlaceCamera();
  if (const int32_t result = UpdateCamera(picture_->Width(), picture_->Height())) return result;
  // Must follow UpdateCamera, since the sky is prepared with the job's camera matrix.
  return PrepareSky();
}

int32_t CPreviewScene::SetupSkyPreview() {
  if (!shown_) return 1;
  shown_->SetTransform(C3dVector(0.0, 0.0, 0.0), C3dVector(0.4, 0.4, 0.4), C3dVector(0.0, 0.8, 0.0));
  ShowObject(shown_);
  return PrepareSky();
}

// May be called again after a stop: the frame is still pending and the renderer goes on from its
// place. With no frame pending it returns success without tracing.
int32_t CPreviewScene::Render(CDeviceContext* destination, const QRect& rect, bool interruptible) {
  if (!picture_ || !picture_->IsValid()) return kResultOutOfMemory;
  target_.picture = picture_.get();
  target_.destination = destination;
  job_.target = &target_;
  CRenderSettings& settings = renderer_.Settings();
  settings.sky = skyInUse_;
  settings.options &= ~kSpecialPictures;
  if (skyInUse_) {
    settings.skyLightColour = skyInUse_->Prepared().ambient;
    settings.skyValue1 = skyInUse_->Prepared().ambientIntensity;
    settings.skyValue2 = skyInUse_->Params().shadowInt;
  }
  if (view_) view_->SetDestination(picture_.get());
  while (renderer_.Pending()) {
    const int32_t result = renderer_.Step(rect, interruptible);
    if (result != kResultOK) return result;
  }
  return kResultOK;
}

void CPreviewScene::DropPreviewedLight() {
  // Entry 0 is the scene's own sun and stays; the light at index 1 is the one taken out.
  if (lights_.Count() > 1) lights_.RemoveAt(1, 1);
}

void CPreviewScene::FreeCachedObjects() {
  DropPreviewedLight();
  // Gives the ground the scene's own material again, in place of any other it was wearing.
  if (ground_) ground_->SetMaterial(groundMaterial_);
  for (auto& shape : shapes_)
    if (shape) DeleteObject(shape);
  if (clone_) DeleteObject(clone_);
  // The job must not keep pointers to the shapes that are gone.
  ShowObject(nullptr);
}
