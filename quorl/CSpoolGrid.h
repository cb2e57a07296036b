#pragma once
// A spooled two-dimensional grid of cells: bytes per cell, width, row length in bytes and height.
// An active area (top, left, bottom, right; bottom and right exclusive) marks the part in use.
#include <cstdint>

#include "quorl/CSubscriber.h"

struct CiRect {
  int32_t top = 0, left = 0, bottom = 0, right = 0;
};

class CSpoolGrid : public CSubscriber {
 public:
  explicit CSpoolGrid(const CSgCreation& creation);
  CSpoolGrid(const CSgCreation& creation, const CSuParms& parms);

  uint32_t BytesPerCell() const { return cellBytes_; }
  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  uint32_t RowBytes() const { return rowBytes_; }

  // New size; a row length of 0 chooses width x bytes per cell, a row length below that fails.
  // The contents are not kept. False (error 16 for bad sizes, 9 out of memory) leaves the grid.
  bool Resize(uint32_t width, uint32_t height, uint32_t rowBytes = 0);

  // Start of row y while held, else null.
  uint8_t* Row(uint32_t y);

  const CiRect& ActiveArea() const { return area_; }
  void SetActiveArea(const CiRect& area);

 private:
  using CSpoolMem::Resize;
  uint32_t cellBytes_ = 1;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint32_t rowBytes_ = 0;
  CiRect area_;
};
