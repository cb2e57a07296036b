/*
 * Turns pointer passes over the curve picture into point values, and menu items into mapping
 * kinds, from the arguments alone.
 */
#include "terraineditor/FilterCurveRules.h"

#include <algorithm>

namespace filtercurve {

uint16_t PointForRow(int32_t row) {
  // Row 0 gives 127 x 512 = 65024 and row 127 gives 0, so the result fits 16 bits.
  const int32_t held = std::clamp(row, 0, kCurveSide - 1);
  return uint16_t((kCurveSide - 1 - held) * 512);
}

ColumnSpan PassColumns(int32_t previousX, int32_t currentX) {
  ColumnSpan span;
  span.first = std::clamp(std::min(previousX, currentX), 0, kCurveSide);
  span.last = std::clamp(std::max(previousX, currentX), 0, kCurveSide);
  return span;
}

int32_t PassRow(int32_t x, int32_t previousX, int32_t previousY, int32_t currentX, int32_t currentY) {
  // A vertical pass would divide by zero below.
  if (currentX == previousX) return std::clamp(currentY, 0, kCurveSide - 1);
  const double t = double(x - previousX) / double(currentX - previousX);
  const int32_t row = int32_t(previousY + (currentY - previousY) * t);
  return std::clamp(row, 0, kCurveSide - 1);
}

int32_t OptionKind(int32_t item) {
  // Item 3 gives 5 + 3 - 1 = 7; items 0 and 5 both give 5.
  return item >= 1 && item <= kOptionKinds ? kFirstOptionKind + item - 1 : kFirstOptionKind;
}

}  // namespace filtercurve
