#pragma once
// The plain accelerator: every object with its world box in one list, each box tested in turn.
// It keeps every object it is given (pick rays must reach hidden objects and boolean members; the
// shared object test keeps render and shadow rays from them).
#include <cstdint>

#include "math/CDynArray.h"
#include "render/CRayAccelerator.h"

class CBoxList : public CRayAccelerator {
 public:
  CBoxList();

  bool Insert(C3dObject* object) override;
  bool Clear() override;
  // Refreshes every entry's box from its object's world bounds.
  bool Build() override;
  bool Reserve(uint32_t count) override;
  // A ray that starts inside a closed, bounded object (not a group) does not see that object.
  bool Trace(CRay& ray) override;

  uint32_t Count() const { return entries_.Count(); }
  const CAccelEntry& Entry(uint32_t i) const { return entries_[i]; }

 private:
  CDynArray<CAccelEntry> entries_;
};
