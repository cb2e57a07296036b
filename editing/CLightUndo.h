#pragma once
// Undo of a light edit: a copy of each light from before the edit (made by the light editor) and,
// taken at the first Undo, one from after it. Undo and Redo copy them back into the lights. A sun
// is recorded but never changed.
#include <cstdint>

#include "math/CDynArray.h"
#include "editing/CUndoAction.h"

class C3dLight;

class CLightUndo : public CUndoAction {
 public:
  struct Pair {
    C3dLight* light;
    C3dLight* copy;  // owned
  };

  static constexpr uint32_t kGrowth = 32;

  explicit CLightUndo(int32_t tag = 0);
  ~CLightUndo() override;

  // Takes the copy over (also when it cannot be recorded: it is then deleted and the answer is 9).
  int32_t AddLight(C3dLight* light, C3dLight* copy);
  int32_t Undo() override;
  int32_t Redo() override;

  uint32_t Count() const { return saved_.Count(); }

 private:
  // The kinds whose settings undo puts back (not the sun).
  static bool Restorable(const C3dLight* copy);

  CDynArray<Pair> saved_;
  CDynArray<Pair> after_;
  bool afterCaptured_ = false;
};
