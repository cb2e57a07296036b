/*
 * Keeps a vector of handles and a map of their positions in step, so a lookup needs no scan of the
 * vector and the order survives removals.
 */
#include "docwindow/tools/CPathKeySelection.h"

#include <new>

#include "quorl/QuorlResults.h"

int32_t CPathKeySelection::Add(CPathKeyHandle* handle) {
  if (index_.count(handle)) return kResultOK;
  try {
    list_.push_back(handle);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  try {
    index_.emplace(handle, uint32_t(list_.size() - 1));
  } catch (const std::bad_alloc&) {
    // Without this the vector would hold a handle the map cannot find.
    list_.pop_back();
    return kResultOutOfMemory;
  }
  return kResultOK;
}

bool CPathKeySelection::Remove(const CPathKeyHandle* handle) {
  const auto found = index_.find(handle);
  if (found == index_.end()) return false;
  const uint32_t at = found->second;
  index_.erase(found);
  list_.erase(list_.begin() + at);
  // Taking place 1 out of four rewrites places 2 and 3 as 1 and 2.
  for (uint32_t i = at; i < list_.size(); ++i) index_[list_[i]] = i;
  return true;
}

bool CPathKeySelection::Find(const CPathKeyHandle* handle, uint32_t& index) const {
  const auto found = index_.find(handle);
  if (found == index_.end()) return false;
  index = found->second;
  return true;
}
