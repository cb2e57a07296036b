#pragma once
// The backend without a display, for tests: a virtual clock that moves by a millisecond per poll
// (or as a script says), scripted input steps fired when their time comes, scripted answers for
// popup menus and modal dialogs, and a log of every element event delivered.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "quorl/CBackend.h"

class CHeadlessBackend : public CBackend {
 public:
  struct ElementEventEntry {
    std::string canvas, element;
    int32_t kind = 0, result = 0;
  };
  using Step = std::function<void(CConsole&)>;

  // Switches the process clock to virtual time (back to real time when destroyed, unless it
  // was virtual already).
  CHeadlessBackend();
  ~CHeadlessBackend() override;

  // Runs `step` when the virtual clock reaches `atMs`; steps due at once run in the order added.
  void Schedule(uint32_t atMs, Step step);
  bool ScriptDone() const { return steps_.empty(); }
  uint32_t NextStepTime() const;
  // A popup menu's answer may go on into the submenu of the item it chooses (0: it does not).
  void QueueAnswer(int32_t answer, int32_t submenuAnswer = 0) { answers_.push_back({answer, submenuAnswer}); }
  // The path the next file dialog answers; an empty path cancels it.
  void QueuePath(const std::string& path) { paths_.push_back(path); }
  int32_t Minimised() const { return minimised_; }

  const std::vector<ElementEventEntry>& Log() const { return log_; }
  void ClearLog() { log_.clear(); }
  int32_t Frames() const { return frames_; }
  int32_t Beeps() const { return beeps_; }
  int32_t Warps() const { return warps_; }
  bool RelativeMode() const { return relative_; }
  bool PointerVisible() const { return pointerVisible_; }
  int32_t CursorKind() const { return cursor_; }
  uint32_t MsPerPoll() const { return msPerPoll_; }
  void SetMsPerPoll(uint32_t ms) { msPerPoll_ = ms; }

  void Pump(CConsole& console) override;
  void Present(const CImage& console, const QRect& dirty) override;
  void Idle(uint32_t ms) override;
  void WarpPointer(QPoint desktop) override;
  void SetRelativeMode(bool on) override { relative_ = on; }
  void SetPointerVisible(bool visible) override { pointerVisible_ = visible; }
  void SetCursorKind(int32_t kind) override { cursor_ = kind; }
  void SetCursorPicture(const CImage& picture, QPoint hotSpot) override;
  // The last cursor picture set, its hot spot, and how many were set.
  const CImage& CursorPicture() const { return cursorPicture_; }
  QPoint CursorHotSpot() const { return cursorHotSpot_; }
  int32_t CursorPictures() const { return cursorPictures_; }
  bool SetClipboardText(const std::string& text) override;
  bool ClipboardText(std::string& out) override;
  void Beep() override { ++beeps_; }
  void SetTitle(const std::string& title) override { title_ = title; }
  bool TakeScriptedAnswer(int32_t& answer) override;
  bool TakeScriptedSubmenuAnswer(int32_t& answer) override;
  bool TakeScriptedPath(std::string& path) override;
  void Minimise() override { ++minimised_; }
  void Raise() override { ++raised_; }
  int32_t Raised() const { return raised_; }
  void ElementEvent(const std::string& canvas, const std::string& element, int32_t kind,
                    int32_t result) override;
  bool IsHeadless() const override { return true; }
  bool InputExhausted() const override { return steps_.empty(); }

 private:
  struct Timed {
    uint32_t at;
    uint64_t order;
    Step step;
  };
  std::vector<Timed> steps_;
  uint64_t nextOrder_ = 0;
  struct Answer {
    int32_t answer, submenuAnswer;
  };
  std::deque<Answer> answers_;
  int32_t submenuAnswer_ = 0;  // of the answer taken last
  std::deque<std::string> paths_;
  int32_t minimised_ = 0;
  int32_t raised_ = 0;
  std::vector<ElementEventEntry> log_;
  std::string clipboard_;
  bool haveClipboard_ = false;
  std::string title_;
  uint32_t msPerPoll_ = 1;
  int32_t frames_ = 0, beeps_ = 0, warps_ = 0, cursor_ = 0;
  CImage cursorPicture_;
  QPoint cursorHotSpot_{};
  int32_t cursorPictures_ = 0;
  bool relative_ = false, pointerVisible_ = true;
  bool firing_ = false;
  bool ownsVirtualClock_ = false;
};
