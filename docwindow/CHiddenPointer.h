#pragma once
// Hides the pointer for a drag unless it already was, and shows it again at the end only then.
#include "quorl/CAppl.h"

class CHiddenPointer {
 public:
  explicit CHiddenPointer(CAppl& appl) : appl_(appl), wasHidden_(appl.PointerHidden()) {
    if (!wasHidden_) appl_.HidePointer();
  }
  ~CHiddenPointer() { Restore(); }
  CHiddenPointer(const CHiddenPointer&) = delete;
  CHiddenPointer& operator=(const CHiddenPointer&) = delete;

  void Restore() {
    if (!wasHidden_ && !restored_) appl_.ShowPointer();
    restored_ = true;
  }

 private:
  CAppl& appl_;
  bool wasHidden_;
  bool restored_ = false;
};
