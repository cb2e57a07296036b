// The dialog's element messages: opening from the sky & fog palette's preset button (a quick
// click leaves a modal dialog, a held press a pop-up whose release applies the preset under the
// pointer), its own elements, the add and delete preset dialogs' answers, and applying a preset to
// the document.
#include <algorithm>

#include "app/ButtonBehaviours.h"
#include "app/CUIController.h"
#include "docwindow/CDocWindow.h"
#include "editors/CAddPresetDialog.h"
#include "editors/CDeletePresetDialog.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/CPresetGrid.h"
#include "mateditors/skypresets/CSkyPresetsDialog.h"
#include "objects/C3dSunLight.h"
#include "palettes/CSkyFogPalette.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CTimer.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"

int32_t CSkyPresetsDialog::HandleElementMessage(CElementMessage& m) {
  if (m.kind == CElementMessage::kUsed && m.GroupIs(kCanvasName)) {
    const int32_t result = HandleOwnMessage(m);
    if (result != kResultNotHandled) return result;
  } else if (m.kind == CElementMessage::kUsed && m.NameIs(kOpeningElement)) {
    if (int32_t err = Open()) return err;
  }
  if (!Visible()) return 0;
  if (m.kind == CElementMessage::kUsed && m.GroupIs(CAddPresetDialog::kCanvasName))
    return m.NameIs("ok") ? AddPreset() : kResultHandled;
  if (m.kind == CElementMessage::kUsed && m.GroupIs(CDeletePresetDialog::kCanvasName) && m.NameIs("delete")) {
    const int32_t result = DeleteMarkedPresets();
    return result == 0 ? kResultHandled : result;
  }
  return CPaletteCanvas::HandleElementMessage(m);
}

int32_t CSkyPresetsDialog::HandleOwnMessage(CElementMessage& m) {
  if (m.NameIs("preset name") || m.NameIs("preset description")) return BeginNameEdit(m);
  if (m.NameIs("preview image")) {
    RestartPreview();
    return kResultHandled;
  }
  if (m.NameIs("preset grid")) return ClickGrid(m);
  if (m.NameIs("scroll item")) return ScrollGrid(m, !popup_);
  if (m.NameIs("import")) {
    CommitNameEdit();
    return Import();
  }
  if (m.NameIs("export")) {
    CommitNameEdit();
    return Export();
  }
  if (m.NameIs("add")) {
    CAddPresetDialog* dialog = AddDialog();
    if (!dialog) return kResultNotValid;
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
  return kResultNotHandled;
}

int32_t CSkyPresetsDialog::Open() {
  if (int32_t err = EnsureSetUp()) return err;
  if (int32_t err = PrepareFromDocument()) return err;
  PlaceAndShow(false);
  BringUpModal(false);
  level_ = Level();
  PlaceAndShow(true);
  CTimer::DelayTicks(kPopupTicks);
  if (!ButtonStillHeld(Console())) return 0;  // a quick click: an ordinary modal dialog
  popup_ = true;
  const int32_t result = TrackPopupDrag();
  popup_ = false;
  return result;
}

int32_t CSkyPresetsDialog::PrepareFromDocument() {
  if (!AddDialog()) return kResultNotValid;
  if (!doc_ || !doc_->Sky() || !sky_) return kResultNotFound;
  preview_.Renderer().Settings().options = doc_->RenderSettings().options;
  preview_.SetSkyInUse(sky_.get());
  RestartPreview();
  if (int32_t err = sky_->CopyFrom(*doc_->Sky())) return err;
  if (doc_->Sun() && PreviewSun())
    if (int32_t err = PreviewSun()->CopyFrom(*doc_->Sun())) return err;
  return preview_.SetupSkyPreview();
}

int32_t CSkyPresetsDialog::PlaceAndShow(bool open) {
  if (CPaletteCanvas* control = ControlPalette()) {
    const QRect c = control->Location();
    const QRect r = Location();
    int32_t left = c.right + 15, top = c.top + 5;
    if (CConsole* console = Console()) {
      left = std::max(left, 0), top = std::max(top, 0);
      left = std::min(left, console->Width() - r.Width());
      top = std::min(top, console->Height() - r.Height());
    }
    MoveTo(std::max(left, 0), std::max(top, 0));
  }
  if (!open) return 0;
  const int32_t result = OpenPresetsFile();
  if (result == kResultOK) {
    HideDescription();
    FillGrid();
  }
  Show();
  ToFront();
  UpdateIfVisible();
  return result;
}

int32_t CSkyPresetsDialog::TrackPopupDrag() {
  CConsole* console = Console();
  int32_t chosenWell = -1;
  while (ButtonStillHeld(console)) {
    const QPoint at = QuorlDesktopToLocal(console->PointerLoc());
    auto inside = [&](const CElement* e) {
      const QRect r = e->PhLocation();
      return e && e->Visible() && at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom;
    };
    bool overWell = false;
    CImElement* scroll = grid_->ScrollItem();
    CElement* gridElement = grid_->GridElement();
    if (scroll && inside(scroll)) {
      ScrollItemButtonDown(scroll, nullptr, at, CEvent{});
    } else if (gridElement && inside(gridElement)) {
      const int32_t well = grid_->WellAtCanvasPoint(at);
      if (well >= 0) {
        overWell = true;
        if (well != chosenWell) {
          chosenWell = well;
          CElementMessage m(CElementMessage::kUsed, gridElement, QPoint{}, at, 0);
          ClickGrid(m);
        }
      }
    }
    if (!overWell) {
      if (category_->ShownId() != 0) HideDescription();
      grid_->ClearAllMarks();
      category_->SetShownId(0);
      chosenWell = -1;
    }
    console->Update();
  }
  EndModal();
  int32_t result = 0;
  if (category_->ShownId() != 0) {
    result = ApplyToDocument();
    if (result == 0 && doc_ && skyFog_) skyFog_->ReadSky(false);
  }
  ClosePresetsFile();
  return result;
}

int32_t CSkyPresetsDialog::Close(bool ok) {
  EndModal();
  int32_t result = kResultHandled;
  if (ok) {
    CommitNameEdit();
    const int32_t err = ApplyToDocument();
    if (skyFog_) skyFog_->ReadSky(false);
    if (err) result = err;
  }
  ClosePresetsFile();
  return result;
}

int32_t CSkyPresetsDialog::ApplyToDocument() {
  if (!doc_ || !doc_->Sky() || !sky_) return kResultNotFound;
  if (int32_t err = doc_->Sky()->CopyFrom(*sky_)) return err;
  if (doc_->Sun() && PreviewSun())
    if (int32_t err = doc_->Sun()->CopyFrom(*PreviewSun())) return err;
  CTimeContext& clock = doc_->Model().Clock();
  if (clock.autoKey) {
    clock.ExtendDuration();
    bool created = false, sunCreated = false;
    doc_->Sky()->SetKey(clock.documentTime, created, -1);
    if (doc_->Sun()) doc_->Sun()->SetKey(clock.documentTime, sunCreated, -1);
    if (created || sunCreated) doc_->AddedKey();
  }
  doc_->ObjInfoChanged(CDocWindow::kChangeWholeDocument);
  return kResultOK;
}
