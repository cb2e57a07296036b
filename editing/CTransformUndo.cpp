/*
 * Swaps recorded placements with the live ones. AddObject must run before the edit, because it
 * stores the matrices the object has at that moment. Undo and Redo both go through Exchange, which
 * leaves each record holding the placement it has just replaced.
 */
#include "editing/CTransformUndo.h"

#include "quorl/QuorlTypes.h"
#include "scene/C3dObject.h"
#include "scene/animation/CTimeContext.h"

namespace {
// The object parameters that place an object: position, orientation, scale, shear, origin.
constexpr int32_t kFirstPlacementParameter = 2;
constexpr int32_t kLastPlacementParameter = 6;
}  // namespace

CTransformUndo::CTransformUndo(CTimeContext* clock, int32_t tag)
    : CUndoAction(tag), clock_(clock), records_(CDynParms(0, kGrowth)) {}

int32_t CTransformUndo::AddObject(C3dObject* object) {
  if (!object || !object->IsValid()) return kResultNotHandled;
  CObjectTransform& transform = object->Transform();
  const Record record{transform.OriginMatrix(), transform.LocalMatrix(), object, false};
  transform.Invalidate();
  return records_.Append(&record, 1) ? kResultOK : kResultOutOfMemory;
}

int32_t CTransformUndo::Undo() { return Exchange(); }

int32_t CTransformUndo::Exchange() {
  CTimeContext* clock = clock_;
  for (uint32_t i = 0; i < records_.Count(); ++i) {
    Record& record = records_[i];
    C3dObject* object = record.object;
    CObjectTransform& transform = object->Transform();
    // Both live matrices are copied before either setter runs. The record takes these copies
    // afterwards, so the next call puts back what this one removed.
    const C3dMatrix origin = transform.OriginMatrix();
    const C3dMatrix local = transform.LocalMatrix();
    transform.SetOriginMatrix(record.origin);
    transform.SetLocalMatrix(record.local);
    record.origin = origin;
    record.local = local;
    object->TransformChanged(C3dObject::TakeChangeSerial(),
                             C3dObject::kNoticeAim | C3dObject::kNoticeTrackers);
    // Keying comes after the exchange, when the object already has its new placement. Parameters 2
    // to 6 are keyed one by one.
    if (clock && clock->autoKey) {
      for (int32_t p = kFirstPlacementParameter; p <= kLastPlacementParameter; ++p) {
        bool changed = false;
        if (const int32_t error = object->SetKey(clock->documentTime, changed, p)) return error;
      }
      clock->ExtendDuration();
    }
  }
  return kResultOK;
}
