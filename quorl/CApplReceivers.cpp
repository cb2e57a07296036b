#include "quorl/CApplReceivers.h"

#include <algorithm>

bool CApplReceivers::Add(void* receiver, Proc proc) {
  if (!proc) return false;
  for (const Member& m : members_)
    if (!m.gone && m.receiver == receiver) return false;
  members_.push_back({receiver, proc, false});
  return true;
}

bool CApplReceivers::Remove(void* receiver) {
  for (Member& m : members_) {
    if (m.gone || m.receiver != receiver) continue;
    m.gone = true;
    // While a message runs the slots stay where they are; they are swept once it ends.
    if (nesting_ == 0) std::erase_if(members_, [](const Member& x) { return x.gone; });
    return true;
  }
  return false;
}

int32_t CApplReceivers::Count() const {
  return int32_t(std::count_if(members_.begin(), members_.end(), [](const Member& m) { return !m.gone; }));
}

int32_t CApplReceivers::Send(int32_t message, void* data) {
  ++nesting_;
  int32_t answer = 0;
  // By index and up to the count at the start: the vector may grow while a receiver runs.
  const size_t count = members_.size();
  for (size_t i = 0; i < count && answer == 0; ++i) {
    const Member m = members_[i];
    if (!m.gone) answer = m.proc(m.receiver, message, data);
  }
  if (--nesting_ == 0) std::erase_if(members_, [](const Member& x) { return x.gone; });
  return answer;
}
