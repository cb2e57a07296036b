#include "mateditors/presets/CPresetLibrary.h"

#include <algorithm>
#include <cstdio>

#include "editors/CEditorPeers.h"
#include "app/ButtonBehaviours.h"
#include "app/CUIController.h"
#include "app/CharacterSets.h"
#include "app/ElementBinding.h"
#include "app/ElementForwarders.h"
#include "docwindow/CDocWindow.h"
#include "docwindow/CWireframeView.h"
#include "editing/CMaterialUndo.h"
#include "editors/CAddPresetDialog.h"
#include "editors/CDeletePresetDialog.h"
#include "files/documents/CPresetDescr.h"
#include "files/PresetPaths.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/CTexturePresetMenus.h"
#include "mateditors/presets/PresetDescriptionText.h"
#include "mateditors/presets/PresetKind.h"
#include "mateditors/presets/PresetNameFields.h"
#include "mateditors/presets/PresetPreview.h"
#include "materials/C3dTexture.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CIxText.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dBaseMaterial.h"

namespace {
// Text lists of the dialog's resources: the preset folder, then the category file names of
// objects, materials and textures.
constexpr int32_t kFolderList = 0;
constexpr int32_t kCategoryLists[3] = {2, 1, 3};  // by kind: material, object, texture

std::string CategoryLabel(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

void SetTextColour(CTxElement* element, uint32_t rgb) {
  if (!element) return;
  CFoStyle style = element->TxStyle();
  style.color = 0xFF000000u | rgb;
  element->SetTxStyle(style, false);
}
}  // namespace

void SetAlignedText(CTxElement* element, const std::string& text, int32_t alignment, bool redraw) {
  if (!element) return;
  // Our text elements place their text by their style's alignment, from the origin (0, 0).
  SetElementText(element, text, false, alignment);
  element->SetTxLogicalOrigin(QPoint{0, 0}, false);
  if (redraw) element->TxChanged();
}

// The preview pictures are drawn opaque, whatever alpha the renderers leave in them.
int32_t CPresetLibrary::CopyOpaquePicture(CElement* element, void* unused, CImage& image) {
  if (int32_t err = CopyUserDataImage(element, unused, image)) return err;
  image.SetIVsA(0xFF);
  return 0;
}

CPresetLibrary::CPresetLibrary(CUICommandFunction& function, CResourceEnv* env, CUIController* ui,
                               CEditorPeers* peers)
    : CPaletteCanvas(function, env, kCanvasName), ui_(ui), peers_(peers) {
  texture_ = C3dTexture::Create();
  if (texture_) texture_->AddUse();
  LoadCategoryLists();
  const std::string data = ui_ ? ui_->DataFolder() : std::string();
  category_ = std::make_unique<CPresetCategory>(
      *this, data.empty() ? presetFolder_ : data + "/" + presetFolder_, UserPresetFolder());
  textureMenus_ = std::make_unique<CTexturePresetMenus>(*category_, names_[kPresetTexture]);
}

CPresetLibrary::~CPresetLibrary() {
  if (subscribed_)
    if (CAppl* appl = CAppl::Appl()) appl->RemoveFromHCF(this, &CPresetLibrary::HeartbeatProc);
  if (category_) category_->CloseCategory();
  textureMenus_.reset();
  category_.reset();
  fields_.DeleteAll();
  undo_.reset();
  if (material_ && material_->DropUse() <= 0) delete material_;
  if (texture_ && texture_->DropUse() <= 0) delete texture_;
}

// The category names and the preset folder come with the dialog's resources.
int32_t CPresetLibrary::LoadCategoryLists() {
  CResourceEnv* env = Environment();
  if (!env) return kResultNotValid;
  CIxText folder(env, kFolderList);
  presetFolder_ = folder.IsValid() && folder.Count() > 0 ? folder.Text(0) : "presets/";
  while (!presetFolder_.empty() && presetFolder_.back() == '/') presetFolder_.pop_back();
  for (int32_t kind = 0; kind < 3; ++kind) {
    CIxText list(env, kCategoryLists[kind]);
    if (!list.IsValid()) return list.Error();
    for (int32_t i = 0; i < list.Count(); ++i) names_[size_t(kind)].emplace_back(list.Text(i));
  }
  return 0;
}

CPresetLibrary* CPresetLibrary::Of(const CElement* element) {
  return element ? dynamic_cast<CPresetLibrary*>(element->Canvas()) : nullptr;
}

int32_t CPresetLibrary::SetupFromResource(CResourceEnv* env) {
  if (!env) return 13;
  if (!Root())
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
  SetRootOptions(RootOptions() | kTakesHeartbeat);
  if (int32_t err = BindElements()) return err;
  if (!material_) {
    material_ = C3dBaseMaterial::Create();
    if (!material_) return kResultOutOfMemory;
    material_->AddUse();
  }
  if (!texture_) return kResultOutOfMemory;
  if (int32_t err = MakeNameFields()) return err;
  CAppl* appl = CAppl::Appl();
  if (!appl) return 13;
  appl->RemoveFromHCF(this, &CPresetLibrary::HeartbeatProc);
  subscribed_ = appl->SubscribeToHCF(this, &CPresetLibrary::HeartbeatProc);
  return subscribed_ ? kResultOK : 13;
}

int32_t CPresetLibrary::BindElements() {
  CElement* e = nullptr;
  if (int32_t err = FindByName("preset title", &e)) return err;
  title_ = dynamic_cast<CImElement*>(e);
  if (int32_t err = BindElement(this, "preview options", ForwardDesktopPointAsMessage, nullptr, nullptr))
    return err;
  // The grid shows a picture of its own, into which the wells are drawn.
  if (!grid_) {
    grid_ = std::make_unique<CPresetGrid>(*category_);
    // A preset without a preview shows a white well.
    grid_->SetMissingPreviewHandler([this](int32_t well) { grid_->FillWell(well, 0xFFFFFFFFu); });
  }
  if (int32_t err = grid_->Bind(*this, &CPresetLibrary::ScrollItemButtonDown)) return err;

  const char* buttons[] = {"ok", "cancel", "import", "export", "add", "delete"};
  for (const char* name : buttons) {
    CElEventProc key = std::string(name) == "ok"       ? PressOnReturnKey
                       : std::string(name) == "cancel" ? PressOnEscapeKey
                                                       : nullptr;
    if (int32_t err = BindElement(this, name, PressButtonDown, nullptr, key)) return err;
  }

  for (int32_t i = 0; i < kCategoryElements; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "category text%ld", long(i));
    if (int32_t err = FindByName(name, &e)) return err;
    categories_[size_t(i)] = dynamic_cast<CTxElement*>(e);
    e->SetButtonDownProc(&CPresetLibrary::CategoryTextButtonDown);
  }

  if (int32_t err = FindAndBindElement(this, "preview image", &e, ForwardPointAsMessage, nullptr, nullptr))
    return err;
  previewImage_ = dynamic_cast<CImElement*>(e);
  previewRect_ = e->PhLocation();
  if (int32_t err =
          preview_.Build(previewRect_.Width(), previewRect_.Height(), true, true, CPreviewScene::kCurrent))
    return err;
  UsePresetPreviewPasses(preview_.Renderer());
  e->SetUserData(kImageSlot, reinterpret_cast<intptr_t>(preview_.Picture()));
  e->SetImageProc(&CPresetLibrary::CopyOpaquePicture);
  return 0;
}

// The name and description are text elements; an edit field over each takes their place while
// the user edits them.
int32_t CPresetLibrary::MakeNameFields() {
  fields_.DeleteAll();
  editing_ = nullptr;
  const char* names[] = {"preset name", "preset description"};
  CTxElement** elements[] = {&nameElement_, &descriptionElement_};
  const size_t limits[] = {kNameChars, kDescriptionChars};
  for (int i = 0; i < 2; ++i) {
    CElement* e = nullptr;
    if (int32_t err = FindAndBindElement(this, names[i], &e, ForwardEventAsMessage, &PresetFieldPointer,
                                         &PresetFieldKeyDown))
      return err;
    *elements[i] = dynamic_cast<CTxElement*>(e);
    if (!*elements[i]) return kResultNotValid;
    CEditFieldParms parms;
    parms.parent = this;
    parms.rect = e->PhLocation();
    parms.maxLength = int32_t(limits[i]);
    parms.multiLine = i == 1;
    CEditField* field = nullptr;
    if (int32_t err = fields_.Create(parms, &field)) return err;
    if (field->Window()) field->Window()->Show(false);
    e->SetUserData(kEditFieldSlot, reinterpret_cast<intptr_t>(field));
    e->Hide(false);
  }
  descriptionElement_->SetDrawProc(&DrawWrappedPresetText);
  return 0;
}

// Stored previews are opaque: the renderers leave the alpha of their pictures undefined.
const CImage* CPresetLibrary::PreviewPicture() {
  const CImage* picture = preview_.Picture();
  if (!picture || !picture->IsValid()) return nullptr;
  storedPreview_ = *picture;
  storedPreview_.SetIVsA(0xFF);
  return &storedPreview_;
}

void CPresetLibrary::BlankPreview() {
  if (CImage* picture = preview_.Picture()) picture->SetIVs(0xFFFFFFFFu);
  preview_.Renderer().Restart(false);
}

int32_t CPresetLibrary::NewPresetTexts(std::string& name, std::string& description) {
  return ReadNewPresetTexts(AddDialog(), name, description);
}

void CPresetLibrary::SetNewPresetName(const std::string& name) {
  if (CAddPresetDialog* dialog = AddDialog()) dialog->SetName(name.c_str());
}

void CPresetLibrary::ShowDescription(const std::string& name, const std::string& description) {
  ShowPresetTexts(nameElement_, descriptionElement_, name, description);
  if (category_) category_->SetDescriptionEdited(false);
}

void CPresetLibrary::HideDescription() {
  if (nameElement_) nameElement_->Hide(true);
  if (descriptionElement_) descriptionElement_->Hide(true);
}

void CPresetLibrary::GridChanged() {
  UpdateScrollItem();
  FillGrid();
}

CDocWindow* CPresetLibrary::Document() const { return CDocWindow::Of(ui_); }

CAddPresetDialog* CPresetLibrary::AddDialog() const {
  CAddPresetDialog* dialog = peers_ ? peers_->AddPresetPrompt() : nullptr;
  return dialog && dialog->EnsureSetUp() == 0 ? dialog : nullptr;
}

CDeletePresetDialog* CPresetLibrary::DeleteDialog() const {
  CDeletePresetDialog* dialog = peers_ ? peers_->DeletePresetPrompt() : nullptr;
  return dialog && dialog->EnsureSetUp() == 0 ? dialog : nullptr;
}

CPaletteCanvas* CPresetLibrary::ControlPalette() const {
  return ui_ ? ui_->Canvas(kWordControlPalette) : nullptr;
}

void CPresetLibrary::SetTitle(int32_t picture) {
  if (title_) title_->SetIndex(picture, true);
}

int32_t CPresetLibrary::FillCategoryNames() {
  for (CTxElement* e : categories_)
    if (e) e->Hide(false);
  const auto& names = names_[size_t(kind_)];
  const size_t shown = std::min(names.size(), size_t(kCategoryElements));
  for (size_t i = 0; i < shown; ++i) {
    CTxElement* e = categories_[i];
    if (!e) continue;
    SetTextColour(e, kCategoryColour);
    SetAlignedText(e, CategoryLabel(names[i]), 2, false);
    e->Show(false);
  }
  if (CTxElement* chosen = CategoryElement(chosen_[size_t(kind_)]))
    SetTextColour(chosen, kChosenCategoryColour);
  if (Root() && Visible()) Root()->Invalidated();
  return 0;
}

int32_t CPresetLibrary::SelectCategory(const std::string& elementName) {
  CommitNameEdit();
  int32_t index = -1;
  for (int32_t i = 0; i < kCategoryElements; ++i) {
    CTxElement* e = categories_[size_t(i)];
    if (!e) continue;
    const bool chosen = e->Name() == elementName;
    SetTextColour(e, chosen ? kChosenCategoryColour : kCategoryColour);
    if (chosen) index = i;
    e->TxChanged();
  }
  const auto& names = names_[size_t(kind_)];
  if (index < 0 || size_t(index) >= names.size()) return kResultNotFound;
  const bool changed = index != chosen_[size_t(kind_)];
  chosen_[size_t(kind_)] = index;
  if (kind_ == kPresetObject && (!category_->IsOpen() || changed)) ChooseObjectCategoryPreview(index);
  category_->SetKind(kind_);
  if (int32_t err = category_->OpenCategory(names[size_t(index)], true, CFile::kPermReadWrite)) return err;
  HideDescription();
  UpdateScrollItem();
  return FillGrid();
}

int32_t CPresetLibrary::ChooseObjectCategoryPreview(int32_t index) {
  if (index == kWireframeCategory) {
    preview_.Renderer().Restart(false);
    // The document's own wireframe drawing, over its edit buffer.
    if (CDocWindow* doc = Document())
      preview_.SetWireframeView(std::make_unique<CWireframeView>(&doc->EditBuffer()));
    const int32_t result = preview_.DrawWireframe(nullptr, previewRect_);
    if (previewImage_) previewImage_->Invalidated();
    return result == kResultNotValid ? 0 : result;  // no wireframe view: the picture stays
  }
  if (preview_.Renderer().ResetRayTree()) preview_.Renderer().Restart(true);
  return 0;
}

int32_t CPresetLibrary::PlaceAndShow(bool show) {
  if (CPaletteCanvas* control = ControlPalette()) {
    const QRect c = control->Location();
    QRect r = Location();
    int32_t left = c.right + 15, top = c.top + 5;
    if (CConsole* console = Console()) {
      left = std::min(left, console->Width() - r.Width());
      top = std::min(top, console->Height() - r.Height());
    }
    MoveTo(std::max(left, 0), std::max(top, 0));
  }
  FillCategoryNames();
  if (!show) return 0;
  int32_t result = 0;
  if (CTxElement* chosen = CategoryElement(chosen_[size_t(kind_)])) result = SelectCategory(chosen->Name());
  Show();
  ToFront();
  UpdateIfVisible();
  return result;
}

int32_t CPresetLibrary::CategoryTextButtonDown(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CElementMessage m(CElementMessage::kUsed, element->Name().c_str(), "category", kCanvasName, 0);
  return element->Notification(m.kind, &m);
}

int32_t CPresetLibrary::HeartbeatProc(void* data, CCFEntryParms* parms) {
  auto* self = static_cast<CPresetLibrary*>(data);
  if (self->IgnoresHeartbeat(parms)) return 0;
  if (self->kind_ == kPresetTexture) return self->RenderTexturePreview();
  if (self->preview_.Renderer().Pending()) {
    const int32_t result = self->preview_.Render(nullptr, self->previewRect_);
    if (self->previewImage_) self->previewImage_->Invalidated();
    // A slice stopped by waiting input goes on at the next beat; the others still beat now.
    return result == kResultCancelled ? 0 : result;
  }
  if (const CAppl* appl = CAppl::Appl()) {
    const QPoint local = self->QuorlDesktopToLocal(appl->PointerLoc());
    CEvent none{};
    for (CTxElement* e : {self->nameElement_, self->descriptionElement_})
      if (e) PresetFieldPointer(e, nullptr, local, none);
  }
  return 0;
}
