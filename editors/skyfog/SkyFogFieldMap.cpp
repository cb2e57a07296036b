/*
 * Looks up text fields by name and moves their values to and from the settings record; entries
 * with no member pointer read as 0 and ignore writes.
 */
#include "editors/skyfog/SkyFogFieldMap.h"

#include <cmath>
#include <cstring>

const SkyFogField* FindSkyFogField(const char* name) {
  if (!name) return nullptr;
  for (const SkyFogField& entry : kSkyFogFields)
    if (std::strcmp(entry.name, name) == 0) return &entry;
  return nullptr;
}

int32_t SkyFogFieldValue(const SkyFogSettings& record, const SkyFogField& entry) {
  if (entry.field) return record.*entry.field;
  if (entry.byteField) return record.*entry.byteField;
  return 0;
}

void SetSkyFogFieldValue(SkyFogSettings& record, const SkyFogField& entry, int32_t value) {
  if (entry.field) record.*entry.field = value;
  if (entry.byteField) record.*entry.byteField = uint8_t(value);
}

// The range is tested before truncation: for 1 to 100, 42.9 gives 42 unclamped, 100.4 gives 100
// clamped, and NaN gives the minimum.
int32_t HoldSkyFogValue(const SkyFogField& entry, double typed, bool& clamped) {
  clamped = !(typed >= entry.minimum && typed <= entry.maximum);  // NaN counts as outside
  if (!clamped) return int32_t(std::trunc(typed));
  return typed > entry.maximum ? entry.maximum : entry.minimum;
}
