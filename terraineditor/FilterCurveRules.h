#pragma once
// The rules of the filtering panel's curve: how a pointer pass over the 128 x 128 curve picture
// sets points, and which height mapping each item of the options menu runs. The picture's column
// x shows point x; its row 0 is the top of the height range.
#include <cstdint>

namespace filtercurve {

// The curve picture's side, the curve's point count, and the side of the terrain copy the live
// 3D preview filters (small enough for drags to stay interactive at any resolution).
constexpr int32_t kCurveSide = 128;
constexpr int32_t kLivePreviewSide = 128;
// The options menu and the height mappings its items 1 to 4 run (any other item runs the first).
constexpr int32_t kOptionsMenu = 401;
constexpr int32_t kFirstOptionKind = 5, kOptionKinds = 4;
// The preset curves: pictures of the canvas's "ramps" list, each smoothed this often on loading.
constexpr int32_t kPresetCount = 9;
constexpr int32_t kPresetSmoothing = 2;

// The point a row of the picture sets: (127 - row) x 512, the row held to the picture.
uint16_t PointForRow(int32_t row);

// The columns one pass sets, from the previous point to the current one: first up to (not
// including) last, both held to the picture; empty when the x did not change.
struct ColumnSpan {
  int32_t first = 0;
  int32_t last = 0;
};
ColumnSpan PassColumns(int32_t previousX, int32_t currentX);

// The row a pass sets in column x of its span: the line from the previous to the current point,
// truncated and held to the picture.
int32_t PassRow(int32_t x, int32_t previousX, int32_t previousY, int32_t currentX, int32_t currentY);

// The height mapping an options item runs.
int32_t OptionKind(int32_t item);

}  // namespace filtercurve
