// The six floating palettes around the document area: the normal layout (a frame centred on the
// screen, the menu bar shown while the pointer is over it) and the desktop-wide one.
#include <algorithm>

#include "app/CPaletteCanvas.h"
#include "app/CShellPeers.h"
#include "app/CUIController.h"
#include "app/PaletteLayout.h"
#include "files/CPrefsFile.h"
#include "quorl/CConsole.h"
#include "quorl/CConsoleMenuBar.h"
#include "quorl/CWinAppl.h"

namespace {
// The six palettes in the order of the preferences record.
constexpr int32_t kStoredOrder[6] = {kWordControlPalette, kWordCreatePalette,  kWordEditPalette,
                                     kWordSkyFogPalette,  kWordDisplayPalette, kWordTimePalette};

QRect Desktop() {
  CConsole* c = CConsole::Console();
  return c ? QRect{0, 0, c->Width(), c->Height()} : QRect{0, 0, 640, 480};
}
}  // namespace

void CUIController::ShowMenuBarNow(bool show) {
  if (!appl_) return;
  if (show)
    appl_->ShowMenuBar();
  else
    appl_->HideMenuBar();
}

bool CUIController::LayOutPalettes(bool desktopWide, bool saveChoice) {
  QRect desktop = Desktop();
  // The bar that stays shown in the desktop-wide layout keeps its strip.
  if (desktopWide) desktop.top = std::max(desktop.top, CConsoleMenuBar::kHeight);
  if (saveChoice) {
    CPrefsFile prefs(prefsName_);
    // On a first run there is no file yet: the choice goes into a new one with the first-start
    // values, or the shut-down would make it with the normal layout.
    if (!prefs.WasRead() && !prefs.Refused()) prefs.Record() = CPrefsFile::Defaults();
    if (!prefs.Refused() && (prefs.Word(CPrefsFile::kDesktopWide) != 0) != desktopWide) {
      prefs.SetWord(CPrefsFile::kDesktopWide, desktopWide ? 1 : 0);
      prefs.Write();
    }
  }
  CPaletteCanvas* control = Canvas(kWordControlPalette);
  CPaletteCanvas* time = Canvas(kWordTimePalette);
  CPaletteCanvas* display = Canvas(kWordDisplayPalette);
  // The palettes frame the document area with their bodies; their drop shadows fall over it.
  auto size = [](CPaletteCanvas* c) {
    return c ? QPoint{c->Location().Width() - c->ShadowMargins().x,
                      c->Location().Height() - c->ShadowMargins().y}
             : QPoint{};
  };
  autoMenuBar_ = !desktopWide;
  ShowMenuBarNow(desktopWide);
  const QPoint documentSize = DocWindow() && peers_ ? peers_->DocumentSize() : QPoint{480, 360};
  QPoint tabbed{};
  for (int32_t w : {kWordCreatePalette, kWordEditPalette, kWordSkyFogPalette})
    if (tabbed.x == 0) tabbed = size(Canvas(w));
  const PalettePlaces places =
      PlacePalettes(desktop, documentSize, {size(control), tabbed, size(time), size(display)}, desktopWide);
  frame_ = places.frame;
  auto place = [](CPaletteCanvas* c, const QRect& body) {
    if (!c) return;
    c->SetLocation(
        {body.left, body.top, body.right + c->ShadowMargins().x, body.bottom + c->ShadowMargins().y});
    c->Invalidate();
  };
  place(control, places.control);
  // The three tabbed palettes share the place, each at its own size.
  for (int32_t w : {kWordCreatePalette, kWordEditPalette, kWordSkyFogPalette})
    if (CPaletteCanvas* c = Canvas(w))
      place(c, QOffset({0, 0, size(c).x, size(c).y}, places.tabbed.left, places.tabbed.top));
  if (time) {
    place(time, places.time);
    if (peers_) peers_->LayOutTimePalette();
  }
  place(display, places.display);
  const QRect area = places.viewArea;
  CPaletteCanvas* doc = DocWindow();
  viewArea_ = doc ? doc->QuorlDesktopToLocalRect(area) : area;
  wideRect_ = desktopWide && doc ? doc->Local() : QRect{};
  for (int32_t w : kStoredOrder)
    if (CPaletteCanvas* c = Canvas(w)) c->SetMoved(false);
  SetDocBits(desktopWide ? uint32_t(kDocDesktopWide) : 0u, desktopWide ? 0u : uint32_t(kDocDesktopWide));
  if (doc && peers_) {
    peers_->SetViewArea(viewArea_);
    peers_->CenterImage();
    doc->Invalidate();
  }
  normalLayout_ = !desktopWide;
  return normalLayout_;
}

void CUIController::FrameResizedDocument() {
  CPaletteCanvas* doc = DocWindow();
  CPaletteCanvas* control = Canvas(kWordControlPalette);
  if (!doc || !peers_ || !control) {
    LayOutPalettes(false, true);
    return;
  }
  const QPoint size = peers_->DocumentSize();
  if (normalLayout_ && viewArea_.Width() >= size.x && viewArea_.Height() >= size.y) return;
  // The control palette holds the menu the size was chosen from: it stays under the pointer.
  const QRect kept = control->Location();
  LayOutPalettes(false, true);
  const QRect desktop = Desktop();
  const QRect placed = control->Location();
  int32_t dx = kept.left - placed.left, dy = kept.top - placed.top;
  dx = std::clamp(dx, desktop.left - frame_.left,
                  std::max(desktop.left - frame_.left, desktop.right - frame_.right));
  // The frame stays below the menu bar's strip, as the layout put it.
  const int32_t top = desktop.top + CConsoleMenuBar::kHeight;
  dy = std::clamp(dy, top - frame_.top, std::max(top - frame_.top, desktop.bottom - frame_.bottom));
  if (dx == 0 && dy == 0) return;
  for (int32_t w : kStoredOrder)
    if (CPaletteCanvas* c = Canvas(w)) {
      c->SetLocation(QOffset(c->Location(), dx, dy));
      c->Invalidate();
    }
  frame_ = QOffset(frame_, dx, dy);
  viewArea_ = QOffset(viewArea_, dx, dy);
  peers_->SetViewArea(viewArea_);
  peers_->CenterImage();
  doc->Invalidate();
}

void CUIController::PlacePalette(CPaletteCanvas* palette, int32_t x, int32_t y) {
  if (!palette) return;
  const QRect r = palette->Location();
  palette->SetLocation({x, y, x + r.Width(), y + r.Height()});
  palette->SetMoved(true);
}

int32_t CUIController::SyncPalettePositions(bool restore) {
  CPrefsFile prefs(prefsName_);
  if (!prefs.WasRead()) return 0;
  if (restore) {
    if (!prefs.PreviousState()) return 0;
    if (prefs.Choice(CPrefsFile::kDesktopWide, 0, 1, 0) == 1) {
      LayOutPalettes(true, false);
      return 0;
    }
    const QRect desktop = Desktop();
    for (int32_t i = 0; i < 6; ++i) {
      CPaletteCanvas* c = Canvas(kStoredOrder[i]);
      if (!c || prefs.ByteChoice(CPrefsFile::kMovedFlags + size_t(i), 0, 1, 0) != 1) continue;
      // A place where no part of the palette would be on the desktop keeps the laid-out one.
      const QRect at = c->Location();
      const size_t offset = CPrefsFile::kPalettePositions + size_t(i) * 8;
      const int32_t x = prefs.Word(offset), y = prefs.Word(offset + 4);
      if (x > desktop.left - at.Width() && x < desktop.right && y > desktop.top - at.Height() &&
          y < desktop.bottom)
        PlacePalette(c, x, y);
    }
    return 0;
  }
  for (int32_t i = 0; i < 6; ++i) {
    CPaletteCanvas* c = Canvas(kStoredOrder[i]);
    if (!c) continue;
    prefs.SetByte(CPrefsFile::kMovedFlags + size_t(i), c->Moved() ? 1 : 0);
    prefs.SetWord(CPrefsFile::kPalettePositions + size_t(i) * 8, c->Location().left);
    prefs.SetWord(CPrefsFile::kPalettePositions + size_t(i) * 8 + 4, c->Location().top);
  }
  return prefs.Write() ? 0 : 1;
}

void CUIController::ShowPalettes(bool show, bool withDocument, bool keepView) {
  const int32_t six[] = {kWordControlPalette, kWordCreatePalette, kWordEditPalette,
                         kWordSkyFogPalette,  kWordTimePalette,   kWordDisplayPalette};
  CPaletteCanvas* doc = DocWindow();
  if (!show) {
    for (int32_t w : six)
      if (CPaletteCanvas* c = Canvas(w)) c->Hide();
  } else {
    if (doc) doc->Show();
    // The three tabbed palettes share a place: the create palette, shown last, is in front.
    for (int32_t w : {kWordControlPalette, kWordSkyFogPalette, kWordEditPalette, kWordCreatePalette})
      if (CPaletteCanvas* c = Canvas(w)) {
        c->Show();
        c->ToFront();
      }
    if (peers_ && Canvas(kWordTimePalette)) peers_->SyncTimePalette();
    if (CPaletteCanvas* c = Canvas(kWordTimePalette)) c->Show();
    if (CPaletteCanvas* c = Canvas(kWordDisplayPalette)) c->Show();
    if (doc && withDocument && !keepView && peers_) {
      peers_->CenterImage();
      doc->Invalidate();
    }
  }
  if (doc && withDocument && keepView && peers_) {
    if (palettesHidden_) {
      peers_->SetViewArea(viewArea_);
    } else {
      const QPoint size = peers_->DocumentSize();
      const QRect local = doc->Local();
      const int32_t left = (local.Width() - size.x) / 2, top = (local.Height() - size.y) / 2;
      peers_->SetViewArea({left, top, left + size.x, top + size.y});
    }
    peers_->CenterImage();
    doc->Invalidate();
  }
  if (peers_ && Canvas(kWordControlPalette)) peers_->RefreshNanoPreview();
  palettesHidden_ = !show;
}

void CUIController::HidePalettes() {
  ShowPalettes(false, false, false);
  if (DocWindow()) DocWindow()->Hide();
}

int32_t CUIController::ResetPalettes() {
  if (peers_) peers_->ResetPalettes();
  if (CPaletteCanvas* doc = DocWindow()) {
    CElementMessage size(CElementMessage::kUsed, "render options menu", nullptr, nullptr,
                         CElementMessage::kBroadcast);
    size.data[0] = MakeFourCC("res0");
    doc->HandleElementMessage(size);
    CElementMessage view(CElementMessage::kNotify, "view control", nullptr, "doc window",
                         CElementMessage::kBroadcast);
    view.data[0] = 8;
    doc->HandleElementMessage(view);
    if (peers_) peers_->UpdateView();
  }
  return 0;
}
