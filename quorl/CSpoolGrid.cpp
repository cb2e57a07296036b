/*
 * Lays rows of cells over the inherited block of bytes. Construction sizes the block through the
 * grid's Resize and may then subscribe it; a failure in either step leaves the grid invalid. Row
 * addresses depend on the block being held and go stale when it is resized.
 */
#include "quorl/CSpoolGrid.h"

#include "quorl/QuorlTypes.h"

namespace {
constexpr uint64_t kMaxGridBytes = 0x7fffffff;
}

CSpoolGrid::CSpoolGrid(const CSgCreation& creation) : CSubscriber(CSuCreation(creation.system, 0)) {
  cellBytes_ = creation.bytesPerCell;
  if (IsValid() && !Resize(creation.width, creation.height, 0)) Invalidate();
}

CSpoolGrid::CSpoolGrid(const CSgCreation& creation, const CSuParms& parms) : CSpoolGrid(creation) {
  if (IsValid() && !Subscribe(parms)) Invalidate();
}

bool CSpoolGrid::Resize(uint32_t width, uint32_t height, uint32_t rowBytes) {
  // Computed in 64 bits: 0x40000000 cells of 4 bytes would wrap to 0 in 32 bits and pass the
  // limit.
  uint64_t minRow = uint64_t(width) * cellBytes_;
  if (cellBytes_ == 0 || (rowBytes != 0 && rowBytes < minRow) || minRow > kMaxGridBytes) {
    SetError(kResultOutOfRange);
    return false;
  }
  uint64_t row = rowBytes ? rowBytes : minRow;
  uint64_t bytes = row * height;
  if (bytes > kMaxGridBytes) {
    SetError(kResultOutOfRange);
    return false;
  }
  if (!CSpoolMem::Resize(uint32_t(bytes), false)) return false;
  // The measures change only once the memory is there, so a failed resize leaves them matching the
  // old block.
  width_ = width;
  height_ = height;
  rowBytes_ = uint32_t(row);
  area_ = CiRect{0, 0, int32_t(height), int32_t(width)};
  return true;
}

uint8_t* CSpoolGrid::Row(uint32_t y) {
  uint8_t* base = Data();
  if (!base || y >= height_) return nullptr;
  return base + size_t(y) * rowBytes_;
}

void CSpoolGrid::SetActiveArea(const CiRect& area) {
  // Clipped to the grid, so that an area never reaches outside the cells.
  auto clip = [](int32_t v, int32_t hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
  int32_t w = int32_t(width_), h = int32_t(height_);
  area_.top = clip(area.top, h);
  area_.bottom = clip(area.bottom, h);
  area_.left = clip(area.left, w);
  area_.right = clip(area.right, w);
  // A reversed area becomes empty at its top or left edge: top 8 with bottom 3 gives 8 to 8.
  if (area_.bottom < area_.top) area_.bottom = area_.top;
  if (area_.right < area_.left) area_.right = area_.left;
}
