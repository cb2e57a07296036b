/*
 * Runs a list of procedures in turn and keeps the list steady while they change it. RemoveMember
 * marks a slot, Execute walks the slots by index, and Compact erases the marked ones once the
 * outermost round has ended.
 */
#include "quorl/CCmFunction.h"

#include <algorithm>

bool CCmFunction::AddMember(const Entry& entry) {
  if (!entry.proc) return false;
  for (const Slot& s : slots_)
    if (!s.gone && s.entry.data == entry.data && s.entry.proc == entry.proc) return false;
  if (slots_.size() == slots_.capacity()) slots_.reserve(slots_.size() + size_t(growth_));
  slots_.push_back({entry, false});
  return true;
}

bool CCmFunction::RemoveMember(void* data) {
  for (Slot& s : slots_)
    if (!s.gone && s.entry.data == data) {
      s.gone = true;  // erased once no round runs, so a running round keeps its place
      Compact();
      return true;
    }
  return false;
}

bool CCmFunction::RemoveMember(void* data, Proc proc) {
  for (Slot& s : slots_)
    if (!s.gone && s.entry.data == data && s.entry.proc == proc) {
      s.gone = true;
      Compact();
      return true;
    }
  return false;
}

int32_t CCmFunction::FindMember(const void* data, int32_t from) const {
  int32_t index = 0;
  for (const Slot& s : slots_) {
    if (s.gone) continue;
    if (index >= from && s.entry.data == data) return index;
    ++index;
  }
  return -1;
}

int32_t CCmFunction::MemberCount() const {
  return int32_t(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.gone; }));
}

CCmFunction::Entry CCmFunction::Member(int32_t index) const {
  // The index counts live members only, as in FindMember; one out of range gives an entry with a
  // null procedure.
  for (const Slot& s : slots_)
    if (!s.gone && index-- == 0) return s.entry;
  return {};
}

int32_t CCmFunction::Execute(CCFEntryParms* parms) {
  CCFEntryParms none;
  if (!parms) parms = &none;
  ++nesting_;
  int32_t result = 0;
  // Only the members present when the round starts; by index, since members may join meanwhile.
  const size_t count = slots_.size();
  for (size_t i = 0; i < count && i < slots_.size() && result == 0; ++i) {
    // A copy, because the procedure may call AddMember, which can move the vector's storage.
    const Slot s = slots_[i];
    if (!s.gone) result = s.entry.proc(s.entry.data, parms);
  }
  --nesting_;
  Compact();
  return result;
}

void CCmFunction::Compact() {
  // When a round runs inside another, only the end of the outer one brings nesting_ to 0; erasing
  // earlier would shift slots under the outer loop's index.
  if (nesting_ > 0) return;
  slots_.erase(std::remove_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.gone; }),
               slots_.end());
}
