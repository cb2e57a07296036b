#pragma once
// An edit made before the one under test, which counts how often it was undone (less its redos):
// a test tells by it whether an Undo took back more than it should.
#include <cstdint>

#include "editing/CUndoAction.h"

class CountingUndo : public CUndoAction {
 public:
  explicit CountingUndo(int32_t& undone) : undone_(undone) {}
  int32_t Undo() override { return ++undone_, 0; }
  int32_t Redo() override { return --undone_, 0; }

 private:
  int32_t& undone_;
};
