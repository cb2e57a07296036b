/*
 * Builds the preset dialog's own state and switches it between categories. Category names and the
 * folder come from the resources; a chosen category is opened in category_ before the grid of
 * wells is filled. PlaceAndShow writes the names and passes the chosen one to SelectCategory, and
 * a press on a name reaches the same method through a message. kind_ picks the name list, the
 * remembered choice in chosen_ and the way the preview is drawn, so it has to be set before these
 * run.
 */
#include "mateditors/presets/CPresetLibrary.h"

#include <algorithm>
#include <cstdio>

#include "editors/CEditorPeers.h"
#include "app/ButtonBehaviours.h"
#include "app/CUIController.h"
#include "app/CharacterSets.h"
#include "app/ElementBinding.h"
#include "app/ElementForwarders.h"
#include "docwindow/CEditedDocument.h"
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
#include "materials/C3dBaseMaterial.h"
#include "scene/CDocumentModel.h"

namespace {
// Text lists of the dialog's resources: the preset folder, then the category file names of
// objects, materials and textures.
constexpr int32_t kFolderList = 0;
// The resources put objects before materials while the kinds start with material, so the first two
// numbers cross over: kind 0 reads list 2.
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

// The order matters: LoadCategoryLists supplies the folder that MakeCategory needs, and the
// texture menus are built on the category made there. A data folder "D" with "presets/" gives
// "D/presets".
CPresetLibrary::CPresetLibrary(CUICommandFunction& function, CResourceEnv* env, CUIController* ui,
                               CEditorPeers* peers)
    : CPresetGridDialog(function, env, kCanvasName, ui, peers, false) {
  texture_ = C3dTexture::Create();
  if (texture_) texture_->AddUse();
  LoadCategoryLists();
  const std::string data = ui ? ui->DataFolder() : std::string();
  MakeCategory(data.empty() ? presetFolder_ : data + "/" + presetFolder_);
  textureMenus_ = std::make_unique<CTexturePresetMenus>(*category_, names_[kPresetTexture]);
}

// The texture menus were built on category_, so they go while it still exists. The material and
// texture are deleted only when dropping the library's use leaves none, since another holder may
// remain.
CPresetLibrary::~CPresetLibrary() {
  if (category_) category_->CloseCategory();
  textureMenus_.reset();
  undo_.reset();
  if (material_ && material_->DropUse() <= 0) delete material_;
  if (texture_ && texture_->DropUse() <= 0) delete texture_;
}

// The category names and the preset folder come with the dialog's resources.
int32_t CPresetLibrary::LoadCategoryLists() {
  CResourceEnv* env = Environment();
  if (!env) return kResultNotValid;
  CIxText folder(env, kFolderList);
  // A missing or empty folder list falls back to a default; trailing slashes are then stripped, so
  // "presets/" is kept as "presets".
  presetFolder_ = folder.IsValid() && folder.Count() > 0 ? folder.Text(0) : "presets/";
  while (!presetFolder_.empty() && presetFolder_.back() == '/') presetFolder_.pop_back();
  for (int32_t kind = 0; kind < 3; ++kind) {
    CIxText list(env, kCategoryLists[kind]);
    if (!list.IsValid()) return list.Error();
    for (int32_t i = 0; i < list.Count(); ++i) names_[size_t(kind)].emplace_back(list.Text(i));
  }
  return 0;
}

// The material is created once and kept across calls. The texture was tried in the constructor,
// which cannot return a code, so its failure is reported here.
int32_t CPresetLibrary::PrepareKind(CResourceEnv&) {
  if (!material_) {
    material_ = C3dBaseMaterial::Create();
    if (!material_) return kResultOutOfMemory;
    material_->AddUse();
  }
  return texture_ ? 0 : kResultOutOfMemory;
}

int32_t CPresetLibrary::BindKindElements() {
  CElement* e = nullptr;
  if (int32_t err = FindByName("preset title", &e)) return err;
  title_ = dynamic_cast<CImElement*>(e);
  if (int32_t err = BindElement(this, "preview options", ForwardDesktopPointAsMessage, nullptr, nullptr))
    return err;
  // The names run from "category text0" to "category text13", and a missing one fails the whole
  // binding. An element that is not a text leaves a null slot, which the loops over categories_
  // skip.
  for (int32_t i = 0; i < kCategoryElements; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "category text%ld", long(i));
    if (int32_t err = FindByName(name, &e)) return err;
    categories_[size_t(i)] = dynamic_cast<CTxElement*>(e);
    e->SetButtonDownProc(&CPresetLibrary::CategoryTextButtonDown);
  }
  return 0;
}

int32_t CPresetLibrary::BuildPreview() {
  preview_.SetDocument(&previewDocument_);
  return preview_.Build(previewRect_.Width(), previewRect_.Height(), true, true, CPreviewScene::kCurrent);
}

// A preset without a preview shows a white well.
void CPresetLibrary::MissingWellPreview(int32_t well) { grid_->FillWell(well, 0xFFFFFFFFu); }

void CPresetLibrary::BlankPreview() {
  if (CImage* picture = preview_.Picture()) picture->SetIVs(0xFFFFFFFFu);
  preview_.Renderer().Restart(false);
}

void CPresetLibrary::RestorePreview() {
  if (kind_ == kPresetObject)
    ChooseObjectCategoryPreview(chosen_[kPresetObject]);
  else if (kind_ == kPresetMaterial)
    StartMaterialPreview();
}

CEditedDocument* CPresetLibrary::Document() const { return CEditedDocument::Of(Controller()); }

void CPresetLibrary::FollowDocument() {
  CEditedDocument* doc = Document();
  // These pointers are borrowed from the document, and null without one, so they hold only until
  // it is replaced; OpenForMaterial and Popup refresh them at each opening.
  previewDocument_.objects = doc ? &doc->Model().Objects() : nullptr;
  previewDocument_.sky = doc ? doc->Sky() : nullptr;
  previewDocument_.sun = doc ? doc->Sun() : nullptr;
  // The sky in use follows: the document's when the preview has no sky of its own. A sky that
  // cannot be readied leaves the preview without one, not the library shut.
  preview_.SetPreviewObject(CPreviewScene::kOwnSkyAndSun, nullptr);
}

void CPresetLibrary::SetTitle(int32_t picture) {
  if (title_) title_->SetIndex(picture, true);
}

// Hides the slots before showing those in use, so names of a kind shown earlier do not linger.
// With 20 names the first 14 show; with 5 the other nine slots stay hidden.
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
  // Reached for a name no slot carries and for a slot past this kind's names, such as slot 9 of a
  // kind with six; chosen_ and the open category stay as they were.
  if (index < 0 || size_t(index) >= names.size()) return kResultNotFound;
  const bool changed = index != chosen_[size_t(kind_)];
  chosen_[size_t(kind_)] = index;
  // Tested before the open below can change IsOpen: choosing the same open category again keeps
  // the clicked preset in the preview.
  if (kind_ == kPresetObject && (!category_->IsOpen() || changed)) ChooseObjectCategoryPreview(index);
  category_->SetKind(kind_);
  int32_t unreadUser = kResultOK;
  if (int32_t err = category_->OpenToBrowse(names[size_t(index)], true, unreadUser)) return err;
  HideDescription();
  UpdateScrollItem();
  const int32_t result = FillGrid();
  // The shipped presets show; the user's own file of the category is reported by name.
  if (unreadUser != kResultOK)
    if (CAppl* appl = CAppl::Appl()) appl->Tell(unreadUser);
  return result;
}

int32_t CPresetLibrary::ChooseObjectCategoryPreview(int32_t index) {
  // The last category's preset goes with it: the selection shows again, as on opening.
  if (presetInPreview_) {
    preview_.ShowCopyOf(object_);
    presetInPreview_ = false;
  }
  if (index == kWireframeCategory) {
    // Stops the ray renderer so that it does not draw over the line picture; HandleKindMessage
    // does so again after a menu choice or camera drag.
    preview_.Renderer().Restart(false);
    // The document's own wireframe drawing, over its edit buffer.
    if (CEditedDocument* doc = Document())
      preview_.SetWireframeView(std::make_unique<CWireframeView>(&doc->EditBuffer()));
    const int32_t result = preview_.DrawWireframe(nullptr, previewRect_);
    if (PreviewImage()) PreviewImage()->Invalidated();
    return result == kResultNotValid ? 0 : result;  // no wireframe view: the picture stays
  }
  if (preview_.Renderer().ResetRayTree()) preview_.Renderer().Restart(true);
  return 0;
}

// Popup calls this with false before BringUpModal and with true after it. The dialog is shown even
// when the category fails to open; the error is returned afterwards.
int32_t CPresetLibrary::PlaceAndShow(bool show) {
  PlaceBesideControlPalette();
  FillCategoryNames();
  if (!show) return 0;
  int32_t result = 0;
  if (CTxElement* chosen = CategoryElement(chosen_[size_t(kind_)])) result = SelectCategory(chosen->Name());
  Show();
  ToFront();
  UpdateIfVisible();
  return result;
}

// Turns a press into a message of class "category" named after the element, which
// HandleKindMessage passes to SelectCategory.
int32_t CPresetLibrary::CategoryTextButtonDown(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CElementMessage m(CElementMessage::kUsed, element->Name().c_str(), "category", kCanvasName, 0);
  return element->Notification(m.kind, &m);
}

// Textures are previewed by slices of their own, between events.
bool CPresetLibrary::BeatOwnPreview() {
  if (kind_ != kPresetTexture) return false;
  RenderTexturePreview();
  return true;
}
