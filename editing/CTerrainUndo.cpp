#include "editing/CTerrainUndo.h"

#include "quorl/QuorlTypes.h"
#include "scene/C3dObject.h"
#include "terrain/C3dHeightField.h"

namespace {
// The field that carries tracks during the exchange needs no heights to speak of.
constexpr int32_t kScratchSide = 8;
}  // namespace

CTerrainUndo::CTerrainUndo(C3dHeightField* terrain, std::unique_ptr<C3dHeightField> other, int32_t otherShift)
    : terrain_(terrain), other_(std::move(other)), otherShift_(otherShift) {
  SetValid(terrain_ && other_);
}

CTerrainUndo::~CTerrainUndo() = default;

int32_t CTerrainUndo::Undo() { return IsUndone() ? kResultOK : Exchange(); }

int32_t CTerrainUndo::Redo() { return IsUndone() ? Exchange() : kResultOK; }

int32_t CTerrainUndo::Exchange() {
  if (!IsValid()) return kResultOK;
  // The tracks go through a third field: copying replaces a destination's tracks.
  C3dHeightField* made = nullptr;
  if (C3dHeightField::Create(made, kScratchSide) != kResultOK || !made) return kResultOutOfMemory;
  const std::unique_ptr<C3dHeightField> scratch(made);
  if (int32_t err = terrain_->CopyTracksTo(scratch.get())) return err;
  if (int32_t err = other_->CopyTracksTo(terrain_)) return err;
  if (int32_t err = scratch->CopyTracksTo(other_.get())) return err;
  if (int32_t err = terrain_->SwapWith(*other_, 1, 0)) return err;
  const int32_t shift = terrain_->GradShift();
  terrain_->SetGradShift(otherShift_);
  otherShift_ = shift;
  terrain_->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeMoved);
  return kResultOK;
}
