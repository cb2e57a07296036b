/*
 * Sizes a spooled block in items and turns item indexes into addresses; Resize changes the table's
 * words only once the block has its new size.
 */
#include "quorl/CSpoolTable.h"

#include "quorl/QuorlTypes.h"

namespace {
constexpr uint64_t kMaxTableBytes = 0x7fffffff;
}

CSpoolTable::CSpoolTable(const CStCreation& creation) : CSubscriber(CSuCreation(creation.system, 0)) {
  if (IsValid() && !Resize(creation.itemSize, creation.count, false, false)) Invalidate();
}

CSpoolTable::CSpoolTable(const CStCreation& creation, const CSuParms& parms) : CSpoolTable(creation) {
  if (IsValid() && !Subscribe(parms)) Invalidate();
}

bool CSpoolTable::Resize(uint32_t itemSize, uint32_t capacity, bool keep, bool flag) {
  // Widening before multiplying keeps the product from wrapping: 65536 items of 65536 bytes give
  // 4294967296 and fail the limit, where 32 bits would give 0.
  uint64_t bytes = uint64_t(itemSize) * capacity;
  if (bytes > kMaxTableBytes) {
    SetError(kResultOutOfMemory);
    return false;
  }
  if (!CSpoolMem::Resize(uint32_t(bytes), keep, flag)) return false;
  itemSize_ = itemSize;
  capacity_ = capacity;
  if (count_ > capacity_) count_ = capacity_;
  return true;
}

uint8_t* CSpoolTable::Item(uint32_t index) {
  uint8_t* base = Data();
  if (!base || index >= capacity_) return nullptr;
  return base + size_t(index) * itemSize_;
}

// Only the words change here, and Item checks against capacity_ alone, so the block must hold
// itemSize x capacity bytes.
void CSpoolTable::SetLayout(uint32_t itemSize, uint32_t capacity, uint32_t growthStep, uint32_t count) {
  itemSize_ = itemSize;
  capacity_ = capacity;
  growthStep_ = growthStep;
  count_ = count <= capacity ? count : capacity;
}
