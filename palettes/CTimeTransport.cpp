/*
 * Converts between pixels and seconds for a time strip and moves the document clock by the result.
 * Scale, span start and line rectangle are shared by the placing of ticks, guides and scrubber,
 * which divide by the scale; its clamping keeps it above zero. Small drag steps gather in one
 * accumulator until they make a whole frame, and ResetDrag clears it. A flag beside the clock's
 * range decides whether a new length cuts the range or is followed by it.
 */
#include "palettes/CTimeTransport.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/ButtonBehaviours.h"
#include "app/CElementMessage.h"
#include "app/CMenuTable.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CImage.h"
#include "quorl/CTimer.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "quorl/QuorlTypes.h"
#include "scene/animation/CPlaybackPace.h"
#include "scene/animation/CTimeContext.h"

namespace {
// Whole frames that `pixels` of movement make at this scale and rate.
int32_t WholeFrames(float secondsPerPixel, double rate, int32_t pixels) {
  // The cast cuts towards zero, so both directions need the same movement. At 0.01 seconds per
  // pixel and 24 frames a second, 4 pixels make 0.96 and give 0, 5 make 1.2 and give 1, and -5
  // give -1.
  return int32_t(double(secondsPerPixel) * rate * pixels);
}

void DrawPressNow(const CElement* e) {
  if (CConsole* console = ElementConsole(e)) console->Update();
}

bool PressPointerOn(const CElement* e, CConsole* console) {
  if (!console || !e->Canvas()) return false;
  return QContains(e->PhLocation(), e->Canvas()->QuorlDesktopToLocal(console->PointerLoc()));
}
}  // namespace

// --- The time line --------------------------------------------------------------------------------

void CTimeTransport::SetLine(const QRect& line) {
  lineRect_ = line;
  spanLength_ = double(secondsPerPixel_) * lineRect_.Width();
}

void CTimeTransport::Restart() {
  // Zeroed before the scale is set: SetSecondsPerPixel shifts the offset by the span start's
  // change in pixels, which is nothing for a span at zero.
  spanStart_ = 0.0;
  scrubberOffset_ = 0;
  SetSecondsPerPixel(kStartSecondsPerPixel);
}

// With the span starting at 2 seconds, going from 0.01 to 0.02 seconds per pixel turns 200 pixels
// into 100, so the scrubber's offset falls by 100.
void CTimeTransport::SetSecondsPerPixel(float secondsPerPixel) {
  const float before = secondsPerPixel_;
  secondsPerPixel_ = std::clamp(secondsPerPixel, kMinSecondsPerPixel, kMaxSecondsPerPixel);
  spanLength_ = double(secondsPerPixel_) * lineRect_.Width();
  // The scrubber's offset holds the span's scroll in pixels: at another scale the same span start
  // is another number of pixels, or the scrubber would leave its time on the line.
  if (before > 0.0f && before != secondsPerPixel_)
    scrubberOffset_ += int32_t(std::lround(spanStart_ / double(secondsPerPixel_)) -
                               std::lround(spanStart_ / double(before)));
}

void CTimeTransport::Zoom(int32_t dx) {
  SetSecondsPerPixel(secondsPerPixel_ + (dx < 0 ? -kScaleStep : kScaleStep));
}

// Scrolls by the least that brings the time in: with a span of 0 to 5 seconds, time 6 moves the
// start to 1. The scrubber's offset is not changed here; PlaceLeft shifts it by itself.
void CTimeTransport::KeepInView(double time) {
  if (time > spanStart_ + spanLength_)
    spanStart_ += time - (spanStart_ + spanLength_);
  else if (time < spanStart_)
    spanStart_ += time - spanStart_;
  if (spanStart_ < 0.0) spanStart_ = 0.0;
}

// Here x is the held point, not the left edge. With width 10 held at 0.5, a line from 0 to 500,
// scale 0.01 and no origin or offset, time 6 gives x = 605: 105 goes into the offset, x becomes
// 500 and the left edge 495. Placing the same time again gives 495 without a further shift.
int32_t CTimeTransport::PlaceLeft(double time, int32_t width, double anchor, int32_t origin) {
  const int32_t a = int32_t(width * anchor);
  int32_t x = int32_t(time / secondsPerPixel_ + a - scrubberOffset_) - origin;
  if (x > lineRect_.right) {
    scrubberOffset_ += x - lineRect_.right;
    x = lineRect_.right;
  } else if (x < lineRect_.left) {
    scrubberOffset_ += x - lineRect_.left;
    x = lineRect_.left;
  }
  return x - a;
}

bool CTimeTransport::DrawTicks(CImage* image, const CTimeContext* clock, double withoutClock) const {
  if (!image || !image->IsValid() || secondsPerPixel_ <= 0.0f) return false;
  const double step = clock ? clock->StepSeconds(0) : withoutClock;
  const double p = std::max(step / double(secondsPerPixel_), 1.0);
  image->SetIVs(kTickClear);
  const int32_t whole = std::max(int32_t(p), 1);
  const int32_t w = image->Width(), h = image->Height();
  uint32_t* pixels = image->Pixels();
  // Finds the first tick after the span start: with ticks 10 pixels apart and the span 25 pixels
  // along, 25 % 10 is 5 and the first column is 5. The loop keeps the column's fraction and cuts
  // it only for drawing, so rounding does not add up.
  const int32_t first = whole - int32_t(int64_t(spanStart_ / double(secondsPerPixel_)) % whole);
  for (double column = first; column < w; column += p) {
    const int32_t x = int32_t(column);
    if (x < 0) continue;
    for (int32_t y = 0; y < h; ++y) pixels[size_t(y) * size_t(w) + size_t(x)] = kTickMark;
  }
  return true;
}

// --- The clock's range and the guides --------------------------------------------------------------

void CTimeTransport::SetRangeBound(CTimeContext& clock, bool end, double seconds) {
  const uint32_t frame = uint32_t(seconds * clock.framesPerSecond);
  if (end) {
    clock.rangeEndSeconds = seconds;
    clock.rangeEndFrame = frame;
  } else {
    clock.rangeStartSeconds = seconds;
    clock.rangeStartFrame = frame;
  }
}

void CTimeTransport::FitRange(CTimeContext& clock, bool workingRange) {
  const double length = clock.clockDuration;
  if (!workingRange) {
    SetRangeBound(clock, false, 0.0);
    SetRangeBound(clock, true, length);
    return;
  }
  // A bound beyond the length is pulled back to it: in a length of 5, the range 2 to 8 becomes 2
  // to 5, and 6 to 8 the empty 5 to 5. A growing length leaves the range alone.
  if (clock.rangeEndSeconds > length) SetRangeBound(clock, true, length);
  if (clock.rangeStartSeconds > length) SetRangeBound(clock, false, length);
}

// Settles the flag before fitting. If the last fit saw a length of 5 and it is now 8, a range of 0
// to 5 leaves an unset flag unset and grows to 8, while 1 to 5 sets the flag and is kept.
// fittedLength_ must be renewed only after this test.
void CTimeTransport::FitRange(CTimeContext& clock) {
  const double start = clock.rangeStartSeconds, end = clock.rangeEndSeconds;
  if (!RangeIsPartial(clock)) workingRange_ = 0;
  // Set elsewhere since the last fit; an empty range (a clock not yet given one) is none.
  else if (start < end && !(start == 0.0 && end == fittedLength_))
    workingRange_ = 1;
  FitRange(clock, workingRange_ != 0);
  fittedLength_ = clock.clockDuration;
}

void CTimeTransport::ResetRange(CTimeContext& clock) { FitRange(clock, false); }

bool CTimeTransport::RangeIsPartial(const CTimeContext& clock) {
  return !(clock.rangeStartSeconds == 0.0 && clock.rangeEndSeconds == clock.clockDuration);
}

CTimeTransport::Guides CTimeTransport::PlaceGuides(const CTimeContext& clock, const QRect& cap) const {
  Guides g;
  const int32_t width = lineRect_.Width(), height = lineRect_.Height();
  const int32_t half = cap.Width() / 2;
  auto bar = [height](int32_t left, int32_t right) { return QRect{left, 0, std::max(left, right), height}; };
  const double length = clock.clockDuration;
  if (length <= 0.0) {
    g.cap = {-half, cap.top, -half + cap.Width(), cap.bottom};
    return g;
  }
  g.hasLength = true;
  const int32_t e = std::max(int32_t((length - spanStart_) / secondsPerPixel_), 0);
  g.recorded = bar(0, std::min(e, width));
  if (QIsEmpty(g.recorded)) {
    g.working = g.recorded;
    g.cap = cap;
    return g;
  }
  const int32_t from = std::max(int32_t((clock.rangeStartSeconds - spanStart_) / secondsPerPixel_), 0);
  const int32_t to =
      std::min(std::max(int32_t((clock.rangeEndSeconds - spanStart_) / secondsPerPixel_), 0), width);
  // The start is not cut to the line's width, so a range that begins past the right edge would
  // turn the bar round; min makes it empty instead.
  g.working = bar(std::min(from, to), to);
  g.cap = {g.recorded.right - half, cap.top, g.recorded.right - half + cap.Width(), cap.bottom};
  g.shown = true;
  // The bar is cut to the width but e is not, so the bar is narrower than e just when the length
  // ends beyond the line, where the cap is not shown.
  g.capShown = g.recorded.Width() >= e;
  return g;
}

void CTimeTransport::ShowGuides(const Guides& g, CImElement* recorded, CImElement* working, CImElement* cap) {
  if (!g.hasLength) {
    // The handle stands at zero, as it was shown or hidden.
    cap->SetLocation(g.cap, false);
    recorded->Hide(false);
    working->Hide(false);
    return;
  }
  recorded->SetLocation(g.recorded, false);
  working->SetLocation(g.working, false);
  if (!g.shown) {
    for (CImElement* el : {recorded, working, cap}) el->Hide(false);
    return;
  }
  cap->SetLocation(g.cap, false);
  if (g.capShown)
    cap->Show(false);
  else
    cap->Hide(false);
  recorded->Show(false);
  working->Show(false);
}

// --- Drags ----------------------------------------------------------------------------------------

void CTimeTransport::Scrub(CTimeContext& clock, int32_t dx, bool shift, bool ctrl) {
  if (shift) {
    double t = std::max(0.0, clock.clockTime + dx * double(secondsPerPixel_));
    if (ctrl)
      t = std::clamp(t, clock.rangeStartSeconds, std::max(clock.rangeStartSeconds, clock.rangeEndSeconds));
    clock.SetClockTime(t, false);
    return;
  }
  dragAccumulator_ += dx;
  const int32_t n = WholeFrames(secondsPerPixel_, clock.framesPerSecond, dragAccumulator_);
  if (n != 0) {
    clock.SetFrame(uint32_t(std::max<int64_t>(0, int64_t(clock.currentFrame) + n)));
    dragAccumulator_ = 0;
  }
}

// Without Shift a whole frame is only the threshold: at 0.01 seconds per pixel and 24 frames a
// second, 5 pixels pass it and add the full 0.05 seconds dragged. When the answer is false, length
// is not written.
bool CTimeTransport::DragLength(CTimeContext& clock, int32_t dx, bool shift, bool rescale, double& length) {
  if (shift) {
    length = clock.clockDuration + dx * double(secondsPerPixel_);
  } else {
    dragAccumulator_ += dx;
    if (WholeFrames(secondsPerPixel_, clock.framesPerSecond, dragAccumulator_) == 0) return false;
    length = clock.clockDuration + dragAccumulator_ * double(secondsPerPixel_);
    dragAccumulator_ = 0;
  }
  length = std::max(0.0, length);
  clock.SetDuration(length, rescale);
  return true;
}

bool CTimeTransport::PressRange(CTimeContext& clock, int32_t x, bool toMiddle) {
  const double t = x * double(secondsPerPixel_) + spanStart_;
  const double middle = (clock.rangeStartSeconds + clock.rangeEndSeconds) / 2.0;
  // A press on the middle itself takes the end. With a range of 1 to 4, a press at 3 lies past 2.5
  // and moves the end there, or to 2.5 with toMiddle.
  const bool end = t >= middle;
  workingRange_ = 1;
  SetRangeBound(clock, end, toMiddle ? middle : t);
  return end;
}

void CTimeTransport::DragRangeBound(CTimeContext& clock, bool end, int32_t dx, bool shift) {
  if (shift) {
    const double move = dx * double(secondsPerPixel_);
    if (end)
      SetRangeBound(clock, true,
                    std::clamp(clock.rangeEndSeconds + move, clock.rangeStartSeconds,
                               std::max(clock.rangeStartSeconds, clock.clockDuration)));
    else
      SetRangeBound(clock, false, std::clamp(clock.rangeStartSeconds + move, 0.0, clock.rangeEndSeconds));
    return;
  }
  dragAccumulator_ += dx;
  const int32_t n = WholeFrames(secondsPerPixel_, clock.framesPerSecond, dragAccumulator_);
  if (n == 0) return;
  if (end)
    clock.SetRangeEnd(uint32_t(std::clamp<int64_t>(int64_t(clock.rangeEndFrame) + n, clock.rangeStartFrame,
                                                   std::max(clock.rangeStartFrame, clock.durationFrames))));
  else
    clock.SetRangeStart(
        uint32_t(std::clamp<int64_t>(int64_t(clock.rangeStartFrame) + n, 0, clock.rangeEndFrame)));
  // Cleared even when a limit stopped the move, so movement past the limit is not stored and the
  // bound follows as soon as the pointer turns back by a frame.
  dragAccumulator_ = 0;
}

// --- Stepping, memory dots and play -----------------------------------------------------------------

void CTimeTransport::StepFrame(CTimeContext& clock, bool forward) {
  if (forward) {
    // The last frame that can be reached is durationFrames itself; the test for zero below keeps
    // the unsigned frame from wrapping.
    if (clock.currentFrame + 1 <= clock.durationFrames) clock.SetFrame(clock.currentFrame + 1);
  } else if (clock.currentFrame > 0) {
    clock.SetFrame(clock.currentFrame - 1);
  }
}

bool CTimeTransport::UseMemory(CTimeContext& clock, int32_t index, int32_t action) {
  if (index < 0 || index >= kMemoryDots) return false;
  double& memory = clock.memoryTimes[index];
  switch (action) {
    case kDotStore:
      memory = clock.clockTime;
      return false;
    case kDotClear:
      memory = kNoMemoryTime;
      return false;
    case kDotGoTo:
      // The memory is used as it stands, so this action is for a set dot only, as DotPress chooses
      // it; an unset one would hand the clock -1.
      clock.SetClockTime(memory, false);
      return true;
    default:
      return false;
  }
}

bool CTimeTransport::PlayOn(CTimeContext& clock, CPlaybackPace& pace) {
  CAppl* appl = CAppl::Appl();
  if (!appl) return false;
  // The wait for the next frame still answers a click or key at once.
  for (;;) {
    // Tested even when the frame is already due. The waiting event stays in the queue, where Play
    // then looks for a click.
    if (appl->InterruptionInQueue() || !appl->IsFrontProcess()) return false;
    const uint32_t wait = pace.MillisecondsToNextFrame();
    if (wait == 0) break;
    QuorlClock::SleepMilliseconds(std::min(wait, kPlayPollMs));
  }
  return pace.StepToDue(clock);
}

// --- The strips' buttons and menus ------------------------------------------------------------------

CTimeTransport::Held CTimeTransport::HeldKeys() {
  Held held;
  if (CAppl* appl = CAppl::Appl()) {
    held.shift = appl->ShiftDown();
    held.ctrl = appl->ControlDown();
    held.alt = appl->OptionDown();
    held.command = appl->CommandDown();
  }
  return held;
}

int32_t CTimeTransport::DotOf(const std::array<CImElement*, kMemoryDots>& dots,
                              const CElementMessage& message) {
  for (int32_t i = 0; i < kMemoryDots; ++i)
    if (dots[size_t(i)] && message.NameIs(dots[size_t(i)]->Name().c_str())) return i;
  return -1;
}

bool CTimeTransport::TrackPress(CImElement& button) {
  CConsole* console = ElementConsole(&button);
  button.SetImOpacity(1.0);
  DrawPressNow(&button);
  // The lit button is drawn before this pause, so a click too short for the loop below is still
  // seen.
  CTimer::DelayTicks(kPressPauseTicks);
  while (ButtonStillHeld(console)) {
    const double want = PressPointerOn(&button, console) ? 1.0 : 0.0;
    if (button.ImOpacity() != want) {
      button.SetImOpacity(want);
      DrawPressNow(&button);
    }
  }
  const bool inside = console ? PressPointerOn(&button, console) : true;
  // Released on the button, it shows the hover's half look once; its own opacity is that of a
  // button at rest, so the redraw when the pointer leaves shows it as it was before the press.
  button.SetImOpacity(inside ? 0.5 : 0.0);
  DrawPressNow(&button);
  button.SetImOpacity(0.0, false);
  return inside;
}

int32_t CTimeTransport::PopUpTimeOptions(CResourceEnv* env, int32_t optionsMenu, int32_t stepMenu,
                                         CTimeContext& clock, QPoint where,
                                         const std::function<void(CMenuTable&)>& prepare,
                                         const std::function<void(CMenuTable&, int32_t)>& chosen,
                                         bool& stepChosen) {
  stepChosen = false;
  std::unique_ptr<CMenuTable> options, steps;
  int32_t result = CMenuTable::Create(env, optionsMenu, options);
  if (result == kResultOK) result = CMenuTable::Create(env, stepMenu, steps);
  if (result == kResultOK) result = options->BuildPopup();
  if (result == kResultOK) result = steps->BuildPopup();
  if (result != kResultOK) return result;
  if (clock.stepChoice >= 1 && clock.stepChoice <= steps->Count())
    steps->CheckItem(clock.stepChoice, true, nullptr, true);
  if (prepare) prepare(*options);
  const int32_t tickItem = options->FindCommand(MakeFourCC("tick"));
  if (tickItem > 0) options->CustomPopup().AttachSubmenu(tickItem, &steps->CustomPopup());
  int32_t item = 0;
  CPopupMenuWindow* from = nullptr;
  if (!options->PopUp(where, item, &from) || item == 0) return kResultOK;
  // An item number alone does not tell which menu it belongs to, so the window the choice came
  // from decides.
  if (from == &steps->CustomPopup()) {
    clock.stepChoice = item;
    stepChosen = true;
  } else if (chosen) {
    chosen(*options, item);
  }
  return kResultOK;
}
