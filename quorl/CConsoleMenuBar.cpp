/*
 * Keeps a row of menus in a strip made as wide as its console and runs them when pressed.
 * TitleRect lays the titles out from left to right, and both drawing and hit testing use it, so a
 * press finds the title shown there. HandleButtonDown tells the loop's client that a menu is
 * opening, lets TrackMenu run menus until one gives an answer, and hands a nonzero command to the
 * client.
 */
#include "quorl/CConsoleMenuBar.h"

#include "quorl/CConsole.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CMenuWindow.h"
#include "quorl/CRunLoop.h"
#include "quorl/DialogColors.h"
#include "quorl/QuorlResults.h"

namespace {
constexpr uint32_t kBarFace = 0xFFF2F3F5u, kBarEdge = 0xFFB8BEC5u;

int32_t ConsoleWidth(CConsole* console) {
  // Without a console given, the process's own sets the width; with none at all the strip is one
  // pixel wide.
  if (!console) console = CConsole::Console();
  return console ? console->Width() : 1;
}
}  // namespace

CConsoleMenuBar::CConsoleMenuBar(CConsole* console)
    : CCanvas("menu bar", {0, 0, ConsoleWidth(console), kHeight}, console) {
  SetBkColor(kBarFace);
  style_.size = 13;
  style_.color = kWindowText;
  style_.align = CFoStyle::kCentre;
  Invalidate();
}

int32_t CConsoleMenuBar::InsertMenu(std::unique_ptr<CNativeMenu> menu, int32_t position) {
  if (position < 0 || position > MenuCount()) position = MenuCount();
  menus_.insert(menus_.begin() + position, std::move(menu));
  Invalidate();
  return position;
}

std::unique_ptr<CNativeMenu> CConsoleMenuBar::RemoveMenu(const CNativeMenu* menu) {
  for (auto it = menus_.begin(); it != menus_.end(); ++it)
    if (it->get() == menu) {
      std::unique_ptr<CNativeMenu> out = std::move(*it);
      menus_.erase(it);
      Invalidate();
      return out;
    }
  return nullptr;
}

CNativeMenu* CConsoleMenuBar::Menu(int32_t index) const {
  return index >= 0 && index < MenuCount() ? menus_[size_t(index)].get() : nullptr;
}

bool CConsoleMenuBar::EnableCommand(int32_t command, bool enable) {
  bool found = false;
  // The call stands left of ||, so each menu gets the command even after an earlier one has found
  // it.
  for (auto& m : menus_) found = m->EnableCommand(command, enable) || found;
  return found;
}

bool CConsoleMenuBar::CheckCommand(int32_t command, bool check) {
  bool found = false;
  for (auto& m : menus_) found = m->CheckCommand(command, check) || found;
  return found;
}

QRect CConsoleMenuBar::TitleRect(int32_t index) const {
  int32_t x = 6;
  for (int32_t i = 0; i < MenuCount(); ++i) {
    // Text widths of 30 and 40 give titles from 6 to 56 and from 56 to 116: they touch, with no
    // gap between them.
    const int32_t w = style_.Bounds(menus_[size_t(i)]->Title()).Width() + 20;
    if (i == index) return {x, 0, x + w, kHeight};
    x += w;
  }
  return {};
}

int32_t CConsoleMenuBar::TitleAt(QPoint desktop) const {
  const QPoint p = QuorlDesktopToLocal(desktop);
  for (int32_t i = 0; i < MenuCount(); ++i)
    if (QContains(TitleRect(i), p)) return i;
  return -1;
}

int32_t CConsoleMenuBar::TrackMenu(int32_t index) {
  // Left and Right walk along the bar, wrapping at its ends.
  for (int32_t steps = 0; Menu(index); ++steps) {
    const QRect r = TitleRect(index);
    const QRect title = LocalToQuorlDesktopRect(r);
    const int32_t chosen = Menu(index)->TrackFrom(LocalToQuorlDesktop({r.left, r.bottom}), Console(), title);
    if (chosen != CMenuWindow::kMoveLeft && chosen != CMenuWindow::kMoveRight) return chosen;
    // With three menus, Left from 0 gives (0 + 2) % 3 = 2 and Right from 2 gives 3 % 3 = 0; adding
    // MenuCount() - 1 keeps the sum from going negative.
    index = (index + (chosen == CMenuWindow::kMoveRight ? 1 : MenuCount() - 1)) % MenuCount();
  }
  return 0;
}

int32_t CConsoleMenuBar::HandleButtonDown(const CEvent& event) {
  const int32_t title = TitleAt(event.where);
  if (title < 0) return 0;
  if (CRunLoop* loop = CRunLoop::Loop()) loop->GetClient()->HandleMenuOpening();
  const int32_t command = TrackMenu(title);
  if (command != 0)
    if (CRunLoop* loop = CRunLoop::Loop()) loop->GetClient()->HandleMenuCommand(command);
  return kResultOK;
}

void CConsoleMenuBar::Draw(const QRect& area) {
  CCanvas::Draw(area);
  CDeviceContext dc(&Destination());
  dc.FillRect({0, kHeight - 1, Local().right, kHeight}, CDeviceContext::Brush::Solid(kBarEdge));
  for (int32_t i = 0; i < MenuCount(); ++i)
    style_.Draw(Destination(), menus_[size_t(i)]->Title(), TitleRect(i), area);
}
