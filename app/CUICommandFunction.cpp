/*
 * Sends messages to the bus members at once, or keeps copies in a queue for a later pass. A
 * deferred message goes through the same Broadcast as a direct one, in the order it was queued.
 */
#include "app/CUICommandFunction.h"

#include <new>

#include "quorl/QuorlClock.h"

int32_t CUICommandFunction::Broadcast(CElementMessage& message) { return Execute(&message); }

bool CUICommandFunction::Defer(const CElementMessage& message) {
  try {
    if (queue_.size() == queue_.capacity()) queue_.reserve(queue_.size() + kQueueGrowth);
    queue_.push_back(message);  // the copy points its empty names at itself
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

int32_t CUICommandFunction::RunDeferredMessages() {
  if (queue_.empty()) {
    QuorlClock::SleepMilliseconds(10);
    return 0;
  }
  // Messages that handlers append run in this same pass. A non-zero answer ends the pass with its
  // message already removed, and the rest wait for the next call.
  while (!queue_.empty()) {
    // Copied out first: handlers may append while it is broadcast.
    CElementMessage message = queue_.front();
    queue_.erase(queue_.begin());
    if (int32_t result = Broadcast(message)) return result;
  }
  return 0;
}

bool AddCommandMember(CUICommandFunction& function, void* data, CUICommandFunction::MessageProc proc) {
  return function.AddMember({data, proc});
}

bool RemoveCommandMember(CUICommandFunction& function, void* data) {
  if (function.MemberCount() == 0) return false;
  return function.RemoveMember(data);
}

bool FindCommandEntry(const CUICommandFunction& function, const void* key, int32_t& index,
                      CommandEntryCompare compare) {
  // To go on after a match at 4, pass 5. Without a match the caller's index is left as it was.
  for (int32_t i = index < 0 ? 0 : index; i < function.MemberCount(); ++i)
    if (compare(key, function.Member(i)) == 0) {
      index = i;
      return true;
    }
  return false;
}
