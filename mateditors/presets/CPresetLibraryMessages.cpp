// The library's element messages: the palettes' preset buttons (the popup mode with its
// press-and-drag), its own elements, the category operations behind the buttons, and closing.
#include <string>

#include "app/ButtonBehaviours.h"
#include "app/CUIController.h"
#include "docwindow/CEditedDocument.h"
#include "editors/CAddPresetDialog.h"
#include "editors/CDeletePresetDialog.h"
#include "mateditors/RunObjectMenu.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/CPresetLibrary.h"
#include "mateditors/presets/PresetKind.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CTimer.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CTimeContext.h"

namespace {
// The palettes' preset buttons (texture presets come only through the editors that ask for one).
constexpr const char* kPopupNames[] = {"create plopup", "edit plopup"};

bool IsPopupName(const CElementMessage& m) {
  for (const char* name : kPopupNames)
    if (m.NameIs(name)) return true;
  return false;
}
}  // namespace

bool CPresetLibrary::OpenFrom(const CElementMessage& m, int32_t& result) {
  if (!IsPopupName(m)) return false;
  result = Popup(m);
  return true;
}

int32_t CPresetLibrary::HandleKindMessage(CElementMessage& m) {
  if (m.NameIs("preview options")) {
    if (kind_ == kPresetTexture) return RunPreviewOptions(m.point1);
    const int32_t menu = kind_ == kPresetMaterial ? 200 : 201;
    const int32_t result = RunObjectMenu(preview_, Environment(), menu, m.point1);
    if (kind_ == kPresetObject && chosen_[kPresetObject] == kWireframeCategory)
      preview_.Renderer().Restart(false);
    return result == 0 ? kResultHandled : result;
  }
  if (m.NameIs("preview image")) {
    if (kind_ == kPresetTexture) {
      RequestTexturePreview(kCoarseStep);
      return kResultHandled;
    }
    const int32_t result = preview_.DragCamera(m.point2, nullptr, previewRect_);
    if (kind_ == kPresetObject && chosen_[kPresetObject] == kWireframeCategory)
      preview_.Renderer().Restart(false);
    return result == 0 ? kResultHandled : result;
  }
  if (m.NameIs("scroll item")) return kResultHandled;  // its press procedure pages
  if (m.className && std::string(m.className) == "category") {
    const int32_t result = SelectCategory(m.elementName ? m.elementName : "");
    return result == 0 ? kResultHandled : result;
  }
  return kResultNotHandled;
}

int32_t CPresetLibrary::ImportPresets() {
  category_->SetKind(kind_);
  return category_->Import();
}

int32_t CPresetLibrary::ExportPresets() { return category_->Export(); }

int32_t CPresetLibrary::AddPreset() {
  CPresetCategory::Item item;
  item.material = material_;
  item.object = object_;
  item.texture = texture_;
  category_->SetKind(kind_);
  return category_->AddPreset(item);
}

// A material preset deleted while it is the chosen one can no longer be given: the library's
// material goes back to the one it was opened on (the asking editor's, else the selection's).
int32_t CPresetLibrary::DeleteMarkedPresets() {
  const int32_t shown = category_->ShownId();
  const int32_t err = category_->DeleteMarkedPresets();
  if (kind_ != kPresetMaterial || shown == 0 || !material_) return err;
  for (int32_t i = 0; i < category_->Count(); ++i)
    if (category_->IdAt(i) == shown) return err;
  category_->SetShownId(0);
  int32_t back = kResultOK;
  if (targetMaterial_) {
    back = material_->CopyFrom(*targetMaterial_);
    if (back == kResultOK) back = StartMaterialPreview();
  } else {
    back = PrepareMaterialFromSelection();
  }
  return err != kResultOK ? err : back;
}

int32_t CPresetLibrary::Popup(const CElementMessage& m) {
  CAppl* appl = CAppl::Appl();
  const bool wasBusy = appl && appl->PointerBusy();
  if (appl && !wasBusy) appl->SetPointerBusy();
  auto ready = [&] {
    if (appl && !wasBusy) appl->SetPointerReady();
  };
  if (int32_t err = EnsureSetUp()) {
    ready();
    return err;
  }
  requester_.clear();
  targetMaterial_ = nullptr, targetTexture_ = nullptr, changed_ = nullptr;
  FollowDocument();
  if (m.NameIs("edit plopup")) {
    kind_ = kPresetMaterial;
    if (int32_t err = PrepareMaterialFromSelection()) {
      ready();
      return err;
    }
    SetTitle(kTitleMaterials);
  } else {
    AddDialog();
    preview_.Renderer().Restart(false);
    object_ = nullptr;
    if (CEditedDocument* doc = Document()) doc->Model().Objects().FindSelectedTop(object_);
    if (preview_.Renderer().ResetRayTree()) preview_.Renderer().Restart(true);
    // A copy: the document may delete its object while the preview still shows it.
    preview_.ShowCopyOf(object_);
    presetInPreview_ = false;
    SetTitle(kTitleObjects);
    kind_ = kPresetObject;
  }
  PlaceAndShow(false);
  BringUpModal(false);
  const int32_t opened = PlaceAndShow(true);
  ready();
  if (opened != 0 && opened != kResultNotFound) return opened;
  int32_t result = kResultHandled;  // a quick click: an ordinary modal dialog
  TrackIfHeld(result);
  return result;
}

// The drag over a category name opens that category.
void CPresetLibrary::TrackOtherElements(QPoint at) {
  for (int32_t i = 0; i < kCategoryElements; ++i) {
    CTxElement* e = categories_[size_t(i)];
    if (!e || i == chosen_[size_t(kind_)] || !e->Visible()) continue;
    const QRect r = e->PhLocation();
    if (at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom) {
      SelectCategory(e->Name());
      break;
    }
  }
}

int32_t CPresetLibrary::ApplyDragChoice() { return ApplyChosen(); }

// What the release of a popup drag or "ok" without a requester applies.
int32_t CPresetLibrary::ApplyChosen() {
  int32_t result = 0;
  if (kind_ == kPresetMaterial)
    result = ApplyMaterialToSelection();
  else if (kind_ == kPresetObject)
    result = ApplyObjectPreset();
  else
    return 0;
  UpdateAutoKey();
  return result;
}

void CPresetLibrary::UpdateAutoKey() {
  CEditedDocument* doc = Document();
  if (!doc) return;
  CTimeContext& clock = doc->Model().Clock();
  if (clock.autoKey) clock.ExtendDuration();
}

int32_t CPresetLibrary::ApplyOnClose(bool ok) {
  int32_t result = 0;
  if (!ok) {
    if (targetMaterial_ && changed_) *changed_ = 0;
  } else if (!RecordUndoAndNotify(0)) {
    result = ApplyChosen();
  }
  targetMaterial_ = nullptr;
  changed_ = nullptr;
  requester_.clear();
  return result;
}
