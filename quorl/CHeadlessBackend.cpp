/*
 * Stands in for a display by driving time and input from a script. Each Pump moves the virtual
 * clock and fires the steps now due; Idle moves the clock instead of sleeping, and a step it
 * reaches runs at the next Pump. Scripted answers and paths are handed out in the order queued,
 * while frames, pointer warps and cursor pictures are counted for tests to read.
 */
#include "quorl/CHeadlessBackend.h"

#include <algorithm>

#include "quorl/CConsole.h"
#include "quorl/QuorlClock.h"

CHeadlessBackend::CHeadlessBackend() : ownsVirtualClock_(!QuorlClock::IsVirtual()) {
  if (ownsVirtualClock_) QuorlClock::UseVirtual(QuorlClock::Milliseconds());
}

CHeadlessBackend::~CHeadlessBackend() {
  if (ownsVirtualClock_) QuorlClock::UseReal();
}

void CHeadlessBackend::Schedule(uint32_t atMs, Step step) {
  steps_.push_back({atMs, nextOrder_++, std::move(step)});
}

uint32_t CHeadlessBackend::NextStepTime() const {
  // Stays at the largest value when no step is left.
  uint32_t best = UINT32_MAX;
  for (const Timed& t : steps_) best = std::min(best, t.at);
  return best;
}

void CHeadlessBackend::Pump(CConsole& console) {
  QuorlClock::Advance(msPerPoll_);
  if (firing_) return;  // a step that polls must not fire the steps after it early
  firing_ = true;
  // The search starts over after each step, since a step may add others or move the clock. With
  // steps at 5, 3 and 3 all due, the two at 3 run first, in the order added.
  for (;;) {
    const uint32_t now = QuorlClock::Milliseconds();
    auto due = steps_.end();
    for (auto it = steps_.begin(); it != steps_.end(); ++it)
      if (it->at <= now &&
          (due == steps_.end() || it->at < due->at || (it->at == due->at && it->order < due->order)))
        due = it;
    if (due == steps_.end()) break;
    // Moved out and erased before it runs, because a Schedule call inside the step may reallocate
    // steps_.
    Step step = std::move(due->step);
    steps_.erase(due);
    step(console);
  }
  firing_ = false;
}

void CHeadlessBackend::Present(const CImage&, const QRect&) { ++frames_; }

void CHeadlessBackend::Idle(uint32_t ms) {
  // Jump to the next scripted step when it comes sooner.
  const uint32_t now = QuorlClock::Milliseconds();
  const uint32_t next = NextStepTime();
  // Idling for 100 at time 40 with a step at 55 moves the clock by 15.
  if (next > now && next - now < ms) ms = next - now;
  QuorlClock::Advance(ms);
}

void CHeadlessBackend::WarpPointer(QPoint) { ++warps_; }

bool CHeadlessBackend::SetClipboardText(const std::string& text) {
  clipboard_ = text;
  haveClipboard_ = true;
  return true;
}

bool CHeadlessBackend::ClipboardText(std::string& out) {
  if (!haveClipboard_) return false;
  out = clipboard_;
  return true;
}

bool CHeadlessBackend::TakeScriptedAnswer(int32_t& answer) {
  if (answers_.empty()) return false;
  answer = answers_.front().answer;
  // Overwritten with each answer taken, so an unused submenu answer does not carry over to a later
  // menu.
  submenuAnswer_ = answers_.front().submenuAnswer;
  answers_.pop_front();
  return true;
}

bool CHeadlessBackend::TakeScriptedSubmenuAnswer(int32_t& answer) {
  if (submenuAnswer_ == 0) return false;
  answer = submenuAnswer_;
  submenuAnswer_ = 0;
  return true;
}

void CHeadlessBackend::ElementEvent(const std::string& canvas, const std::string& element, int32_t kind,
                                    int32_t result) {
  log_.push_back({canvas, element, kind, result});
}

bool CHeadlessBackend::TakeScriptedPath(std::string& path) {
  if (paths_.empty()) return false;
  path = paths_.front();
  paths_.pop_front();
  return true;
}

void CHeadlessBackend::SetCursorPicture(const CImage& picture, QPoint hotSpot) {
  cursor_ = CConsole::kPicture;
  cursorPicture_.CopyIVs(picture);
  cursorHotSpot_ = hotSpot;
  ++cursorPictures_;
}
