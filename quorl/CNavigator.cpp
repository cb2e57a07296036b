/*
 * Builds views onto sample buffers and hands out row addresses; a view that fails the
 * constructors' checks has a null base and no size, so Row answers null for it.
 */
#include "quorl/CNavigator.h"

#include <algorithm>

#include "quorl/CMemBlock.h"

CNavigator::CNavigator(CMemBlock* block, uint32_t sampleBytes, uint32_t side, const QRect* rect, uint32_t) {
  if (!block || !block->IsValid() || sampleBytes == 0 || side == 0) return;
  const uint64_t need = uint64_t(side) * side * sampleBytes;
  if (block->Length() < need) return;
  // Left and top are held to the grid first, then right and bottom to no less than them, so a
  // turned-over rectangle gives an empty view.
  QRect r{0, 0, int32_t(side), int32_t(side)};
  if (rect) {
    r.left = std::clamp(rect->left, 0, int32_t(side));
    r.top = std::clamp(rect->top, 0, int32_t(side));
    r.right = std::clamp(rect->right, r.left, int32_t(side));
    r.bottom = std::clamp(rect->bottom, r.top, int32_t(side));
  }
  rowBytes_ = int32_t(side * sampleBytes);
  sampleBytes_ = int32_t(sampleBytes);
  width_ = r.Width();
  height_ = r.Height();
  // With side 4, 2-byte samples and a rect from (1,1) to (3,3), rowBytes_ is 8 and the base lies
  // 10 bytes in.
  base_ = block->Bytes() + size_t(r.top) * rowBytes_ + size_t(r.left) * sampleBytes;
}

CNavigator::CNavigator(void* base, int32_t width, int32_t height, int32_t rowBytes, int32_t sampleBytes)
    : base_(static_cast<uint8_t*>(base)),
      width_(width),
      height_(height),
      rowBytes_(rowBytes),
      sampleBytes_(sampleBytes) {
  if (!base_ || width <= 0 || height <= 0 || sampleBytes <= 0 || rowBytes < width * sampleBytes) {
    base_ = nullptr;
    width_ = height_ = 0;
  }
}

uint8_t* CNavigator::Row(int32_t y) const {
  if (!base_ || y < 0 || y >= height_) return nullptr;
  return base_ + size_t(y) * size_t(rowBytes_);
}
