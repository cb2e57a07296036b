// The elevation panel's operations: the drag weight rules and the operations run on the editor's
// copies of a terrain.
#include <gtest/gtest.h>

#include <cstdint>

#include "terraineditor/ElevationOperationTable.h"

namespace eo = elevationops;

namespace {

TEST(ElevationOperationRules, DragWeightTable) {
  struct Case {
    const char* element;
    int32_t set;
    int32_t offset;
    int32_t weight;
  };
  const Case cases[] = {
      {"elev smoothing", 0, 300, 256},  // clamped at the full result
      {"elev smoothing", 0, -100, 0},   // clamped at the terrain unchanged
      {"elev smoothing", 0, 100, 100},
      {"elev fractal", 0, -300, -256},  // away from the fractal by the whole difference
      {"elev sharpening", 0, 64, -64},  // the sign reverses the direction
      {"elev raise lower", 0, 700, 700},
      {"elev 2 spikes/blob maker", 0, 600, 512},
      {"elev 2 subcontours/bubble ridge", 0, -100, -64},
      {"elev 2 dampen/raise edges", 0, 30, -30},
  };
  for (const Case& c : cases) {
    const eo::OperationRow* row = eo::FindOperation(c.element, c.set);
    ASSERT_NE(row, nullptr) << c.element;
    EXPECT_EQ(eo::DragWeight(c.offset, row->clamped, row->weightMin, row->weightMax, row->sign), c.weight)
        << c.element << " " << c.offset;
  }
}

TEST(ElevationOperationRules, TwoOperationButtonsFollowTheSet) {
  const eo::OperationRow* first = eo::FindOperation("elev 2 spikes/blob maker", 0);
  const eo::OperationRow* second = eo::FindOperation("elev 2 spikes/blob maker", 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->work, eo::Work::kSpikes);
  EXPECT_EQ(second->work, eo::Work::kEffect);
  // Single buttons run in either set; unknown names run nothing.
  EXPECT_EQ(eo::FindOperation("elev smoothing", 1), eo::FindOperation("elev smoothing", 0));
  EXPECT_EQ(eo::FindOperation("elev unknown", 0), nullptr);
  EXPECT_EQ(eo::FindOperation(nullptr, 0), nullptr);
}

}  // namespace
