/*
 * Shows the splash canvas and runs its credits in a loop that blocks the caller. RunAbout looks up
 * its two elements by name, then moves the text up by one per step; once an entry has passed the
 * top of the box, NextCredit chooses another, which starts below it. Nothing else drives the
 * screen meanwhile, so the loop does its own console updates and idling until an interruption is
 * queued.
 */
#include "app/CSplashCanvas.h"

#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlTypes.h"

int32_t CSplashCanvas::Setup(CResourceEnv& env) {
  const int32_t result = SetupFromRes(env, kCanvasName);
  if (result == kResultOK) env_ = &env;
  return result;
}

int32_t CSplashCanvas::NextCredit(int32_t index, int32_t count) {
  // With a count of 5, the start value -1 gives 1, then come 3, 4 and 1 again, as 5 is past the
  // end. An empty list gives 1 too.
  int32_t next = index < 1 ? 1 : index + 1;
  if (next == 2) next = 3;  // entries 0 and 2 are not shown
  return next >= count ? 1 : next;
}

int32_t CSplashCanvas::RunAbout() {
  CElement* pict = nullptr;
  CElement* found = nullptr;
  if (int32_t err = FindByName("splash pict", &pict)) return err;
  if (int32_t err = FindByName("splash text", &found)) return err;
  auto* text = dynamic_cast<CTxElement*>(found);
  if (!text) return kResultNotFound;
  shown_.clear();
  text->Show();
  Show();
  ToFront();
  CAppl* appl = CAppl::Appl();
  CConsole* console = Console();
  if (console) console->Update();

  uint32_t lastStep = QuorlClock::Ticks(), lastLook = lastStep;
  int32_t current = -1;
  const QRect box = text->PhLocation();
  for (;;) {
    const uint32_t now = QuorlClock::Ticks();
    // The unsigned difference stays right when the tick count wraps round; a step needs at least 4
    // ticks.
    if (now - lastStep > 3) {
      lastStep = now;
      const QRect cover = text->TxCoverage();
      if (current < 0 || cover.bottom < box.top) {
        current = NextCredit(current, text->TxListCount());
        shown_.push_back(current);
        // The element's own string gives way to its list's text.
        text->SetTxString(std::string(), false);
        text->SetTxIndex(current, false);
        text->SetTxLogicalOrigin(QPoint{0, 0}, false);
        const QRect measured = text->TxCoverage();
        if (measured.Width() < 0 || measured.Height() < 0) return kResultNotHandled;
        // Just below the element, centred across it.
        const int32_t dx = box.Width() / 2 - measured.Width() / 2 - (measured.left - box.left);
        // For a box 300 wide and a text 100 wide with the same left edge, dx is 150 - 50 - 0 =
        // 100.
        text->SetTxLogicalOrigin(QPoint{dx, box.Height() + 1}, false);
      }
      const QPoint o = text->TxLogicalOrigin();
      text->SetTxLogicalOrigin(QPoint{o.x, o.y - 1});
      if (console) console->Update();
    }
    if (now - lastLook >= 9) {
      lastLook = now;
      if (!appl || appl->InterruptionInQueue()) break;
      if (console && console->Backend().InputExhausted() && console->Backend().IsHeadless()) break;
    }
    if (console)
      console->Backend().Idle(1);
    else
      QuorlClock::SleepMilliseconds(1);
  }
  Hide();
  return kResultOK;
}
