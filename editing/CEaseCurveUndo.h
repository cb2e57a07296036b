#pragma once
// Undo of a velocity curve given to a track (a preset applied in the time room): copies of the
// track's curve before and after the edit (none: the straight line). The track is found again by
// its element and parameter whenever the action runs, so the action never holds a track.
#include <cstdint>
#include <memory>

#include "editing/CUndoAction.h"
#include "scene/animation/CEaseCurve.h"

class C3dAnimElement;

class CEaseCurveUndo : public CUndoAction {
 public:
  // Copies the parameter's curve now; not valid when the copy cannot be made.
  CEaseCurveUndo(C3dAnimElement* element, int32_t parameter, int32_t tag = 0);

  // Copies the curve once the edit is made; called before the push.
  void CaptureAfter();
  // Give the track a copy of the curve before (Undo) or after (Redo). 6 when the element has no
  // such track any more, 9 when the copy cannot be made.
  int32_t Undo() override { return Give(before_.get()); }
  int32_t Redo() override { return Give(after_.get()); }

 private:
  // A copy of the parameter's curve into `out` (reset to none for the straight line); false when
  // the copy cannot be made.
  bool Copy(std::unique_ptr<CEaseCurve>& out) const;
  int32_t Give(const CEaseCurve* curve);

  C3dAnimElement* element_;
  int32_t parameter_;
  std::unique_ptr<CEaseCurve> before_;
  std::unique_ptr<CEaseCurve> after_;
};
