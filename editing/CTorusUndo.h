#pragma once
// Undo of a radius edit on one or more tori: each torus's radii before the edit and, taken at the
// first Undo, after it. Undo and Redo give each torus its own radii back and fit its box to them.
#include <cstdint>

#include "math/CDynArray.h"
#include "editing/CUndoAction.h"

class CTorusShape;

class CTorusUndo : public CUndoAction {
 public:
  struct Radii {
    double major;
    double minor;
  };

  static constexpr uint32_t kTorusGrowth = 4;
  static constexpr uint32_t kRadiusGrowth = 32;

  explicit CTorusUndo(int32_t tag = 0);

  // Records the torus's radii before the edit; 9 when the lists cannot grow.
  int32_t AddTorus(CTorusShape* torus);
  int32_t Undo() override;
  int32_t Redo() override;

  uint32_t Count() const { return tori_.Count(); }

 private:
  static void Apply(CTorusShape* torus, const Radii& radii);

  CDynArray<CTorusShape*> tori_;
  CDynArray<Radii> saved_;
  CDynArray<Radii> after_;
  bool afterCaptured_ = false;
};
