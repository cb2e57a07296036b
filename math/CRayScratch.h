#pragma once
// The part of a tracing worker's scratch that the ray record itself uses: the serials of the
// worker's rays. The objects' part (scene/CTraceScratch) derives from it.
#include <cstdint>

class CRayScratch {
 public:
  // Incremented first, so the first ray is number 1 and 0 is never a ray's.
  uint64_t NextSerial() { return ++raySerial_; }

 protected:
  CRayScratch() = default;
  ~CRayScratch() = default;

 private:
  uint64_t raySerial_ = 0;
};
