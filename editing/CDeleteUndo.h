#pragma once
// Undo of a deletion: the removed objects are not deleted but moved, with their links, tracks and
// materials, from the document's element table into the action's holding table. Undo moves them
// back, re-attaches each object that has no parent to the parent it had and gives each object
// that tracked a removed one its target back; Redo removes them again. Deleting the action deletes what the
// holding table still holds.
#include <cstdint>
#include <memory>

#include "math/CDynArray.h"
#include "editing/CUndoAction.h"

class C3dObject;
class CEditServices;
class CElementTable;

class CDeleteUndo : public CUndoAction {
 public:
  struct Link {
    C3dObject* object;
    C3dObject* parent;
  };
  struct Tracking {
    C3dObject* tracker;
    C3dObject* target;
  };

  static constexpr uint32_t kHoldingRoom = 100;
  static constexpr uint32_t kRemovedGrowth = 4;
  static constexpr uint32_t kLinkGrowth = 32;

  // Not valid when the holding table cannot be made.
  // The services are the edit services of the document that owns the table (null: none).
  CDeleteUndo(CElementTable* documentTable, CEditServices* services, int32_t tag = 0);
  ~CDeleteUndo() override;

  // Moves the object into the holding table and records it with its parent (when given). False,
  // nothing done, for a null or invalid object; false when a list cannot grow.
  bool AddObject(C3dObject* object, C3dObject* parent);
  // Records the objects that track the object, before the deletion takes their target. False
  // when the list cannot grow.
  bool AddTrackers(C3dObject* target);
  int32_t Undo() override;
  int32_t Redo() override;

  CElementTable* Holding() const { return holding_.get(); }
  bool HoldingUsable() const;
  uint32_t RemovedCount() const { return removed_.Count(); }
  C3dObject* Removed(uint32_t i) const { return i < removed_.Count() ? removed_[i] : nullptr; }
  bool Restored() const { return restored_; }
  // A conversion hands the links of the removed objects over itself after Redo: they then keep
  // their parents through it.
  void SetKeepLinksOnRedo(bool on) { keepLinksOnRedo_ = on; }

 private:
  bool WasRemoved(const C3dObject* object) const;

  std::unique_ptr<CElementTable> holding_;
  CElementTable* documentTable_;
  CEditServices* services_;
  CDynArray<C3dObject*> removed_;
  bool restored_ = false;
  bool keepLinksOnRedo_ = false;
  CDynArray<Link> links_;
  CDynArray<Tracking> trackings_;
};
