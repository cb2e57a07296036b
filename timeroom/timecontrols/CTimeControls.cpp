// The time controls strip: set-up, synchronisation with the document clock, the time scale and
// guides, message routing, memory dots and the time options menu.
#include "timeroom/timecontrols/CTimeControls.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "app/ButtonBehaviours.h"
#include "app/CElementMessage.h"
#include "app/CMenuTable.h"
#include "app/CPaletteCanvas.h"
#include "app/CUICommandFunction.h"
#include "app/ElementBinding.h"
#include "app/ElementTable.h"
#include "app/ElementForwarders.h"
#include "palettes/CTimePalette.h"
#include "quorl/CAppl.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dAnimElement.h"
#include "scene/animation/CTimeContext.h"

// Binds the strip's elements on an owner's canvas and keeps them in step with the document clock,
// which is fetched through Clock() when needed and may be null. Setup has to come first, since
// SyncWithDocument and UpdateGuides do nothing until it has set setUp_. Messages enter at
// HandleMessage, which sorts them by group and kind into clicks, drags and drags of the guide
// bars. A changed clock time is shown by ShowNewTime and reported to the owner by CallTime, while
// transport_ holds the time scale and span that the drawing methods share.
CTimeControls::CTimeControls() = default;

// The submenus go before the key menu they hang on.
CTimeControls::~CTimeControls() {
  // Left to themselves the members would go in reverse order of declaration, keyMenu_ before
  // submenus_, so the order is forced by hand.
  submenus_.clear();
  keyMenu_.reset();
  templateMenu_.reset();
}

// Yields null for a null element and for one whose canvas is not a CTimeControlsOwner, so element
// procedures must test the result before using it.
CTimeControls* CTimeControls::Of(const CElement* element) {
  auto* owner = element ? dynamic_cast<CTimeControlsOwner*>(element->Canvas()) : nullptr;
  return owner ? &owner->TimeControls() : nullptr;
}

// --- Set-up -------------------------------------------------------------------------------------

// The strip's messages come in its own group, "ok" and "cancel" too: the owner closes on those of
// this group, whatever its canvas calls its other elements' group. Those of the time line's bars
// come in the line's group. Buttons show their lit look only when pressed or hovered.
struct CTimeControls::Rows {
  using C = CTimeControls;
  // Each row ties an element's name to its procedures, the member that receives it and its message
  // group. "guideline" has to be in this first table because BindStrip later looks for the guide
  // bars below guideLine_.
  static constexpr ElementRow<C> kStrip[] = {
      {"ok", FlashButtonDown, nullptr, FlashOnReturnKey, &C::ok_, kGroup},
      {"cancel", FlashButtonDown, nullptr, FlashOnEscapeKey, &C::cancel_, kGroup},
      {"add key", ForwardPointAsMessage, TimeButtonPointerProc, nullptr, &C::addKey_, kGroup, kRowUnlit},
      {"del key", ForwardPointAsMessage, TimeButtonPointerProc, nullptr, &C::delKey_, kGroup, kRowUnlit},
      {"time options", ForwardPointAsMessage, TimeButtonPointerProc, nullptr, &C::timeOptions_, kGroup,
       kRowUnlit},
      {"guideline", ForwardPointAsMessage, nullptr, nullptr, &C::guideLine_, kGroup},
      {"scrubber", ScrubberButtonDown, ScrubberPointerProc, nullptr, &C::scrubber_, kGroup},
      {"start", TimeButtonDownProc, TimeButtonPointerProc, nullptr, &C::start_, kGroup, kRowUnlit},
      {"end", TimeButtonDownProc, TimeButtonPointerProc, nullptr, &C::end_, kGroup, kRowUnlit},
      {"play", TimeButtonDownProc, TimeButtonPointerProc, nullptr, &C::play_, kGroup, kRowUnlit},
      {"prev", ForwardPointAsMessage, TimeButtonPointerProc, nullptr, &C::prev_, kGroup, kRowUnlit},
      {"next", ForwardPointAsMessage, TimeButtonPointerProc, nullptr, &C::next_, kGroup, kRowUnlit},
      {"stop", TimeButtonDownProc, StopPointerProc, nullptr, &C::stop_, kGroup, kRowUnlit},
  };
  // The material editor's strip has a scale handle of its own.
  static constexpr ElementRow<C> kScale[2] = {
      {"scale right te", TrackDragButton, TimeButtonPointerProc, nullptr, &C::scale_, kGroup},
      {"scale right", TrackDragButton, TimeButtonPointerProc, nullptr, &C::scale_, kGroup},
  };
  // "key" is only looked up and gets no procedures, as it is just a lamp. Because "auto key" is
  // optional, autoKey_ may stay null after a successful set-up and is tested before use.
  static constexpr ElementRow<C> kTexts[] = {
      {"smpte", ScrubberButtonDown, nullptr, nullptr, &C::smpte_, kGroup},
      {"key", nullptr, nullptr, nullptr, &C::key_, kGroup, kRowFindOnly | kRowUnlit},
      // The auto-key button is the owner's choice.
      {"auto key", TimeButtonDownProc, TimeButtonPointerProc, nullptr, &C::autoKey_, kGroup,
       kRowOptional | kRowUnlit},
  };
  // These rows name no group; BindStrip gives the bars theirs once they are bound.
  static constexpr ElementRow<C> kGuideLine[] = {
      {"guide working cap right", TrackDragButton, GuidePointerProc, nullptr, &C::cap_},
      {"guide working", nullptr, GuidePointerProc, nullptr, &C::working_},
      {"guide recorded", nullptr, GuidePointerProc, nullptr, &C::recorded_},
      {"guide ticker area", nullptr, nullptr, nullptr, &C::ticker_},
  };
};

// Stops at the first failure and returns its error. Members bound before that stay set, but Setup
// then leaves setUp_ at 0, so the next call binds everything again from the start.
int32_t CTimeControls::BindStrip(CElement* parent, bool material) {
  using C = CTimeControls;
  if (int32_t err = BindElementTable<C>(*this, parent, Rows::kStrip)) return err;
  if (int32_t err = BindElementRow(*this, parent, Rows::kScale[material ? 1 : 0])) return err;
  if (int32_t err = BindElementTable<C>(*this, parent, Rows::kTexts)) return err;
  if (int32_t err =
          BindNumberedImages<C>(*this, parent, "memory dot %d", 1,
                                {nullptr, MemoryDotButtonDown, GuidePointerProc, nullptr, {}, kGroup}, dots_))
    return err;
  // Names count from 1 and the array from 0, so "memory dot 1" carries 0 in user data slot 2 and
  // "memory dot 7" carries 6.
  for (int32_t i = 0; i < kMemoryDots; ++i) dots_[size_t(i)]->SetUserData(2, i);
  if (int32_t err = BindElementTable<C>(*this, guideLine_, Rows::kGuideLine)) return err;
  // The separate group is what lets HandleMessage send the bars' messages to HandleGuideMessage
  // instead of treating them as the strip's own.
  for (CElement* e : guideLine_->Descendency()) e->SetGroup(kGuideGroup);
  return kResultOK;
}

// The owner and resource environment are replaced on every call, but `parent` and `material` count
// only until the first success; after that a null parent does no harm. A failure before setUp_ is
// set leaves the whole binding to be tried again.
int32_t CTimeControls::Setup(CPaletteCanvas* owner, CElement* parent, CResourceEnv* env, bool material) {
  owner_ = owner;
  env_ = env;
  if (!setUp_) {
    if (!parent) return kResultNotFound;
    if (int32_t err = BindStrip(parent, material)) return err;
    transport_.SetLine(guideLine_->Location());
    transport_.Restart();
    PositionScrubber(0.0);
    keyMenu_ = CTimePalette::MakeEmptyMenu();
    if (!keyMenu_) return kResultOutOfMemory;
    if (int32_t err = keyMenu_->BuildPopup()) {
      keyMenu_.reset();
      return err;
    }
    // Without the template the parameter menus go without their head items.
    if (CMenuTable::Create(env_, kParameterTemplateMenu, templateMenu_) != kResultOK) templateMenu_.reset();
    // Must be set before the calls below, because UpdateGuides and SyncWithDocument return at once
    // while it is 0.
    setUp_ = 1;
    DrawTicks(true);
    UpdateGuides();
  }
  SyncWithDocument();
  return kResultOK;
}

// --- The owner's calls --------------------------------------------------------------------------

int32_t CTimeControls::CallEvent(int32_t event) { return eventCallback_ ? eventCallback_(event) : kResultOK; }

// The callback gets a copy of the clock time by reference. If the clock stands at 2.0 and the
// owner writes 2.5, the clock is set to 2.5 and the strip redrawn; if it leaves 2.0, nothing more
// happens. ShowNewTime does not call the owner, so this cannot loop.
int32_t CTimeControls::CallTime(bool playing) {
  CTimeContext* clock = Clock();
  if (!timeCallback_ || !clock) return kResultOK;
  double seconds = clock->clockTime;
  const int32_t result = timeCallback_(seconds, playing);
  // The owner may move the time (onto a key, into its range): the clock and the strip follow.
  if (seconds != clock->clockTime) {
    clock->SetClockTime(seconds, false);
    ShowNewTime();
  }
  return result;
}

// With `force` the lamp lights without asking the owner. Otherwise only the answer kResultHandled
// lights it, and any other answer, or no callback, puts it out.
int32_t CTimeControls::UpdateKeyIndicator(bool force) {
  if (!key_) return kResultOK;
  const bool lit = force || (eventCallback_ && CallEvent(kEventAskKey) == kResultHandled);
  key_->SetImOpacity(lit ? 1.0 : 0.0);
  return kResultOK;
}

// The lamp lights whatever the owner answered, and the answer is passed back to the caller. The
// guides are placed again since new keys may change the recorded length.
int32_t CTimeControls::KeyChanged() {
  const int32_t result = CallEvent(kEventAddKeys);
  if (key_) key_->SetImOpacity(1.0);
  UpdateGuides();
  return result;
}

// `clear` takes effect before the element is checked, so a null or invalid element with `clear`
// set still empties the list and returns 0.
int32_t CTimeControls::AddTarget(C3dAnimElement* element, int32_t first, int32_t last, bool clear) {
  if (clear) targets_.clear();
  if (!element || !element->IsValid()) return kResultOK;
  try {
    // Reserving by hand grows the list in steps of 32 (0, 32, 64), and with room made the push
    // itself does not allocate. Running out of memory leaves the existing targets as they were.
    if (targets_.size() == targets_.capacity()) targets_.reserve(targets_.size() + kListGrowth);
    targets_.push_back({element, first, last});
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  return kResultOK;
}

int32_t CTimeControls::ClearTargets() {
  targets_.clear();
  return kResultOK;
}

int32_t CTimeControls::SyncTimePalette() {
  if (timePaletteSync_) timePaletteSync_();
  return kResultOK;
}

// --- Synchronisation, time scale and guides -----------------------------------------------------

int32_t CTimeControls::SyncWithDocument() {
  // The working range is taken over from the clock first, so that the ticks and guides drawn below
  // rest on the document's present values.
  CTimeContext* clock = Clock();
  if (!clock || !setUp_) return kResultOK;
  transport_.TakeWorkingRangeOf(*clock);
  PositionScrubber(clock->clockTime);
  KeepInView(clock->clockTime);
  DrawTicks(false);
  UpdateGuides();
  ShowTimeText(clock->clockTime);
  if (timeCallback_)
    if (int32_t err = CallTime(false)) return err;
  if (eventCallback_) UpdateKeyIndicator(false);
  // Every dot goes back to its resting picture and is visible only if its memory holds a time. As
  // none stays lit, litDot_ is cleared with them.
  for (int32_t i = 0; i < kMemoryDots; ++i) {
    CImElement* dot = dots_[size_t(i)];
    dot->SetIndex(0, false);
    dot->SetImOpacity(clock->memoryTimes[i] != CTimeTransport::kNoMemoryTime ? 1.0 : 0.0);
  }
  litDot_ = nullptr;
  return kResultOK;
}

// Only the horizontal place changes: a scrubber 11 pixels wide placed at left 40 ends at 51, with
// top and bottom kept. Without a positive time scale there is no pixel to compute, so it stays
// put.
void CTimeControls::PositionScrubber(double time) {
  if (!scrubber_ || transport_.SecondsPerPixel() <= 0.0f) return;
  const QRect r = scrubber_->Location();
  const int32_t left = transport_.PlaceLeft(time, r.Width(), CTimeTransport::kScrubberHotSpot, 0);
  scrubber_->SetLocation({left, r.top, left + r.Width(), r.bottom}, true);
}

void CTimeControls::SetSecondsPerPixel(float secondsPerPixel) {
  transport_.SetSecondsPerPixel(secondsPerPixel);
}

void CTimeControls::KeepInView(double time) { transport_.KeepInView(time); }

// Paints into the ticker's current picture; `redraw` only decides whether the element is
// invalidated here. Callers passing false follow up with UpdateGuides, which invalidates the time
// line.
int32_t CTimeControls::DrawTicks(bool redraw) {
  CImage* image = ticker_ ? ticker_->Pictures().Image(ticker_->Index()) : nullptr;
  // Without a clock every pixel is a tick.
  if (!transport_.DrawTicks(image, Clock(), 0.0)) return kResultOutOfMemory;
  if (redraw) ticker_->Invalidated();
  return kResultOK;
}

// The range is fitted to the clock before the guides are placed, since their places are computed
// from it. The bars are then shown around the cap's present location.
int32_t CTimeControls::UpdateGuides() {
  CTimeContext* clock = Clock();
  if (!clock || !setUp_) return kResultOK;
  transport_.FitRange(*clock);
  CTimeTransport::ShowGuides(transport_.PlaceGuides(*clock, cap_->Location()), recorded_, working_, cap_);
  guideLine_->Invalidated();
  scrubber_->Invalidated();
  return kResultOK;
}

void CTimeControls::ShowTimeText(double clockTime) {
  CTimeContext* clock = Clock();
  if (!clock || !smpte_) return;
  SetElementText(smpte_, clock->FormatTime(clockTime), true, -1);
}

// Refreshes the strip alone. Telling the owner is left to the caller through CallTime, which
// itself relies on this method.
void CTimeControls::ShowNewTime() {
  CTimeContext* clock = Clock();
  if (!clock) return;
  PositionScrubber(clock->clockTime);
  KeepInView(clock->clockTime);
  DrawTicks(false);
  UpdateGuides();
  ShowTimeText(clock->clockTime);
}

// --- Messages -----------------------------------------------------------------------------------

int32_t CTimeControls::HandleMessage(CElementMessage& message) {
  // A message named like the strip's group but sent in another group is a request to
  // resynchronise. It is served before the visibility test, so a hidden owner's strip is brought
  // up to date too.
  if (!message.GroupIs(kGroup) && message.NameIs(kGroup) && setUp_) {
    SyncWithDocument();
    UpdateGuides();
  }
  if (owner_ && !owner_->Visible()) return kResultOK;
  if (message.GroupIs(kGuideGroup)) return HandleGuideMessage(message);
  if (!message.GroupIs(kGroup)) return kResultOK;
  CTimeContext* clock = Clock();
  const bool fromScale = scale_ && message.NameIs(scale_->Name().c_str());
  const bool fromScrubber = message.NameIs("scrubber");
  switch (message.kind) {
    case CElementMessage::kUsed:
      return HandleClick(message);
    case CElementMessage::kDragBegin:
      if (fromScale) {
        // The handle is fully opaque while dragged; its earlier opacity waits in scaleOpacity_ for
        // the drag's end.
        scaleOpacity_ = scale_->ImOpacity();
        scale_->SetImOpacity(1.0);
        return kResultHandled;
      }
      if (fromScrubber) {
        UpdateGuides();
        // Scrubbing leaves the remembered time, so the dot that stood for it may no longer look
        // lit.
        UnlightMemoryDot();
        scrubber_->SetIndex(1);
        if (eventCallback_) CallEvent(kEventBeginTimeRun);
        return kResultHandled;
      }
      return kResultOK;
    case CElementMessage::kNotify:
      return HandleDrag(message);
    case CElementMessage::kDragEnd:
      if (fromScale) {
        scrubber_->Show(false);
        if (clock) {
          PositionScrubber(clock->clockTime);
          KeepInView(clock->clockTime);
        }
        DrawTicks(false);
        UpdateGuides();
        scale_->SetImOpacity(scaleOpacity_);
        return kResultHandled;
      }
      if (fromScrubber) {
        scrubber_->SetIndex(0);
        // The lamp is settled before the owner hears that the run ended, as during the scrub it is
        // refreshed only when the owner evaluates.
        UpdateKeyIndicator(false);
        if (eventCallback_) CallEvent(kEventEndTimeRun);
        return kResultHandled;
      }
      return kResultOK;
    default:
      return kResultOK;
  }
}

// Only the cap begins and ends a drag here. The scrubber is hidden in between, and the end brings
// the text and view back from the dragged length to the clock time.
int32_t CTimeControls::HandleGuideMessage(CElementMessage& message) {
  const bool cap = message.NameIs("guide working cap right");
  if (message.kind == CElementMessage::kDragBegin && cap) {
    transport_.ResetDrag();
    scrubber_->Hide(true);
    return kResultHandled;
  }
  if (message.kind == CElementMessage::kNotify) return HandleDrag(message);
  if (message.kind != CElementMessage::kDragEnd || !cap) return kResultOK;
  if (CTimeContext* clock = Clock()) {
    ShowTimeText(clock->clockTime);
    KeepInView(clock->clockTime);
  }
  DrawTicks(false);
  UpdateGuides();
  scrubber_->Show(true);
  return kResultHandled;
}

int32_t CTimeControls::HandleClick(CElementMessage& message) {
  CTimeContext* clock = Clock();
  const QPoint desktop = message.point2;
  if (message.NameIs("reset guide working")) {
    if (clock) CTimeTransport::ResetRange(*clock);
    UpdateGuides();
    return kResultHandled;
  }
  if (message.NameIs("guideline")) {
    // The press point is made relative to the time line: with x at 130 and the line's left edge at
    // 100, HandleGuidelineClick gets 30.
    const QRect line = guideLine_ ? guideLine_->PhLocation() : QRect{};
    HandleGuidelineClick({message.point1.x - line.left, message.point1.y - line.top});
    return kResultHandled;
  }
  if (message.NameIs("add key")) return AddKey(desktop);
  if (message.NameIs("del key")) return DeleteKey(desktop);
  if (message.NameIs("play")) {
    // Any nonzero answer refuses playback and is returned. Once begun, the end event is sent even
    // if Play fails, and Play's error takes precedence over that event's result.
    if (int32_t refused = CallEvent(kEventBeginTimeRun)) return refused;
    scrubber_->SetIndex(1);
    const int32_t err = Play();
    scrubber_->SetIndex(0);
    const int32_t ended = CallEvent(kEventEndTimeRun);
    return err ? err : ended;
  }
  if (message.NameIs("start")) return GoToStart();
  if (message.NameIs("end")) return GoToEnd();
  // Shift makes the two stepping buttons move by frames instead of keys.
  const bool shift = CAppl::Appl() && CAppl::Appl()->ShiftDown();
  if (message.NameIs("prev"))
    return StepRepeatedly(prev_, shift ? &CTimeControls::RepeatPrevFrame : &CTimeControls::RepeatPrevKey);
  if (message.NameIs("next"))
    return StepRepeatedly(next_, shift ? &CTimeControls::RepeatNextFrame : &CTimeControls::RepeatNextKey);
  if (message.NameIs("stop")) {
    Stop(true);
    return kResultHandled;
  }
  if (message.NameIs("time options")) {
    ShowTimeOptions(desktop);
    return kResultHandled;
  }
  if (message.NameIs("auto key")) {
    if (clock) {
      clock->autoKey = !clock->autoKey;
      if (autoKey_) autoKey_->SetImOpacity(clock->autoKey ? 1.0 : 0.0);
    }
    return kResultHandled;
  }
  // Tried last, since the dots are recognised by DotOf and not by one fixed name; a negative index
  // means no dot sent the message.
  if (const int32_t dot = CTimeTransport::DotOf(dots_, message); dot >= 0) {
    UseMemoryDot(dot, message.SenderAction());
    return kResultHandled;
  }
  return kResultOK;
}

// --- Memory dots and the time options -----------------------------------------------------------

int32_t CTimeControls::UseMemoryDot(int32_t index, int32_t action) {
  CTimeContext* clock = Clock();
  // When UseMemory reports false, neither the strip nor the owner is bothered.
  if (!clock || !CTimeTransport::UseMemory(*clock, index, action)) return kResultOK;
  ShowNewTime();
  const int32_t err = CallTime(false);
  UpdateKeyIndicator(false);
  return err;
}

void CTimeControls::UnlightMemoryDot() {
  if (!litDot_) return;
  litDot_->SetIndex(0);
  litDot_ = nullptr;
}

int32_t CTimeControls::ShowTimeOptions(QPoint where) {
  CTimeContext* clock = Clock();
  if (!clock || !timeOptions_) return kResultOK;
  // The button stays opaque while its menu is open and then gets back the opacity it had.
  const double kept = timeOptions_->ImOpacity();
  timeOptions_->SetImOpacity(1.0);
  bool stepChosen = false;
  // Missing menus leave the options doing nothing.
  CTimeTransport::PopUpTimeOptions(
      env_, kTimeOptionsMenu, kStepMenu, *clock, where, nullptr,
      [&](CMenuTable& options, int32_t item) {
        if (item == options.FindCommand(MakeFourCC("anis")))
          SendToOwner("edit time", CElementMessage::kUsed, where, true);
      },
      stepChosen);
  // A new step changes the spacing of the tick marks, so they are repainted at once.
  if (stepChosen) DrawTicks(true);
  timeOptions_->SetImOpacity(kept);
  return kResultOK;
}

// Both points carry the same place, so a receiver may read either. Without an owner nothing is
// sent and the result is 0.
int32_t CTimeControls::SendToOwner(const char* name, int32_t kind, QPoint where, bool broadcast) {
  if (!owner_) return kResultOK;
  CElementMessage message(kind, name, nullptr, kGroup, broadcast ? CElementMessage::kBroadcast : 0u);
  message.point1 = message.point2 = where;
  return broadcast ? owner_->Function().Broadcast(message) : owner_->HandleElementMessage(message);
}
