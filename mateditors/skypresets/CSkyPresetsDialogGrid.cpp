// The grid of the sky presets: filling and paging it through the shared preset grid, and clicks
// on it, which mark wells and show the clicked preset in the preview.
#include "app/CElementMessage.h"
#include "app/CharacterSets.h"
#include "files/documents/CPresetDescr.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/CPresetGrid.h"
#include "mateditors/presets/PresetKind.h"
#include "mateditors/presets/PresetPreview.h"
#include "mateditors/skypresets/CSkyPresetsDialog.h"
#include "quorl/CAppl.h"
#include "quorl/CImElement.h"
#include "quorl/CResourceEnv.h"
#include "quorl/QuorlResults.h"

int32_t CSkyPresetsDialog::FillGrid() {
  if (!grid_->Picture()) return kResultNotValid;
  grid_->Fill(Visible());
  return 0;
}

int32_t CSkyPresetsDialog::LoadWellPreview(int32_t well) {
  // A well without a readable picture keeps what it showed; the preview renders again.
  if (!grid_->LoadWellPreview(well)) RestartPreview();
  return 0;
}

void CSkyPresetsDialog::DrawWellFrame(int32_t well, bool invalidate) {
  grid_->DrawWellFrame(well, invalidate);
}

void CSkyPresetsDialog::UpdateScrollItem() { grid_->UpdateScrollItem(); }

int32_t CSkyPresetsDialog::ScrollGrid(const CElementMessage& m, bool repeat) {
  grid_->Scroll(m.point1.y, repeat, Console());
  return kResultHandled;
}

// At the start a press in the upper half does nothing, at the end one in the lower half; else the
// upper half pages back and the lower half on.
int32_t CSkyPresetsDialog::ScrollItemButtonDown(CElement* element, CElement** out, QPoint where,
                                                const CEvent&) {
  if (out) *out = element;
  CSkyPresetsDialog* self = Of(element);
  auto* item = dynamic_cast<CImElement*>(element);
  if (!self || !item || !element->IsShown()) return 0;
  // The press point is the canvas's; the halves are the item's.
  const QRect r = element->PhLocation();
  const int32_t half = r.Height() / 2;
  const int32_t y = where.y - r.top;
  const int32_t state = item->Index();
  int32_t direction = 0;
  if (state == 0)
    direction = y < half ? 0 : 1;
  else if (state == 2)
    direction = y > half ? 0 : -1;
  else
    direction = y > half ? 1 : -1;
  if (direction == 0) return kResultHandled;
  CElementMessage m(CElementMessage::kUsed, element, QPoint{0, direction}, where, 0);
  return self->ScrollGrid(m, !self->popup_);
}

int32_t CSkyPresetsDialog::ClickGrid(const CElementMessage& message) {
  const CAppl* appl = CAppl::Appl();
  const bool shift = appl && appl->ShiftDown();
  const bool command = appl && appl->CommandDown();
  CommitNameEdit();
  // The message's second point is the pointer on the canvas.
  const int32_t index = grid_->MarkClick(message.point2, shift, command);
  if (index < 0) return kResultHandled;
  int32_t id = 0;
  const int32_t loaded = sky_ ? LoadPreset(*sky_, index, id) : kResultOutOfMemory;
  int32_t result = kResultHandled;
  if (!popup_ && shift && command && id != 0) {
    result = Recapture(id);
    FillGrid();
  }
  CPresetDescr record;
  if (loaded != kResultOK || id == 0 || !category_->File() ||
      record.Read(*category_->File(), PresetKindNamesOf(kPresetSky).descriptionType, id) != kResultOK) {
    category_->SetDescriptionEdited(false);
    HideDescription();
    return loaded != kResultOK ? loaded : result;
  }
  ShowStoredPreview(id);
  category_->SetShownId(id);
  ShowDescription(record.Name(), record.Description());
  return result;
}

// Command+Shift on a well: the preset keeps its sky and sun but takes the picture shown now and
// the add preset dialog's texts. They are written over the old entries, so a failed write keeps
// them, and the failure is answered.
int32_t CSkyPresetsDialog::Recapture(int32_t id) {
  if (int32_t err = MakeWritable()) return err;
  return WritePreviewAndDescription(id, *category_->File());
}

// The preset's stored picture in the preview, which stops rendering; without one it renders.
void CSkyPresetsDialog::ShowStoredPreview(int32_t id) {
  CImage* shown = preview_.Picture();
  CImage stored;
  if (!shown || !category_->File() ||
      ReadPresetPreview(*category_->File(), PresetKindNamesOf(kPresetSky).previewType, id, stored) != 0) {
    RestartPreview();
    return;
  }
  const QRect saved = shown->ActiveArea();
  shown->SetActiveArea(shown->Bounds());
  shown->Resample(stored, 1);
  shown->SetActiveArea(saved);
  preview_.Renderer().Restart(false);
  if (previewImage_) previewImage_->Invalidated();
}
