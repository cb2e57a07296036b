/*
 * Lets the user edit text in a rectangle of a parent canvas. Keys come in through RouteKey and
 * HandleKey, presses through HandlePress; both change the text or the pair anchor_ and caret_,
 * then scroll and invalidate, and DrawControls paints the result later. A registry shared by all
 * controls records which ones exist and which has the focus on each console. PlaceOf turns a text
 * position into a place and PosAt a point into a position, both with LineStart, LineEnd and
 * LineOffsetX. Hooks and polling can delete a control midway, so IsLive is asked before going on.
 */
#include "quorl/CEditControl.h"

#include <algorithm>
#include <vector>

#include "quorl/CCanvas.h"
#include "quorl/CConsole.h"
#include "quorl/CFontEngine.h"
#include "quorl/CodePageTables.h"

namespace {
// Holds plain pointers and owns no control: the constructor adds a control and the destructor
// takes it out of both lists. SetFocus keeps at most one focus entry for a console.
struct Registry {
  std::vector<CEditControl*> live;  // in creation order
  std::vector<std::pair<const CConsole*, CEditControl*>> focus;
  uint64_t nextSerial = 1;
};
// Built at the first call, so a control constructed during static initialisation finds it ready.
Registry& Controls() {
  static Registry r;
  return r;
}

constexpr uint32_t kBackground = 0xFFFFFFFFu;
constexpr uint32_t kDisabledBackground = 0xFFF0F0F0u;
constexpr uint32_t kDisabledText = 0xFF808080u;
constexpr uint32_t kSelection = 0xFF3370D0u;
constexpr int32_t kMargin = 2;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The clipboard carries UTF-8; the control holds the Windows character set. Characters the set
// lacks become '?'.
std::string WindowsToUtf8(std::string_view text) {
  std::string out;
  for (char ch : text) {
    const auto c = uint8_t(ch);
    char32_t u = c;
    // Only 0x80 to 0x9F need the table, where a zero entry means no character; the other bytes
    // equal their code points.
    if (c >= 0x80 && c < 0xA0) u = kWindows80To9F[c - 0x80] ? kWindows80To9F[c - 0x80] : U'?';
    if (u < 0x80) {
      out += char(u);
    } else if (u < 0x800) {
      // 0xE9 becomes the two bytes C3 A9.
      out += char(0xC0 | (u >> 6)), out += char(0x80 | (u & 0x3F));
    } else {
      out += char(0xE0 | (u >> 12)), out += char(0x80 | ((u >> 6) & 0x3F)), out += char(0x80 | (u & 0x3F));
    }
  }
  return out;
}

std::string Utf8ToWindows(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = uint8_t(text[i]);
    char32_t u = 0;
    size_t n = 1;
    if (c < 0x80) {
      u = c;
    } else if (c >= 0xC2 && c < 0xE0 && i + 1 < text.size()) {
      // C3 A9 gives (3 << 6) | 0x29 = 0xE9.
      u = ((c & 0x1Fu) << 6) | (uint8_t(text[i + 1]) & 0x3Fu), n = 2;
    } else if (c >= 0xE0 && c < 0xF0 && i + 2 < text.size()) {
      u = ((c & 0x0Fu) << 12) | ((uint8_t(text[i + 1]) & 0x3Fu) << 6) | (uint8_t(text[i + 2]) & 0x3Fu), n = 3;
    } else {
      // A four-byte sequence is skipped whole and leaves a single '?'; a stray or cut-off byte is
      // skipped alone, so the loop always moves on.
      n = c >= 0xF0 && i + 3 < text.size() ? 4 : 1;
      u = U'?';
    }
    i += n;
    // Code points 0x80 to 0x9F are not copied straight, because those byte values stand for the
    // table's characters.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      out += char(u);
      continue;
    }
    char w = '?';
    for (int k = 0; k < 32; ++k)
      if (kWindows80To9F[k] == u) w = char(0x80 + k);
    out += w;
  }
  return out;
}
}  // namespace

CEditControl::CEditControl(CCanvas* parent, const QRect& rect, uint32_t style)
    : parent_(parent), rect_(rect), style_(style) {
  Registry& r = Controls();
  // Serials are not handed out twice, which tells a new control from a deleted one that had the
  // same address.
  serial_ = r.nextSerial++;
  r.live.push_back(this);
  font_.size = 13;
  font_.align = Alignment();
  Invalidate();
}

CEditControl::~CEditControl() {
  Invalidate();
  Registry& r = Controls();
  r.live.erase(std::remove(r.live.begin(), r.live.end(), this), r.live.end());
  r.focus.erase(
      std::remove_if(r.focus.begin(), r.focus.end(), [this](const auto& f) { return f.second == this; }),
      r.focus.end());
}

// The pointer passed in is compared but not followed, so it may point to a deleted control. The
// serial is read from the registry's own entry, and it must match too, since a new control can
// take over the address.
bool CEditControl::IsLive(const CEditControl* control, uint64_t serial) {
  const Registry& r = Controls();
  return std::any_of(r.live.begin(), r.live.end(),
                     [&](const CEditControl* c) { return c == control && c->serial_ == serial; });
}

CConsole* CEditControl::Console() const { return parent_ ? parent_->Console() : nullptr; }

void CEditControl::SetRect(const QRect& rect) {
  // Invalidated before and after the change, so both the old place and the new one are painted
  // again.
  Invalidate();
  rect_ = rect;
  ScrollToCaret();
  Invalidate();
}

void CEditControl::SetText(std::string_view text) {
  // A negative limit counts as zero, and text beyond the limit is cut off without notice.
  text_.assign(text.substr(0, size_t(std::max(limit_, 0))));
  anchor_ = caret_ = 0;
  // The undo snapshot belongs to the text just replaced.
  canUndo_ = false;
  scroll_ = {};
  ScrollToCaret();
  Invalidate();
}

// A negative or too large end means the end of the text, and a negative start selects nothing.
// With five characters, (0, -1) selects all and (-1, 3) only puts the caret at 3. The caret stands
// at end; start may lie behind it, since GetSel puts the two in order.
void CEditControl::SetSel(int32_t start, int32_t end) {
  const int32_t n = TextLength();
  if (end < 0 || end > n) end = n;
  caret_ = end;
  anchor_ = start < 0 ? caret_ : std::min(start, n);
  ScrollToCaret();
  Invalidate();
}

void CEditControl::GetSel(int32_t& start, int32_t& end) const {
  start = std::min(anchor_, caret_);
  end = std::max(anchor_, caret_);
}

// Records no undo step itself: Paste and Character call Remember first. The caret ends behind the
// inserted text with nothing selected.
void CEditControl::ReplaceSel(std::string_view text) {
  int32_t from, to;
  GetSel(from, to);
  // Only what fits the limit goes in.
  const int32_t room = std::max(0, limit_ - (TextLength() - (to - from)));
  // The selection's own length counts as free: a limit of 10, 8 characters and 3 of them selected
  // leave room for 5.
  text = text.substr(0, size_t(room));
  text_.replace(size_t(from), size_t(to - from), text);
  anchor_ = caret_ = from + int32_t(text.size());
  ScrollToCaret();
  Invalidate();
}

int32_t CEditControl::Alignment() const {
  if (style_ & kAlignCentre) return CFoStyle::kCentre;
  if (style_ & kAlignRight) return CFoStyle::kRight;
  return CFoStyle::kLeft;
}

void CEditControl::SetAlignment(int32_t alignment) {
  // Both flags are cleared first, because Alignment tests the centre flag before the right one and
  // a leftover would win.
  style_ &= ~(kAlignCentre | kAlignRight);
  if (alignment == CFoStyle::kCentre) style_ |= kAlignCentre;
  if (alignment == CFoStyle::kRight) style_ |= kAlignRight;
  font_.align = Alignment();
  scroll_ = {};
  ScrollToCaret();
  Invalidate();
}

void CEditControl::SetFont(const CFoStyle& font) {
  font_ = font;
  // The style flags decide the alignment, so the one that comes with the font is overwritten.
  font_.align = Alignment();
  Invalidate();
}

void CEditControl::Enable(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  Invalidate();
}

void CEditControl::Show(bool on) {
  if (shown_ == on) return;
  Invalidate();
  shown_ = on;
  Invalidate();
}

bool CEditControl::TakesInput() const { return shown_ && enabled_ && parent_ && parent_->Visible(); }

// Answers the control that had the focus on this console, which may be this one, or null when none
// had it.
CEditControl* CEditControl::SetFocus() {
  Registry& r = Controls();
  const CConsole* console = Console();
  for (auto& f : r.focus) {
    if (f.first != console) continue;
    CEditControl* old = f.second;
    f.second = this;
    if (old != this) {
      // The field let go shows its start again; the one taking the focus keeps what it shows, so
      // that a press lands on the character under the pointer.
      old->ScrollToCaret();
      old->Invalidate();
      Invalidate();
    }
    return old;
  }
  r.focus.emplace_back(console, this);
  Invalidate();
  return nullptr;
}

void CEditControl::KillFocus() {
  Registry& r = Controls();
  const size_t before = r.focus.size();
  r.focus.erase(
      std::remove_if(r.focus.begin(), r.focus.end(), [this](const auto& f) { return f.second == this; }),
      r.focus.end());
  if (r.focus.size() == before) return;
  // Scrolled only after the entry is gone: ScrollToCaret asks HasFocus, and a single line without
  // the focus shows its start.
  ScrollToCaret();
  Invalidate();
}

bool CEditControl::HasFocus() const { return GetFocus(Console()) == this; }

CEditControl* CEditControl::GetFocus(const CConsole* console) {
  for (const auto& f : Controls().focus)
    if (f.first == console) return f.second;
  return nullptr;
}

// False means that no control used the key and the caller may offer it elsewhere; answer is
// written only when a control that takes input has the focus.
bool CEditControl::RouteKey(const CConsole* console, const CEvent& event, int32_t& answer) {
  CEditControl* focus = GetFocus(console);
  if (!focus || !focus->TakesInput()) return false;
  return focus->HandleKey(event, answer);
}

CEditControl* CEditControl::At(const CCanvas* canvas, QPoint local) {
  const Registry& r = Controls();
  // The newest control lies on top.
  for (auto it = r.live.rbegin(); it != r.live.rend(); ++it)
    if ((*it)->parent_ == canvas && (*it)->TakesInput() && QContains((*it)->rect_, local)) return *it;
  return nullptr;
}

void CEditControl::DrawControls(const CCanvas* canvas, CImage& dest, const QRect& area) {
  // Creation order paints newer controls over older ones, which agrees with At searching from the
  // newest.
  for (const CEditControl* c : Controls().live)
    if (c->parent_ == canvas && c->shown_) c->Draw(dest, area);
}

// Runs one message through the hook, the control and the hook again. BeforeKey can swallow the
// message by answering true. A nonzero AfterKey replaces the answer and makes the key count as
// used.
bool CEditControl::RunPhase(const Key& key, int32_t& answer) {
  const uint64_t serial = serial_;
  if (hook_ && hook_->BeforeKey(*this, key, answer)) return true;
  // BeforeKey may have deleted this control. The key then counts as used, and no member may be
  // touched any more.
  if (!IsLive(this, serial)) return true;
  const bool used = key.message == kKeyDownMessage ? KeyDown(key) : Character(key);
  if (!hook_) return used;
  const int32_t after = hook_->AfterKey(*this, key, used);
  if (after != 0) answer = after;
  return used || after != 0;
}

// One event can carry both a key and a character, so it runs up to two phases: the key code moves,
// deletes or runs a command, and the character types. The event is taken if either phase used it.
bool CEditControl::HandleKey(const CEvent& event, int32_t& answer) {
  answer = 0;
  // Copied to the stack, because the member cannot be read once the control is deleted.
  const uint64_t serial = serial_;
  const CConsole* console = Console();
  bool taken = RunPhase({kKeyDownMessage, event.key, event.modifiers, &event}, answer);
  // The hook may have moved the focus, hidden or deleted the control: the character then goes
  // nowhere, as it would to a window that lost the focus.
  if (!IsLive(this, serial)) return true;
  if (event.character != 0 && GetFocus(console) == this && TakesInput())
    taken |= RunPhase({kCharMessage, int32_t(event.character), event.modifiers, &event}, answer);
  return taken;
}

// There is a single snapshot, so each edit that calls this replaces the one before.
void CEditControl::Remember() {
  undoText_ = text_;
  undoAnchor_ = anchor_, undoCaret_ = caret_;
  canUndo_ = true;
}

bool CEditControl::Undo() {
  if (!canUndo_) return false;
  // Swapping leaves the undone state in the snapshot, so a second Undo brings it back.
  std::swap(text_, undoText_);
  std::swap(anchor_, undoAnchor_);
  std::swap(caret_, undoCaret_);
  ScrollToCaret();
  Invalidate();
  return true;
}

// With extend the anchor stays and the selection grows or shrinks from it; without it the
// selection collapses onto the caret.
void CEditControl::MoveCaret(int32_t to, bool extend) {
  caret_ = std::clamp(to, 0, TextLength());
  if (!extend) anchor_ = caret_;
  ScrollToCaret();
  Invalidate();
}

bool CEditControl::DeleteRange(int32_t from, int32_t to) {
  // An empty range returns before Remember, so Backspace at the start of the text does not use up
  // the undo step.
  if (from >= to) return false;
  Remember();
  text_.erase(size_t(from), size_t(to - from));
  anchor_ = caret_ = from;
  ScrollToCaret();
  Invalidate();
  return true;
}

bool CEditControl::Copy() {
  int32_t from, to;
  GetSel(from, to);
  CConsole* console = Console();
  if (from == to || !console) return false;
  // The result matters to the cut keys: they delete the selection only when the clipboard took it.
  return console->Backend().SetClipboardText(
      WindowsToUtf8(std::string_view(text_).substr(size_t(from), size_t(to - from))));
}

bool CEditControl::Paste() {
  CConsole* console = Console();
  std::string clip;
  if (!console || !console->Backend().ClipboardText(clip)) return false;
  std::string text = Utf8ToWindows(clip);
  // Without a line break find_first_of answers npos, and substr then keeps the whole text.
  if (!MultiLine()) text = text.substr(0, text.find_first_of("\r\n"));  // one line keeps its first
  Remember();
  ReplaceSel(text);
  return true;
}

// Caret steps keep a line break ("\r\n") whole.
int32_t CEditControl::PrevPos(int32_t pos) const {
  if (pos <= 0) return 0;
  // In "a\r\nb" position 3 steps back to 1, and NextPos(1) goes forward to 3.
  if (pos >= 2 && text_[size_t(pos - 1)] == '\n' && text_[size_t(pos - 2)] == '\r') return pos - 2;
  return pos - 1;
}

int32_t CEditControl::NextPos(int32_t pos) const {
  const int32_t n = TextLength();
  if (pos >= n) return n;
  if (pos + 1 < n && text_[size_t(pos)] == '\r' && text_[size_t(pos + 1)] == '\n') return pos + 2;
  return pos + 1;
}

// Skips the spaces before the position and then the word before them: in "ab  cd" it goes from 4
// to 0, while WordRight goes from 0 to 4.
int32_t CEditControl::WordLeft(int32_t pos) const {
  while (pos > 0 && IsSpace(text_[size_t(pos - 1)])) --pos;
  while (pos > 0 && !IsSpace(text_[size_t(pos - 1)])) --pos;
  return pos;
}

int32_t CEditControl::WordRight(int32_t pos) const {
  const int32_t n = TextLength();
  while (pos < n && !IsSpace(text_[size_t(pos)])) ++pos;
  while (pos < n && IsSpace(text_[size_t(pos)])) ++pos;
  return pos;
}

// A line starts behind '\n' but ends before '\r' or '\n', so the break belongs to neither. In
// "ab\r\ncd" LineStart(5) is 4 and LineEnd(0) is 2. Without MultiLine the whole text is one line.
int32_t CEditControl::LineStart(int32_t pos) const {
  if (!MultiLine()) return 0;
  while (pos > 0 && text_[size_t(pos - 1)] != '\n') --pos;
  return pos;
}

int32_t CEditControl::LineEnd(int32_t pos) const {
  const int32_t n = TextLength();
  if (!MultiLine()) return n;
  while (pos < n && text_[size_t(pos)] != '\r' && text_[size_t(pos)] != '\n') ++pos;
  return pos;
}

// True means the key is used up, even when nothing changed, such as Left at the start of the text.
// False leaves it to others.
bool CEditControl::KeyDown(const Key& key) {
  const bool shift = key.modifiers & kModShift;
  const bool control = key.modifiers & (kModControl | kModCommand);
  int32_t from, to;
  GetSel(from, to);
  switch (key.code) {
    case kVkLeft:
      // A plain arrow first collapses the selection to its near edge without a further step.
      if (!shift && from != to) return MoveCaret(from, false), true;
      return MoveCaret(control ? WordLeft(caret_) : PrevPos(caret_), shift), true;
    case kVkRight:
      if (!shift && from != to) return MoveCaret(to, false), true;
      return MoveCaret(control ? WordRight(caret_) : NextPos(caret_), shift), true;
    case 36:  // Home
      return MoveCaret(control ? 0 : LineStart(caret_), shift), true;
    case 35:  // End
      return MoveCaret(control ? TextLength() : LineEnd(caret_), shift), true;
    case kVkUp:
    case kVkDown: {
      // A single line leaves Up and Down unused, so they can serve elsewhere.
      if (!MultiLine()) return false;
      const QPoint at = PlaceOf(caret_);
      const int32_t y = at.y + (key.code == kVkUp ? -LineHeight() : LineHeight());
      if (y < 0) return MoveCaret(0, shift), true;
      return MoveCaret(PosAt({at.x - scroll_.x, y + LineHeight() / 2 - scroll_.y}), shift), true;
    }
    case kVkDelete:
      if (shift) {  // cut
        if (Copy()) DeleteRange(from, to);
        return true;
      }
      if (from != to) return DeleteRange(from, to), true;
      return DeleteRange(caret_, NextPos(caret_)), true;
    case 45:  // Insert: Ctrl copies, Shift pastes
      if (control) return Copy(), true;
      if (shift) return Paste(), true;
      return false;
    default:
      break;
  }
  // Plain letters are left alone here; they arrive as text in the character phase.
  if (!control) return false;
  switch (key.code) {
    case 'A':
      // MoveCaret with extend leaves the anchor at 0, so the whole text becomes selected.
      anchor_ = 0;
      return MoveCaret(TextLength(), true), true;
    case 'C':
      return Copy(), true;
    case 'X':
      if (Copy()) DeleteRange(from, to);
      return true;
    case 'V':
      return Paste(), true;
    case 'Z':
      return Undo(), true;
    default:
      return false;
  }
}

// Takes Backspace and printable characters; Return and Tab are text only in a multi-line control,
// so otherwise they stay free for the caller. Other control codes and 127 are refused.
bool CEditControl::Character(const Key& key) {
  const int32_t c = key.code;
  int32_t from, to;
  GetSel(from, to);
  if (c == kVkBack) {
    if (from != to) return DeleteRange(from, to), true;
    // PrevPos makes Backspace remove a "\r\n" as one step.
    return DeleteRange(PrevPos(caret_), caret_), true;
  }
  std::string insert;
  if (c == kVkReturn && MultiLine())
    insert = "\r\n";
  else if (c == kVkTab && MultiLine())
    insert = "\t";
  else if ((c >= 32 && c < 127) || (c >= 128 && c <= 255))
    insert = std::string(1, char(c));
  else
    return false;
  // Each typed character takes a new snapshot, so Undo takes back only the last one.
  Remember();
  ReplaceSel(insert);
  return true;
}

// Takes the focus, sets the caret or selection from the click count, then follows the pointer in
// its own loop until the button is released or the backend has no more input.
void CEditControl::HandlePress(const CEvent& event) {
  if (!parent_) return;
  SetFocus();
  const QPoint local = parent_->QuorlDesktopToLocal(event.where);
  const int32_t at = PosAt(local);
  CConsole* console = Console();
  const int32_t slop = 4;
  // A third click arrives as a single one, so it is recognised by the double click before it:
  // within the double click time and at most 4 pixels away on each axis.
  const bool third = event.clicks == 1 && pairedClick_ && console &&
                     event.when - pairedWhen_ <= console->DoubleClickTime() &&
                     std::abs(event.where.x - pairedWhere_.x) <= slop &&
                     std::abs(event.where.y - pairedWhere_.y) <= slop;
  // Only a double click prepares a triple one, so the click after a triple starts afresh.
  pairedClick_ = event.clicks == 2;
  pairedWhen_ = event.when;
  pairedWhere_ = event.where;
  if (third) {
    // A triple click selects the whole text, as desktop fields do.
    anchor_ = 0;
    MoveCaret(TextLength(), true);
  } else if (event.clicks == 2) {
    // A double click selects the word under the pointer.
    int32_t a = at, b = at;
    while (a > 0 && !IsSpace(text_[size_t(a - 1)])) --a;
    while (b < TextLength() && !IsSpace(text_[size_t(b)])) ++b;
    // In "one two" a press at position 5 selects from 4 to 7. The anchor goes to the word's start,
    // so a drag afterwards extends from there.
    anchor_ = a;
    MoveCaret(b, true);
  } else {
    MoveCaret(at, event.modifiers & kModShift);
  }
  if (!console) return;
  const uint64_t serial = serial_;
  while (console->ButtonDown(event.button) && !console->Backend().InputExhausted()) {
    console->Poll();
    // Poll runs the poll hook, which may delete this control while the button is held.
    if (!IsLive(this, serial)) return;
    // The word or line a double or triple click took stays while the pointer rests where it pressed.
    const QPoint now = console->PointerLoc();
    if ((third || event.clicks == 2) && std::abs(now.x - event.where.x) <= slop &&
        std::abs(now.y - event.where.y) <= slop)
      continue;
    const int32_t to = PosAt(parent_->QuorlDesktopToLocal(now));
    if (to != caret_) {
      MoveCaret(to, true);
      // The main loop does not run during the drag, so the new selection has to be shown from
      // here.
      console->Update();
    }
  }
}

int32_t CEditControl::LineHeight() const {
  const QRect b = font_.Bounds("");
  // At least 1, because PosAt divides by it.
  return std::max(b.Height(), 1);
}

int32_t CEditControl::Width(int32_t from, int32_t to) const {
  if (to <= from) return 0;
  return font_.Bounds(std::string_view(text_).substr(size_t(from), size_t(to - from))).Width();
}

int32_t CEditControl::LineOffsetX(int32_t lineStart, int32_t lineEnd) const {
  const int32_t room = rect_.Width() - 2 * kMargin;
  const int32_t w = Width(lineStart, lineEnd);
  if (Alignment() == CFoStyle::kCentre) return kMargin + (room - w) / 2;
  if (Alignment() == CFoStyle::kRight) return kMargin + room - w;
  return kMargin;
}

// The place is relative to the control's corner and leaves scrolling out, so the caller subtracts
// scroll_. Several lines stack from the top; a single line is centred, so a height of 20 with a
// line height of 16 gives y = 2.
QPoint CEditControl::PlaceOf(int32_t pos) const {
  const int32_t start = LineStart(pos), end = LineEnd(pos);
  int32_t line = 0;
  for (int32_t i = 0; i < start; ++i)
    if (text_[size_t(i)] == '\n') ++line;
  int32_t y = line * LineHeight();
  if (!MultiLine()) y = (rect_.Height() - LineHeight()) / 2;
  return {LineOffsetX(start, end) + Width(start, pos), y};
}

int32_t CEditControl::PosAt(QPoint local) const {
  // Into the control's own unscrolled coordinates.
  const int32_t x = local.x - rect_.left + scroll_.x, y = local.y - rect_.top + scroll_.y;
  int32_t start = 0;
  if (MultiLine()) {
    int32_t line = y < 0 ? 0 : y / LineHeight();
    while (line > 0) {
      const int32_t end = LineEnd(start);
      // A point below the text stays on the last line.
      if (end >= TextLength()) break;
      start = NextPos(end);
      --line;
    }
  }
  const int32_t end = LineEnd(start);
  // The caret place nearest to x.
  const int32_t left = LineOffsetX(start, end);
  // With characters 8 wide and left at 2, x = 7 is 5 away from position 0 and 3 from position 1,
  // so 1 is chosen. On a tie the earlier position stays.
  int32_t best = start, bestDistance = std::abs(x - left);
  for (int32_t p = start + 1; p <= end; ++p) {
    const int32_t d = std::abs(x - (left + Width(start, p)));
    if (d < bestDistance) best = p, bestDistance = d;
  }
  return best;
}

void CEditControl::ScrollToCaret() {
  // A line wider than the control (a long number in a dialog's field) is read from its start
  // while nobody types in it or the whole of it stands selected, as a dialog shows a value;
  // otherwise the caret stays in sight.
  if (!MultiLine() &&
      (!HasFocus() || (std::min(anchor_, caret_) == 0 && std::max(anchor_, caret_) == TextLength()))) {
    // Negative scrolling brings back a start that alignment pushed out: an offset of -22 gives
    // -24, and the line then begins at the margin, 2.
    scroll_.x = std::min(0, LineOffsetX(0, TextLength()) - kMargin);
    return;
  }
  const QPoint at = PlaceOf(caret_);
  const int32_t room = rect_.Width() - 2 * kMargin;
  const int32_t x = at.x - kMargin;
  // Scrolls just far enough: a caret at x = 130 with a room of 96 gives 34.
  if (x - scroll_.x > room) scroll_.x = x - room;
  if (x - scroll_.x < 0) scroll_.x = x;
  if (Alignment() == CFoStyle::kLeft && scroll_.x < 0) scroll_.x = 0;
  if (MultiLine()) {
    if (at.y - scroll_.y < 0) scroll_.y = at.y;
    // The caret's whole line has to fit: a line at y = 48 that is 16 high in a control of height
    // 50 scrolls by 14.
    if (at.y + LineHeight() - scroll_.y > rect_.Height()) scroll_.y = at.y + LineHeight() - rect_.Height();
  }
}

void CEditControl::Invalidate() const {
  if (!parent_) return;
  const QRect r = rect_;
  parent_->Invalidate(&r);
}

// Paints the background and then line by line the text, the selection band and the caret, all kept
// inside the part of the control that lies in area. A selection shows only while the control is
// enabled and has the focus.
void CEditControl::Draw(CImage& dest, const QRect& area) const {
  const QRect clip = QIntersect(QIntersect(rect_, area), dest.Bounds());
  if (QIsEmpty(clip)) return;
  dest.SetIVs(enabled_ ? kBackground : kDisabledBackground, &clip);
  const bool focused = HasFocus() && enabled_;
  int32_t from, to;
  GetSel(from, to);
  CFontEngine::Metrics m;
  CFontEngine::Engine().Measure(font_.family, font_.bold, font_.size, "", m);
  const uint32_t ink = enabled_ ? font_.color : kDisabledText;
  int32_t start = 0;
  for (;;) {
    const int32_t end = LineEnd(start);
    const QPoint place = PlaceOf(start);
    const int32_t left = rect_.left + place.x - scroll_.x, top = rect_.top + place.y - scroll_.y;
    const int32_t baseline = top + m.ascent;
    // Unselected, selected (on the selection colour while focused) and unselected again.
    const int32_t cuts[4] = {start, std::clamp(from, start, end), std::clamp(to, start, end), end};
    for (int k = 0; k < 3; ++k) {
      // A line from 0 to 10 with 3 to 6 selected is cut at 0, 3, 6 and 10. On a line outside the
      // selection the clamped cuts coincide, and the empty pieces are skipped here.
      if (cuts[k + 1] <= cuts[k]) continue;
      const int32_t x = left + Width(start, cuts[k]);
      const bool selected = k == 1 && focused;
      if (selected) {
        const QRect band = QIntersect({x, top, x + Width(cuts[k], cuts[k + 1]), top + LineHeight()}, clip);
        // The band goes down before the text, which is then drawn over it in white.
        dest.SetIVs(kSelection, &band);
      }
      const std::string_view part =
          std::string_view(text_).substr(size_t(cuts[k]), size_t(cuts[k + 1] - cuts[k]));
      CFontEngine::Engine().Draw(dest, font_.family, font_.bold, font_.size, part, {x, baseline},
                                 selected ? 0xFFFFFFFFu : ink, clip);
    }
    // The caret shows only without a selection. Including end lets it stand behind a line's last
    // character.
    if (focused && from == to && caret_ >= start && caret_ <= end) {
      const int32_t x = left + Width(start, caret_);
      const QRect bar = QIntersect({x, top, x + 1, top + LineHeight()}, clip);
      dest.SetIVs(0xFF000000u, &bar);
    }
    // A text that ends in a line break still gets a last, empty line, where the caret can stand.
    if (end >= TextLength() || !MultiLine()) break;
    start = NextPos(end);
  }
}
