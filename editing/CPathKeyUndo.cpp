/*
 * Swaps each recorded point with the live one, so running the same code again turns an undo into a
 * redo and back. Items are reached by a lock from the document's edit services, and a lock that
 * was obtained is released on every way out. The scene is evaluated once, after all records are
 * exchanged.
 */
#include "editing/CPathKeyUndo.h"

#include <utility>

#include "quorl/QuorlTypes.h"
#include "scene/C3dObject.h"
#include "scene/CDocumentModel.h"
#include "scene/CEditServices.h"

CPathKeyUndo::CPathKeyUndo(CDocumentModel* document, int32_t tag)
    : CUndoAction(tag), document_(document), records_(CDynParms(0, kGrowth)) {}

int32_t CPathKeyUndo::AddKey(C3dObject* element, const uint32_t reference[2], const CSplinePoint& value,
                             bool withSpline) {
  Record record{};
  record.element = element;
  record.reference[0] = reference[0];
  record.reference[1] = reference[1];
  record.point.CopyFrom(value);  // the twist the user set travels with the point
  record.withSpline = withSpline;
  return records_.Append(&record, 1) ? kResultOK : kResultOutOfMemory;
}

int32_t CPathKeyUndo::Undo() {
  CDocumentModel* document = document_;
  CEditServices* services = document ? document->EditServices() : nullptr;
  if (!services) return kResultNotHandled;
  // Read once, so that all knots are keyed at the same time and the scene is evaluated at that
  // time too.
  const double now = document->Clock().documentTime;
  for (uint32_t i = 0; i < records_.Count(); ++i) {
    Record& record = records_[i];
    int32_t kind = 0;
    CSplinePoint* live = services->LockItem(record.element, record.reference, kind);
    if (!live || (kind != kKeyItem && kind != kKnotItem)) {
      // An item of another kind was still locked, so it is released before giving up.
      if (live) services->UnlockItem(record.element, record.reference);
      return kResultNotHandled;
    }
    std::swap(*live, record.point);
    // The roll carry is cleared on both sides, so neither the live point nor the next exchange
    // takes over a value from the other state.
    live->rollCarry = 0.0f;
    record.point.rollCarry = 0.0f;
    if (record.withSpline) {
      bool changed = false;
      if (const int32_t error = record.element->SetKey(now, changed, kShapeParameter)) {
        services->UnlockItem(record.element, record.reference);
        return error;
      }
    }
    services->UnlockItem(record.element, record.reference);
  }
  return services->SetTime(now);
}
