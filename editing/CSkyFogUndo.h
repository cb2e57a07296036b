#pragma once
// Undo of a sky and fog edit: the global sky settings before the edit and, taken at the first
// Undo, after it; each is stored back and written into the sky.
#include <cstdint>
#include <memory>

#include "render/sky/CSkyFogHost.h"
#include "editing/CUndoAction.h"

class CSkyFogUndo : public CUndoAction {
 public:
  // Copies the global settings now; not valid without a palette or when they cannot be copied.
  explicit CSkyFogUndo(CSkyFogHost* palette, int32_t tag = 0);

  int32_t Undo() override;
  int32_t Redo() override;

 private:
  CSkyFogHost* palette_;
  std::unique_ptr<CSkySnapshot> before_;
  std::unique_ptr<CSkySnapshot> after_;
};
