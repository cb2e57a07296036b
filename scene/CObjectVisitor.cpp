/*
 * Drives the subclass's Visit over a list by index.
 */
#include "scene/CObjectVisitor.h"

#include "scene/SelectionHooks.h"

int32_t CObjectVisitor::VisitAll(const ObjectList& list, bool skipCameras) {
  for (uint32_t i = 0; i < list.Count(); ++i) {
    // Set before the skip test, so skipped objects still use up an index.
    runningIndex_ = int32_t(i);
    C3dObject* object = list[i];
    if ((skipCameras && IsCamera(object)) || object->IsLocked(false)) continue;
    if (const int32_t error = Visit(object)) return error;
  }
  return kResultOK;
}
