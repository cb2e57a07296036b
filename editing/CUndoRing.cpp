/*
 * Steps two indices over a fixed array of owned actions: Undo looks at last_, while Push and Redo
 * use write_. With one slot both stay 0, and the action's undone mark alone decides which
 * direction may run.
 */
#include "editing/CUndoRing.h"

#include <new>

#include "quorl/QuorlTypes.h"
#include "scene/CEditServices.h"
#include "editing/CUndoAction.h"

// The allocation does not throw; on failure the array is null, which Usable reports to the other
// methods.
CUndoRing::CUndoRing(uint32_t capacity)
    : entries_(new (std::nothrow) std::unique_ptr<CUndoAction>[capacity ? capacity : 1]),
      capacity_(capacity ? capacity : 1) {}

CUndoRing::~CUndoRing() { Clear(); }

int32_t CUndoRing::Clear() {
  if (Usable())
    for (uint32_t i = 0; i < capacity_; ++i) entries_[i].reset();
  return kResultOK;
}

std::unique_ptr<CUndoAction> CUndoRing::Push(std::unique_ptr<CUndoAction> action) {
  if (!Usable()) return action;
  entries_[write_] = std::move(action);
  last_ = write_;
  write_ = (write_ + 1) % capacity_;
  return nullptr;
}

CUndoAction* CUndoRing::LastAction() const { return At(last_); }

CUndoAction* CUndoRing::At(uint32_t index) const {
  return Usable() && index < capacity_ ? entries_[index].get() : nullptr;
}

void CUndoRing::Beep() {
  if (services_) services_->Beep();
}

int32_t CUndoRing::Undo() {
  if (!Usable()) return kResultOutOfMemory;
  CUndoAction* action = entries_[last_].get();
  if (!action || action->IsUndone()) {
    Beep();
    return kResultOK;
  }
  if (!action->IsValid()) return kResultNotHandled;
  if (const int32_t error = action->Undo()) return error;
  // The indices move only after the action succeeded. The undone slot becomes the one Redo reads,
  // and last_ steps back with wrap: at capacity 4, last_ 0 becomes 3.
  write_ = last_;
  if (capacity_ > 1) last_ = (last_ ? last_ : capacity_) - 1;
  action->SetUndone(true);
  return kResultOK;
}

int32_t CUndoRing::Redo() {
  if (!Usable()) return kResultOutOfMemory;
  CUndoAction* action = entries_[write_].get();
  if (!action || !action->IsUndone()) {
    Beep();
    return kResultOK;
  }
  if (!action->IsValid()) return kResultNotHandled;
  if (const int32_t error = action->Redo()) return error;
  last_ = write_;
  if (capacity_ > 1) write_ = (write_ + 1) % capacity_;
  action->SetUndone(false);
  return kResultOK;
}
