/*
 * Keeps three lists matched by index: the objects, their materials before the edit and, from the
 * first Undo on, their materials after it. AddObject must run before the edit touches the
 * material, since it copies the live state. Undo and Redo write the contents of a copy into the
 * object's live material instead of exchanging pointers, so the object keeps the same material
 * throughout.
 */
#include "editing/CMaterialUndo.h"

#include <new>

#include "materials/C3dBaseMaterial.h"
#include "scene/C3dObject.h"
#include "editing/CMaterialCopier.h"

CMaterialUndo::CMaterialUndo(CMaterialCopier* copier, int32_t tag)
    : CUndoAction(tag), copier_(copier), objects_(CDynParms(0, kObjectGrowth)) {
  // Without a copier CopyOf makes no copy, so AddObject records nothing and the loops of Undo and
  // Redo never reach the null pointer.
  if (!copier_) SetValid(false);
}

CMaterialUndo::~CMaterialUndo() = default;

namespace {

// Appends the copy; false (the copy deleted) when the list cannot grow.
bool AppendCopy(std::vector<std::unique_ptr<C3dBaseMaterial>>& list, std::unique_ptr<C3dBaseMaterial> copy) {
  try {
    // Room is added in steps of 32: a full list of 32 reserves 64 before the next copy goes in.
    if (list.size() == list.capacity()) list.reserve(list.size() + CMaterialUndo::kCopyGrowth);
    list.push_back(std::move(copy));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

bool CMaterialUndo::Usable(const C3dBaseMaterial* material) { return material && material->IsValid(); }

int32_t CMaterialUndo::CopyOf(C3dObject* object, std::unique_ptr<C3dBaseMaterial>& out) {
  out.reset();
  const C3dBaseMaterial* source = object ? object->Material() : nullptr;
  // Nothing to copy counts as success with a null out, so callers must test the copy as well as
  // the result.
  if (!Usable(source) || !copier_) return kResultOK;
  std::unique_ptr<C3dBaseMaterial> copy(copier_->NewMaterial());
  if (!copy) return kResultOutOfMemory;
  if (const int32_t error = copier_->CopyMaterial(*copy, *source)) return error;
  out = std::move(copy);
  return kResultOK;
}

int32_t CMaterialUndo::AddObject(C3dObject* object) {
  std::unique_ptr<C3dBaseMaterial> copy;
  if (const int32_t error = CopyOf(object, copy)) return error;
  if (!copy) return kResultOK;
  if (!objects_.Append(&object, 1)) return kResultOutOfMemory;
  if (!AppendCopy(saved_, std::move(copy))) {
    objects_.Remove(objects_.Count() - 1, 1);  // the two lists stay in step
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
      std::unique_ptr<C3dBaseMaterial> copy;
      const int32_t error = CopyOf(objects_[i], copy);
      // A null copy is appended too, so that after_[i] still belongs to objects_[i].
      if (error || !AppendCopy(after_, std::move(copy))) {
        // No material has been put back yet at this point, so a later Undo can capture the whole
        // set again from the start.
        after_.clear();
        return error ? error : kResultOutOfMemory;
      }
    }
    afterCaptured_ = true;
  }
  for (uint32_t i = 0; i < n; ++i) {
    C3dObject* object = objects_[i];
    const C3dBaseMaterial* saved = saved_[i].get();
    C3dBaseMaterial* live = object ? object->Material() : nullptr;
    // The live material is looked up anew on each run, so an object that has no valid one now is
    // passed over.
    if (!Usable(saved) || !Usable(live) || live == saved) continue;
    if (const int32_t error = copier_->CopyMaterial(*live, *saved)) return error;
  }
  return kResultOK;
}

int32_t CMaterialUndo::Redo() {
  if (!IsUndone() || !afterCaptured_) return kResultOK;
  for (uint32_t i = 0; i < objects_.Count() && i < after_.size(); ++i) {
    C3dObject* object = objects_[i];
    const C3dBaseMaterial* after = after_[i].get();
    C3dBaseMaterial* live = object ? object->Material() : nullptr;
    if (!Usable(after) || !Usable(live) || live == after) continue;
    if (const int32_t error = copier_->CopyMaterial(*live, *after)) return error;
  }
  return kResultOK;
}
