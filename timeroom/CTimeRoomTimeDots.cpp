// The time room's seven time dots: a press stores the current clock time in an unset dot,
// recalls the time of a set one, and with Option clears it.
#include <algorithm>
#include <cstdio>

#include "app/CElementMessage.h"
#include "quorl/CAppl.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlResults.h"
#include "scene/animation/CTimeContext.h"
#include "timeroom/CTimeRoom.h"

int32_t CTimeRoom::TimeDotButtonDown(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  auto* dot = dynamic_cast<CImElement*>(element);
  CTimeRoom* room = Of(element);
  if (!dot || !room) return kResultOK;
  // A dot is set while it shows.
  const bool set = dot->ImOpacity() > 0.0;
  int32_t action = kDotClear;
  if (!CAppl::AltHeld()) {
    if (auto* selected = dynamic_cast<CImElement*>(room->SelectedTimeDot_); selected && selected != dot)
      selected->SetIndex(0, true);
    action = set ? kDotRecall : kDotStore;
    dot->SetIndex(1, false);
    dot->SetImOpacity(1.0, true);
    room->SelectedTimeDot_ = dot;
  } else if (set) {
    if (room->SelectedTimeDot_ == dot) room->SelectedTimeDot_ = nullptr;
    dot->SetIndex(0, false);
    dot->SetImOpacity(0.0, true);
  }
  CElementMessage message(CElementMessage::kUsed, dot, room->LocalToQuorlDesktop(where), where, 0);
  message.SetSenderAction(action);
  return dot->Notification(message.kind, &message);
}

int32_t CTimeRoom::TimeDotMessage(CElementMessage& message) {
  int32_t index = -1;
  if (!message.elementName || std::sscanf(message.elementName, "time dot %d", &index) != 1 || index < 0 ||
      index >= kTimeDots)
    return kResultOK;
  CTimeContext* clock = Clock_;
  if (!clock) return kResultHandled;
  CImElement* dot = TimeDot(index);
  const size_t entry = size_t(index);
  switch (message.SenderAction()) {
    case kDotStore: {
      const size_t before = TimeDotTimes_.size();
      if (!GrowTimeDotTimes(entry + 1)) {
        // The dot must not show as set without a time behind it.
        if (dot) {
          dot->SetIndex(0, false);
          dot->SetImOpacity(0.0, true);
        }
        if (SelectedTimeDot_ == dot) SelectedTimeDot_ = nullptr;
        return kResultOutOfMemory;
      }
      for (size_t i = before; i < TimeDotTimes_.size(); ++i) TimeDotTimes_[i] = kDotNeverStored;
      TimeDotTimes_[entry] = clock->clockTime;
      return kResultHandled;
    }
    case kDotRecall: {
      if (entry >= TimeDotTimes_.size() || TimeDotTimes_[entry] < 0.0) return kResultHandled;
      double t = TimeDotTimes_[entry];
      if (Playing())
        t = std::clamp(t, clock->rangeStartSeconds,
                       std::max(clock->rangeStartSeconds, clock->rangeEndSeconds));
      clock->SetClockTime(t, false);
      // The recalled dot stays selected while the arrows follow the new time.
      CElement* selected = SelectedTimeDot_;
      SelectedTimeDot_ = nullptr;
      const int32_t result = OnCurrentTimeChanged(true);
      SelectedTimeDot_ = selected;
      return result == kResultOK ? kResultHandled : result;
    }
    default:
      return kResultHandled;
  }
}
