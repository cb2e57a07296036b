/*
 * Stacks canvases into one desktop picture and queues input for them. Post records pointer, button
 * and key state on arrival and appends the event; events are taken out by mask or test, and
 * Dispatch picks the canvas that handles one. Drawing runs apart from that: changes widen dirty_,
 * and Update composes that area from back to front and presents it through the backend. Both sides
 * share zOrder_, whose last canvas is the front one, drawn last and asked first.
 */
#include "quorl/CConsole.h"

#include <algorithm>

#include "quorl/CCanvas.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CEditControl.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"

namespace {
CConsole* gConsole = nullptr;

// Waits of the program (timers, delays) keep the backend running, so input that arrives during a
// delay is seen and a headless script goes on.
void SleepWithConsole(uint32_t ms, void* context) {
  auto* console = static_cast<CConsole*>(context);
  const uint32_t start = QuorlClock::Milliseconds();
  uint32_t passed = 0;
  while (passed < ms) {
    console->Backend().Idle(ms - passed);
    console->Poll();
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 makes 32 ms.
    // Reading the clock anew also counts the time that Poll took.
    passed = QuorlClock::Milliseconds() - start;
  }
}
// A stuck backend must not grow the queue without end.
constexpr size_t kMaxQueued = 4096;
}  // namespace

CConsole::CConsole(int32_t width, int32_t height, std::unique_ptr<CBackend> backend)
    : backend_(std::move(backend)), previous_(gConsole) {
  image_.Create(std::max(width, 1), std::max(height, 1));
  image_.SetIVs(background_);
  dirty_ = image_.Bounds();
  gConsole = this;
  QuorlClock::SetSleepHandler(SleepWithConsole, this);
}

CConsole::~CConsole() {
  // Canvases are not owned and may outlive the console, so their way back to it is cut here.
  for (CCanvas* c : zOrder_) c->console_ = nullptr;
  if (gConsole == this) {
    // The sleep handler holds a pointer to this object, so it is handed to the previous console,
    // or removed when there is none.
    gConsole = previous_;
    if (previous_)
      QuorlClock::SetSleepHandler(SleepWithConsole, previous_);
    else
      QuorlClock::SetSleepHandler(nullptr);
  }
}

CConsole* CConsole::Console() { return gConsole; }

CDeviceContext& CConsole::DesktopContext() {
  // Made on first use and dropped by Resize, so a reference to it must not be kept across a
  // resize.
  if (!desktopContext_) desktopContext_ = std::make_unique<CDeviceContext>(&image_);
  return *desktopContext_;
}

void CConsole::AddCanvas(CCanvas* canvas) {
  if (std::find(zOrder_.begin(), zOrder_.end(), canvas) == zOrder_.end()) zOrder_.push_back(canvas);
  Restack();
}

void CConsole::Restack() {
  const auto document = [](const CCanvas* c) { return c->GetStacking() == CCanvas::kStackDocument; };
  // Document canvases belong before all others in the list, that is, beneath them. The early
  // return avoids redrawing the desktop when the order holds already.
  if (std::is_partitioned(zOrder_.begin(), zOrder_.end(), document)) return;
  // Stable, so each group keeps its own order: document A, floating F, document B becomes A, B, F.
  std::stable_partition(zOrder_.begin(), zOrder_.end(), document);
  InvalidateDesktop(image_.Bounds());
}

void CConsole::RemoveCanvas(CCanvas* canvas) {
  auto it = std::find(zOrder_.begin(), zOrder_.end(), canvas);
  if (it == zOrder_.end()) return;
  if (canvas->Visible()) InvalidateDesktop(canvas->Location());
  zOrder_.erase(it);
}

void CConsole::BringToFront(CCanvas* canvas) {
  auto it = std::find(zOrder_.begin(), zOrder_.end(), canvas);
  if (it == zOrder_.end() || it + 1 == zOrder_.end()) return;
  zOrder_.erase(it);
  zOrder_.push_back(canvas);
  // A document canvas moved to the end goes back under the canvases of other kinds here.
  Restack();
  if (canvas->Visible()) InvalidateDesktop(canvas->Location());
}

void CConsole::PlaceAbove(CCanvas* canvas, const CCanvas* below) {
  if (canvas == below) return;
  auto it = std::find(zOrder_.begin(), zOrder_.end(), canvas);
  if (it == zOrder_.end() || std::find(zOrder_.begin(), zOrder_.end(), below) == zOrder_.end()) return;
  zOrder_.erase(it);
  // The erase made the iterators stale, so `below` is searched for again; the test above has shown
  // that it is in the list. From A, B, C, placing A above B gives B, A, C.
  zOrder_.insert(std::find(zOrder_.begin(), zOrder_.end(), below) + 1, canvas);
  Restack();
  if (canvas->Visible()) InvalidateDesktop(canvas->Location());
}

CCanvas* CConsole::CanvasAt(QPoint desktop) const {
  for (auto it = zOrder_.rbegin(); it != zOrder_.rend(); ++it)
    if ((*it)->Visible() && QContains((*it)->Location(), desktop)) return *it;
  return nullptr;
}

CCanvas* CConsole::KeyCanvas() const {
  for (auto it = zOrder_.rbegin(); it != zOrder_.rend(); ++it)
    if ((*it)->Visible() && (*it)->TakesKeys() && (*it)->GetStacking() != CCanvas::kStackFloating) return *it;
  return nullptr;
}

void CConsole::SetBackgroundColor(uint32_t color) {
  background_ = color;
  InvalidateDesktop(image_.Bounds());
}

void CConsole::InvalidateDesktop(const QRect& rect) {
  // One rectangle holds all changes, so two small ones in opposite corners make the whole desktop
  // be composed.
  dirty_ = QUnion(dirty_, QIntersect(rect, image_.Bounds()));
}

void CConsole::Update() {
  for (CCanvas* c : zOrder_) c->DrawDirty();
  if (QIsEmpty(dirty_)) return;
  const QRect area = dirty_;
  // Cleared before composing, so an area invalidated from here on waits for the next Update and is
  // not lost.
  dirty_ = {};
  Compose(area);
  backend_->Present(image_, area);
}

void CConsole::Compose(const QRect& area) {
  image_.SetIVs(background_, &area);
  for (CCanvas* c : zOrder_) {
    if (!c->Visible()) continue;
    const QRect loc = c->Location();
    const QRect part = QIntersect(loc, area);
    if (QIsEmpty(part)) continue;
    // Each canvas covers what lies beneath, but for what it lets show through (its alpha bytes
    // carry states and zone codes, not coverage).
    c->ComposeOnto(image_, part);
  }
}

void CConsole::SetFrontProcess(bool front) {
  // The hook runs only on the change from front to back, after front_ is set, so it sees the new
  // state.
  const bool leaving = front_ && !front;
  front_ = front;
  if (leaving && suspendHook_) suspendHook_(suspendData_);
}

void CConsole::Post(const CEvent& in) {
  CEvent ev = in;
  if (ev.when == 0) ev.when = QuorlClock::Milliseconds();
  // State changes when the event arrives, not when it is taken out, so IsKeyDown may already be
  // ahead of the events still queued.
  switch (ev.kind) {
    case CEvent::kPointerMove:
      pointer_ = ev.where;
      break;
    case CEvent::kButtonDown: {
      pointer_ = ev.where;
      const int32_t slop = 4;
      const bool near =
          std::abs(ev.where.x - lastDownWhere_.x) <= slop && std::abs(ev.where.y - lastDownWhere_.y) <= slop;
      // After a first press at (100, 100), a second one in time at (103, 97) gets 2; at (105, 100)
      // it gets 1 and opens a new pair.
      ev.clicks = (haveLastDown_ && near && ev.when - lastDownTime_ <= DoubleClickTime()) ? 2 : 1;
      // A third press starts a new pair.
      haveLastDown_ = ev.clicks == 1;
      lastDownTime_ = ev.when;
      lastDownWhere_ = ev.where;
      buttons_ |= 1u << std::clamp(ev.button, 0, 7);
      break;
    }
    case CEvent::kButtonUp:
      pointer_ = ev.where;
      buttons_ &= ~(1u << std::clamp(ev.button, 0, 7));
      break;
    case CEvent::kKeyDown:
      if (ev.key >= 0 && ev.key < 256) keys_.set(size_t(ev.key));
      modifiers_ = ev.modifiers;
      break;
    case CEvent::kKeyUp:
      if (ev.key >= 0 && ev.key < 256) keys_.reset(size_t(ev.key));
      modifiers_ = ev.modifiers;
      break;
    default:
      break;
  }
  // A press or move carries the keys held when it came, in the order the input came: by the time
  // it is handled, later events may have let them go.
  if (ev.kind == CEvent::kButtonDown || ev.kind == CEvent::kButtonUp || ev.kind == CEvent::kPointerMove)
    ev.modifiers = modifiers_ | (keys_.test(size_t(kVkSpace)) ? kModSpace : 0u);
  // Only a move directly behind another is merged, so move, press, move, move becomes move, press,
  // move and the press keeps its place.
  if (ev.kind == CEvent::kPointerMove && !queue_.empty() && queue_.back().kind == CEvent::kPointerMove) {
    queue_.back() = ev;  // only the latest position of a run of moves matters
    return;
  }
  if (queue_.size() >= kMaxQueued) queue_.pop_front();
  queue_.push_back(ev);
}

bool CConsole::ButtonStillDown() {
  Poll();
  return ButtonDown();
}

bool CConsole::ButtonUpPending(int32_t button) {
  Poll();
  // Asks the queue and not buttons_, and leaves the event there for whoever takes it.
  return std::any_of(queue_.begin(), queue_.end(),
                     [button](const CEvent& e) { return e.kind == CEvent::kButtonUp && e.button == button; });
}

bool CConsole::IsKeyDown(int32_t vk) {
  Poll();
  return vk >= 0 && vk < 256 && keys_.test(size_t(vk));
}

bool CConsole::InterruptionInQueue() {
  Poll();
  return std::any_of(queue_.begin(), queue_.end(), [](const CEvent& e) {
    return e.kind == CEvent::kButtonDown || e.kind == CEvent::kKeyDown;
  });
}

int32_t CConsole::ButtonDownsInQueue() {
  Poll();
  return int32_t(std::count_if(queue_.begin(), queue_.end(),
                               [](const CEvent& e) { return e.kind == CEvent::kButtonDown; }));
}

void CConsole::FlushQueue() {
  // Start-up and modal windows throw away clicks and keys meant for what went before them; a
  // termination signal that came meanwhile must still end the program.
  std::erase_if(queue_, [](const CEvent& e) { return e.kind != CEvent::kTerminate; });
}

bool CConsole::TakeEvent(uint32_t mask, CEvent& out) {
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (mask & CEvent::Mask(it->kind)) {
      out = *it;
      queue_.erase(it);
      return true;
    }
  }
  return false;
}

bool CConsole::PeekEvent(uint32_t mask, CEvent& out) const {
  const auto it = std::find_if(queue_.begin(), queue_.end(),
                               [mask](const CEvent& e) { return (mask & CEvent::Mask(e.kind)) != 0; });
  if (it == queue_.end()) return false;
  out = *it;
  return true;
}

bool CConsole::TakeEventIf(bool (*wanted)(const CEvent&), CEvent& out) {
  const auto it = std::find_if(queue_.begin(), queue_.end(), wanted);
  if (it == queue_.end()) return false;
  out = *it;
  queue_.erase(it);
  return true;
}

bool CConsole::HasEventIf(bool (*wanted)(const CEvent&)) const {
  return std::any_of(queue_.begin(), queue_.end(), wanted);
}

int32_t CConsole::Dispatch(const CEvent& ev) {
  switch (ev.kind) {
    case CEvent::kButtonDown:
      if (CCanvas* c = CanvasAt(ev.where)) return c->HandleButtonDown(ev);
      return kResultOK;
    case CEvent::kPointerMove:
      if (CCanvas* c = CanvasAt(ev.where)) return c->HandlePointer(ev);
      return kResultOK;
    case CEvent::kKeyDown: {
      int32_t answer = 0;
      if (CEditControl::RouteKey(this, ev, answer)) return answer;
      // A canvas may close or raise others while it handles the key: the walk works on a copy.
      const std::vector<CCanvas*> order = zOrder_;
      for (auto it = order.rbegin(); it != order.rend(); ++it) {
        CCanvas* c = *it;
        // Looked up before it is touched, since a canvas removed by an earlier handler may be
        // gone.
        if (std::find(zOrder_.begin(), zOrder_.end(), c) == zOrder_.end()) continue;
        if (!c->Visible() || !c->TakesKeys()) continue;
        answer = c->HandleKeyDown(ev);
        // A floating canvas that answers 0 lets the key pass to the next one; any other canvas
        // ends the walk whatever it answers.
        if (answer != 0 || c->GetStacking() != CCanvas::kStackFloating) return answer;
      }
      return kResultOK;
    }
    default:
      return kResultOK;
  }
}

void CConsole::HidePointer() {
  // A flag and not a count: one ShowPointer undoes several HidePointer calls.
  if (pointerHidden_) return;
  pointerHidden_ = true;
  backend_->SetPointerVisible(false);
  backend_->SetRelativeMode(true);
}

void CConsole::ShowPointer() {
  if (!pointerHidden_) return;
  pointerHidden_ = false;
  backend_->SetRelativeMode(false);
  // Put back at the last known position before it is shown, so it does not appear elsewhere first.
  backend_->WarpPointer(pointer_);
  backend_->SetPointerVisible(true);
}

void CConsole::MoveCursorTo(QPoint desktop) {
  pointer_ = desktop;
  backend_->WarpPointer(desktop);
}

void CConsole::SetCursorKind(int32_t kind) {
  cursor_ = kind;
  backend_->SetCursorKind(kind);
}

int32_t CConsole::Resize(int32_t width, int32_t height) {
  if (width < 1 || height < 1) return kResultOutOfRange;
  if (width == Width() && height == Height()) return kResultOK;
  // The backend goes first: if it refuses, the picture keeps its old size and contents.
  if (backend_->Resize(width, height) != kResultOK) return kResultNotValid;
  if (image_.Resize(width, height, false) != kResultOK) return kResultOutOfMemory;
  desktopContext_.reset();  // it drew into the old size
  image_.SetIVs(background_);
  dirty_ = image_.Bounds();
  pointer_.x = std::clamp(pointer_.x, 0, width - 1);
  pointer_.y = std::clamp(pointer_.y, 0, height - 1);
  return kResultOK;
}

void CConsole::SetCursorPicture(const CImage& picture, QPoint hotSpot) {
  if (!picture.IsValid()) {
    SetCursorKind(kArrow);
    return;
  }
  cursor_ = kPicture;
  // A hot spot outside the picture moves to the nearest edge: 40 in a width of 32 becomes 31.
  hotSpot.x = std::clamp(hotSpot.x, 0, picture.Width() - 1);
  hotSpot.y = std::clamp(hotSpot.y, 0, picture.Height() - 1);
  backend_->SetCursorPicture(picture, hotSpot);
}
