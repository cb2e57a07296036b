#pragma once
// A spooled table of fixed-size items: item size, capacity and count in items and a growth step.
// Its block holds capacity x item size bytes.
#include <cstdint>

#include "quorl/CSubscriber.h"

class CSpoolTable : public CSubscriber {
 public:
  explicit CSpoolTable(const CStCreation& creation);
  CSpoolTable(const CStCreation& creation, const CSuParms& parms);

  uint32_t ItemSize() const { return itemSize_; }
  uint32_t Capacity() const { return capacity_; }
  uint32_t GrowthStep() const { return growthStep_; }
  uint32_t Count() const { return count_; }
  void SetGrowthStep(uint32_t step) { growthStep_ = step; }
  // The count is kept within the capacity.
  void SetCount(uint32_t count) { count_ = count <= capacity_ ? count : capacity_; }

  // Item size and capacity change together; keep = true keeps the items (as bytes). The count is
  // cut to the new capacity. False with the table unchanged (error 9) when memory runs out or
  // item size x capacity does not fit a block.
  bool Resize(uint32_t itemSize, uint32_t capacity, bool keep, bool flag);

  // Item i while the table is held and i < capacity, else null.
  uint8_t* Item(uint32_t index);

  // Sets the four table words as read from a stored header, after the caller has checked them.
  void SetLayout(uint32_t itemSize, uint32_t capacity, uint32_t growthStep, uint32_t count);

 private:
  using CSpoolMem::Resize;
  uint32_t itemSize_ = 0;
  uint32_t capacity_ = 0;
  uint32_t growthStep_ = 0;
  uint32_t count_ = 0;
};
