/*
 * Renders preset previews in three scenes that are built once and reused for each picture. Build
 * has to succeed before a Render method is called; each of the material, object and sky calls then
 * puts its subject into its scene and has RenderFrame draw and copy the picture. Textures need no
 * scene and are drawn in parallel instead. The sky scene keeps the last sky and sun it was given.
 */
#include "tools/datafiles/ShippedPreviews.h"

#include "mateditors/presets/PresetPreview.h"
#include "mateditors/skypresets/CSkyPresetsDialog.h"
#include "materials/C3dTexture.h"
#include "objects/C3dSunLight.h"
#include "quorl/QuorlResults.h"
#include "render/CRenderWorkers.h"
#include "render/sky/C3dBaseSky.h"
#include "materials/C3dBaseMaterial.h"

// A count of zero is raised to one, so there is at least one worker.
CShippedPreviews::CShippedPreviews(uint32_t workers) : workers_(workers < 1 ? 1 : workers) {}

// The sky is unhooked first because sky_, declared after skyScene_, is destroyed before it. The
// null check covers a Build that stopped early.
CShippedPreviews::~CShippedPreviews() {
  skyScene_.SetSkyInUse(nullptr);
  if (skyMaterial_) {
    skyScene_.SetMaterial(nullptr);
    if (skyMaterial_->DropUse() <= 0) delete skyMaterial_;
  }
}

int32_t CShippedPreviews::Build() {
  for (CPreviewScene* scene : {&materialScene_, &objectScene_, &skyScene_}) {
    if (!scene->Job().SetWorkerCount(workers_)) return kResultOutOfMemory;
    UsePresetPreviewPasses(scene->Renderer());
  }
  // The preset library's scene: with nothing selected its current object is the sphere.
  for (CPreviewScene* scene : {&materialScene_, &objectScene_})
    if (int32_t err = scene->Build(kLibrarySide, kLibrarySide, true, true, CPreviewScene::kCurrent))
      return err;
  // The sky presets dialog's: a small sphere over no ground, under the dialog's own sky.
  if (int32_t err = skyScene_.Build(kSkyWidth, kSkyHeight, true, false, CPreviewScene::kSphere)) return err;
  sky_.reset(C3dBaseSky::Create());
  if (!sky_) return kResultOutOfMemory;
  for (int32_t i = 0; i < 2; ++i) {
    C3dTexture* texture = C3dTexture::Create();
    if (!texture) return kResultOutOfMemory;
    sky_->SetCloudTexture(i, texture);
  }
  // The sky gets its cloud textures before the scene takes it into use.
  skyScene_.SetSkyInUse(sky_.get());
  if (int32_t err = skyScene_.SetupSkyPreview()) return err;
  skyMaterial_ = C3dBaseMaterial::Create();
  if (!skyMaterial_) return kResultOutOfMemory;
  skyMaterial_->AddUse();
  skyScene_.SetMaterial(skyMaterial_);
  return kResultOK;
}

int32_t CShippedPreviews::RenderFrame(CPreviewScene& scene, CImage& out) {
  CPreviewRenderer& renderer = scene.Renderer();
  if (!renderer.ResetRayTree()) return kResultOutOfMemory;
  renderer.Restart(true);
  const CImage* picture = scene.Picture();
  if (!picture) return kResultOutOfMemory;
  if (int32_t err = scene.Render(nullptr, picture->Bounds(), false)) return err;
  // A copy, because the scene's own picture is drawn over by the next frame.
  out = *picture;
  // The renderer's state bytes are no part of a stored preview.
  out.SetIVsA(0xFF);
  return kResultOK;
}

int32_t CShippedPreviews::RenderMaterial(C3dBaseMaterial& material, CImage& out) {
  materialScene_.SetMaterial(&material);
  const int32_t err = RenderFrame(materialScene_, out);
  // Taken off even when the render failed, so the scene does not hold on to the caller's material.
  materialScene_.SetMaterial(nullptr);
  return err;
}

int32_t CShippedPreviews::RenderObject(C3dObject& object, CImage& out) {
  if (int32_t err = objectScene_.ShowCopyOf(&object)) return err;
  const int32_t err = RenderFrame(objectScene_, out);
  objectScene_.ShowCopyOf(nullptr);
  return err;
}

int32_t CShippedPreviews::RenderSky(const C3dBaseSky& sky, const C3dSunLight& sun, CImage& out) {
  C3dSunLight* previewSun = skyScene_.Sun();
  if (!previewSun || !sky_) return kResultOutOfMemory;
  // The star seed and counts are set separately after the copy, and the old star table is dropped
  // so that the previous sky's stars are not reused.
  if (int32_t err = sky_->CopyFrom(sky)) return err;
  sky_->SetStarSeed(sky.StarSeed());
  sky_->SetStarCounts(sky.StarCount(), sky.CometCount());
  sky_->DeleteStarTable();
  if (int32_t err = previewSun->CopyFrom(sun)) return err;
  // As a preset read back into the dialog shows.
  previewSun->ClearRenderFlags();
  previewSun->SetRenderFlags(CSkyPresetsDialog::kPresetSunFlags, true);
  if (int32_t err = skyScene_.SetupSkyPreview()) return err;
  return RenderFrame(skyScene_, out);
}

int32_t CShippedPreviews::RenderTextures(const std::vector<C3dTexture*>& textures, std::vector<CImage>& out) {
  out.assign(textures.size(), CImage());
  for (CImage& picture : out)
    if (int32_t err = picture.Create(kLibrarySide, kLibrarySide)) return err;
  // A preview writes only into its own texture and picture: the textures are drawn side by side.
  CRenderWorkers workers(workers_);
  // The pictures are all created before this point, so workers never resize the vector. A texture
  // must not be listed twice, since two workers could then write to it at once.
  workers.Run(
      int32_t(textures.size()),
      [&](uint32_t, int32_t i) {
        DrawTexturePreview(*textures[size_t(i)], out[size_t(i)], kTexturePreviewStartShape);
        out[size_t(i)].SetIVsA(0xFF);
      },
      [] { return CRenderWorkers::Look::kGoOn; });
  return kResultOK;
}
