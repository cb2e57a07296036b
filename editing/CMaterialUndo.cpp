#include "editing/CMaterialUndo.h"

#include "materials/C3dBaseMaterial.h"
#include "scene/C3dObject.h"
#include "editing/CMaterialCopier.h"

CMaterialUndo::CMaterialUndo(CMaterialCopier* copier, int32_t tag)
    : CUndoAction(tag),
      copier_(copier),
      objects_(CDynParms(0, kObjectGrowth)),
      saved_(CDynParms(0, kCopyGrowth)),
      after_(CDynParms(0, kCopyGrowth)) {
  if (!copier_) SetValid(false);
}

CMaterialUndo::~CMaterialUndo() {
  for (uint32_t i = 0; i < saved_.Count(); ++i) delete saved_[i];
  for (uint32_t i = 0; i < after_.Count(); ++i) delete after_[i];
}

bool CMaterialUndo::Usable(const C3dBaseMaterial* material) { return material && material->IsValid(); }

int32_t CMaterialUndo::CopyOf(C3dObject* object, C3dBaseMaterial*& out) {
  out = nullptr;
  const C3dBaseMaterial* source = object ? object->Material() : nullptr;
  if (!Usable(source) || !copier_) return kResultOK;
  C3dBaseMaterial* copy = copier_->NewMaterial();
  if (!copy) return kResultOutOfMemory;
  if (const int32_t error = copier_->CopyMaterial(*copy, *source)) {
    delete copy;
    return error;
  }
  out = copy;
  return kResultOK;
}

int32_t CMaterialUndo::AddObject(C3dObject* object) {
  C3dBaseMaterial* copy = nullptr;
  if (const int32_t error = CopyOf(object, copy)) return error;
  if (!copy) return kResultOK;
  if (!objects_.Append(&object, 1)) {
    delete copy;
    return kResultOutOfMemory;
  }
  if (!saved_.Append(&copy, 1)) {
    objects_.Remove(objects_.Count() - 1, 1);  // the two lists stay in step
    delete copy;
    return kResultOutOfMemory;
  }
  return kResultOK;
}

int32_t CMaterialUndo::Undo() {
  if (IsUndone()) return kResultOK;
  const uint32_t n = objects_.Count();
  if (!afterCaptured_) {
    // Every object's own state after the edit, taken before anything is put back.
    for (uint32_t i = 0; i < n; ++i) {
      C3dBaseMaterial* copy = nullptr;
      const int32_t error = CopyOf(objects_[i], copy);
      if (error || !after_.Append(&copy, 1)) {
        delete copy;
        for (uint32_t j = 0; j < after_.Count(); ++j) delete after_[j];
        after_.Remove(0, after_.Count());
        return error ? error : kResultOutOfMemory;
      }
    }
    afterCaptured_ = true;
  }
  for (uint32_t i = 0; i < n; ++i) {
    C3dObject* object = objects_[i];
    const C3dBaseMaterial* saved = saved_[i];
    C3dBaseMaterial* live = object ? object->Material() : nullptr;
    if (!Usable(saved) || !Usable(live) || live == saved) continue;
    if (const int32_t error = copier_->CopyMaterial(*live, *saved)) return error;
  }
  return kResultOK;
}

int32_t CMaterialUndo::Redo() {
  if (!IsUndone() || !afterCaptured_) return kResultOK;
  for (uint32_t i = 0; i < objects_.Count() && i < after_.Count(); ++i) {
    C3dObject* object = objects_[i];
    const C3dBaseMaterial* after = after_[i];
    C3dBaseMaterial* live = object ? object->Material() : nullptr;
    if (!Usable(after) || !Usable(live) || live == after) continue;
    if (const int32_t error = copier_->CopyMaterial(*live, *after)) return error;
  }
  return kResultOK;
}
