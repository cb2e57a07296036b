#pragma once
// What GetResEntry answers for a key: the key as stored (with its name) and the entry's
// compound-file reference.
#include <cstdint>

#include "quorl/CResRef.h"

class CResEntry {
 public:
  CResEntry() = default;
  const CResRef& Key() const { return key_; }
  void SetKey(const CResRef& key) { key_ = key; }
  uint32_t Reference() const { return reference_; }
  void SetReference(uint32_t reference) { reference_ = reference; }

 private:
  CResRef key_;
  uint32_t reference_ = 0;
};
