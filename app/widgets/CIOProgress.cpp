/*
 * Drives the progress window through an operation: Begin resets the counters, the first Report
 * brings the window up, and End takes it down. Each Report may redraw and may drain the input
 * queue through Pump, whose result tells the caller to go on or to stop. Redrawing and draining
 * are throttled separately, by displayTick_ and by pumpTick_ with pumpDue_. The work runs without
 * returning to the run loop, so Pump is where input is noticed meanwhile.
 */
#include "app/widgets/CIOProgress.h"

#include <new>

#include "app/widgets/CIOProgressCanvas.h"
#include "quorl/CConsole.h"
#include "quorl/CRunLoop.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlTypes.h"

namespace {
constexpr uint32_t kPumpTicks = 30;
}  // namespace

CIOProgress::CIOProgress() = default;
CIOProgress::~CIOProgress() = default;

void CIOProgress::Restart() {
  shown_ = false;
  lastDone_ = 0;
  displayTick_ = 0;
  pumpTick_ = 0;
  pumpDue_ = true;
}

void CIOProgress::Display(const char* text, uint32_t done, int32_t total, uint32_t now) {
  window_->SetStatus(text ? text : "");
  window_->SetPercent(ProgressPercent(done, total));
  window_->ShowChanges();
  displayTick_ = now;
}

int32_t CIOProgress::Create(CUICommandFunction& function, CResourceEnv* env) {
  // The old window goes first, so a failure below leaves none and the counters start afresh.
  Destroy();
  auto window = std::unique_ptr<CIOProgressCanvas>(new (std::nothrow) CIOProgressCanvas(function, env));
  if (!window) return kResultOK;  // no window: progress goes unseen
  if (!window->IsValid()) return kResultNotValid;
  window->Hide();
  window_ = std::move(window);
  return kResultOK;
}

int32_t CIOProgress::Destroy() {
  window_.reset();
  Restart();
  return kResultOK;
}

// A key question has to be set after this call, since it is cleared here. Setup precedes the
// description because the window ignores text until its elements are bound.
void CIOProgress::Begin(const std::string& text, const std::string& formatName) {
  if (window_) {
    window_->EnsureSetUp();
    window_->SetDescription(text + formatName);
  }
  shown_ = false;
  lastDone_ = 0;
  displayTick_ = 0;
  pumpDue_ = true;
  keyQuestion_ = {};
}

void CIOProgress::SetDescription(const std::string& text) {
  if (window_) window_->SetDescription(text);
}

void CIOProgress::End() {
  // shown_ stays true when the cancel button hides the window, so EndModal still runs after a
  // cancel.
  if (window_ && shown_) window_->EndModal();
  shown_ = false;
  keyQuestion_ = {};
}

int32_t ProgressPercent(uint32_t done, int32_t total) {
  if (total <= 0) return 0;
  // 999 of 1000 gives 99.9 and shows 99, so 100 appears only once `done` reaches the total.
  // Capping before the cast keeps a huge ratio from overflowing int32_t.
  const double percent = double(done) / double(total) * 100.0;
  return percent >= 100.0 ? 100 : int32_t(percent);
}

int32_t CIOProgress::Report(const char* text, uint32_t done, int32_t total) {
  if (!window_) return kResultOK;
  const uint32_t now = QuorlClock::Ticks();
  if (!shown_) {
    if (now - displayTick_ >= 1) {
      window_->BringUpModal(false);
      shown_ = true;
      Display(text, done, total, now);
    }
    return Pump();
  }
  // A repeated value returns before the queue is looked at, so a cancel is noticed only when
  // `done` moves.
  if (done == lastDone_) return kResultOK;
  lastDone_ = done;
  // A negative total never counts as reached. The unsigned tick difference stays right when the
  // clock wraps.
  if (done == 0 || (total >= 0 && done == uint32_t(total)) || now - displayTick_ >= 1)
    Display(text, done, total, now);
  // After a drain at tick 100 the next comes at tick 130 or later.
  if (!pumpDue_ && now - pumpTick_ < kPumpTicks) return kResultOK;
  pumpDue_ = false;
  pumpTick_ = now;
  return Pump();
}

int32_t CIOProgress::Pump() {
  CConsole* console = CConsole::Console();
  if (!console) return kResultOK;
  console->Poll();
  CRunLoop* loop = CRunLoop::Loop();
  CIOProgressCanvas* window = window_.get();
  int32_t result = kResultOK;
  CEvent ev;
  // The first cancel ends the loop and leaves later events in the queue; the console is still
  // updated below.
  while (result == kResultOK && console->TakeEvent(CEvent::kAllMask, ev)) {
    switch (ev.kind) {
      case CEvent::kKeyDown:
        // Keys never reach the interface meanwhile; one typed to stop the work is not lost.
        if (ev.key == kVkEscape)
          result = kResultCancelled;
        else if (keyQuestion_ && !IsModifierVk(ev.key) && keyQuestion_())
          result = kResultCancelled;
        break;
      case CEvent::kKeyUp:
      case CEvent::kButtonUp:
      case CEvent::kPointerMove:
        break;
      case CEvent::kButtonDown:
        if (window && window->Visible() && console->CanvasAt(ev.where) == window) {
          console->Dispatch(ev);
          if (!window->Visible()) result = kResultCancelled;  // the cancel button hid it
        }
        break;
      default:
        if (loop) loop->DispatchEvent(ev);
        break;
    }
  }
  console->Update();
  return result;
}
