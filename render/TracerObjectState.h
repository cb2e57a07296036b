#pragma once
// The tracer's per-object state: the mailbox (the serial of the last ray known to miss the object
// or tested against it) and the inside count (odd while the point the current ray starts from
// lies inside the object), both in the scratch of the worker that traces the ray. Every read and
// write of the renderer goes through these calls.
#include <cstdint>

#include "math/CRay.h"
#include "scene/C3dObject.h"

inline uint64_t& RayMailbox(C3dObject& object, const CRay& ray) { return object.Mailbox(ray); }

// The mailboxes of a ray's worker, looked up once for a loop over many objects.
class CRayMailboxes {
 public:
  explicit CRayMailboxes(const CRay& ray)
      : boxes_(ray.scratch ? static_cast<CTraceScratch*>(ray.scratch)->Mailboxes() : nullptr),
        count_(ray.scratch ? static_cast<CTraceScratch*>(ray.scratch)->Count() : 0) {}
  uint64_t& operator()(C3dObject& object) const { return At(object.TraceIndex(), object); }
  // The same with the object's trace index known to the caller.
  uint64_t& At(uint32_t index, C3dObject& object) const {
    return index < count_ ? boxes_[index] : object.LastTestedRay();
  }

 private:
  uint64_t* boxes_;
  uint32_t count_;
};

inline int32_t& InsideCount(C3dObject& object, const CRay& ray) { return object.Scratch(ray).insideCount; }
