#include "editing/CSelectionOp.h"

#include "quorl/CEvent.h"
#include "scene/CDocumentModel.h"
#include "scene/CEditServices.h"
#include "scene/SelectionHooks.h"

namespace {

bool KeyHeld(int32_t key) {
  CDocumentModel* document = CDocumentModel::Current();
  CEditServices* services = document ? document->EditServices() : nullptr;
  return services && services->IsKeyDown(key);
}
}  // namespace

const C3dMatrix* CSelectionOp::StartMatrix(uint32_t i) const {
  if (!startMatrices_ || !startMatrices_->IsValid() || i >= startMatrices_->Count()) return nullptr;
  return &(*startMatrices_)[i];
}

CTimeContext* CSelectionOp::Clock() {
  CDocumentModel* document = CDocumentModel::Current();
  return document ? &document->Clock() : nullptr;
}

bool CSelectionOp::CtrlHeld() { return KeyHeld(kVkControl); }
bool CSelectionOp::AltHeld() { return KeyHeld(kVkMenu); }

bool CSelectionOp::AutoKey() {
  const CTimeContext* clock = Clock();
  return clock && clock->autoKey;
}

int32_t CSelectionOp::KeyParameter(C3dObject* object, int32_t parameter) {
  const CTimeContext* clock = Clock();
  if (!clock) return kResultOK;
  bool changed = false;
  return object->SetKey(clock->documentTime, changed, parameter);
}

void CSelectionOp::AnnounceChange(C3dObject* object, int32_t how) {
  object->TransformChanged(C3dObject::TakeChangeSerial(), how);
}

int32_t CSelectionOp::Visit(C3dObject* object) {
  const C3dMatrix* start = StartMatrix(uint32_t(RunningIndex()));
  return start ? ApplyToObject(object, *start) : kResultOutOfMemory;
}

int32_t CSelectionOp::Apply(const ObjectList& list) {
  for (uint32_t i = 0; i < list.Count(); ++i) {
    SetRunningIndex(int32_t(i));
    C3dObject* object = list[i];
    if (object->IsLocked(false)) continue;
    const C3dMatrix* start = StartMatrix(i);
    if (!start) return kResultOutOfMemory;
    if (const int32_t error = ApplyToObject(object, *start)) return error;
    AnnounceChange(object, C3dObject::kNoticeAim | C3dObject::kNoticeTrackers);
  }
  return kResultOK;
}
