#pragma once
// Progress of long file and plug-in work in the I/O progress window (the application keeps the
// program's one). An operation begins (the window is prepared, still hidden), reports progress
// (the first report brings the window up; the display changes at most once a tick, except for the
// first and last values; other input is drained at most every 30 ticks) and ends (the window
// goes). Without a window every call still answers, so an operation never stops for want of one.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CIOProgressCanvas;
class CResourceEnv;
class CUICommandFunction;

class CIOProgress {
 public:
  CIOProgress();
  ~CIOProgress();
  CIOProgress(const CIOProgress&) = delete;
  CIOProgress& operator=(const CIOProgress&) = delete;

  // At start-up: 0 when the window was made or could not even be allocated (no window then); 13,
  // and no window, when its slider picture cannot be read from `env`.
  int32_t Create(CUICommandFunction& function, CResourceEnv* env);
  // At shut-down: deletes the window. 0.
  int32_t Destroy();
  CIOProgressCanvas* Window() const { return window_.get(); }

  // Describes the operation as `text` followed by the format's display name; sets the window up
  // on first use; nothing is shown yet.
  void Begin(const std::string& text, const std::string& formatName = {});
  // Describes the running operation anew (the window keeps its state).
  void SetDescription(const std::string& text);
  // Hides a shown window and gives up its modal level.
  void End();
  // While set, a key other than Escape (which stops the work at once) asks `stop` whether to stop
  // it: true stops it. Begin and End clear it.
  void AskOnKeys(std::function<bool()> stop) { keyQuestion_ = std::move(stop); }
  // 0 to go on, 24 when the user cancelled (Escape, or the cancel button). A total of 0 or less
  // shows 0 %; the percentage is kept within 0-100.
  int32_t Report(const char* text, uint32_t done, int32_t total);
  // Drains the input queue: keys are dropped (Escape gives 24, another asks the key question when
  // one is set: 24 when it answers stop), presses on the window are
  // handled (24 when that hid it), other pointer input is dropped, everything else is handled
  // once; then the console is composed and shown. 0 when the queue is empty.
  int32_t Pump();

 private:
  void Display(const char* text, uint32_t done, int32_t total, uint32_t now);
  // Back to the start of an operation.
  void Restart();

  std::unique_ptr<CIOProgressCanvas> window_;
  bool shown_ = false;
  uint32_t lastDone_ = 0;
  uint32_t displayTick_ = 0;  // 0 after a begin, so the first report shows at once
  uint32_t pumpTick_ = 0;
  bool pumpDue_ = true;  // the first report after the window shows looks at the queue, whatever the clock
  std::function<bool()> keyQuestion_;
};

// The percentage a report shows.
int32_t ProgressPercent(uint32_t done, int32_t total);
