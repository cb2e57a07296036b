// The presses and drags of the time palette that move the document clock: the scrubber, the zoom
// handle, the end of the recorded length, the working range, start and end, stepping by frames
// and by keys, playback and the rewind to zero.
#include <memory>
#include <algorithm>
#include <cmath>
#include <new>

#include "app/ButtonBehaviours.h"
#include "app/CElementMessage.h"
#include "docwindow/CDocumentView.h"
#include "docwindow/CEditedDocument.h"
#include "docwindow/realtime/CRealtimeView.h"
#include "editing/CSelection.h"
#include "editing/CTimeUndo.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSunLight.h"
#include "palettes/CPalettePeers.h"
#include "palettes/CTimePalette.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CPlaybackPace.h"
#include "scene/animation/CTimeContext.h"

namespace {
void FlushInput() {
  if (CAppl* appl = CAppl::Appl()) appl->FlushQueue();
}
bool StrictlyWithin(const QRect& r, QPoint p) {
  return r.left < p.x && p.x < r.right && r.top < p.y && p.y < r.bottom;
}
}  // namespace

int32_t CTimePalette::HandleDrag(CElementMessage& message) {
  CTimeContext* clock = Clock();
  const int32_t dx = message.point2.x;
  if (!clock) return kResultOK;
  const bool zoom = message.NameIs("scale right"), scrub = message.NameIs("scrubber"),
             length = message.NameIs("guide working cap right");
  if (!zoom && !scrub && !length) return kResultOK;
  // A step without sideways movement has to stop here: Zoom looks only at the sign of dx and would
  // take zero as a step to a coarser scale.
  if (dx == 0) return kResultHandled;
  const CTimeTransport::Held held = CTimeTransport::HeldKeys();
  if (zoom) {
    transport_.Zoom(dx);
    DrawTicks(true);
    PlaceAtTime(scrubber_, clock->clockTime, 0.5, true);
    UpdateGuides(true);
    return kResultHandled;
  }
  if (scrub) {
    transport_.Scrub(*clock, dx, held.shift, held.ctrl);
    ShowNewTime();
    // Alt turns the auto-key choice round for this step: the time is applied when exactly one of
    // the two is on, so with auto-key on, Alt moves the clock and skips ApplyTime.
    if (clock->autoKey != held.alt)
      if (int32_t err = ApplyTime(true, true)) return err;
    return kResultHandled;
  }
  // A smooth drag (Shift) keeps the keys where they are.
  double L = 0.0;
  if (!transport_.DragLength(*clock, dx, held.shift, held.ctrl && !held.shift, L)) return kResultHandled;
  PlaceAtTime(scrubber_, clock->clockTime, 0.5, true);
  KeepInView(L);
  DrawTicks(false);
  UpdateGuides(true);
  ShowTimeOf(L);
  return kResultHandled;
}

int32_t CTimePalette::ResetGuideWorking() {
  CTimeContext* clock = Clock();
  if (!clock) return kResultHandled;
  CTimeTransport::ResetRange(*clock);
  UpdateGuides(true);
  return kResultHandled;
}

// Runs the whole press in one call: the nearer end of the range jumps to the pointer, then follows
// it in a loop until the button is released. Alt drops the working range instead; Command moves
// the end to the middle of the range and starts no drag.
int32_t CTimePalette::PressGuideLine(QPoint where) {
  CTimeContext* clock = Clock();
  if (!clock) return kResultOK;
  const CTimeTransport::Held held = CTimeTransport::HeldKeys();
  if (held.alt) {
    transport_.ForgetWorkingRange();
    CElementMessage reset(CElementMessage::kUsed, "reset guide working", nullptr, kCanvasName, 0);
    return HandleElementMessage(reset);
  }
  const double keptTime = clock->clockTime;
  const uint32_t keptFrame = clock->currentFrame;
  const bool dragEnd = transport_.PressRange(*clock, where.x, held.command);
  UpdateGuides(true);
  if (held.command) return kResultOK;
  CConsole* console = Console();
  const bool hid = console && !console->PointerHidden();
  if (hid) console->HidePointer();
  int32_t lastX = console ? console->PointerLoc().x : 0;
  transport_.ResetDrag();
  while (ButtonStillHeld(console)) {
    const int32_t x = console->PointerLoc().x;
    const int32_t dx = x - lastX;
    if (dx == 0) continue;
    transport_.DragRangeBound(*clock, dragEnd, dx, CTimeTransport::HeldKeys().shift);
    UpdateGuides(true);
    ShowTimeOf(dragEnd ? clock->rangeEndSeconds : clock->rangeStartSeconds);
    console->Update();
    lastX = x;
  }
  // The press may change only the range, so the clock goes back to the time it had before. The
  // frame is written after SetClockTime, so it is the kept one whatever that call made of it.
  clock->SetClockTime(keptTime, false);
  clock->currentFrame = keptFrame;
  // Ends dragged out to zero and the full length leave no working range, so the flag is taken from
  // the result and not left as PressRange set it.
  transport_.TakeWorkingRangeOf(*clock);
  if (hid) console->ShowPointer();
  return kResultOK;
}

int32_t CTimePalette::GoToStart() { return GoTo(false); }
int32_t CTimePalette::GoToEnd() { return GoTo(true); }

int32_t CTimePalette::GoTo(bool end) {
  CEditedDocument* doc = Document();
  CTimeContext* clock = Clock();
  if (!doc || !clock) return kResultHandled;
  // Made before anything changes: if the allocation fails, the clock still has its old time and no
  // undo has been pushed.
  auto undo = std::unique_ptr<CTimeUndo>(new (std::nothrow) CTimeUndo(&doc->Model()));
  if (!undo) return kResultOutOfMemory;
  doc->PushUndo(std::move(undo));
  clock->SetClockTime(end ? clock->clockDuration : 0.0, false);
  ShowNewTime();
  const int32_t err = ApplyTime(true, true);
  // Comes before the error check so that the memory dot goes out on failure too; only a time that
  // was applied is announced.
  UnlightMemoryDot();
  if (err) return err;
  AnnounceNewTime(*doc);
  return kResultHandled;
}

int32_t CTimePalette::StepFrameBack() { return StepFrames(false); }
int32_t CTimePalette::StepFrameForward() { return StepFrames(true); }

void CTimePalette::EndPress(CImElement* button) {
  // The hover's half look once while the pointer is on the button, then the button at rest.
  CConsole* console = Console();
  const bool under =
      button && console && QContains(button->PhLocation(), QuorlDesktopToLocal(console->PointerLoc()));
  Lit(button, under ? 0.5 : 0.0, true);
  if (button) button->SetImOpacity(0.0, false);
  // Whatever ended the press, the time change is finished: flags cleared, the undo pushed.
  EndTimeChange();
  FlushInput();
}

// Steps once even for the briefest click, as the body runs before the button is looked at, and
// repeats while it is held. An error ends the loop but still reaches EndPress, which closes what
// BeginTimeChange opened.
int32_t CTimePalette::StepFrames(bool forward) {
  CTimeContext* clock = Clock();
  if (!clock) return kResultHandled;
  CImElement* button = forward ? next_ : prev_;
  Lit(button, 1.0, true);
  BeginTimeChange();
  CConsole* console = Console();
  uint32_t last = QuorlClock::Ticks();
  bool first = true;
  int32_t result = kResultHandled;
  do {
    // In a do-while loop, continue goes to the condition, so waiting for the repeat time still
    // notices the release of the button.
    if (!first && QuorlClock::Ticks() - last <= kFrameRepeatTicks) continue;
    last = QuorlClock::Ticks();
    CTimeTransport::StepFrame(*clock, forward);
    ShowNewTime();
    if (int32_t err = ApplyTime(!first, true)) {
      result = err;
      break;
    }
    first = false;
  } while (ButtonStillHeld(console));
  EndPress(button);
  return result;
}

int32_t CTimePalette::GoToPreviousKey() { return StepKeys(false); }
int32_t CTimePalette::GoToNextKey() { return StepKeys(true); }

// Narrows b to the key nearest to t in the wanted direction. Forward it begins at the document's
// length: keys at 2.0 and 3.5 after t = 1.0 in a length of 5.0 give 2.0. The document and the
// clock must exist; StepKeys checks both before calling.
double CTimePalette::FindKeyTime(bool forward, double t) const {
  CEditedDocument* doc = Document();
  CTimeContext* clock = Clock();
  double b = forward ? clock->documentDuration : kNoEarlierKey;
  auto look = [&](C3dAnimElement* element, int32_t first, int32_t last) {
    if (!element) return;
    double found = 0.0;
    if (forward) {
      element->GetNextKeyTimeRange(found, t, clock->documentDuration, first, last);
      b = std::min(b, found);
    } else {
      element->GetPrevKeyTimeRange(found, t, first, last);
      b = std::max(b, found);
    }
  };
  // With a selection only the selected objects' keys count. The main camera, the sky and the sun
  // are searched when nothing is selected, the camera only while it is the current one.
  CSelection& selection = doc->Selection();
  if (selection.Count() > 0) {
    uint32_t cursor = 0;
    while (C3dObject* object = selection.Next(cursor)) look(object, 0, kLastObjectParameter);
  } else {
    if (MainCameraIsCurrent()) look(doc->Camera(CEditedDocument::kMainCamera), 0, kLastCameraParameter);
    look(doc->Sky(), 0, kLastSkyParameter);
    look(doc->Sun(), kFirstSunParameter, kLastSunParameter);
  }
  return b;
}

int32_t CTimePalette::StepKeys(bool forward) {
  CTimeContext* clock = Clock();
  if (!clock || !Document()) return kResultHandled;
  if (!forward && (std::fabs(clock->documentDuration) < CTimeTransport::kKeyTolerance ||
                   std::fabs(clock->documentTime) < CTimeTransport::kKeyTolerance))
    return kResultOK;
  CImElement* button = forward ? next_ : prev_;
  Lit(button, 1.0, true);
  BeginTimeChange();
  CConsole* console = Console();
  uint32_t last = QuorlClock::Ticks();
  bool first = true;
  int32_t result = kResultHandled;
  do {
    if (!first && QuorlClock::Ticks() - last < kKeyRepeatTicks) continue;
    last = QuorlClock::Ticks();
    first = false;
    double b = FindKeyTime(forward, clock->documentTime);
    // The key found is the time the clock already has, so there is nowhere to go; the loop still
    // runs until the button is released.
    if (std::fabs(clock->documentTime - b) < CTimeTransport::kKeyTolerance) continue;
    // std::clamp needs a lower bound that is not above the upper one; the inner max ensures it
    // even for a negative length.
    b = std::clamp(b, 0.0, std::max(0.0, clock->documentDuration));
    clock->SetTime(b);
    ShowNewTime();
    int32_t err = ApplyTime(true, true);
    if (!err) err = UpdateKeyIndicator(true);
    if (err) {
      result = err;
      break;
    }
  } while (ButtonStillHeld(console));
  EndPress(button);
  return result;
}

int32_t CTimePalette::Play() {
  CEditedDocument* doc = Document();
  CTimeContext* clock = Clock();
  CAppl* appl = CAppl::Appl();
  if (!doc || !clock) return kResultHandled;
  UnlightMemoryDot();
  CConsole* console = Console();
  // The press that started play must be over and out of the queue, or PlayOn would take it for the
  // interruption that stops playback.
  while (ButtonStillHeld(console)) {}
  FlushInput();
  const CDocumentView* view = CDocumentView::Of(controller_);
  const bool renderDisplay = view && (view->DisplayMode() & CDocumentView::kRenderDisplay) != 0;
  // Play goes on from the current time only inside the range: with a range of 2 to 5 seconds, a
  // clock at 3 stays there and one at 7 starts at 2. The render display starts at the range's
  // start in either case.
  if (renderDisplay || clock->clockTime < clock->rangeStartSeconds ||
      clock->clockTime > clock->rangeEndSeconds)
    clock->SetClockTime(clock->rangeStartSeconds, false);
  Lit(autoKey_, 0.0, true);
  play_->SetIndex(1, false);
  Lit(play_, 1.0, true);
  // The movie dialog takes the place of playback. It opens before dragging, playback mode and the
  // pointer procedure are set, so only the Play button has to be put back.
  if (renderDisplay && peers_->HasMakeMovieDialog()) {
    const int32_t err = peers_->OpenMakeMovieDialog();
    play_->SetIndex(0, false);
    Lit(play_, 0.0, true);
    return err;
  }
  doc->SetDragging(true);
  // In play-once mode a step is tried before the loop: if the clock has no next frame, play starts
  // over at the range's start.
  if (clock->playMode == CTimeContext::kPlayOnce && !clock->StepFrame())
    clock->SetClockTime(clock->rangeStartSeconds, false);
  const bool realtime = CRealtimeView::IsActive();
  if (realtime) CRealtimeView::SetPlaybackMode(true);
  autoKey_->SetPointerProc(&CTimePalette::PlaybackPointerProc);
  CPlaybackPace pace(*clock);
  int32_t result = kResultOK;
  do {
    ShowCurrentTime(true);
    PlaceAtTime(scrubber_, clock->clockTime, 0.5, true);
    KeepInView(clock->clockTime);
    DrawTicks(false);
    UpdateGuides(true);
    if ((result = ApplyTime(true, true)) != kResultOK) break;
    if (console) {
      const QPoint pointer = console->PointerLoc();
      RunPointerProc(autoKey_, pointer, QuorlDesktopToLocal(pointer));
      console->Update();
    }
  } while (CTimeTransport::PlayOn(*clock, pace));
  // Every way out puts back what playback set.
  if (realtime) CRealtimeView::SetPlaybackMode(false);
  doc->SetDragging(false);
  autoKey_->SetPointerProc(&CTimePalette::AutoKeyPointerProc);
  play_->SetIndex(0, false);
  // At rest again: the pointer still on Play gives it the hover's one-time look only.
  play_->SetImOpacity(0.0, false);
  hovered_ = nullptr;
  const QPoint pointer = console ? QuorlDesktopToLocal(console->PointerLoc()) : QPoint{-1, -1};
  if (console) RunPointerProc(play_, console->PointerLoc(), pointer);
  if (!QContains(play_->PhLocation(), pointer)) Lit(play_, 0.0, true);
  Lit(autoKey_, 0.0, true);
  if (result != kResultOK) {
    FlushInput();
    return result;
  }
  // PlayOn only looks at the queue, so the click that stopped play is still in it. On this path
  // the queue must not be flushed before the test.
  if (appl && appl->ButtonDownsInQueue() > 0 && StrictlyWithin(autoKey_->PhLocation(), pointer)) {
    // The click that stopped playback on the rewind button rewinds too.
    FlushInput();
    if (int32_t err = RewindToZero(true)) return err;
  }
  result = ApplyTime(true, true);
  if (result == kResultOK) AnnounceNewTime(*doc);
  FlushInput();
  return result == kResultOK ? kResultHandled : result;
}

// With evaluate false only the clock and its display go to zero; ApplyTime and the announcement
// are left out. The button returns to rest even when ApplyTime fails, since the error is returned
// last.
int32_t CTimePalette::RewindToZero(bool evaluate) {
  CTimeContext* clock = Clock();
  CEditedDocument* doc = Document();
  if (!clock || !doc) return kResultOK;
  autoKey_->SetIndex(1, false);
  Lit(autoKey_, 1.0, true);
  clock->SetTime(0.0);
  clock->backwards = false;
  ShowNewTime();
  int32_t result = kResultOK;
  if (evaluate) {
    result = ApplyTime(true, true);
    if (result == kResultOK) AnnounceNewTime(*doc);
  }
  autoKey_->SetIndex(0, false);
  Lit(autoKey_, 0.0, true);
  return result;
}
