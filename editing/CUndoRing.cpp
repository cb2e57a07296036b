#include "editing/CUndoRing.h"

#include "quorl/QuorlTypes.h"
#include "scene/CEditServices.h"
#include "editing/CUndoAction.h"

CUndoRing::CUndoRing(uint32_t capacity)
    : entries_(CDynParms(capacity ? capacity : 1, 0)), capacity_(capacity ? capacity : 1) {
  CUndoAction* none = nullptr;
  entries_.Append(&none, capacity_);
}

CUndoRing::~CUndoRing() { Clear(); }

int32_t CUndoRing::Clear() {
  for (uint32_t i = 0; i < entries_.Count(); ++i) {
    delete entries_[i];
    entries_[i] = nullptr;
  }
  return kResultOK;
}

CUndoAction* CUndoRing::Push(CUndoAction* action) {
  if (!Usable()) return action;
  delete entries_[write_];
  entries_[write_] = action;
  last_ = write_;
  write_ = (write_ + 1) % capacity_;
  return nullptr;
}

CUndoAction* CUndoRing::LastAction() const { return At(last_); }

CUndoAction* CUndoRing::At(uint32_t index) const {
  return Usable() && index < capacity_ ? entries_[index] : nullptr;
}

void CUndoRing::Beep() {
  if (services_) services_->Beep();
}

int32_t CUndoRing::Undo() {
  if (!Usable()) return kResultOutOfMemory;
  CUndoAction* action = entries_[last_];
  if (!action || action->IsUndone()) {
    Beep();
    return kResultOK;
  }
  if (!action->IsValid()) return kResultNotHandled;
  if (const int32_t error = action->Undo()) return error;
  write_ = last_;
  if (capacity_ > 1) last_ = (last_ ? last_ : capacity_) - 1;
  action->SetUndone(true);
  return kResultOK;
}

int32_t CUndoRing::Redo() {
  if (!Usable()) return kResultOutOfMemory;
  CUndoAction* action = entries_[write_];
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
