/*
 * Tests a ray against a flat list of objects in insertion order, with no spatial sorting. Insert
 * stores a world box with each object, Build recomputes those boxes and stops the list's growth,
 * and Trace uses them to pass over objects the ray misses.
 */
#include "render/CBoxList.h"

#include <limits>

#include "math/CRay.h"
#include "render/CSlabRay.h"
#include "scene/C3dObject.h"

namespace {

// The world box of an entry. An unbounded object's world box bounds only what the views draw of
// it (a plane's 20 x 20 square); rays see all of it.
C3dBox EntryBox(C3dObject& object) {
  if (!object.IsUnbounded()) return object.GetWorldBounds();
  const double inf = std::numeric_limits<double>::infinity();
  return C3dBox(C3dVector(-inf), C3dVector(inf));
}

}  // namespace

CBoxList::CBoxList() : entries_(CDynParms(0, kEntryGrowth)) { valid_ = entries_.IsValid() ? 1 : 0; }

bool CBoxList::Insert(C3dObject* object) {
  const CAccelEntry entry = CAccelEntry::Make(object, EntryBox(*object));
  return entries_.Append(&entry, 1);
}

bool CBoxList::Clear() {
  entries_.Release();
  // Build leaves the growth step at 0, so it is put back here for the inserts that follow.
  entries_.SetGrowthStep(kEntryGrowth);
  return true;
}

bool CBoxList::Build() {
  if (!IsValid()) return false;
  entries_.SetGrowthStep(0);
  CAccelEntry* items = entries_.Items();
  // A box taken at Insert goes stale once its object moves.
  for (uint32_t i = 0; i < entries_.Count(); ++i) items[i].box = EntryBox(*items[i].object);
  return true;
}

bool CBoxList::Reserve(uint32_t count) {
  // Drops the entries already held, so reserve before inserting.
  entries_.Remove(0, entries_.Count());
  return entries_.Reserve(count);
}

bool CBoxList::Trace(CRay& ray) {
  bool hit = false;
  const CAccelEntry* items = entries_.Items();
  const CSlabRay slabs(ray);
  for (uint32_t i = 0, n = entries_.Count(); i < n; ++i) {
    const CAccelEntry& e = items[i];
    if (boxTest_ && !slabs.Hits(e.box, ray)) continue;
    C3dObject& object = *e.object;
    if (!object.IsGroup() && !object.IsUnbounded() && object.IsInside(ray.origin)) continue;
    // The loop goes on after a hit, since a later entry may lie nearer.
    if (TestEntry(e, ray)) hit = true;
  }
  return hit;
}
