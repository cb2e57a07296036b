/*
 * Lays out, draws and tracks one open menu. Run turns events into highlights and answers, where -2
 * means that the menu stays open; HandleKey and Choose speak the same code. Choose opens a submenu
 * as another CMenuWindow, whose Run nests inside this one. ItemRect is the one layout behind
 * drawing, hit testing and the placing of submenus, and MenuHeight must add up the same heights.
 * The window refers to the menu without copying it, so the menu must outlive the window.
 */
#include "quorl/CMenuWindow.h"

#include <algorithm>

#include "quorl/CConsole.h"
#include "quorl/CDeviceContext.h"
#include "quorl/DialogColors.h"

namespace {
constexpr uint32_t kMenuFace = 0xFFF7F8FAu, kMenuEdge = 0xFF8A939Cu, kHover = 0xFF3D6FA8u;
constexpr uint32_t kGrey = 0xFF9AA1A8u, kHoverText = 0xFFFFFFFFu;

int32_t MenuHeight(const CNativeMenu& m) {
  // 2 pixels above the first item and 2 below the last: two items and a separator give 4 + 20 + 20
  // + 7 = 51.
  int32_t h = 4;
  for (int32_t i = 0; i < m.Count(); ++i)
    h += m.ItemAt(i).separator ? CMenuWindow::kSeparatorHeight : CMenuWindow::kItemHeight;
  return h;
}

int32_t MenuWidth(const CNativeMenu& m, const CFoStyle& style) {
  int32_t w = 60;
  for (int32_t i = 0; i < m.Count(); ++i) {
    const auto& it = m.ItemAt(i);
    // Of the 56 pixels, 32 go to the margins that ItemRect and Draw leave at the sides, so at
    // least 24 stay between caption and key text.
    w = std::max(w, style.Bounds(it.caption).Width() + style.Bounds(it.keyText).Width() + 56);
  }
  return w;
}

QRect Place(const CNativeMenu& m, const CFoStyle& style, QPoint at, CConsole* c) {
  const int32_t w = MenuWidth(m, style), h = MenuHeight(m);
  // Kept on the console: moved back from the right and bottom edges.
  int32_t x = std::max(0, std::min(at.x, c->Width() - w));
  // max comes last, so a menu taller than the console starts at its top: with h 300 on a height of
  // 200, min gives at most -100 and max makes it 0.
  int32_t y = std::max(0, std::min(at.y, c->Height() - h));
  return {x, y, x + w, y + h};
}
}  // namespace

static CFoStyle MenuStyle() {
  CFoStyle s;
  s.size = 13;
  s.color = kWindowText;
  return s;
}

CMenuWindow::CMenuWindow(const CNativeMenu& menu, QPoint desktop, CConsole* console, const QRect& opener)
    : CCanvas("popup menu", Place(menu, MenuStyle(), desktop, console), console),
      menu_(menu),
      opener_(opener),
      style_(MenuStyle()) {
  SetBkColor(kMenuFace);
  Invalidate();
}

QRect CMenuWindow::ItemRect(int32_t index) const {
  int32_t y = 2;
  for (int32_t i = 0; i < menu_.Count(); ++i) {
    const int32_t h = menu_.ItemAt(i).separator ? kSeparatorHeight : kItemHeight;
    if (i == index) return {2, y, Local().right - 2, y + h};
    y += h;
  }
  return {};
}

int32_t CMenuWindow::ItemAt(QPoint desktop) const {
  const QPoint p = QuorlDesktopToLocal(desktop);
  for (int32_t i = 0; i < menu_.Count(); ++i)
    if (QContains(ItemRect(i), p)) return i;
  return -1;
}

void CMenuWindow::Draw(const QRect& area) {
  CCanvas::Draw(area);
  CDeviceContext dc(&Destination());
  dc.FrameRect(Local(), CDeviceContext::Brush::Solid(kMenuEdge));
  for (int32_t i = 0; i < menu_.Count(); ++i) {
    const auto& it = menu_.ItemAt(i);
    const QRect r = ItemRect(i);
    if (it.separator) {
      dc.FillRect({r.left + 4, r.top + 3, r.right - 4, r.top + 4}, CDeviceContext::Brush::Solid(kMenuEdge));
      continue;
    }
    // The pointer can highlight a disabled item, but it is not drawn lit.
    const bool hot = i == hover_ && it.enabled;
    if (hot) dc.FillRect(r, CDeviceContext::Brush::Solid(kHover));
    CFoStyle s = style_;
    s.color = !it.enabled ? kGrey : hot ? kHoverText : kWindowText;
    if (it.checked) s.DrawAt(Destination(), "\x95", {r.left + 6, r.bottom - 6});  // a bullet
    s.Draw(Destination(), it.caption, {r.left + 20, r.top, r.right - 8, r.bottom}, area);
    if (!it.keyText.empty()) {
      s.align = CFoStyle::kRight;
      s.Draw(Destination(), it.keyText, {r.left + 20, r.top, r.right - 8, r.bottom}, area);
    }
    if (it.submenu) s.DrawAt(Destination(), "\x9B", {r.right - 14, r.bottom - 6});  // an arrow
  }
}

void CMenuWindow::Highlight(int32_t index) {
  if (index == hover_) return;
  hover_ = index;
  Invalidate();
}

int32_t CMenuWindow::Choose(int32_t index) {
  // A release on the menu's border, where ItemAt finds no item, closes the menu.
  if (index < 0) return 0;
  const auto& it = menu_.ItemAt(index);
  if (it.separator || !it.enabled) return -2;  // stays open
  if (it.submenu) {
    const QRect r = ItemRect(index);
    const QRect item = LocalToQuorlDesktopRect(r);
    CMenuWindow sub(*it.submenu, {item.right, item.top}, Console(), item);
    // A command or kMoveRight from the submenu is passed up, closing each open level on its way.
    const int32_t chosen = sub.Run();
    // Dismissed, or left with Left: back in this menu.
    return chosen == 0 || chosen == kMoveLeft ? -2 : chosen;
  }
  return it.command;
}

int32_t CMenuWindow::NextItem(int32_t step) const {
  const int32_t n = menu_.Count();
  // With nothing highlighted, Down starts before the first item and Up past the last, so the first
  // step lands on item 0 or n - 1.
  int32_t i = hover_ >= 0 ? hover_ : (step > 0 ? -1 : n);
  for (int32_t tried = 0; tried < n; ++tried) {
    // Adding n keeps the remainder from going negative: Up from item 0 of 4 gives (0 - 1 + 4) % 4
    // = 3.
    i = (i + step + n) % n;
    const auto& it = menu_.ItemAt(i);
    if (!it.separator && it.enabled) return i;
  }
  return -1;
}

// -2 while the menu stays open, else the answer of Run.
int32_t CMenuWindow::HandleKey(const CEvent& ev) {
  switch (ev.key) {
    case kVkEscape:
      return 0;
    case kVkDown:
    case kVkUp:
      Highlight(NextItem(ev.key == kVkDown ? 1 : -1));
      return -2;
    case kVkReturn:
      return hover_ >= 0 ? Choose(hover_) : -2;
    case kVkRight:
      if (hover_ >= 0 && menu_.ItemAt(hover_).submenu && menu_.ItemAt(hover_).enabled) return Choose(hover_);
      return kMoveRight;
    case kVkLeft:
      return kMoveLeft;
    default:
      return -2;
  }
}

int32_t CMenuWindow::Run() {
  CConsole& c = *Console();
  Show();
  ToFront();
  // A press that opened it and is still held: where it is released decides.
  bool opening = c.ButtonDown();
  // Without an opener, a square of 7 by 7 pixels around the pointer takes its place, so that
  // letting go of the opening press almost where it began does not close the menu.
  if (QIsEmpty(opener_)) {
    const QPoint p = c.PointerLoc();
    opener_ = {p.x - 3, p.y - 3, p.x + 4, p.y + 4};
  }
  // Input queued before the menu opened must not choose or dismiss anything in it.
  c.FlushQueue();
  for (;;) {
    c.Poll();
    CEvent ev;
    while (c.TakeEvent(CEvent::kAllMask, ev)) {
      const bool inside = QContains(Location(), ev.where);
      int32_t answer = -2;
      // Off the items ItemAt answers -1, which clears the highlight, and the next Up or Down
      // starts from an end again.
      if (ev.kind == CEvent::kPointerMove) Highlight(ItemAt(ev.where));
      if (ev.kind == CEvent::kKeyDown) answer = HandleKey(ev);
      if (ev.kind == CEvent::kQuit) answer = 0;
      if (ev.kind == CEvent::kTerminate) {
        c.Post(ev);  // the menu closes, and the program still ends
        answer = 0;
      }
      // A press outside closes it; inside, the release chooses.
      if (ev.kind == CEvent::kButtonDown && !inside) answer = 0;
      if (ev.kind == CEvent::kButtonUp) {
        if (inside)
          answer = Choose(ItemAt(ev.where));
        else if (!(opening && QContains(opener_, ev.where)))
          answer = 0;  // dragged off and released elsewhere
        // Only the first release can belong to the opening press; from then on the opener gives no
        // protection.
        opening = false;
      }
      if (answer != -2) return answer;
    }
    // A script that has run out of input dismisses the menu rather than waiting for ever.
    if (c.Backend().InputExhausted() && c.QueuedEvents() == 0) return 0;
    c.Update();
    c.Backend().Idle(10);
  }
}
