// The grid of preview wells: filling it from the open category, the selection frames, clicks
// (plain, Shift range, Command toggle, Command+Shift re-capture) and paging.
#include <algorithm>
#include <memory>

#include "app/ButtonBehaviours.h"
#include "app/CElementMessage.h"
#include "app/CharacterSets.h"
#include "editors/CAddPresetDialog.h"
#include "files/documents/CPresetDescr.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/CPresetLibrary.h"
#include "mateditors/presets/PresetKind.h"
#include "mateditors/presets/PresetPreview.h"
#include "materials/C3dTexture.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dBaseMaterial.h"

namespace {
// The well's rectangle in the grid picture, grown by `by` on each side.
QRect WellArea(const CElement* well, int32_t by) {
  const QRect r = well->Location();
  return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

void FrameRect(CImage& picture, const QRect& r, uint32_t colour) {
  const QRect sides[] = {{r.left, r.top, r.right, r.top + 1},
                         {r.left, r.bottom - 1, r.right, r.bottom},
                         {r.left, r.top, r.left + 1, r.bottom},
                         {r.right - 1, r.top, r.right, r.bottom}};
  for (const QRect& side : sides) picture.SetIVs(0xFF000000u | colour, &side);
}
}  // namespace

bool CPresetLibrary::WellSelected(int32_t well) const {
  const CElement* e = Well(well);
  return e && e->UserData(0) != 0;
}

int32_t CPresetLibrary::FillGrid() {
  if (!gridPicture_) return kResultNotValid;
  const bool open = category_ && category_->IsOpen();
  const int32_t count = open ? category_->Count() : 0;
  const int32_t first = open ? category_->FirstShown() : 0;
  for (int32_t w = 0; w < WellCount(); ++w) {
    CElement* well = wells_[size_t(w)];
    if (open && first + w < count) {
      LoadWellPreview(w);
      well->SetUserData(0, category_->MarkAt(first + w) > 0);
      DrawWellFrame(w, false);
    } else {
      const QRect saved = gridPicture_->ActiveArea();
      const QRect area = WellArea(well, 1);
      gridPicture_->SetIVs(0, &area);
      gridPicture_->SetActiveArea(saved);
      well->SetUserData(0, 0);
    }
  }
  if (grid_ && Visible()) grid_->Invalidated();
  return 0;
}

int32_t CPresetLibrary::LoadWellPreview(int32_t well) {
  CElement* e = Well(well);
  if (!e || !category_ || !category_->IsOpen() || !gridPicture_) return 0;
  const int32_t id = category_->IdAt(category_->FirstShown() + well);
  const QRect area = WellArea(e, 0);
  CImage picture;
  const PresetKindNames& names = PresetKindNamesOf(kind_);
  if (category_->File() && ReadPresetPreview(*category_->File(), names.previewType, id, picture) == 0) {
    const QRect saved = gridPicture_->ActiveArea();
    gridPicture_->SetActiveArea(area);
    // Older files may hold previews with any alpha: the wells show them opaque.
    picture.SetIVsA(0xFF);
    const int32_t err = gridPicture_->Resample(picture, 1);
    gridPicture_->SetActiveArea(saved);
    if (err == 0) return 0;
  }
  // A preset without a preview shows a white well.
  gridPicture_->SetIVs(0xFFFFFFFFu, &area);
  return 0;
}

void CPresetLibrary::DrawWellFrame(int32_t well, bool invalidate) {
  CElement* e = Well(well);
  if (!e || !gridPicture_) return;
  FrameRect(*gridPicture_, WellArea(e, 1), e->UserData(0) ? kSelectedFrame : kPlainFrame);
  if (invalidate && grid_) grid_->Invalidated();
}

void CPresetLibrary::UpdateScrollItem() {
  if (!scroll_) return;
  const int32_t count = category_ && category_->IsOpen() ? category_->Count() : 0;
  if (count <= WellCount()) {
    scroll_->Hide(true);
    return;
  }
  const int32_t first = category_->FirstShown();
  const int32_t state = first <= 0 ? 0 : first >= count - WellCount() ? 2 : 1;
  if (state != 1 || scroll_->Index() != 1) scroll_->SetIndex(state, true);
  scroll_->Show(true);
}

int32_t CPresetLibrary::WellAt(QPoint gridPoint) const {
  const int32_t n = std::min(WellCount() + 1, int32_t(grid_ ? grid_->Descendency().size() : 0));
  for (int32_t i = 0; i < n && i < WellCount(); ++i) {
    const QRect r = wells_[size_t(i)]->Location();
    if (gridPoint.x >= r.left && gridPoint.x <= r.right && gridPoint.y >= r.top && gridPoint.y <= r.bottom)
      return i;
  }
  return -1;
}

void CPresetLibrary::ClearAllMarks() {
  if (category_) category_->ClearMarks();
  for (int32_t w = 0; w < WellCount(); ++w) {
    if (!WellSelected(w)) continue;
    wells_[size_t(w)]->SetUserData(0, 0);
    DrawWellFrame(w, true);
  }
}

int32_t CPresetLibrary::ClickGrid(const CElementMessage& message) {
  const CAppl* appl = CAppl::Appl();
  const bool shift = appl && appl->ShiftDown();
  const bool command = appl && appl->CommandDown();
  const bool recapture = !dragging_ && shift && command;
  CommitNameEdit();
  if (!grid_ || !category_) return kResultHandled;
  // The message's second point is the pointer on the canvas.
  const QRect g = grid_->PhLocation();
  const QPoint at{message.point2.x - g.left, message.point2.y - g.top};
  int32_t firstSelected = -1;
  for (int32_t w = 0; w < WellCount() && firstSelected < 0; ++w)
    if (WellSelected(w)) firstSelected = w;
  const int32_t hit = WellAt(at);
  const int32_t first = category_->FirstShown();
  if (!shift && !command) ClearAllMarks();
  if (hit < 0 || first + hit >= category_->Count()) return kResultHandled;

  const bool selected = command && !shift ? !WellSelected(hit) : true;
  wells_[size_t(hit)]->SetUserData(0, selected);
  DrawWellFrame(hit, true);
  category_->SetMark(first + hit, selected ? 1 : 0);
  if (shift && !command && firstSelected >= 0 && firstSelected < hit) {
    for (int32_t w = firstSelected; w <= hit; ++w) {
      wells_[size_t(w)]->SetUserData(0, 1);
      DrawWellFrame(w, true);
      category_->SetMark(first + w, 1);
    }
  }
  int32_t id = 0;
  const int32_t loaded = LoadPreset(first + hit, recapture, id);
  if (recapture) return id ? Recapture(first + hit, id) : kResultHandled;
  if (loaded != 0) {
    HideDescription();
    return loaded;
  }
  if (dragging_ || kind_ != kPresetMaterial) ShowWellPreview(id);
  category_->SetShownId(id);
  if (ShowPresetDescription(id) != 0) {
    category_->SetDescriptionEdited(false);
    HideDescription();
  }
  return kResultHandled;
}

// Reads the preset into the library's own element (or, for a re-capture and for objects, takes
// its id only).
int32_t CPresetLibrary::LoadPreset(int32_t index, bool recapture, int32_t& id) {
  id = category_->IdAt(index);
  if (kind_ == kPresetObject || recapture) return 0;
  if (kind_ == kPresetMaterial) {
    if (!material_) return kResultOutOfMemory;
    // Read into a material of its own first: a failed read leaves the shown material whole.
    std::unique_ptr<C3dBaseMaterial> read(C3dBaseMaterial::Create());
    if (!read) return kResultOutOfMemory;
    if (int32_t err = category_->ReadMaterialPreset(*read, index, id)) return err;
    if (int32_t err = material_->CopyFrom(*read)) return err;
    return StartMaterialPreview();
  }
  if (!texture_) return kResultOutOfMemory;
  if (int32_t err = category_->ReadTexturePreset(*texture_, index, id)) return err;
  RequestTexturePreview(kFineStep);
  return 0;
}

// Shows the stored preview of a preset in the preview area; the live render stops.
void CPresetLibrary::ShowWellPreview(int32_t id) {
  CImage* shown = preview_.Picture();
  if (!shown || !category_->File()) return;
  CImage stored;
  if (ReadPresetPreview(*category_->File(), PresetKindNamesOf(kind_).previewType, id, stored) != 0) return;
  const QRect saved = shown->ActiveArea();
  shown->SetActiveArea(shown->Bounds());
  shown->Resample(stored, 1);
  shown->SetActiveArea(saved);
  preview_.Renderer().Restart(false);
  if (kind_ == kPresetTexture) textureStep_ = 0;
  if (previewImage_) previewImage_->Invalidated();
}

// Command+Shift on a well: the preset keeps its entries but gets the preview shown now and the
// name and description shown now. The new entries are written over the old ones, so a failed
// write leaves the preset as it was.
int32_t CPresetLibrary::Recapture(int32_t index, int32_t id) {
  category_->SetMark(index, 1);
  CAddPresetDialog* dialog = AddDialog();
  if (dialog) {
    const std::string name = nameElement_ ? nameElement_->TxString() : std::string();
    const std::string description = descriptionElement_ ? descriptionElement_->TxString() : std::string();
    dialog->SetTexts(WindowsToMac(name).c_str(), WindowsToMac(description).c_str());
  }
  int32_t result = kResultHandled;
  if (CResourceEnv* file = category_->File())
    if (int32_t err = category_->WritePreviewAndDescription(id, *file, dialog != nullptr)) result = err;
  FillGrid();
  HideDescription();
  return result;
}

int32_t CPresetLibrary::ShowPresetDescription(int32_t id) {
  CPresetDescr record;
  if (!category_ || category_->ReadDescription(id, record) != 0) return kResultNotFound;
  ShowDescription(record.Name(), record.Description());
  return 0;
}

int32_t CPresetLibrary::ScrollGrid(int32_t step, bool animate) {
  if (!category_ || !category_->IsOpen() || !gridPicture_ || step == 0) return kResultHandled;
  uint32_t delay = kFirstPageDelayTicks;
  for (;;) {
    const uint32_t began = QuorlClock::Ticks();
    const int32_t last = category_->Count() - WellCount();
    const int32_t next = category_->FirstShown() + step;
    if (next < 0 || next > last) {
      category_->SetFirstShown(std::clamp(category_->FirstShown(), 0, std::max(last, 0)));
      break;
    }
    category_->SetFirstShown(next);
    // Every well takes its neighbour's picture; only the newly exposed well is read.
    CImage copy(*gridPicture_);
    const int32_t n = WellCount();
    for (int32_t k = 0; k + 1 < n; ++k) {
      const int32_t to = step > 0 ? k : n - 1 - k;
      const int32_t from = step > 0 ? k + 1 : n - 2 - k;
      const QRect src = WellArea(wells_[size_t(from)], 0);
      const QRect dst = WellArea(wells_[size_t(to)], 0);
      gridPicture_->Blit(copy, src, dst.left, dst.top);
    }
    LoadWellPreview(step > 0 ? n - 1 : 0);
    UpdateScrollItem();
    for (int32_t w = 0; w < n; ++w) {
      wells_[size_t(w)]->SetUserData(0, category_->MarkAt(next + w) > 0);
      DrawWellFrame(w, false);
    }
    if (grid_) grid_->Invalidated();
    if (!animate || !ButtonStillHeld(Console())) break;
    if (Console()) Console()->Update();
    // Bounded, so that a clock that stands still cannot hold the loop.
    for (uint32_t guard = delay + 2; QuorlClock::Ticks() - began < delay && guard > 0; --guard) {
      if (!ButtonStillHeld(Console())) break;
      QuorlClock::SleepMilliseconds(17);
    }
    if (delay > 0) --delay;
    if (!ButtonStillHeld(Console())) break;
  }
  return kResultHandled;
}

// The upper half of the strip pages up, the lower half down.
int32_t CPresetLibrary::ScrollItemButtonDown(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CPresetLibrary* self = Of(element);
  if (!self || !element->IsShown()) return 0;
  const QRect r = element->PhLocation();
  const int32_t step = where.y < (r.top + r.bottom) / 2 ? -1 : 1;
  return self->ScrollGrid(step, !self->dragging_);
}
