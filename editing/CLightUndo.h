#pragma once
// Undo of a light edit: a copy of each light from before the edit (made by the light editor, with
// its keys) and, taken at the first Undo, one from after it. Undo and Redo copy them back into the
// lights, settings and keys. A sun is recorded but never changed.
#include <cstdint>
#include <memory>
#include <vector>

#include "editing/CUndoAction.h"
#include "scene/C3dLight.h"

class CLightUndo : public CUndoAction {
 public:
  struct Pair {
    C3dLight* light;
    std::unique_ptr<C3dLight> copy;
  };

  static constexpr uint32_t kGrowth = 32;

  explicit CLightUndo(int32_t tag = 0);
  ~CLightUndo() override;

  // Takes the copy over (also when it cannot be recorded: it is then deleted and the answer is 9).
  int32_t AddLight(C3dLight* light, std::unique_ptr<C3dLight> copy);
  int32_t Undo() override;
  int32_t Redo() override;

  uint32_t Count() const { return uint32_t(saved_.size()); }

 private:
  // The kinds whose settings undo puts back (not the sun).
  static bool Restorable(const C3dLight* copy);

  // The copy's settings and keys into the light.
  static int32_t PutBack(const C3dLight& copy, C3dLight& light);

  // Appends the pair; false (the copy deleted) when the list cannot grow.
  static bool Append(std::vector<Pair>& list, Pair pair);

  std::vector<Pair> saved_;
  std::vector<Pair> after_;
  bool afterCaptured_ = false;
};
