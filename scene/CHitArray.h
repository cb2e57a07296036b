#pragma once
// The hit list of one scene object: the all-hits question appends its crossings here, and the
// caller empties it before asking again.
#include "math/CDynArray.h"
#include "scene/CHitRecord.h"

class CHitArray : public CDynArray<CHitRecord> {
 public:
  static constexpr uint32_t kGrowth = 4;

  CHitArray() : CDynArray<CHitRecord>(CDynParms(0, kGrowth)) {}
  CHitArray(const CHitArray&) = delete;
  CHitArray& operator=(const CHitArray&) = delete;

  void Clear() { Remove(0, Count()); }
};
