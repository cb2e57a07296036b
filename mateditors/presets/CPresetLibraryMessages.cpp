// The dialog's element messages: its own elements, the add and delete preset dialogs' answers,
// the palettes' preset buttons (the popup mode with its press-and-drag) and closing.
#include <string>

#include "app/ButtonBehaviours.h"
#include "app/CUIController.h"
#include "docwindow/CDocWindow.h"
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

namespace {
// The palettes' preset buttons (texture presets come only through the editors that ask for one).
constexpr const char* kPopupNames[] = {"create plopup", "edit plopup"};

bool IsPopupName(const CElementMessage& m) {
  for (const char* name : kPopupNames)
    if (m.NameIs(name)) return true;
  return false;
}
}  // namespace

int32_t CPresetLibrary::HandleElementMessage(CElementMessage& m) {
  if (m.kind == CElementMessage::kUsed && !m.GroupIs(kCanvasName) && IsPopupName(m)) return Popup(m);
  if (m.kind == CElementMessage::kUsed && m.GroupIs(kCanvasName)) {
    const int32_t result = HandleOwnMessage(m);
    if (result != kResultNotHandled) return result;
  }
  return HandleOtherMessage(m);
}

int32_t CPresetLibrary::HandleOwnMessage(CElementMessage& m) {
  if (m.NameIs("preset name") || m.NameIs("preset description")) return BeginNameEdit(m);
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
  if (m.NameIs("preset grid")) return ClickGrid(m);
  if (m.NameIs("scroll item")) return kResultHandled;  // its press procedure pages
  if (m.className && std::string(m.className) == "category") {
    const int32_t result = SelectCategory(m.elementName ? m.elementName : "");
    return result == 0 ? kResultHandled : result;
  }
  if (m.NameIs("import")) {
    CommitNameEdit();
    category_->SetKind(kind_);
    return category_->Import();
  }
  if (m.NameIs("export")) {
    CommitNameEdit();
    return category_->Export();
  }
  if (m.NameIs("add")) {
    if (CAddPresetDialog* dialog = AddDialog()) dialog->BringUp();
    return kResultHandled;
  }
  if (m.NameIs("delete")) {
    CommitNameEdit();
    if (!category_->IsOpen() || category_->FirstMarked() < 0) {
      QuorlBeep_();
      return kResultHandled;
    }
    if (CDeletePresetDialog* dialog = DeleteDialog()) dialog->BringUpModal(false);
    return kResultHandled;
  }
  if (m.NameIs("ok")) return Close(true);
  if (m.NameIs("cancel")) return Close(false);
  return kResultNotHandled;
}

// The name dialogs' answers travel the bus; they are ours while the library is up.
int32_t CPresetLibrary::HandleOtherMessage(CElementMessage& m) {
  if (!Visible()) return 0;
  if (m.kind == CElementMessage::kUsed && m.GroupIs(CAddPresetDialog::kCanvasName)) {
    if (m.NameIs("ok")) {
      CPresetCategory::Item item;
      item.material = material_;
      item.object = object_;
      item.texture = texture_;
      category_->SetKind(kind_);
      return category_->AddPreset(item);
    }
    if (m.NameIs("cancel")) return kResultHandled;
  }
  if (m.kind == CElementMessage::kUsed && m.GroupIs(CDeletePresetDialog::kCanvasName) && m.NameIs("delete")) {
    const int32_t result = category_->DeleteMarkedPresets();
    return result == 0 ? kResultHandled : result;
  }
  return CPaletteCanvas::HandleElementMessage(m);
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
    if (CDocWindow* doc = Document()) doc->ObjectTable().FindSelectedTop(object_);
    if (preview_.Renderer().ResetRayTree()) preview_.Renderer().Restart(true);
    preview_.ShowObject(object_);
    SetTitle(kTitleObjects);
    kind_ = kPresetObject;
  }
  PlaceAndShow(false);
  BringUpModal(false);
  const int32_t opened = PlaceAndShow(true);
  ready();
  if (opened != 0 && opened != kResultNotFound) return opened;
  CTimer::DelayTicks(kPopupTicks);
  if (!ButtonStillHeld(Console())) return kResultHandled;  // a quick click: an ordinary modal dialog
  dragging_ = true;
  const int32_t result = TrackPopupDrag();
  dragging_ = false;
  return result;
}

int32_t CPresetLibrary::TrackPopupDrag() {
  CConsole* console = Console();
  int32_t chosenWell = -1;
  while (ButtonStillHeld(console)) {
    const QPoint at = QuorlDesktopToLocal(console->PointerLoc());
    auto inside = [&](const CElement* e) {
      const QRect r = e->PhLocation();
      return e->Visible() && at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom;
    };
    bool overWell = false;
    CImElement* scroll = ScrollItem();
    CElement* grid = GridElement();
    if (scroll && inside(scroll)) {
      ScrollItemButtonDown(scroll, nullptr, at, CEvent{});
    } else if (grid && inside(grid)) {
      const int32_t well = grid_->WellAtCanvasPoint(at);
      if (well >= 0 && category_->FirstShown() + well < category_->Count()) {
        overWell = true;
        if (well != chosenWell) {
          chosenWell = well;
          CElementMessage m(CElementMessage::kUsed, grid, QPoint{}, at, 0);
          ClickGrid(m);
        }
      }
    } else {
      for (int32_t i = 0; i < kCategoryElements; ++i) {
        CTxElement* e = categories_[size_t(i)];
        if (e && i != chosen_[size_t(kind_)] && inside(e)) {
          SelectCategory(e->Name());
          break;
        }
      }
    }
    if (!overWell) {
      if (category_->ShownId() != 0 || chosenWell >= 0) HideDescription();
      ClearAllMarks();
      category_->SetShownId(0);
      chosenWell = -1;
    }
    console->Update();
  }
  EndModal();
  int32_t result = 0;
  if (category_->ShownId() != 0) result = ApplyChosen();
  category_->CloseCategory();
  return result;
}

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
  CDocWindow* doc = Document();
  if (!doc) return;
  CTimeContext& clock = doc->Model().Clock();
  if (clock.autoKey) clock.ExtendDuration();
}

int32_t CPresetLibrary::Close(bool ok) {
  EndModal();
  int32_t result = kResultHandled;
  if (!ok) {
    if (targetMaterial_ && changed_) *changed_ = 0;
  } else {
    CommitNameEdit();
    if (!RecordUndoAndNotify(0))
      if (int32_t err = ApplyChosen()) result = err;
  }
  targetMaterial_ = nullptr;
  changed_ = nullptr;
  requester_.clear();
  category_->CloseCategory();
  return result;
}
