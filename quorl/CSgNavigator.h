#pragma once
// Row access to a spool grid's cells. The grid must be held while the navigator is used; over a
// grid that is not held the navigator is empty (not valid).
#include "quorl/CNavigator.h"
#include "quorl/CSpoolGrid.h"

class CSgNavigator : public CNavigator {
 public:
  explicit CSgNavigator(CSpoolGrid* grid)
      : CNavigator(grid ? grid->Data() : nullptr, grid ? int32_t(grid->Width()) : 0,
                   grid ? int32_t(grid->Height()) : 0, grid ? int32_t(grid->RowBytes()) : 0,
                   grid ? int32_t(grid->BytesPerCell()) : 0) {}
};
