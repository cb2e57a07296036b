// The preset dialog's element messages, the grid's clicks and paging, the pop-up's drag, and
// closing.
#include <string>

#include "app/ButtonBehaviours.h"
#include "editors/CAddPresetDialog.h"
#include "editors/CDeletePresetDialog.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/CPresetGrid.h"
#include "mateditors/presets/CPresetGridDialog.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CTimer.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"

namespace {
bool IsEscapeKeyDown(const CEvent& e) { return e.kind == CEvent::kKeyDown && IsEscape(e); }
}  // namespace

int32_t CPresetGridDialog::HandleElementMessage(CElementMessage& m) {
  if (m.kind == CElementMessage::kUsed && m.GroupIs(canvasName_)) {
    const int32_t result = HandleOwnMessage(m);
    if (result != kResultNotHandled) return result;
  } else if (m.kind == CElementMessage::kUsed) {
    int32_t result = 0;
    if (OpenFrom(m, result)) return result;
  }
  // The name dialogs' answers travel the bus; they are ours while the dialog is up.
  if (!Visible()) return 0;
  if (m.kind == CElementMessage::kUsed && m.GroupIs(CAddPresetDialog::kCanvasName)) {
    if (m.NameIs("ok")) return AddPreset();
    if (m.NameIs("cancel")) return kResultHandled;
  }
  if (m.kind == CElementMessage::kUsed && m.GroupIs(CDeletePresetDialog::kCanvasName) && m.NameIs("delete")) {
    const int32_t result = DeleteMarkedPresets();
    return result == 0 ? kResultHandled : result;
  }
  return CPaletteCanvas::HandleElementMessage(m);
}

int32_t CPresetGridDialog::HandleOwnMessage(CElementMessage& m) {
  if (m.NameIs("preset name") || m.NameIs("preset description")) return BeginNameEdit(m);
  if (m.NameIs("preset grid")) return ClickGrid(m);
  if (m.NameIs("import")) {
    CommitNameEdit();
    return ImportPresets();
  }
  if (m.NameIs("export")) {
    CommitNameEdit();
    return ExportPresets();
  }
  if (m.NameIs("add")) {
    CAddPresetDialog* dialog = AddDialog();
    if (!dialog) return kResultNotValid;
    // Its well shows what is about to be saved: this dialog's own preview.
    if (CElement* well = dialog->PreviewElement())
      well->SetUserData(kImageSlot, reinterpret_cast<intptr_t>(preview_.Picture()));
    dialog->BringUp();
    return kResultHandled;
  }
  if (m.NameIs("delete")) {
    CommitNameEdit();
    if (!category_->IsOpen() || category_->FirstMarked() < 0) {
      QuorlBeep_();
      return kResultHandled;
    }
    CDeletePresetDialog* dialog = DeleteDialog();
    if (!dialog) return kResultNotValid;
    dialog->BringUpModal(false);
    return kResultHandled;
  }
  if (m.NameIs("ok")) return Close(true);
  if (m.NameIs("cancel")) return Close(false);
  return HandleKindMessage(m);
}

int32_t CPresetGridDialog::FillGrid() {
  if (!grid_ || !grid_->Picture()) return kResultNotValid;
  grid_->Fill(Visible());
  return 0;
}

int32_t CPresetGridDialog::LoadWellPreview(int32_t well) {
  if (grid_ && !grid_->LoadWellPreview(well)) MissingWellPreview(well);
  return 0;
}

void CPresetGridDialog::DrawWellFrame(int32_t well, bool invalidate) {
  if (grid_) grid_->DrawWellFrame(well, invalidate);
}

void CPresetGridDialog::UpdateScrollItem() {
  if (grid_) grid_->UpdateScrollItem();
}

void CPresetGridDialog::ClearAllMarks() {
  if (grid_) grid_->ClearAllMarks();
}

int32_t CPresetGridDialog::ScrollGrid(int32_t step, bool animate) {
  if (grid_) grid_->Scroll(step, animate, Console());
  return kResultHandled;
}

// The upper half of the item pages back, the lower half on; at either end the page stays.
int32_t CPresetGridDialog::ScrollItemButtonDown(CElement* element, CElement** out, QPoint where,
                                                const CEvent&) {
  if (out) *out = element;
  CPresetGridDialog* self = Of(element);
  if (!self || !element->IsShown()) return 0;
  // The press point is the canvas's.
  const QRect r = element->PhLocation();
  const int32_t step = where.y < (r.top + r.bottom) / 2 ? -1 : 1;
  return self->ScrollGrid(step, !self->dragging_);
}

int32_t CPresetGridDialog::ClickGrid(const CElementMessage& message) {
  const CAppl* appl = CAppl::Appl();
  const bool shift = appl && appl->ShiftDown();
  const bool command = appl && appl->CommandDown();
  CommitNameEdit();
  if (!grid_ || !category_) return kResultHandled;
  // The message's second point is the pointer on the canvas.
  const int32_t index = grid_->MarkClick(message.point2, shift, command);
  if (index < 0) return kResultHandled;
  return ShowClickedPreset(index, !dragging_ && shift && command);
}

bool CPresetGridDialog::TrackIfHeld(int32_t& result) {
  CTimer::DelayTicks(kPopupTicks);
  if (!ButtonStillHeld(Console())) return false;
  dragging_ = true;
  result = TrackPopupDrag();
  dragging_ = false;
  return true;
}

int32_t CPresetGridDialog::TrackPopupDrag() {
  CConsole* console = Console();
  int32_t chosenWell = -1;
  while (ButtonStillHeld(console)) {
    // Esc ends the held dialog as it ends a menu: nothing is chosen, and the key is used up here
    // rather than reaching the window after the release.
    CEvent escape;
    if (console->TakeEventIf(&IsEscapeKeyDown, escape)) {
      if (category_->ShownId() != 0 || chosenWell >= 0) HideDescription();
      ClearAllMarks();
      category_->SetShownId(0);
      break;
    }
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
      // Only wells that show a preset count.
      const int32_t well = grid_->WellAtCanvasPoint(at);
      if (well >= 0) {
        overWell = true;
        if (well != chosenWell) {
          chosenWell = well;
          CElementMessage m(CElementMessage::kUsed, grid, QPoint{}, at, 0);
          ClickGrid(m);
        }
      }
    } else {
      TrackOtherElements(at);
    }
    if (!overWell) {
      if (category_->ShownId() != 0 || chosenWell >= 0) HideDescription();
      ClearAllMarks();
      category_->SetShownId(0);
      chosenWell = -1;
    }
    // A category chosen on the way shows its preview (no preset, the scene's own) at once, not
    // the stored picture of the last preset pointed at.
    RenderPendingPreview();
    console->Update();
  }
  EndModal();
  int32_t result = 0;
  if (category_->ShownId() != 0) result = ApplyDragChoice();
  category_->CloseCategory();
  return result;
}

int32_t CPresetGridDialog::Close(bool ok) {
  EndModal();
  if (ok) CommitNameEdit();
  const int32_t err = ApplyOnClose(ok);
  category_->CloseCategory();
  return err ? err : kResultHandled;
}
