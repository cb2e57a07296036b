/*
 * Runs popup menus, each in a nested event loop, until an item is chosen or the menu is dismissed.
 * Track lays the rows out, opens the canvas and then handles events and one hover pass per tick. A
 * submenu is a further Track call made from inside ChooseAt, so the innermost loop serves every
 * open popup through the shared Cascade while its parents wait. Closing only marks popups and
 * frees their slots; the loops then unwind one by one, handing the chosen id and its popup back
 * through OpenSubmenu.
 */
#include "app/widgets/CPopupMenuWindow.h"

#include <algorithm>
#include <cstdlib>

#include "quorl/CConsole.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CRunLoop.h"
#include "quorl/QuorlClock.h"

namespace {
// Drawn on all four sides, so the window is 2 pixels wider and higher than its rows.
constexpr int32_t kBorder = 1;
// Between an item's caption and its shortcut, which a tab parts in the item's text.
constexpr int32_t kShortcutGap = 16;
// Indexes into colors_, in the order the constructor fills it.
enum { kText = 0, kGreyText, kHighText, kBackground, kHighlight };

CConsole* TheConsole() { return CConsole::Console(); }
}  // namespace

// The popup's canvas draws the rows itself, so that an update of the console (a full one first of
// all) shows them rather than the bare background.
class CPopupMenuWindow::Window : public CCanvas {
 public:
  Window(CPopupMenuWindow& popup, const QRect& desktop, CConsole* console)
      : CCanvas("popup menu", desktop, console), popup_(popup) {}
  CPopupMenuWindow& Popup() const { return popup_; }

 protected:
  void Draw(const QRect& area) override {
    CCanvas::Draw(area);
    popup_.DrawAll();
  }

 private:
  CPopupMenuWindow& popup_;
};

CPopupMenuWindow::CPopupMenuWindow() {
  style_.size = 13;
  style_.align = CFoStyle::kLeft;
  colors_[kText] = 0xFF1E2328u;
  colors_[kGreyText] = 0xFF98A0A8u;
  colors_[kHighText] = 0xFFFFFFFFu;
  colors_[kBackground] = 0xFFF7F8FAu;
  colors_[kHighlight] = 0xFF3D6FB0u;
  // Measured after the style is set, with a sample that has both a tall letter and a descender.
  textHeight_ = std::max(style_.Bounds("Ag").Height(), style_.size);
  valid_ = true;
}

CPopupMenuWindow::~CPopupMenuWindow() {
  Register(false);
  RemoveAllItems();
  valid_ = false;
}

// Ids must be positive because Track reports 0 for "nothing chosen". Null text makes a separator.
// Duplicate ids are accepted, but FindItem returns the first match. The submenu pointer is only
// borrowed: neither RemoveAllItems nor the destructor deletes it.
bool CPopupMenuWindow::AddItem(int32_t id, const char* text, bool check, bool greyed,
                               CPopupMenuWindow* submenu) {
  if (!valid_ || id <= 0) return false;
  Item item;
  item.id = id;
  item.separator = !text;
  if (text) item.text = text;
  item.check = check, item.greyed = greyed, item.submenu = submenu;
  items_.push_back(std::move(item));
  return true;
}

void CPopupMenuWindow::RemoveAllItems() {
  items_.clear();
  highlightedRow_ = 0;
}

CPopupMenuWindow::Item* CPopupMenuWindow::FindItem(int32_t id) {
  for (Item& it : items_)
    if (it.id == id) return &it;
  return nullptr;
}

// Refuses this popup itself and a submenu that one of the items already has. An item's earlier
// submenu is replaced.
bool CPopupMenuWindow::AttachSubmenu(int32_t id, CPopupMenuWindow* submenu) {
  if (!submenu || !submenu->IsValid() || submenu == this) return false;
  for (const Item& it : items_)
    if (it.submenu == submenu) return false;
  Item* item = FindItem(id);
  if (!item) return false;
  item->submenu = submenu;
  return true;
}

bool CPopupMenuWindow::CheckState(bool write, int32_t id, uint8_t& value) {
  Item* item = FindItem(id);
  if (!item) return false;
  if (write)
    item->check = value != 0;
  else
    value = item->check;
  return true;
}

bool CPopupMenuWindow::GreyState(bool write, int32_t id, uint8_t& value) {
  Item* item = FindItem(id);
  if (!item) return false;
  if (write)
    item->greyed = value != 0;
  else
    value = item->greyed;
  return true;
}

// Adding looks for the first empty slot and removing looks for this popup, so one loop does both.
// Submenus open after their parents and leave before them, which keeps the slots in opening order;
// SubmenuOpen and CloseAll depend on that.
bool CPopupMenuWindow::Register(bool add) {
  if (!cascade_) return false;
  CPopupMenuWindow* const find = add ? nullptr : this;
  for (auto& slot : cascade_->open)
    if (slot == find) {
      slot = add ? this : nullptr;
      return true;
    }
  return false;
}

int32_t CPopupMenuWindow::CascadeCount() const {
  if (!cascade_) return 0;
  return int32_t(
      std::count_if(cascade_->open.begin(), cascade_->open.end(), [](auto* p) { return p != nullptr; }));
}

int32_t CPopupMenuWindow::OpenCount(const CConsole& console) {
  int32_t count = 0;
  while (OpenPopup(console, count)) ++count;
  return count;
}

// Counts only the canvases that are popup windows, in the console's Z order, and gives null once
// the index runs past them.
CPopupMenuWindow* CPopupMenuWindow::OpenPopup(const CConsole& console, int32_t index) {
  for (CCanvas* canvas : console.ZOrder())
    if (auto* window = dynamic_cast<Window*>(canvas); window && index-- == 0) return &window->Popup();
  return nullptr;
}

// True when any slot after this popup's own is taken, so a submenu of a submenu counts too.
bool CPopupMenuWindow::SubmenuOpen() const {
  if (!cascade_) return false;
  bool seen = false;
  for (auto* p : cascade_->open) {
    if (p == this)
      seen = true;
    else if (seen && p)
      return true;
  }
  return false;
}

// Frees the slot at once but leaves the canvas alone: the popup's own Track is still on the stack,
// and it destroys the window when its loop sees closing_. The guard makes a second call harmless.
void CPopupMenuWindow::Close() {
  if (closing_) return;
  closing_ = true;
  Register(false);
}

void CPopupMenuWindow::CloseAll() {
  if (!cascade_) return;
  auto& open = cascade_->open;
  // Innermost first, so that submenus leave the cascade before their parents.
  for (int32_t i = kSlots - 1; i >= 0; --i)
    if (open[size_t(i)]) open[size_t(i)]->Close();
}

CPopupMenuWindow* CPopupMenuWindow::Track(QPoint desktop, int32_t& chosen, int32_t maxWidth, int32_t spacing,
                                          int32_t side, int32_t flashCount, bool* submenuChosen) {
  CConsole* console = TheConsole();
  // An empty menu can't run, and a null result tells the caller so; a dismissed menu returns a
  // popup with the id 0.
  if (!valid_ || !console || maxWidth < 0 || spacing < 0 || items_.empty()) return nullptr;
  side_ = side, spacing_ = spacing, flashCount_ = flashCount;
  rowHeight_ = std::max(textHeight_, kMinRowHeight) + spacing;
  chosenId_ = 0;
  // Stays this popup unless OpenSubmenu brings back a choice made deeper down.
  chosenFrom_ = this;
  inside_ = false, hoverStart_ = 0, hoverRow_ = 0, hoverRowStart_ = 0;
  submenuChosen_ = false, postedUp_ = false;
  openPoint_ = desktop;
  firstVisible_ = 0;
  highlightedRow_ = 0;
  for (Item& it : items_) it.highlighted = false;

  // A test answers for the user: the answer is the chosen id, and for an item with a submenu the
  // answer queued with it chooses there.
  int32_t answer = 0;
  // The answer is returned as it is, without a window or a loop, even if no item has that id.
  if (console->Backend().TakeScriptedAnswer(answer)) {
    CPopupMenuWindow* from = this;
    int32_t inner = 0;
    if (Item* item = FindItem(answer);
        item && item->submenu && console->Backend().TakeScriptedSubmenuAnswer(inner)) {
      from = item->submenu;
      answer = inner;
    }
    chosen = answer;
    if (submenuChosen) *submenuChosen = from != this;
    return from;
  }

  int32_t widest = 0;
  for (const Item& it : items_) {
    const size_t tab = it.text.find('\t');
    const int32_t wide = tab == std::string::npos
                             ? style_.Bounds(it.text).Width()
                             : style_.Bounds(it.text.substr(0, tab)).Width() + kShortcutGap +
                                   style_.Bounds(it.text.substr(tab + 1)).Width();
    widest = std::max(widest, wide);
  }
  // A square of one row height is kept on each side, for the check mark and the submenu arrow.
  // With a widest text of 100 and rows 20 high the width is 140, if maxWidth allows it.
  width_ = std::min(widest + 2 * rowHeight_, maxWidth);
  if (width_ <= 0) return nullptr;
  // The outermost popup keeps the cascade; a submenu is given its parent's.
  Cascade own;
  // OpenSubmenu sets cascade_ before it calls, so a null pointer here means that this call owns
  // the cascade. It lives on this stack frame, and no popup may keep a pointer to it after the
  // return.
  const bool outermost = !cascade_;
  if (outermost) cascade_ = &own;
  if (!Register(true)) {
    if (outermost) cascade_ = nullptr;
    return nullptr;
  }
  Cascade& cascade = *cascade_;
  closing_ = false;
  tracking_ = true;
  PlaceWindow();
  window_ = std::make_unique<Window>(*this, windowRect_, console);
  window_->SetBkColor(colors_[kBackground]);
  window_->Show();
  window_->ToFront();

  CRunLoop* loop = CRunLoop::Loop();
  uint32_t lastModifiers = console->Modifiers();
  while (!closing_) {
    console->Poll();
    CEvent ev;
    while (!closing_ && console->TakeEvent(CEvent::kAllMask, ev)) {
      lastModifiers = ev.modifiers;
      switch (ev.kind) {
        case CEvent::kButtonDown: {
          cascade.dragging = true;
          bool onPopup = false;
          for (auto* p : cascade.open)
            if (p && p->window_ && QContains(p->windowRect_, ev.where)) onPopup = true;
          if (!onPopup) CloseAll();  // a click elsewhere
          break;
        }
        case CEvent::kButtonUp:
          // Searched from the innermost popup outwards, since a submenu overlaps its parent and
          // must get the release first.
          for (int32_t i = kSlots - 1; i >= 0; --i)
            if (CPopupMenuWindow* p = cascade.open[size_t(i)]; p && QContains(p->windowRect_, ev.where)) {
              p->ChooseAt(ev.where);
              break;
            }
          break;
        case CEvent::kKeyDown:
          if (ev.key == kVkReturn)
            ChooseAt(console->PointerLoc());
          else if (ev.key == kVkEscape || ev.key == kVkMenu || (ev.modifiers & kModOption))
            CloseAll();
          break;
        case CEvent::kQuit:
          // Closes the cascade before telling the client, so that every nested loop ends once the
          // handler returns.
          CloseAll();
          if (loop) loop->GetClient()->HandleQuit();
          break;
        case CEvent::kTerminate:
          CloseAll();
          if (loop) loop->GetClient()->HandleTerminate();
          break;
        default:
          break;
      }
    }
    if (closing_) break;
    // One timer tick: every open popup follows the pointer, parents first.
    const QPoint at = console->PointerLoc();
    const bool down = console->ButtonDown();
    // Parents are included even though their own loops are blocked. That is how resting on a
    // parent row can close the submenu whose loop is running here.
    for (auto* p : cascade.open)
      if (p && !p->closing_) p->HoverUpdate(at, down, lastModifiers);
    // A rest on a submenu row is treated as a release there. ChooseAt doesn't return until that
    // submenu has closed.
    if (postedUp_ && !closing_) {
      postedUp_ = false;
      ChooseAt(at);
    }
    console->Update();
    if (console->Backend().InputExhausted() && console->Backend().IsHeadless() &&
        console->QueuedEvents() == 0 && !down) {
      CloseAll();  // a finished script can give no more input
      break;
    }
    console->Backend().Idle(1);
  }
  // Close has normally freed the slot already, and then this finds nothing and does no harm.
  Register(false);
  window_.reset();
  tracking_ = false;
  closing_ = false;
  // CascadeCount reads cascade_, so this has to come before the pointer is cleared.
  if (CascadeCount() == 0) cascade.dragging = false;
  if (outermost) cascade_ = nullptr;
  chosen = chosenId_;
  if (submenuChosen) *submenuChosen = submenuChosen_;
  return chosenFrom_;
}

// Fits the popup to the screen and may change side_, which OpenSubmenu passes on, so that later
// submenus open in the direction that had room.
void CPopupMenuWindow::PlaceWindow() {
  CConsole* console = TheConsole();
  const int32_t screenW = console ? console->Width() : 640;
  const int32_t screenH = console ? console->Height() : 480;
  // On a screen 480 high with rows of 20, (480 - 2) / 20 gives 23 rows. The floor of 1 keeps a
  // very low screen from showing none.
  const int32_t rowsFit = std::max(1, (screenH - 2 * kBorder) / rowHeight_);
  visibleRows_ = std::min(rowsFit, Count());
  const int32_t w = width_ + 2 * kBorder;
  const int32_t h = visibleRows_ * rowHeight_ + 2 * kBorder;
  int32_t left = side_ == kLeft ? openPoint_.x - w : side_ == kCentred ? openPoint_.x - w / 2 : openPoint_.x;
  int32_t top = openPoint_.y;
  if (top + h > screenH) top = screenH - h;
  if (top < 0) top = 0;
  if (left < 0) left = 0, side_ = kRight;
  if (left + w > screenW) left = screenW - w, side_ = kLeft;
  // A list that has to scroll ignores the opening height and is centred. In the example above, 30
  // items make a window 462 high with its top at 9.
  if (firstVisible_ != 0 || firstVisible_ + visibleRows_ != Count()) top = (screenH - h) / 2;
  windowRect_ = {left, top, left + w, top + h};
}

// Rows count from 1, so 0 can mean "none". With rows of 20, a y of 45 inside the border is row 3.
// Beside the rows the result is `outside`; above or below them it is 0, or the nearest visible row
// when `clamp` is set.
int32_t CPopupMenuWindow::RowAt(QPoint desktop, int32_t outside, bool clamp) const {
  const int32_t x = desktop.x - windowRect_.left - kBorder;
  const int32_t y = desktop.y - windowRect_.top - kBorder;
  if (x < 0 || x >= width_) return outside;
  if (y <= 0) return clamp ? 1 : 0;
  if (y >= visibleRows_ * rowHeight_) return clamp ? visibleRows_ : 0;
  return std::clamp(y / rowHeight_ + 1, 1, visibleRows_);
}

// Rows are positions on the screen, so the same row gives another item after scrolling: with
// firstVisible_ at 5, row 1 is item 5.
CPopupMenuWindow::Item* CPopupMenuWindow::ItemAtRow(int32_t row) {
  const int32_t index = firstVisible_ + row - 1;
  return row > 0 && index < Count() ? &items_[size_t(index)] : nullptr;
}

// Watches how long the pointer rests. hoverStart_ times the stay in this popup and hoverRowStart_
// the stay on one row; leaving the popup clears both, so a return starts afresh.
void CPopupMenuWindow::HoverTrack(QPoint p, bool buttonDown) {
  Cascade& cascade = *cascade_;
  // Movement of up to 5 pixels is not yet a drag. From an opening point at x 100, 105 doesn't
  // count and 106 does.
  if (!cascade.dragging && buttonDown &&
      (std::abs(p.x - openPoint_.x) > 5 || std::abs(p.y - openPoint_.y) > 5))
    cascade.dragging = true;
  const uint32_t now = QuorlClock::Milliseconds();
  if (!QContains(windowRect_, p)) {
    inside_ = false, hoverStart_ = 0, hoverRow_ = 0;
    bool overPopup = false;
    for (auto* q : cascade.open)
      if (q && QContains(q->windowRect_, p)) overPopup = true;
    if (!overPopup && !buttonDown && cascade.dragging) {  // a drag released elsewhere
      CloseAll();
      cascade.dragging = false;
    }
    return;
  }
  if (!inside_) inside_ = true, hoverStart_ = now;
  const int32_t row = RowAt(p, 0, false);
  Item* item = ItemAtRow(row);
  // The unsigned difference stays right when the millisecond counter wraps round.
  const bool sameRowLong = row != 0 && row == hoverRow_ && now - hoverRowStart_ > kHoverMs;
  if (now - hoverStart_ > kHoverMs && SubmenuOpen()) {
    // Back on the parent: resting on a row without an open submenu closes the submenu.
    if (sameRowLong && !(item && item->submenu && item->submenu->tracking_)) {
      bool after = false;
      for (int32_t i = kSlots - 1; i >= 0; --i) {
        CPopupMenuWindow* open = cascade.open[size_t(i)];
        // Slots after this popup's own hold its submenus, so the walk from the end stops here and
        // leaves this popup and its parents open.
        if (open == this) break;
        if (open) open->Close(), after = true;
      }
      (void)after;
      inside_ = false, hoverRow_ = 0;
      return;
    }
  } else if (sameRowLong && item && item->submenu && !item->greyed) {
    // Only leaves a request. Track acts on it after every popup has had its hover pass, so the
    // submenu's loop doesn't start in the middle of that pass.
    postedUp_ = true;
    inside_ = false, hoverRow_ = 0;
    return;
  }
  if (row != hoverRow_) hoverRow_ = row, hoverRowStart_ = now;
}

void CPopupMenuWindow::HoverUpdate(QPoint p, bool buttonDown, uint32_t modifiers) {
  HoverTrack(p, buttonDown);
  // While a submenu is open the highlight stays on the row that leads to it, and this popup
  // doesn't scroll.
  if (closing_ || SubmenuOpen()) return;
  const int32_t step = (modifiers & kModShift) ? 10 : (modifiers & kModControl) ? 5 : 1;
  // Clamped, so a pointer on the top or bottom border still counts as the first or last row and
  // keeps a long list scrolling.
  const int32_t row = RowAt(p, 0, true);
  const bool inside = QContains(windowRect_, p);
  const bool scrollRow = IsUpScrollRow(row) || IsDownScrollRow(row);
  // The highlight must go before any scrolling. Highlight finds the item through firstVisible_,
  // and after a scroll it would clear the flag of a different item.
  if (highlightedRow_ != 0 && (scrollRow || row != highlightedRow_ || !inside)) Highlight(0);
  if (row == 0 || !inside) return;
  if (IsUpScrollRow(row))
    Scroll(-step);
  else if (IsDownScrollRow(row))
    Scroll(step);
  else if (row != highlightedRow_)
    Highlight(row);
}

// Row 0 only takes the highlight away. A separator gets none, which leaves highlightedRow_ at 0.
void CPopupMenuWindow::Highlight(int32_t row) {
  if (highlightedRow_ != 0) {
    const int32_t old = highlightedRow_;
    if (Item* it = ItemAtRow(old)) it->highlighted = false;
    highlightedRow_ = 0;
    DrawRow(old);
  }
  if (row == 0) return;
  Item* it = ItemAtRow(row);
  if (!it || it->separator) return;
  it->highlighted = true;
  highlightedRow_ = row;
  DrawRow(row);
}

// Acts on a release, Enter or a finished hover. Scroll rows, separators, greyed items and points
// off the rows are ignored, and the menu stays open.
void CPopupMenuWindow::ChooseAt(QPoint p) {
  if (SubmenuOpen()) return;
  const int32_t row = RowAt(p, 0, false);
  if (row == 0 || IsUpScrollRow(row) || IsDownScrollRow(row)) return;
  Item* item = ItemAtRow(row);
  if (!item) return;
  if (!item->submenu) {
    if (item->greyed || item->separator) return;
    // Each round blocks for 150 ms, so a flash count of 3 delays the choice by 450 ms.
    for (int32_t n = 0; n < flashCount_; ++n) {
      Highlight(0);
      QuorlClock::SleepMilliseconds(75);
      Highlight(row);
      QuorlClock::SleepMilliseconds(75);
    }
    if (flashCount_ > 0) Highlight(0);
    chosenId_ = item->id;
    cascade_->dragging = false;
    CloseAll();
    return;
  }
  if (!item->greyed) submenuChosen_ = OpenSubmenu(row, item->submenu);
}

bool CPopupMenuWindow::OpenSubmenu(int32_t row, CPopupMenuWindow* submenu) {
  if (!submenu || !submenu->IsValid()) return false;
  // Overlaps this popup by 5 pixels, so the pointer can cross without leaving both. With left at
  // 100 and a width of 150, a submenu to the right opens at x 246.
  const int32_t x = windowRect_.left + kBorder + (side_ != kLeft ? width_ - 5 : 5);
  // The border is taken off again so that the submenu's first row lines up with this one.
  const int32_t y = windowRect_.top + kBorder + (row - 1) * rowHeight_ - kBorder;
  int32_t id = 0;
  // Lends the cascade for this one call only. Clearing it afterwards matters because a leftover
  // pointer would make a later Track of the submenu use a cascade that no longer exists.
  submenu->cascade_ = cascade_;
  CPopupMenuWindow* from = submenu->Track({x, y}, id, 1000, spacing_, side_, flashCount_, nullptr);
  submenu->cascade_ = nullptr;
  // An id of 0 means the submenu was closed without a choice. This popup then keeps its own result
  // and goes on tracking, unless it was closed as well.
  if (!from || id == 0) return false;
  chosenFrom_ = from;
  chosenId_ = id;
  return true;
}

void CPopupMenuWindow::Scroll(int32_t delta) {
  const int32_t old = firstVisible_;
  // The last start is Count() less the visible rows: 30 items with 23 shown stop at 7. A list that
  // fits stays at 0.
  firstVisible_ = std::clamp(firstVisible_ + delta, 0, std::max(0, Count() - visibleRows_));
  if (firstVisible_ != old) DrawAll();
}

void CPopupMenuWindow::DrawAll() {
  // There is a canvas only while Track runs.
  if (!window_) return;
  CImage& picture = window_->Destination();
  CDeviceContext dc(&picture);
  dc.FrameRect(window_->Local(), CDeviceContext::Brush::Solid(0xFF7A848Eu));
  for (int32_t row = 1; row <= visibleRows_; ++row) DrawRow(row);
}

// Redraws one row from its background up, so it needs no earlier erasing. A scroll row shows a
// triangle in place of its item, which becomes visible once the list moves.
void CPopupMenuWindow::DrawRow(int32_t row) {
  if (!window_ || row < 1 || row > visibleRows_) return;
  CImage& picture = window_->Destination();
  CDeviceContext dc(&picture);
  const QRect r{kBorder, kBorder + (row - 1) * rowHeight_, kBorder + width_, kBorder + row * rowHeight_};
  const Item* it = ItemAtRow(row);
  const bool high = it && it->highlighted && !it->separator;
  const uint32_t text = !it                             ? colors_[kText]
                        : (it->greyed || it->separator) ? colors_[kGreyText]
                        : high                          ? colors_[kHighText]
                                                        : colors_[kText];
  dc.FillRect(r, CDeviceContext::Brush::Solid(high ? colors_[kHighlight] : colors_[kBackground]));
  const int32_t cy = (r.top + r.bottom) / 2;
  auto triangle = [&](QPoint a, QPoint b, QPoint c) {
    // Filled by horizontal spans between the edges.
    const int32_t top = std::min({a.y, b.y, c.y}), bottom = std::max({a.y, b.y, c.y});
    for (int32_t y = top; y <= bottom; ++y) {
      int32_t lo = 1 << 30, hi = -(1 << 30);
      const QPoint v[3] = {a, b, c};
      for (int k = 0; k < 3; ++k) {
        const QPoint p = v[k], q = v[(k + 1) % 3];
        // An edge that doesn't reach this scan line adds nothing. The flat edge is handled apart
        // because the interpolation would divide by zero.
        if ((y < std::min(p.y, q.y)) || (y > std::max(p.y, q.y))) continue;
        if (p.y == q.y)
          lo = std::min({lo, p.x, q.x}), hi = std::max({hi, p.x, q.x});
        else {
          // For the upward triangle, one line below the tip gives x from cx - 1 to cx + 1, so 3
          // pixels are set.
          const int32_t x = p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y);
          lo = std::min(lo, x), hi = std::max(hi, x);
        }
      }
      for (int32_t x = lo; x <= hi; ++x) dc.SetPixel(x, y, text);
    }
  };
  const int32_t cx = (r.left + r.right) / 2;
  if (IsUpScrollRow(row)) {
    triangle({cx, cy - 2}, {cx - 3, cy + 1}, {cx + 3, cy + 1});
  } else if (IsDownScrollRow(row)) {
    triangle({cx, cy + 2}, {cx - 3, cy - 1}, {cx + 3, cy - 1});
  } else if (it) {
    const QRect check{r.left, r.top, r.left + rowHeight_, r.bottom};
    const QRect arrow{r.right - rowHeight_, r.top, r.right, r.bottom};
    const QRect caption{check.right, r.top, arrow.left, r.bottom};
    if (it->submenu) {
      const int32_t ax = (arrow.left + arrow.right) / 2;
      triangle({ax + 2, cy}, {ax - 1, cy - 3}, {ax - 1, cy + 3});
    }
    if (it->separator) {
      dc.FillRect({r.left, cy - 1, r.right, cy}, CDeviceContext::Brush::Solid(colors_[kGreyText]));
      dc.FillRect({r.left, cy, r.right, cy + 1}, CDeviceContext::Brush::Solid(0xFFFFFFFFu));
    } else {
      if (it->check) {
        const int32_t x = (check.left + check.right) / 2;
        dc.SetPen(text);
        const int32_t lines[6][4] = {{x - 2, cy + 1, x + 4, cy - 5}, {x - 1, cy + 2, x + 4, cy - 3},
                                     {x - 1, cy + 1, x + 4, cy - 4}, {x, cy, x - 3, cy},
                                     {x - 2, cy - 1, x - 3, cy - 1}, {x - 3, cy, x - 3, cy - 3}};
        for (const auto& l : lines) dc.MoveTo(l[0], l[1]), dc.LineTo(l[2], l[3]);
      }
      // A copy takes the row's colour, so the shared style that Track measures with stays
      // unchanged.
      CFoStyle s = style_;
      s.color = text;
      // The shortcut after a tab stands at the row's right, as in the menu bar's menus.
      const size_t tab = it->text.find('\t');
      s.Draw(picture, it->text.substr(0, tab), caption, caption);
      if (tab != std::string::npos) {
        const std::string shortcut = it->text.substr(tab + 1);
        const QRect right{caption.right - s.Bounds(shortcut).Width(), caption.top, caption.right,
                          caption.bottom};
        s.Draw(picture, shortcut, right, caption);
      }
    }
  }
  window_->Drawn(r);
}
