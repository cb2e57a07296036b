/*
 * Runs one progress window from a single shared state, gProgress, with the clock deciding how
 * often it redraws and looks at input. CreateIOProgress comes first; each operation then calls
 * BeginIOProgress, reports through PluginProgress and finishes with EndIOProgress. A report
 * redraws through Display and drains input through PumpProgressMessages, whose result goes back to
 * the caller as the sign to continue or stop. A cancel leaves the shown flag set, so EndIOProgress
 * is still needed to end the modal state.
 */
#include "app/widgets/IOProgress.h"

#include <memory>
#include <new>

#include "app/widgets/CIOProgressCanvas.h"
#include "quorl/CConsole.h"
#include "quorl/CRunLoop.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlTypes.h"

namespace {
struct ProgressState {
  std::unique_ptr<CIOProgressCanvas> window;
  bool shown = false;
  uint32_t lastDone = 0;
  uint32_t displayTick = 0;  // 0 after a begin, so the first report shows at once
  uint32_t pumpTick = 0;
  bool pumpDue = true;  // the first report after the window shows looks at the queue, whatever the clock
};
ProgressState gProgress;

constexpr uint32_t kPumpTicks = 30;

// Needs an existing window; PluginProgress checks for one before calling.
void Display(const char* text, uint32_t done, int32_t total, uint32_t now) {
  CIOProgressCanvas* w = gProgress.window.get();
  w->SetStatus(text ? text : "");
  w->SetPercent(ProgressPercent(done, total));
  w->ShowChanges();
  gProgress.displayTick = now;
}
}  // namespace

int32_t CreateIOProgress(CUICommandFunction& function, CResourceEnv* env) {
  // Drops the earlier window first, so a failure below leaves none.
  DestroyIOProgress();
  auto window = std::unique_ptr<CIOProgressCanvas>(new (std::nothrow) CIOProgressCanvas(function, env));
  if (!window) return kResultOK;  // no window: progress goes unseen
  if (!window->IsValid()) return kResultNotValid;
  window->Hide();
  gProgress = {};
  gProgress.window = std::move(window);
  return kResultOK;
}

int32_t DestroyIOProgress() {
  gProgress = {};
  return kResultOK;
}

CIOProgressCanvas* IOProgressWindow() { return gProgress.window.get(); }

void BeginIOProgress(const std::string& text, const std::string& formatName) {
  if (CIOProgressCanvas* w = gProgress.window.get()) {
    w->EnsureSetUp();
    w->SetDescription(text + formatName);
  }
  gProgress.shown = false;
  gProgress.lastDone = 0;
  gProgress.displayTick = 0;
  gProgress.pumpDue = true;
}

void SetIOProgressDescription(const std::string& text) {
  if (CIOProgressCanvas* w = gProgress.window.get()) w->SetDescription(text);
}

void EndIOProgress() {
  // EndModal runs only if a report brought the window up, so an operation without reports, or a
  // second end, skips it.
  if (gProgress.window && gProgress.shown) gProgress.window->EndModal();
  gProgress.shown = false;
}

int32_t ProgressPercent(uint32_t done, int32_t total) {
  if (total <= 0) return 0;
  // Dividing as doubles avoids 32-bit overflow; the cast cuts the fraction, so 999 of 1000 gives
  // 99, and 100 appears only once done reaches total.
  const double percent = double(done) / double(total) * 100.0;
  return percent >= 100.0 ? 100 : int32_t(percent);
}

int32_t PluginProgress(const char* text, uint32_t done, int32_t total) {
  if (!gProgress.window) return kResultOK;
  const uint32_t now = QuorlClock::Ticks();
  if (!gProgress.shown) {
    // Unsigned subtraction keeps the elapsed ticks right when the counter wraps.
    if (now - gProgress.displayTick >= 1) {
      gProgress.window->BringUpModal(false);
      gProgress.shown = true;
      Display(text, done, total, now);
    }
    return PumpProgressMessages();
  }
  // A repeated count returns before the queue is looked at, so Escape is noticed only once the
  // count moves.
  if (done == gProgress.lastDone) return kResultOK;
  gProgress.lastDone = done;
  // The sign test keeps a negative total from matching a huge done after the cast.
  if (done == 0 || (total >= 0 && done == uint32_t(total)) || now - gProgress.displayTick >= 1)
    Display(text, done, total, now);
  if (!gProgress.pumpDue && now - gProgress.pumpTick < kPumpTicks) return kResultOK;
  gProgress.pumpDue = false;
  gProgress.pumpTick = now;
  return PumpProgressMessages();
}

int32_t PluginProgressSlot(const char* text, int32_t done, int32_t total) {
  return PluginProgress(text, uint32_t(done), total);
}

int32_t PumpProgressMessages() {
  CConsole* console = CConsole::Console();
  if (!console) return kResultOK;
  console->Poll();
  CRunLoop* loop = CRunLoop::Loop();
  CIOProgressCanvas* window = gProgress.window.get();
  int32_t result = kResultOK;
  CEvent ev;
  // A cancel ends the loop at once, leaving later events queued.
  while (result == kResultOK && console->TakeEvent(CEvent::kAllMask, ev)) {
    switch (ev.kind) {
      case CEvent::kKeyDown:
        if (ev.key == kVkEscape) result = kResultCancelled;
        break;  // keys never reach the interface meanwhile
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
