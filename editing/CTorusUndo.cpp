/*
 * Restores the radii of a set of tori together with the local boxes that depend on them. The lists
 * run in parallel, so index i means the same torus in each. AddTorus has to be called before the
 * radii are edited, since it records them as they are.
 */
#include "editing/CTorusUndo.h"

#include "quorl/QuorlTypes.h"
#include "objects/CTorusShape.h"

CTorusUndo::CTorusUndo(int32_t tag)
    : CUndoAction(tag),
      tori_(CDynParms(0, kTorusGrowth)),
      saved_(CDynParms(0, kRadiusGrowth)),
      after_(CDynParms(0, kRadiusGrowth)) {}

int32_t CTorusUndo::AddTorus(CTorusShape* torus) {
  if (!torus) return kResultOK;
  const Radii radii{torus->MajorRadius(), torus->MinorRadius()};
  if (!tori_.Append(&torus, 1)) return kResultOutOfMemory;
  if (!saved_.Append(&radii, 1)) {
    // Taking the torus out again keeps the two lists the same length.
    tori_.Remove(tori_.Count() - 1, 1);
    return kResultOutOfMemory;
  }
  return kResultOK;
}

void CTorusUndo::Apply(CTorusShape* torus, const Radii& radii) {
  torus->SetRadii(radii.major, radii.minor);
  // The ring lies in the xz plane: radii 5 and 1 give a box of 6 either way in x and z and 1 in y.
  const double outer = radii.major + radii.minor;
  torus->SetLocalBox(C3dBox(C3dVector(-outer, -radii.minor, -outer), C3dVector(outer, radii.minor, outer)));
}

int32_t CTorusUndo::Undo() {
  if (IsUndone()) return kResultOK;
  if (!afterCaptured_) {
    // Clears what an earlier attempt that ran out of memory may have left. The capture finishes
    // before any torus is changed.
    after_.Remove(0, after_.Count());
    for (uint32_t i = 0; i < tori_.Count(); ++i) {
      const CTorusShape* torus = tori_[i];
      const Radii radii = torus ? Radii{torus->MajorRadius(), torus->MinorRadius()} : Radii{0.0, 0.0};
      if (!after_.Append(&radii, 1)) return kResultOutOfMemory;
    }
    afterCaptured_ = true;
  }
  for (uint32_t i = 0; i < tori_.Count(); ++i)
    if (tori_[i] && tori_[i]->IsValidTorus()) Apply(tori_[i], saved_[i]);
  return kResultOK;
}

int32_t CTorusUndo::Redo() {
  if (!IsUndone() || !afterCaptured_) return kResultOK;
  for (uint32_t i = 0; i < tori_.Count(); ++i)
    if (tori_[i] && tori_[i]->IsValidTorus()) Apply(tori_[i], after_[i]);
  return kResultOK;
}
