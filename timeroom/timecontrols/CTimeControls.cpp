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
#include "app/ElementForwarders.h"
#include "palettes/CTimePalette.h"
#include "quorl/CAppl.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dAnimElement.h"
#include "scene/animation/CTimeContext.h"

CTimeControls::CTimeControls() = default;

// The submenus go before the key menu they hang on.
CTimeControls::~CTimeControls() {
  submenus_.clear();
  keyMenu_.reset();
  templateMenu_.reset();
}

CTimeControls* CTimeControls::Of(const CElement* element) {
  auto* owner = element ? dynamic_cast<CTimeControlsOwner*>(element->Canvas()) : nullptr;
  return owner ? &owner->TimeControls() : nullptr;
}

// --- Set-up -------------------------------------------------------------------------------------

int32_t CTimeControls::Setup(CPaletteCanvas* owner, CElement* parent, CResourceEnv* env, bool material) {
  owner_ = owner;
  env_ = env;
  if (!setUp_) {
    if (!parent) return kResultNotFound;
    CElement* found = nullptr;
    auto image = [&found] { return dynamic_cast<CImElement*>(found); };
    if (FindAndBindSubElement(parent, "ok", &ok_, FlashButtonDown, nullptr, FlashOnReturnKey) ||
        FindAndBindSubElement(parent, "cancel", &cancel_, FlashButtonDown, nullptr, FlashOnEscapeKey))
      return kResultNotFound;
    if (FindAndBindSubElement(parent, "add key", &found, ForwardPointAsMessage, TimeButtonPointerProc,
                              nullptr))
      return kResultNotFound;
    addKey_ = image();
    if (FindAndBindSubElement(parent, "del key", &found, ForwardPointAsMessage, TimeButtonPointerProc,
                              nullptr))
      return kResultNotFound;
    delKey_ = image();
    if (FindAndBindSubElement(parent, "time options", &found, ForwardPointAsMessage, TimeButtonPointerProc,
                              nullptr))
      return kResultNotFound;
    timeOptions_ = image();
    if (FindAndBindSubElement(parent, "guideline", &guideLine_, ForwardPointAsMessage, nullptr, nullptr))
      return kResultNotFound;
    if (FindAndBindSubElement(parent, "scrubber", &found, ScrubberButtonDown, ScrubberPointerProc, nullptr))
      return kResultNotFound;
    scrubber_ = image();
    if (FindAndBindSubElement(parent, "start", &found, TimeButtonDownProc, TimeButtonPointerProc, nullptr))
      return kResultNotFound;
    start_ = image();
    if (FindAndBindSubElement(parent, "end", &found, TimeButtonDownProc, TimeButtonPointerProc, nullptr))
      return kResultNotFound;
    end_ = image();
    if (FindAndBindSubElement(parent, "play", &found, TimeButtonDownProc, TimeButtonPointerProc, nullptr))
      return kResultNotFound;
    play_ = image();
    if (FindAndBindSubElement(parent, "prev", &found, ForwardPointAsMessage, TimeButtonPointerProc, nullptr))
      return kResultNotFound;
    prev_ = image();
    if (FindAndBindSubElement(parent, "next", &found, ForwardPointAsMessage, TimeButtonPointerProc, nullptr))
      return kResultNotFound;
    next_ = image();
    if (FindAndBindSubElement(parent, "stop", &found, TimeButtonDownProc, StopPointerProc, nullptr))
      return kResultNotFound;
    stop_ = image();
    const int32_t scale = material ? FindAndBindSubElement(parent, "scale right", &found, TrackDragButton,
                                                           TimeButtonPointerProc, nullptr)
                                   : FindAndBindSubElement(parent, "scale right te", &found, TrackDragButton,
                                                           TimeButtonPointerProc, nullptr);
    if (scale) return kResultNotFound;
    scale_ = image();
    if (FindAndBindSubElement(parent, "smpte", &found, ScrubberButtonDown, nullptr, nullptr))
      return kResultNotFound;
    smpte_ = dynamic_cast<CTxElement*>(found);
    key_ = dynamic_cast<CImElement*>(FindSubElement(parent, "key"));
    // The auto-key button is the owner's choice.
    autoKey_ = dynamic_cast<CImElement*>(FindSubElement(parent, "auto key"));
    if (autoKey_) BindSubElement(parent, "auto key", TimeButtonDownProc, TimeButtonPointerProc, nullptr);
    for (int32_t i = 0; i < kMemoryDots; ++i) {
      char name[24];
      std::snprintf(name, sizeof name, "memory dot %d", int(i + 1));
      if (FindAndBindSubElement(parent, name, &found, MemoryDotButtonDown, GuidePointerProc, nullptr))
        return kResultNotFound;
      dots_[size_t(i)] = image();
      if (found) found->SetUserData(2, i);
    }
    if (FindAndBindSubElement(guideLine_, "guide working cap right", &found, TrackDragButton,
                              GuidePointerProc, nullptr))
      return kResultNotFound;
    cap_ = image();
    if (FindAndBindSubElement(guideLine_, "guide working", &found, nullptr, GuidePointerProc, nullptr))
      return kResultNotFound;
    working_ = image();
    if (FindAndBindSubElement(guideLine_, "guide recorded", &found, nullptr, GuidePointerProc, nullptr))
      return kResultNotFound;
    recorded_ = image();
    if (FindAndBindSubElement(guideLine_, "guide ticker area", &found, nullptr, nullptr, nullptr))
      return kResultNotFound;
    ticker_ = image();
    for (const void* e :
         {static_cast<const void*>(addKey_), static_cast<const void*>(delKey_),
          static_cast<const void*>(timeOptions_), static_cast<const void*>(scrubber_),
          static_cast<const void*>(start_), static_cast<const void*>(end_), static_cast<const void*>(play_),
          static_cast<const void*>(prev_), static_cast<const void*>(next_), static_cast<const void*>(stop_),
          static_cast<const void*>(scale_), static_cast<const void*>(smpte_), static_cast<const void*>(key_),
          static_cast<const void*>(cap_), static_cast<const void*>(working_),
          static_cast<const void*>(recorded_), static_cast<const void*>(ticker_)})
      if (!e) return kResultNotFound;
    for (CImElement* dot : dots_)
      if (!dot) return kResultNotFound;
    // The strip's messages come in its own group; those of the time line's bars in the line's.
    for (CElement* e :
         {static_cast<CElement*>(addKey_), static_cast<CElement*>(delKey_),
          static_cast<CElement*>(timeOptions_), guideLine_, static_cast<CElement*>(scrubber_),
          static_cast<CElement*>(start_), static_cast<CElement*>(end_), static_cast<CElement*>(play_),
          static_cast<CElement*>(prev_), static_cast<CElement*>(next_), static_cast<CElement*>(stop_),
          static_cast<CElement*>(scale_), static_cast<CElement*>(smpte_), static_cast<CElement*>(key_),
          static_cast<CElement*>(autoKey_)})
      if (e) e->SetGroup(kGroup);
    for (CImElement* dot : dots_) dot->SetGroup(kGroup);
    for (CElement* e : guideLine_->Descendency()) e->SetGroup(kGuideGroup);
    // Buttons show their lit look only when pressed or hovered.
    for (CImElement* b : {start_, end_, play_, prev_, next_, stop_, addKey_, delKey_, timeOptions_, key_})
      b->SetImOpacity(0.0, false);
    if (autoKey_) autoKey_->SetImOpacity(0.0, false);

    guideRect_ = guideLine_->Location();
    secondsPerPixel_ = kStartSecondsPerPixel;
    scrubberOffset_ = 0;
    PositionScrubber(0.0);
    keyMenu_ = CTimePalette::MakeEmptyMenu();
    if (!keyMenu_) return kResultOutOfMemory;
    if (int32_t err = keyMenu_->BuildPopup()) {
      keyMenu_.reset();
      return err;
    }
    // Without the template the parameter menus go without their head items.
    if (CMenuTable::Create(env_, kParameterTemplateMenu, templateMenu_) != kResultOK) templateMenu_.reset();
    spanStart_ = 0.0;
    setUp_ = 1;
    spanLength_ = double(secondsPerPixel_) * guideRect_.Width();
    DrawTicks(true);
    UpdateGuides();
  }
  SyncWithDocument();
  return kResultOK;
}

// --- The owner's calls --------------------------------------------------------------------------

int32_t CTimeControls::CallEvent(int32_t event) { return eventCallback_ ? eventCallback_(event) : kResultOK; }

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

int32_t CTimeControls::UpdateKeyIndicator(bool force) {
  if (!key_) return kResultOK;
  const bool lit = force || (eventCallback_ && CallEvent(kEventAskKey) == kResultHandled);
  key_->SetImOpacity(lit ? 1.0 : 0.0);
  return kResultOK;
}

int32_t CTimeControls::KeyChanged() {
  const int32_t result = CallEvent(kEventAddKeys);
  if (key_) key_->SetImOpacity(1.0);
  UpdateGuides();
  return result;
}

int32_t CTimeControls::AddTarget(C3dAnimElement* element, int32_t first, int32_t last, bool clear) {
  if (clear) targets_.clear();
  if (!element || !element->IsValid()) return kResultOK;
  try {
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
  CTimeContext* clock = Clock();
  if (!clock || !setUp_) return kResultOK;
  workingRange_ = clock->rangeStartSeconds == 0.0 && clock->rangeEndSeconds == clock->clockDuration ? 0 : 1;
  PositionScrubber(clock->clockTime);
  KeepInView(clock->clockTime);
  DrawTicks(false);
  UpdateGuides();
  ShowTimeText(clock->clockTime);
  if (timeCallback_)
    if (int32_t err = CallTime(false)) return err;
  if (eventCallback_) UpdateKeyIndicator(false);
  for (int32_t i = 0; i < kMemoryDots; ++i) {
    CImElement* dot = dots_[size_t(i)];
    dot->SetIndex(0, false);
    dot->SetImOpacity(clock->memoryTimes[i] != kNoMemoryTime ? 1.0 : 0.0);
  }
  litDot_ = nullptr;
  return kResultOK;
}

void CTimeControls::PositionScrubber(double time) {
  if (!scrubber_ || secondsPerPixel_ <= 0.0f) return;
  const QRect r = scrubber_->Location();
  const int32_t half = int32_t(r.Width() * kScrubberHotSpot);
  int32_t x = int32_t(time / secondsPerPixel_ + half - scrubberOffset_);
  if (x > guideRect_.right) {
    scrubberOffset_ += x - guideRect_.right;
    x = guideRect_.right;
  } else if (x < guideRect_.left) {
    scrubberOffset_ += x - guideRect_.left;
    x = guideRect_.left;
  }
  scrubber_->SetLocation({x - half, r.top, x - half + r.Width(), r.bottom}, true);
}

void CTimeControls::SetSecondsPerPixel(float secondsPerPixel) {
  secondsPerPixel_ = std::clamp(secondsPerPixel, kMinSecondsPerPixel, kMaxSecondsPerPixel);
  spanLength_ = double(secondsPerPixel_) * guideRect_.Width();
}

void CTimeControls::KeepInView(double time) {
  if (time > spanStart_ + spanLength_)
    spanStart_ += time - (spanStart_ + spanLength_);
  else if (time < spanStart_)
    spanStart_ += time - spanStart_;
  if (spanStart_ < 0.0) spanStart_ = 0.0;
}

int32_t CTimeControls::DrawTicks(bool redraw) {
  CImage* image = ticker_ ? ticker_->Pictures().Image(ticker_->Index()) : nullptr;
  if (!image || !image->IsValid() || secondsPerPixel_ <= 0.0f) return kResultOutOfMemory;
  CTimeContext* clock = Clock();
  const double step = clock ? clock->StepSeconds(0) : 0.0;
  const double p = std::max(step / double(secondsPerPixel_), 1.0);
  image->SetIVs(kTickerBackground);
  const int32_t whole = std::max(int32_t(p), 1);
  const int32_t w = image->Width(), h = image->Height();
  uint32_t* pixels = image->Pixels();
  const int32_t first = whole - int32_t(int64_t(spanStart_ / double(secondsPerPixel_)) % whole);
  for (double column = first; column < w; column += p) {
    const int32_t x = int32_t(column);
    for (int32_t y = 0; y < h; ++y) pixels[size_t(y) * size_t(w) + size_t(x)] = kTickValue;
  }
  if (redraw) ticker_->Invalidated();
  return kResultOK;
}

int32_t CTimeControls::UpdateGuides() {
  CTimeContext* clock = Clock();
  if (!clock || !setUp_) return kResultOK;
  const double length = clock->clockDuration;
  const double rate = clock->framesPerSecond;
  if (workingRange_) {
    if (clock->rangeEndSeconds > length) {
      clock->rangeEndSeconds = length;
      clock->rangeEndFrame = uint32_t(length * rate);
    }
    if (clock->rangeStartSeconds > length) {
      clock->rangeStartSeconds = length;
      clock->rangeStartFrame = uint32_t(length * rate);
    }
  } else {
    clock->rangeStartSeconds = 0.0;
    clock->rangeStartFrame = 0;
    clock->rangeEndSeconds = length;
    clock->rangeEndFrame = uint32_t(length * rate);
  }
  const int32_t width = guideRect_.Width(), height = guideRect_.Height();
  const QRect cap = cap_->Location();
  const int32_t half = cap.Width() / 2;
  auto bar = [height](int32_t left, int32_t right) { return QRect{left, 0, std::max(left, right), height}; };
  if (length > 0.0) {
    const int32_t e = std::max(int32_t((length - spanStart_) / secondsPerPixel_), 0);
    const QRect recorded = bar(0, std::min(e, width));
    recorded_->SetLocation(recorded, false);
    if (QIsEmpty(recorded)) {
      working_->SetLocation(recorded, false);
      for (CImElement* el : {cap_, recorded_, working_}) el->Hide(false);
    } else {
      const int32_t from = std::max(int32_t((clock->rangeStartSeconds - spanStart_) / secondsPerPixel_), 0);
      const int32_t to =
          std::min(std::max(int32_t((clock->rangeEndSeconds - spanStart_) / secondsPerPixel_), 0), width);
      working_->SetLocation(bar(from, to), false);
      cap_->SetLocation({recorded.right - half, cap.top, recorded.right - half + cap.Width(), cap.bottom},
                        false);
      if (recorded.Width() < e)
        cap_->Hide(false);
      else
        cap_->Show(false);
      recorded_->Show(false);
      working_->Show(false);
    }
  } else {
    cap_->SetLocation({-half, cap.top, -half + cap.Width(), cap.bottom}, false);
    recorded_->Hide(false);
    working_->Hide(false);
  }
  guideLine_->Invalidated();
  scrubber_->Invalidated();
  return kResultOK;
}

void CTimeControls::ShowTimeText(double clockTime) {
  CTimeContext* clock = Clock();
  if (!clock || !smpte_) return;
  SetElementText(smpte_, clock->FormatTime(clockTime), true, -1);
}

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
  if (!message.GroupIs(kGroup) && message.NameIs(kGroup) && setUp_) {
    SyncWithDocument();
    UpdateGuides();
  }
  if (owner_ && !owner_->Visible()) return kResultOK;
  CTimeContext* clock = Clock();
  if (message.GroupIs(kGuideGroup)) {
    const bool cap = message.NameIs("guide working cap right");
    if (message.kind == CElementMessage::kDragBegin && cap) {
      dragAccumulator_ = 0;
      scrubber_->Hide(true);
      return kResultHandled;
    }
    if (message.kind == CElementMessage::kNotify) return HandleDrag(message);
    if (message.kind == CElementMessage::kDragEnd && cap) {
      if (clock) {
        ShowTimeText(clock->clockTime);
        KeepInView(clock->clockTime);
      }
      DrawTicks(false);
      UpdateGuides();
      scrubber_->Show(true);
      return kResultHandled;
    }
  }
  if (!message.GroupIs(kGroup)) return kResultOK;
  const bool fromScale = scale_ && message.NameIs(scale_->Name().c_str());
  const bool fromScrubber = message.NameIs("scrubber");
  switch (message.kind) {
    case CElementMessage::kUsed:
      return HandleClick(message);
    case CElementMessage::kDragBegin:
      if (fromScale) {
        scaleOpacity_ = scale_->ImOpacity();
        scale_->SetImOpacity(1.0);
        return kResultHandled;
      }
      if (fromScrubber) {
        UpdateGuides();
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
        UpdateKeyIndicator(false);
        if (eventCallback_) CallEvent(kEventEndTimeRun);
        return kResultHandled;
      }
      return kResultOK;
    default:
      return kResultOK;
  }
}

int32_t CTimeControls::HandleClick(CElementMessage& message) {
  CTimeContext* clock = Clock();
  const QPoint desktop = message.point2;
  if (message.NameIs("reset guide working")) {
    if (clock) {
      clock->rangeEndSeconds = clock->clockDuration;
      clock->rangeStartSeconds = 0.0;
      clock->rangeStartFrame = 0;
      clock->rangeEndFrame = uint32_t(clock->clockDuration * clock->framesPerSecond);
    }
    UpdateGuides();
    return kResultHandled;
  }
  if (message.NameIs("guideline")) {
    const QRect line = guideLine_ ? guideLine_->PhLocation() : QRect{};
    HandleGuidelineClick({message.point1.x - line.left, message.point1.y - line.top});
    return kResultHandled;
  }
  if (message.NameIs("add key")) return AddKey(desktop);
  if (message.NameIs("del key")) return DeleteKey(desktop);
  if (message.NameIs("play")) {
    if (int32_t refused = CallEvent(kEventBeginTimeRun)) return refused;
    scrubber_->SetIndex(1);
    const int32_t err = Play();
    scrubber_->SetIndex(0);
    const int32_t ended = CallEvent(kEventEndTimeRun);
    return err ? err : ended;
  }
  if (message.NameIs("start")) return GoToStart();
  if (message.NameIs("end")) return GoToEnd();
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
  for (int32_t i = 0; i < kMemoryDots; ++i)
    if (dots_[size_t(i)] && message.NameIs(dots_[size_t(i)]->Name().c_str())) {
      UseMemoryDot(i, message.SenderAction());
      return kResultHandled;
    }
  return kResultOK;
}

// --- Memory dots and the time options -----------------------------------------------------------

int32_t CTimeControls::UseMemoryDot(int32_t index, int32_t action) {
  CTimeContext* clock = Clock();
  if (!clock || index < 0 || index >= kMemoryDots) return kResultOK;
  double& memory = clock->memoryTimes[index];
  switch (action) {
    case kDotStore:
      memory = clock->clockTime;
      return kResultOK;
    case kDotClear:
      memory = kNoMemoryTime;
      return kResultOK;
    case kDotGoTo:
      break;
    default:
      return kResultOK;
  }
  clock->SetClockTime(memory, false);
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
  const double kept = timeOptions_->ImOpacity();
  timeOptions_->SetImOpacity(1.0);
  std::unique_ptr<CMenuTable> options, steps;
  int32_t result = CMenuTable::Create(env_, kTimeOptionsMenu, options);
  if (result == kResultOK) result = CMenuTable::Create(env_, kStepMenu, steps);
  if (result == kResultOK) result = options->BuildPopup();
  if (result == kResultOK) result = steps->BuildPopup();
  if (result == kResultOK) {
    if (clock->stepChoice >= 1 && clock->stepChoice <= steps->Count())
      steps->CheckItem(clock->stepChoice, true, nullptr, true);
    const int32_t tickItem = options->FindCommand(MakeFourCC("tick"));
    if (tickItem > 0) options->CustomPopup().AttachSubmenu(tickItem, &steps->CustomPopup());
    int32_t chosen = 0;
    CPopupMenuWindow* from = nullptr;
    if (options->PopUp(where, chosen, &from) && chosen != 0) {
      if (from == &steps->CustomPopup()) {
        clock->stepChoice = chosen;
        DrawTicks(true);
      } else if (chosen == options->FindCommand(MakeFourCC("anis"))) {
        SendToOwner("edit time", CElementMessage::kUsed, where, true);
      }
    }
  }
  timeOptions_->SetImOpacity(kept);
  // Missing menus leave the options doing nothing.
  return kResultOK;
}

int32_t CTimeControls::SendToOwner(const char* name, int32_t kind, QPoint where, bool broadcast) {
  if (!owner_) return kResultOK;
  CElementMessage message(kind, name, nullptr, kGroup, broadcast ? CElementMessage::kBroadcast : 0u);
  message.point1 = message.point2 = where;
  return broadcast ? owner_->Function().Broadcast(message) : owner_->HandleElementMessage(message);
}
