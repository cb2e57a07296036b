/*
 * Runs an edit over a list of objects, pairing each with its start matrix by position, and gives
 * derived operations access to the keys and the clock. Apply skips locked objects and announces
 * each change; Visit does neither and relies on the running index being set beforehand.
 */
#include "editing/CSelectionOp.h"

#include "quorl/CEvent.h"
#include "scene/CKeyState.h"
#include "scene/SelectionHooks.h"
#include "scene/animation/CTimeContext.h"

const C3dMatrix* CSelectionOp::StartMatrix(uint32_t i) const {
  if (!startMatrices_ || !startMatrices_->IsValid() || i >= startMatrices_->Count()) return nullptr;
  return &(*startMatrices_)[i];
}

bool CSelectionOp::CtrlHeld() const { return context_.keys && context_.keys->IsKeyDown(kVkControl); }
bool CSelectionOp::AltHeld() const { return context_.keys && context_.keys->IsKeyDown(kVkMenu); }

bool CSelectionOp::AutoKey() const { return context_.clock && context_.clock->autoKey; }

int32_t CSelectionOp::KeyParameter(C3dObject* object, int32_t parameter) const {
  const CTimeContext* clock = context_.clock;
  if (!clock) return kResultOK;
  bool changed = false;
  return object->SetKey(clock->documentTime, changed, parameter);
}

void CSelectionOp::AnnounceChange(C3dObject* object, int32_t how) {
  object->TransformChanged(C3dObject::TakeChangeSerial(), how);
}

int32_t CSelectionOp::Visit(C3dObject* object) {
  // A negative running index becomes a huge unsigned number, which fails the range check and gives
  // null.
  const C3dMatrix* start = StartMatrix(uint32_t(RunningIndex()));
  return start ? ApplyToObject(object, *start) : kResultOutOfMemory;
}

int32_t CSelectionOp::Apply(const ObjectList& list) {
  for (uint32_t i = 0; i < list.Count(); ++i) {
    // Set before the lock test so that it stays the list position; derived operations look up
    // their own data by it.
    SetRunningIndex(int32_t(i));
    C3dObject* object = list[i];
    if (object->IsLocked(false)) continue;
    const C3dMatrix* start = StartMatrix(i);
    if (!start) return kResultOutOfMemory;
    // An error stops the loop, and objects already handled keep their change.
    if (const int32_t error = ApplyToObject(object, *start)) return error;
    AnnounceChange(object, C3dObject::kNoticeAim | C3dObject::kNoticeTrackers);
  }
  return kResultOK;
}
