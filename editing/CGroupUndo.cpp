/*
 * Moves a group object between its document table and a private holding table, detaching its
 * members on Undo and attaching them again on Redo. Undo fills the member list with pointers and
 * link flags, and Redo reads and then empties it, so the members must still exist when Redo runs.
 * A call that does not fit the current undone state returns success without acting.
 */
#include "editing/CGroupUndo.h"

#include "objects/C3dGroupType.h"
#include "scene/CEditServices.h"
#include "scene/CElementTable.h"
#include "editing/CSelection.h"

namespace {}  // namespace

CGroupUndo::CGroupUndo(C3dGroupType* group, CEditServices* services, int32_t tag)
    : CUndoAction(tag), group_(group), services_(services), members_(CDynParms(0, kGrowth)) {
  if (!group_) SetValid(false);
}

CGroupUndo::~CGroupUndo() = default;

int32_t CGroupUndo::Undo() {
  if (IsUndone()) return kResultOK;
  if (!holding_) {
    holding_.reset(new CElementTable(nullptr, kHoldingRoom));
    if (!holding_ || !holding_->IsValid()) {
      holding_.reset();
      return kResultOutOfMemory;
    }
  }
  CEditServices* services = services_;
  members_.Remove(0, members_.Count());
  // The link flag is recorded ahead of the detach, and child 0 is taken again and again because
  // the list shortens under the loop.
  while (group_->ChildCount() > 0) {
    C3dObject* member = group_->Child(0);
    const Member record{member, (member->RenderFlags() & C3dObject::kRenderLinked) != 0};
    if (!members_.Append(&record, 1)) return kResultOutOfMemory;
    if (group_->DetachChild(member) != kResultOK) return kResultOutOfMemory;
    if (services && !member->IsSelected()) services->Selection().Add(member, false);
  }
  // Remembered here because Redo has to return the group to the table it came from.
  groupTable_ = dynamic_cast<CElementTable*>(group_->OwningTable());
  if (groupTable_)
    if (const int32_t error = groupTable_->MoveElementTo(group_, *holding_)) return error;
  group_->SetFlags(C3dObject::kSelected, false);
  return services ? services->RebuildObjectLists() : kResultOK;
}

int32_t CGroupUndo::Redo() {
  if (!IsUndone()) return kResultOK;
  if (holding_ && groupTable_ && group_->OwningTable() == holding_.get())
    if (const int32_t error = holding_->MoveElementTo(group_, *groupTable_)) return error;
  group_->SetMembersResolved(false);
  // Resolving stays on while members are attached and is switched off on the error path too.
  group_->SetResolving(true);
  for (uint32_t i = 0; i < members_.Count(); ++i) {
    const Member& record = members_[i];
    if (const int32_t error = group_->AttachChild(record.member)) {
      group_->SetResolving(false);
      return error;
    }
    record.member->SetRenderFlags(C3dObject::kRenderLinked, record.linked);
  }
  members_.Remove(0, members_.Count());
  group_->SetResolving(false);
  group_->InvalidateBounds();
  group_->SetMembersResolved(true);
  CEditServices* services = services_;
  if (!services) return kResultOK;
  if (const int32_t error = services->RebuildObjectLists()) return error;
  services->Selection().Add(group_, true);
  return kResultOK;
}
