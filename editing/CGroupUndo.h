#pragma once
// Undo of the Group command: Undo dissolves the new group (its members stand free and selected,
// the group waits in the action's holding table); Redo puts the group back and its members into
// it, with the link flags they had, and selects the group alone.
#include <cstdint>
#include <memory>

#include "math/CDynArray.h"
#include "editing/CUndoAction.h"

class C3dGroupType;
class C3dObject;
class CEditServices;
class CElementTable;

class CGroupUndo : public CUndoAction {
 public:
  struct Member {
    C3dObject* member;
    bool linked;
  };

  static constexpr uint32_t kHoldingRoom = 100;
  static constexpr uint32_t kGrowth = 32;

  // Made once the Group command has built the group.
  // The services are the edit services of the group's document (null: none).
  CGroupUndo(C3dGroupType* group, CEditServices* services, int32_t tag = 0);
  ~CGroupUndo() override;

  // 9 when the holding table cannot be made, a member cannot be recorded or detached.
  int32_t Undo() override;
  int32_t Redo() override;

  uint32_t MemberCount() const { return members_.Count(); }

 private:
  std::unique_ptr<CElementTable> holding_;
  CElementTable* groupTable_ = nullptr;
  C3dGroupType* group_;
  CEditServices* services_;
  CDynArray<Member> members_;
};
