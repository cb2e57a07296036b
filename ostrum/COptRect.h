#pragma once
// A kernel rectangle in pixels: left and top inclusive, right and bottom exclusive.
#include <cstdint>

struct COptRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const COptRect&) const = default;
};

// Four integers a camera is made with (offsets of its frustum's rectangle); all zero here.
struct COptInt4 {
  int32_t v[4] = {0, 0, 0, 0};
  bool operator==(const COptInt4&) const = default;
};
inline constexpr COptInt4 zeroI4{};
