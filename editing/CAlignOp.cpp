/*
 * Measures the first object's world box once, then works out for each later object the move from
 * its own box to that reference and applies it through the inherited move to the object's start
 * matrix. Locked objects and cameras are passed over.
 */
#include "editing/CAlignOp.h"

#include "scene/C3dObject.h"
#include "scene/SelectionHooks.h"

int32_t CAlignOp::Apply(const ObjectList& list) {
  if (list.Count() < 2) return kResultOK;
  const C3dBox reference = list[0]->GetWorldBounds();
  const C3dVector referenceCentre = (reference.min + reference.max) * 0.5;
  for (uint32_t i = 1; i < list.Count(); ++i) {
    SetRunningIndex(int32_t(i));
    C3dObject* object = list[i];
    if (object->IsLocked(false) || IsCamera(object)) continue;
    const C3dBox box = object->GetWorldBounds();
    const C3dVector centre = (box.min + box.max) * 0.5;
    move = C3dVector(0.0, 0.0, 0.0);
    // The quotient picks the axis and the remainder the edge: mode 5 gives axis 1 and edge 2, the
    // maximum of y. With a reference maximum of 10 and a box maximum of 7 the move is 3.
    if (mode >= 0 && mode <= 8) {
      const int axis = mode / 3;
      const int which = mode % 3;
      const double to = which == 0   ? (&reference.min.x)[axis]
                        : which == 1 ? (&referenceCentre.x)[axis]
                                     : (&reference.max.x)[axis];
      const double from = which == 0   ? (&box.min.x)[axis]
                          : which == 1 ? (&centre.x)[axis]
                                       : (&box.max.x)[axis];
      (&move.x)[axis] = to - from;
    } else if (mode == 9) {
      move = referenceCentre - centre;
    }
    const C3dMatrix* start = StartMatrix(i);
    if (!start) return kResultOutOfMemory;
    if (const int32_t error = ApplyToObject(object, *start)) return error;
    AnnounceChange(object, C3dObject::kNoticeAim | C3dObject::kNoticeTrackers);
  }
  return kResultOK;
}
