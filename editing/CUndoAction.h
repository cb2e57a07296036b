#pragma once
// One reversible edit of the document: it holds what it needs to take the edit back (Undo) and to
// make it again (Redo). The ring keeps the undone mark; an action whose constructor could not
// allocate what it needs reports itself not valid and is never run.
#include <cstdint>

class CUndoAction {
 public:
  explicit CUndoAction(int32_t tag = 0) : tag_(tag) {}
  virtual ~CUndoAction() = default;
  CUndoAction(const CUndoAction&) = delete;
  CUndoAction& operator=(const CUndoAction&) = delete;

  virtual bool IsValid() const { return valid_; }
  virtual int32_t Undo() = 0;
  virtual int32_t Redo() = 0;

  int32_t Tag() const { return tag_; }
  bool IsUndone() const { return undone_; }
  void SetUndone(bool on) { undone_ = on; }

 protected:
  void SetValid(bool on) { valid_ = on; }

 private:
  int32_t tag_;
  bool undone_ = false;
  bool valid_ = true;
};
