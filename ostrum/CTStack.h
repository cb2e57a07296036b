#pragma once
// A transform stack of kernel matrices with a fixed depth, so pushing never allocates. The bottom
// entry always exists; a frame can name the depth it expects to end at and clean back to it.
#include <array>

#include "ostrum/CMatrix.h"

class CTStack {
 public:
  static constexpr int kMaxDepth = 32;

  const CMatrix& Top() const { return entries_[depth_]; }
  int Depth() const { return depth_; }  // 0 when only the bottom entry is there

  bool Push();  // a copy of the top; false when the stack is full
  bool Pop();   // false at the bottom entry, which is never popped
  void Load(const CMatrix& m) { entries_[depth_] = m; }
  void LoadIdentity() { entries_[depth_] = CMatrix(); }
  // Nests m inside the top: points go through m first, then through the old top.
  void Multiply(const CMatrix& m) { entries_[depth_] = CMatrix::Product(m, entries_[depth_]); }
  void Reset();  // back to one identity entry

  void SetDesiredDepth(int depth) { desired_ = depth < 0 ? 0 : depth; }
  int DesiredDepth() const { return desired_; }
  void CleanToDesired();  // pops whatever a drawing left pushed beyond the desired depth

 private:
  std::array<CMatrix, kMaxDepth> entries_{};
  int depth_ = 0;
  int desired_ = 0;
};
