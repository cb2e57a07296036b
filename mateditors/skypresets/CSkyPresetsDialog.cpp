#include "mateditors/skypresets/CSkyPresetsDialog.h"

#include "app/CUIController.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/CPresetGrid.h"
#include "mateditors/presets/PresetKind.h"
#include "materials/C3dTexture.h"
#include "objects/C3dSunLight.h"
#include "quorl/CIxText.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"
#include "materials/C3dBaseMaterial.h"

namespace {
// Text list 0 of the dialog's resources: the presets folder, then the presets file's name.
constexpr int32_t kFileList = 0;
}  // namespace

CSkyPresetsDialog::CSkyPresetsDialog(CUICommandFunction& function, CResourceEnv* env, CUIController* ui,
                                     CEditorPeers* peers)
    : CPresetGridDialog(function, env, kCanvasName, ui, peers, true) {
  const std::string data = ui ? ui->DataFolder() : std::string();
  // The presets file is found by the preset folders' rule; the folder text names the shipped one.
  MakeCategory(data.empty() ? "presets" : data + "/presets");
  category_->SetKind(kPresetSky);
}

CSkyPresetsDialog::~CSkyPresetsDialog() {
  ClosePresetsFile();
  preview_.SetSkyInUse(nullptr);
  if (material_) {
    preview_.SetMaterial(nullptr);
    if (material_->DropUse() <= 0) delete material_;
  }
}

C3dSunLight* CSkyPresetsDialog::PreviewSun() const { return preview_.Sun(); }

int32_t CSkyPresetsDialog::PrepareKind(CResourceEnv& env) {
  CIxText files(&env, kFileList);
  if (!files.IsValid()) return files.Error();
  if (files.Count() < 2) return kResultNotFound;
  folderText_ = files.Text(0) ? files.Text(0) : "";
  fileName_ = files.Text(1) ? files.Text(1) : "";
  return 0;
}

// Built once: a set-up after a failed one keeps the scene.
int32_t CSkyPresetsDialog::BuildPreview() {
  if (preview_.Picture()) return 0;
  return preview_.Build(previewRect_.Width(), previewRect_.Height(), true, false, CPreviewScene::kSphere);
}

// A well whose picture cannot be read stays as it was, and the preview renders again.
void CSkyPresetsDialog::MissingWellPreview(int32_t) { RestartPreview(); }

// The sky every preset is read into and written from, with two cloud textures of its own, and a
// material of the dialog's for the shown sphere.
int32_t CSkyPresetsDialog::MakeOwnSky() {
  if (!sky_) {
    sky_.reset(C3dBaseSky::Create());
    if (!sky_) return kResultOutOfMemory;
    sky_->SetDefaults();
    for (int32_t i = 0; i < 2; ++i) {
      C3dTexture* texture = C3dTexture::Create();
      if (!texture) return kResultOutOfMemory;
      sky_->SetCloudTexture(i, texture);
    }
  }
  preview_.SetSkyInUse(sky_.get());
  if (int32_t err = preview_.SetupSkyPreview()) return err;
  if (!material_) {
    material_ = C3dBaseMaterial::Create();
    if (!material_) return kResultOutOfMemory;
    material_->AddUse();
  }
  preview_.SetMaterial(material_);
  return 0;
}

// The texts stay edited until a write keeps them.
void CSkyPresetsDialog::TextsWritten(int32_t written) {
  if (written == kResultOK) category_->SetDescriptionEdited(false);
}
