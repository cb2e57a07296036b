#pragma once
// How the render passes learn that the user wants to stop, and the clock they throttle by. Every
// question goes through Stop, so an owner (or a test) decides exactly when a pass is interrupted.
#include <cstdint>

#include "quorl/CTimer.h"

class CRenderInterrupt {
 public:
  virtual ~CRenderInterrupt() = default;

  // Ticks of 1/60 second since this object was made.
  virtual uint32_t Ticks() const { return clock_.DeltaTicks(); }
  // True when the user asked to stop. With dispatch, the full poll, where an owner may take the
  // input it answers (the owner keeps its interface alive there); without, only a look at the
  // input queue. This one only looks: a press or key waiting in the queue stops the pass and is
  // left for the program to handle.
  virtual bool Stop(bool dispatch);

 private:
  CTimer clock_;
};
