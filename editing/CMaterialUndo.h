#pragma once
// Undo of a material edit on one or more objects: a copy of each object's material from before
// the edit and, taken at the first Undo, one from after it. Undo puts each object's own before
// copy back and Redo its own after copy, so objects whose materials differed keep them.
#include <cstdint>
#include <memory>
#include <vector>

#include "math/CDynArray.h"
#include "editing/CMaterialDeepCopier.h"
#include "editing/CUndoAction.h"

class C3dBaseMaterial;
class C3dObject;

class CMaterialUndo : public CUndoAction {
 public:
  static constexpr uint32_t kObjectGrowth = 4;
  static constexpr uint32_t kCopyGrowth = 32;

  // The copier makes and fills the copies: deep copies of the real materials unless told otherwise.
  explicit CMaterialUndo(CMaterialCopier* copier = CMaterialDeepCopier::Shared(), int32_t tag = 0);
  ~CMaterialUndo() override;

  // Records a copy of the object's material (before the edit). 0 also when the object has no
  // valid material (nothing recorded); 9 when no material can be made or the lists cannot grow;
  // the copy's error when the copy fails (nothing recorded).
  int32_t AddObject(C3dObject* object);
  int32_t Undo() override;
  int32_t Redo() override;

  uint32_t Count() const { return objects_.Count(); }
  const C3dBaseMaterial* SavedAt(uint32_t i) const { return i < saved_.size() ? saved_[i].get() : nullptr; }
  const C3dBaseMaterial* AfterAt(uint32_t i) const { return i < after_.size() ? after_[i].get() : nullptr; }

 private:
  // A new copy of the object's valid material into out (null and 0 when it has none).
  int32_t CopyOf(C3dObject* object, std::unique_ptr<C3dBaseMaterial>& out);
  static bool Usable(const C3dBaseMaterial* material);

  CMaterialCopier* copier_;
  CDynArray<C3dObject*> objects_;
  std::vector<std::unique_ptr<C3dBaseMaterial>> saved_;
  std::vector<std::unique_ptr<C3dBaseMaterial>> after_;  // one per object once captured; null where
                                                         // none was taken
  bool afterCaptured_ = false;
};
