#pragma once
// The base of the ray accelerators: a structure over the scene's objects that finds the nearest
// object a ray hits without testing every object. The render job fills it before each render
// (Clear, Reserve, Insert per object, Build); the tracer then calls Trace for every ray. The
// objects must neither move nor be deleted between Build and the next Clear.
#include <cstdint>

#include "math/C3dBox.h"

class C3dObject;
class CRay;

// One inserted object and its world box, with what the object test asks of the object's class,
// asked once here instead of through two virtual calls for every ray that reaches the object.
struct CAccelEntry {
  static CAccelEntry Make(C3dObject* object, const C3dBox& box);

  C3dObject* object;
  C3dBox box;
  uint8_t light;  // of the light family: filtered by the ray's kind
  uint8_t group;  // a group: its hit is shaded by a member
  // The object's index in the workers' scratch (its mailbox), kept here so that the tree's leaf
  // loop finds the mailbox without reading the object; brought up to date when a pass is readied.
  uint32_t traceIndex;
};

class CRayAccelerator {
 public:
  // Entry arrays grow by this many entries at a time.
  static constexpr uint32_t kEntryGrowth = 8;

  CRayAccelerator() = default;
  CRayAccelerator(const CRayAccelerator&) = delete;
  CRayAccelerator& operator=(const CRayAccelerator&) = delete;

  virtual bool IsValid() const { return valid_ != 0; }
  // False when storage cannot grow.
  virtual bool Insert(C3dObject* object) = 0;
  // Forgets every object; false when the structure cannot be made ready again.
  virtual bool Clear() = 0;
  // Completes the structure after the last Insert; false when it cannot be completed.
  virtual bool Build() = 0;
  // Room for count objects; false when storage cannot grow.
  virtual bool Reserve(uint32_t count) = 0;
  // Copies each entry's object's trace index into the entry (after the objects were numbered).
  virtual void ReadyTraceIndices() {}
  // Records the nearest hit in the ray; true when one was recorded.
  virtual bool Trace(CRay& ray) = 0;
  virtual ~CRayAccelerator() = default;

  // 1: entries whose box the ray misses are not tested.
  uint8_t BoxTest() const { return boxTest_; }
  void SetBoxTest(uint8_t on) { boxTest_ = on; }

  // The test of one object against a ray, shared by the accelerators and the shadow rays' cache
  // of occluders: the mailbox, the filters of pick, render and shadow rays, then the object's own
  // first-hit test (and for pick rays the motion-path ribbon). A hit narrows the ray to its
  // distance, so that later tests accept only nearer hits.
  static bool TestObject(C3dObject& object, CRay& ray);
  // The same for an inserted object, its class answered by the entry.
  static bool TestEntry(const CAccelEntry& entry, CRay& ray);
  // The same for an entry whose mailbox the caller read already (the tree's leaves). A call of
  // its own: inlined into the tree's recursive walk it makes every level's frame heavier.
  [[gnu::noinline]] static bool TestEntryPastMailbox(const CAccelEntry& entry, CRay& ray);

 protected:
  uint8_t valid_ = 0;
  uint8_t boxTest_ = 1;
};
