#pragma once
// What the filter panel computes without the canvas: how far a drag moves A or B, the drag's
// pace, and the curve of a filter over two sine periods.
#include <cstdint>

#include "materials/texture/CTxtData.h"

class CImage;

// The colour word of the curve.
inline constexpr uint32_t kFilterCurveColour = 0x0000FFC4u;

// The change of A or B for a move of d pixels at pace s: d / (5000 / |s|), within -1 .. 1, so a
// faster drag changes more per pixel.
double FilterValueChange(int32_t d, int32_t s);

// The pace of a value drag: s grows by the move of a pass after a still one and stays while the
// moves come pass after pass.
struct FilterDragPace {
  int32_t speed = 0;  // s
  int32_t last = 0;   // p: the previous pass's move, 0 after a still pass
  // A pass that moved by d; gives the pace to apply it with.
  int32_t Moved(int32_t d) {
    speed += last - d;
    last = d;
    return speed;
  }
  void Still() { last = 0; }
};

// The filter applied to (1 - sin(12.48 t)) / 2 for t across the image, drawn antialiased into a
// 32-bit image cleared to 0. 9 when the image has no pixels.
int32_t DrawFilterCurveInto(CImage& image, const CTxtFilter& filter);
