#pragma once
// The key blend of texture records: codes and integers from the first key, floats
// interpolated (or extrapolated) by time, colours moved per channel by a whole weight of 256.
// The derived fields of the output are left alone; it is prepared before it is evaluated.
#include <cstdint>

#include "materials/texture/CTxtData.h"

// b may be null (no second key). Returns 0.
int32_t BlendTxtDataKeys(CTxtData& out, double timeA, const CTxtData& a, double timeB, const CTxtData* b,
                         double time);
