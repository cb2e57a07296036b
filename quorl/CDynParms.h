#pragma once
// Creation parameters of a growable array: the initial capacity and the growth step, in items.
#include <cstdint>

struct CDynParms {
  uint32_t count = 0;
  uint32_t growthStep = 0;
  CDynParms() = default;
  CDynParms(uint32_t initialCount, uint32_t step) : count(initialCount), growthStep(step) {}
};
