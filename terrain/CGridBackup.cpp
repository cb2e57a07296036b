/*
 * Holds one copy of a grid's samples in memory; Restore writes nothing after a Take that failed or
 * was given no samples.
 */
#include "terrain/CGridBackup.h"

#include <cstring>
#include <new>

bool CGridBackup::Take(const uint16_t* samples, size_t count) {
  copy_.reset(new (std::nothrow) uint16_t[count ? count : 1]);
  count_ = copy_ ? count : 0;
  if (copy_ && count) std::memcpy(copy_.get(), samples, count * sizeof(uint16_t));
  return copy_ != nullptr;
}

void CGridBackup::Restore(uint16_t* samples) const {
  if (copy_ && count_) std::memcpy(samples, copy_.get(), count_ * sizeof(uint16_t));
}
