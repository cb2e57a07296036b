#pragma once
// Undo of a creation (new objects, duplicates, replicas, pasted copies): Undo moves the created
// objects out of the document into the action's holding table, Redo moves them back, selected;
// a group's members come back inside their selected group, not selected themselves.
#include <cstdint>
#include <memory>

#include "math/CDynArray.h"
#include "editing/CUndoAction.h"

class C3dObject;
class CElementTable;

class CCreateUndo : public CUndoAction {
 public:
  static constexpr uint32_t kHoldingRoom = 100;
  static constexpr uint32_t kGrowth = 4;

  explicit CCreateUndo(CElementTable* documentTable, int32_t tag = 0);
  ~CCreateUndo() override;

  // Records the object and, depth first, each of its link children; false when the list cannot
  // grow.
  bool AddObject(C3dObject* object);
  // Records the object without its children: a conversion's new object took over children that
  // stay in the document when it is undone.
  bool AddObjectOnly(C3dObject* object);
  // 9 when the holding table cannot be made.
  int32_t Undo() override;
  // 9 without either table.
  int32_t Redo() override;

  CElementTable* Holding() const { return holding_.get(); }
  uint32_t Count() const { return created_.Count(); }
  C3dObject* Created(uint32_t i) const { return i < created_.Count() ? created_[i] : nullptr; }

 private:
  CDynArray<C3dObject*> created_;
  std::unique_ptr<CElementTable> holding_;
  CElementTable* documentTable_;
};
