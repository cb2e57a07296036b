#pragma once
// The arithmetic of the colour strip beside the 2D preview and of its range brackets, apart from
// the canvas so that it can be checked row by row.
#include <cstdint>

namespace colourstrip {

// The brackets never come closer than this share of the full height.
constexpr double kMinBracketGap = 0.069;
// A press this share of the range inside an end grabs that end; between them, the whole band.
constexpr double kGrabMargin = 0.1;

// Rows above `above` show the colour above the range, rows past `below` + 2 the colour below it;
// `shift` (0..255) rotates the map.
struct StripBounds {
  int32_t above = 0;
  int32_t below = 256;
  int32_t shift = 0;
};

StripBounds BoundsOf(double clipLow, double clipHigh, int32_t gradientShift);
// The colour of strip row k (0..257, 0 at the top) from the 258-entry colour table.
uint32_t RowColour(int32_t k, const StripBounds& bounds, const uint32_t* table);

enum class BracketGrab { kLow, kMiddle, kHigh };
// What a press at height g (1 at the top of the area) takes hold of.
BracketGrab GrabAt(double g, double low, double high);
// Moves the grabbed bracket(s) by d (a share of the area's height, down positive), keeping both
// within 0..1 and the gap; the band keeps its width until an end stops at 0 or 1.
void MoveBrackets(BracketGrab grab, double d, double& low, double& high);

}  // namespace colourstrip
