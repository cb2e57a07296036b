/*
 * Moves the recorded objects between the document's table and a holding table, so that an undone
 * creation keeps its objects for Redo. The holding table is made by the first Undo, which is why
 * Redo fails without one. Undo and Redo test the undone flag but leave setting it to their caller.
 */
#include "editing/CCreateUndo.h"

#include <new>

#include "scene/C3dObject.h"
#include "scene/CElementTable.h"

CCreateUndo::CCreateUndo(CElementTable* documentTable, int32_t tag)
    : CUndoAction(tag), created_(CDynParms(0, kGrowth)), documentTable_(documentTable) {
  if (!documentTable_) SetValid(false);
}

CCreateUndo::~CCreateUndo() = default;

bool CCreateUndo::AddObjectOnly(C3dObject* object) { return object && created_.Append(&object, 1); }

bool CCreateUndo::AddObject(C3dObject* object) {
  if (!AddObjectOnly(object)) return false;
  // Children follow their parent in the list; a failure part way leaves those already recorded in
  // it.
  for (uint32_t i = 0; i < object->ChildCount(); ++i)
    if (!AddObject(object->Child(i))) return false;
  return true;
}

int32_t CCreateUndo::Undo() {
  if (IsUndone()) return kResultOK;
  if (!holding_) {
    holding_.reset(new CElementTable(nullptr, kHoldingRoom));
    if (!holding_ || !holding_->IsValid()) {
      holding_.reset();
      return kResultOutOfMemory;
    }
  }
  for (uint32_t i = 0; i < created_.Count(); ++i) {
    C3dObject* object = created_[i];
    object->SetFlags(C3dObject::kSelected, false);
    auto* table = dynamic_cast<CElementTable*>(object->OwningTable());
    // Already moved, as when an earlier Undo stopped on an error or the object is recorded twice.
    if (table == holding_.get()) continue;
    const int32_t result = table ? table->MoveElementTo(object, *holding_) : holding_->Add(object);
    if (result != kResultOK) return result;
  }
  return kResultOK;
}

int32_t CCreateUndo::Redo() {
  if (!IsUndone()) return kResultOK;
  if (!holding_ || !documentTable_) return kResultOutOfMemory;
  for (uint32_t i = 0; i < created_.Count(); ++i) {
    C3dObject* object = created_[i];
    if (object->OwningTable() == holding_.get())
      if (const int32_t error = holding_->MoveElementTo(object, *documentTable_)) return error;
    // A member selected beside its group would be edited on its own too: Attributes would place
    // every member where the group goes.
    const C3dObject* parent = object->Parent();
    object->SetFlags(C3dObject::kSelected, !(parent && parent->IsGroup()));
  }
  return kResultOK;
}
