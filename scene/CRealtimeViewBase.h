#pragma once
// What the scene objects need of the real-time view they draw into with the kernel (each object
// draws through its own kernel context): the pixel of a world point, whether a world point lies
// in front of the view camera, and the view's matrix stack top. The document window's real-time
// view implements it; tests use a small stand-in.
#include <cstdint>

#include "math/C3dMatrix.h"
#include "math/C3dVector.h"

class CRealtimeViewBase {
 public:
  virtual ~CRealtimeViewBase() = default;

  virtual void ProjectPoint(const C3dVector& world, int32_t& x, int32_t& y) = 0;
  // True when the world point lies more than 0.01 in front of the view camera.
  virtual bool IsInFront(const C3dVector& world) = 0;

  // The top of the view's matrix stack (a path sets it to its parent's world matrix).
  C3dMatrix& CurrentMatrix() { return current_; }

 protected:
  CRealtimeViewBase() { current_.SetIdentity(); }

 private:
  C3dMatrix current_;
};
