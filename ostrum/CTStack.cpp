/*
 * Moves an index over a fixed array; popped entries keep their old matrices until a push
 * overwrites them.
 */
#include "ostrum/CTStack.h"

bool CTStack::Push() {
  // The highest usable index is 31, the bottom entry included.
  if (depth_ + 1 >= kMaxDepth) return false;
  entries_[depth_ + 1] = entries_[depth_];
  ++depth_;
  return true;
}

bool CTStack::Pop() {
  if (depth_ == 0) return false;
  --depth_;
  return true;
}

void CTStack::Reset() {
  depth_ = 0;
  entries_[0] = CMatrix();
}

void CTStack::CleanToDesired() {
  while (depth_ > desired_) --depth_;
}
