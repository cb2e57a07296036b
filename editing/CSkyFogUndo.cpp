/*
 * Swaps the global sky settings between two snapshots, writing the sky after each store.
 */
#include "editing/CSkyFogUndo.h"

#include "quorl/QuorlTypes.h"

CSkyFogUndo::CSkyFogUndo(CSkyFogHost* palette, int32_t tag)
    : CUndoAction(tag), palette_(palette), before_(palette ? palette->CaptureSettings() : nullptr) {
  if (!before_) SetValid(false);
}

int32_t CSkyFogUndo::Undo() {
  if (IsUndone() || !palette_ || !before_) return kResultOK;
  if (!after_) {
    // Must come before the store below, which overwrites the edited settings. Later undos reuse
    // this copy, so Redo has the same target each time.
    after_ = palette_->CaptureSettings();
    if (!after_) return kResultOutOfMemory;
  }
  palette_->StoreSettings(*before_);
  return palette_->WriteSky();
}

int32_t CSkyFogUndo::Redo() {
  if (!IsUndone() || !palette_ || !after_) return kResultOK;
  palette_->StoreSettings(*after_);
  return palette_->WriteSky();
}
