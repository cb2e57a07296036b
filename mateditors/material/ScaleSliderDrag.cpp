/*
 * Turns a slider origin into three texture scales, starting from the scales copied at the press.
 */
#include "mateditors/material/ScaleSliderDrag.h"

#include "math/C3dVector.h"

ScaleSliderDrag::ScaleSliderDrag(const C3dVector& pressScales, bool shift) : shift_(shift) {
  for (int32_t i = 0; i < 3; ++i) press_[i] = pressScales[i];
}

void ScaleSliderDrag::ScalesAt(int32_t origin, int32_t height, C3dVector& out) {
  const double o = height > 0 ? double(origin) / double(height) : 0.0;
  if (shift_) {
    for (int32_t i = 0; i < 3; ++i) out[i] = 1.0 - o;
    return;
  }
  // At height 54, a press scale of 0.3 gives 0.6 at origin 0, 0.3 at 27 and 0.2 at 54.
  const double k = o + 0.5;
  for (int32_t i = 0; i < 3; ++i) {
    if (k > 1.0 && press_[i] == 0.0) press_[i] = 0.1;
    out[i] = press_[i] / k;
  }
}
