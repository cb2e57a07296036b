#pragma once
// A fixed ring of owned undo actions. Push stores at the write index; Undo takes back the action
// at the last index and Redo makes again the one at the write index, both stepping the indices
// modulo the capacity. With capacity 1 (the document's) the ring is a toggle of one edit.
//
// The ring passes on what an action's Undo or Redo reports (the undone mark changes only when the
// action succeeded) and never runs an action that is not valid.
#include <cstdint>
#include <memory>

#include "editing/CUndoAction.h"

class CEditServices;

class CUndoRing {
 public:
  // Capacity 0 is taken as 1: the indices step modulo the capacity.
  explicit CUndoRing(uint32_t capacity);
  ~CUndoRing();
  CUndoRing(const CUndoRing&) = delete;
  CUndoRing& operator=(const CUndoRing&) = delete;

  // Deletes every action; the indices keep their values.
  int32_t Clear();
  // Takes the action over (deleting the one it replaces). Answers the action when it could not be
  // stored (the caller keeps it then), else null.
  std::unique_ptr<CUndoAction> Push(std::unique_ptr<CUndoAction> action);
  // 0, 9 when the entries are not usable, 1 when the action is not valid, or the action's error.
  int32_t Undo();
  int32_t Redo();

  // The action that the next Undo takes back (null when none).
  CUndoAction* LastAction() const;
  CUndoAction* At(uint32_t index) const;
  uint32_t Capacity() const { return capacity_; }
  uint32_t WriteIndex() const { return write_; }
  uint32_t LastIndex() const { return last_; }
  void SetServices(CEditServices* services) { services_ = services; }

 private:
  bool Usable() const { return entries_ != nullptr; }
  void Beep();

  std::unique_ptr<std::unique_ptr<CUndoAction>[]> entries_;
  uint32_t capacity_;
  uint32_t write_ = 0;
  uint32_t last_ = 0;
  CEditServices* services_ = nullptr;
};
