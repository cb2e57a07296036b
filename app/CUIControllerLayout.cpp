// The six floating palettes around the document area: the normal layout (a frame centred on the
// screen, the menu bar shown while the pointer is over it) and the desktop-wide one.
#include <algorithm>

#include "app/CPaletteCanvas.h"
#include "app/CShellPeers.h"
#include "app/CUIController.h"
#include "app/PaletteLayout.h"
#include "files/CPrefsFile.h"
#include "quorl/CConsole.h"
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
    if (prefs.WasRead() && (prefs.Word(CPrefsFile::kDesktopWide) != 0) != desktopWide) {
      prefs.SetWord(CPrefsFile::kDesktopWide, desktopWide ? 1 : 0);
      prefs.Write();
    }
  }
  CPaletteCanvas* control = Canvas(kWordControlPalette);
  CPaletteCanvas* create = Canvas(kWordCreatePalette);
  CPaletteCanvas* time = Canvas(kWordTimePalette);
  CPaletteCanvas* display = Canvas(kWordDisplayPalette);
  auto width = [](CPaletteCanvas* c) { return c ? c->Location().Width() : 0; };
  auto height = [](CPaletteCanvas* c) { return c ? c->Location().Height() : 0; };
  autoMenuBar_ = !desktopWide;
  ShowMenuBarNow(desktopWide);
  QRect frame = desktop;
  if (!desktopWide) {
    QPoint size = DocWindow() && peers_ ? peers_->DocumentSize() : QPoint{480, 360};
    size.x = std::max(size.x, 480), size.y = std::max(size.y, 360);
    const int32_t w = size.x + width(control) + width(display);
    const int32_t h = size.y + height(create) + height(time);
    const int32_t top = desktop.top + (desktop.Height() >> 1) - (h >> 1);
    const int32_t left = desktop.left + (desktop.Width() - w) / 2;
    frame = QIntersect({left, top, left + w, top + h}, desktop);
  }
  frame_ = frame;
  auto place = [](CPaletteCanvas* c, const QRect& r) {
    if (!c) return;
    c->SetLocation(r);
    c->Invalidate();
  };
  if (control) place(control, AlignInFrame(control->Location(), frame, kPlaceLeft));
  QRect rest = frame;
  if (control) rest.left = control->Location().right;
  for (int32_t w : {kWordCreatePalette, kWordEditPalette, kWordSkyFogPalette})
    if (CPaletteCanvas* c = Canvas(w)) place(c, AlignInFrame(c->Location(), rest, kPlaceAbove));
  if (time) {
    QRect r = time->Location();
    r = {rest.left, r.top, rest.left + r.Width(), r.bottom};
    place(time, AlignInFrame(r, rest, kPlaceBelow));
    if (peers_) peers_->LayOutTimePalette();
  }
  const int32_t areaTop = create ? create->Location().bottom : rest.top;
  const int32_t areaBottom = time ? time->Location().top : rest.bottom;
  if (display) {
    QRect r = display->Location();
    r = {r.left, areaTop, r.right, std::max(areaBottom, areaTop + 1)};
    place(display, AlignInFrame(r, rest, kPlaceRight));
  }
  QRect area{0, areaTop, 0, areaBottom};
  if (!desktopWide) {
    area.left = control ? control->Location().right : frame.left;
    area.right = display ? display->Location().left : frame.right;
  } else {
    area.left = width(control);
    area.right = desktop.right - width(display);
  }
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
