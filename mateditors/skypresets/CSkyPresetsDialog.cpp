#include "mateditors/skypresets/CSkyPresetsDialog.h"

#include <algorithm>

#include "editors/CEditorPeers.h"
#include "app/ButtonBehaviours.h"
#include "app/CUIController.h"
#include "app/CharacterSets.h"
#include "app/Cursors.h"
#include "app/ElementBinding.h"
#include "app/ElementForwarders.h"
#include "editors/CAddPresetDialog.h"
#include "editors/CDeletePresetDialog.h"
#include "files/PresetPaths.h"
#include "files/documents/CPresetDescr.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/CPresetGrid.h"
#include "mateditors/presets/CPresetLibrary.h"
#include "mateditors/presets/PresetDescriptionText.h"
#include "mateditors/presets/PresetKind.h"
#include "mateditors/presets/PresetNameFields.h"
#include "mateditors/presets/PresetPreview.h"
#include "materials/C3dTexture.h"
#include "objects/C3dSunLight.h"
#include "quorl/CAppl.h"
#include "quorl/CIxText.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"
#include "materials/C3dBaseMaterial.h"

namespace {
// Text list 0 of the dialog's resources: the presets folder, then the presets file's name.
constexpr int32_t kFileList = 0;
}  // namespace

CSkyPresetsDialog::CSkyPresetsDialog(CUICommandFunction& function, CResourceEnv* env, CUIController* ui,
                                     CEditorPeers* peers)
    : CPaletteCanvas(function, env, kCanvasName), ui_(ui), peers_(peers) {
  const std::string data = ui_ ? ui_->DataFolder() : std::string();
  // The presets file is found by the preset folders' rule; the folder text names the shipped one.
  category_ = std::make_unique<CPresetCategory>(*this, data.empty() ? "presets" : data + "/presets",
                                                UserPresetFolder());
  category_->SetKind(kPresetSky);
  grid_ = std::make_unique<CPresetGrid>(*category_);
  // A well whose picture cannot be read stays as it was, and the preview renders again.
  grid_->SetMissingPreviewHandler([this](int32_t) { RestartPreview(); });
}

CSkyPresetsDialog::~CSkyPresetsDialog() {
  if (subscribed_)
    if (CAppl* appl = CAppl::Appl()) appl->RemoveFromHCF(this, &CSkyPresetsDialog::HeartbeatCallback);
  ClosePresetsFile();
  fields_.DeleteAll();
  preview_.SetSkyInUse(nullptr);
  if (material_) {
    preview_.SetMaterial(nullptr);
    if (material_->DropUse() <= 0) delete material_;
  }
}

CSkyPresetsDialog* CSkyPresetsDialog::Of(const CElement* element) {
  return element ? dynamic_cast<CSkyPresetsDialog*>(element->Canvas()) : nullptr;
}

C3dSunLight* CSkyPresetsDialog::PreviewSun() const { return preview_.Sun(); }

int32_t CSkyPresetsDialog::WellCount() const { return grid_ ? grid_->WellCount() : 0; }

int32_t CSkyPresetsDialog::CopyOpaquePicture(CElement* element, void* unused, CImage& image) {
  if (int32_t err = CopyUserDataImage(element, unused, image)) return err;
  image.SetIVsA(0xFF);
  return 0;
}

int32_t CSkyPresetsDialog::SetupFromResource(CResourceEnv* env) {
  if (!env) return 13;
  if (!Root())
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
  SetRootOptions(RootOptions() | kTakesHeartbeat);
  if (int32_t err = BindElements()) return err;
  CIxText files(env, kFileList);
  if (!files.IsValid()) return files.Error();
  if (files.Count() < 2) return kResultNotFound;
  folderText_ = files.Text(0) ? files.Text(0) : "";
  fileName_ = files.Text(1) ? files.Text(1) : "";
  if (int32_t err = MakeNameFields()) return err;
  CAppl* appl = CAppl::Appl();
  if (!appl) return 13;
  appl->RemoveFromHCF(this, &CSkyPresetsDialog::HeartbeatCallback);
  subscribed_ = appl->SubscribeToHCF(this, &CSkyPresetsDialog::HeartbeatCallback);
  if (!subscribed_) return 13;
  return MakeOwnSky();
}

int32_t CSkyPresetsDialog::BindElements() {
  if (int32_t err = grid_->Bind(*this, &CSkyPresetsDialog::ScrollItemButtonDown)) return err;
  const char* buttons[] = {"ok", "cancel", "import", "export", "add", "delete"};
  for (const char* name : buttons) {
    CElEventProc key = std::string(name) == "ok"       ? PressOnReturnKey
                       : std::string(name) == "cancel" ? PressOnEscapeKey
                                                       : nullptr;
    if (int32_t err = BindElement(this, name, PressButtonDown, nullptr, key)) return err;
  }
  CElement* e = nullptr;
  if (int32_t err = FindAndBindElement(this, "preview image", &e, ForwardPointAsMessage, nullptr, nullptr))
    return err;
  previewImage_ = dynamic_cast<CImElement*>(e);
  previewRect_ = e->PhLocation();
  // Built once: a set-up after a failed one keeps the scene.
  if (!preview_.Picture())
    if (int32_t err =
            preview_.Build(previewRect_.Width(), previewRect_.Height(), true, false, CPreviewScene::kSphere))
      return err;
  UsePresetPreviewPasses(preview_.Renderer());
  e->SetUserData(kImageSlot, reinterpret_cast<intptr_t>(preview_.Picture()));
  e->SetImageProc(&CSkyPresetsDialog::CopyOpaquePicture);
  return 0;
}

// The name and description are text elements; an edit field over each takes their place while
// the user edits them.
int32_t CSkyPresetsDialog::MakeNameFields() {
  fields_.DeleteAll();
  const char* names[] = {"preset name", "preset description"};
  CTxElement** elements[] = {&nameElement_, &descriptionElement_};
  const size_t limits[] = {kNameChars, kDescriptionChars};
  for (int i = 0; i < 2; ++i) {
    CElement* e = nullptr;
    if (int32_t err = FindAndBindElement(this, names[i], &e, ForwardEventAsMessage, &NameFieldPointer,
                                         &NameFieldKeyDown))
      return err;
    *elements[i] = dynamic_cast<CTxElement*>(e);
    if (!*elements[i]) return kResultNotValid;
    CEditFieldParms parms;
    parms.parent = this;
    parms.rect = e->PhLocation();
    parms.maxLength = int32_t(limits[i]);
    parms.multiLine = true;
    CEditField* field = nullptr;
    if (int32_t err = fields_.Create(parms, &field)) return err;
    if (field->Window()) field->Window()->Show(false);
    e->SetUserData(kEditFieldSlot, reinterpret_cast<intptr_t>(field));
    e->Hide(false);
  }
  descriptionElement_->SetDrawProc(&DrawWrappedPresetText);
  return 0;
}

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

void CSkyPresetsDialog::RestartPreview() {
  if (preview_.Renderer().ResetRayTree()) preview_.Renderer().Restart(true);
}

// Stored previews are opaque: the renderers leave the alpha of their pictures undefined.
const CImage* CSkyPresetsDialog::PreviewPicture() {
  const CImage* picture = preview_.Picture();
  if (!picture || !picture->IsValid()) return nullptr;
  storedPreview_ = *picture;
  storedPreview_.SetIVsA(0xFF);
  return &storedPreview_;
}

void CSkyPresetsDialog::BlankPreview() {
  if (CImage* picture = preview_.Picture()) picture->SetIVs(0xFFFFFFFFu);
  RestartPreview();
}

int32_t CSkyPresetsDialog::NewPresetTexts(std::string& name, std::string& description) {
  return ReadNewPresetTexts(AddDialog(), name, description);
}

void CSkyPresetsDialog::SetNewPresetName(const std::string& name) {
  if (CAddPresetDialog* dialog = AddDialog()) dialog->SetName(name.c_str());
}

void CSkyPresetsDialog::ShowDescription(const std::string& name, const std::string& description) {
  ShowPresetTexts(nameElement_, descriptionElement_, name, description);
  category_->SetDescriptionEdited(false);
}

void CSkyPresetsDialog::HideDescription() {
  if (nameElement_) nameElement_->Hide(true);
  if (descriptionElement_) descriptionElement_->Hide(true);
}

void CSkyPresetsDialog::GridChanged() {
  UpdateScrollItem();
  FillGrid();
}

CAddPresetDialog* CSkyPresetsDialog::AddDialog() const {
  CAddPresetDialog* dialog = peers_ ? peers_->AddPresetPrompt() : nullptr;
  return dialog && dialog->EnsureSetUp() == 0 ? dialog : nullptr;
}

CDeletePresetDialog* CSkyPresetsDialog::DeleteDialog() const {
  CDeletePresetDialog* dialog = peers_ ? peers_->DeletePresetPrompt() : nullptr;
  return dialog && dialog->EnsureSetUp() == 0 ? dialog : nullptr;
}

CPaletteCanvas* CSkyPresetsDialog::ControlPalette() const {
  return ui_ ? ui_->Canvas(kWordControlPalette) : nullptr;
}

int32_t CSkyPresetsDialog::HeartbeatCallback(void* data, CCFEntryParms* parms) {
  auto* self = static_cast<CSkyPresetsDialog*>(data);
  if (self->IgnoresHeartbeat(parms)) return 0;
  if (self->preview_.Renderer().Pending()) {
    const int32_t result = self->preview_.Render(nullptr, self->previewRect_);
    if (self->previewImage_) self->previewImage_->Invalidated();
    // A slice stopped by waiting input goes on at the next beat.
    return result == kResultCancelled ? 0 : result;
  }
  if (const CAppl* appl = CAppl::Appl()) {
    const QPoint local = self->QuorlDesktopToLocal(appl->PointerLoc());
    CEvent none{};
    for (CTxElement* e : {self->nameElement_, self->descriptionElement_})
      if (e) NameFieldPointer(e, nullptr, local, none);
  }
  return 0;
}
