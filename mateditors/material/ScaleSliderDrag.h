#pragma once
// The arithmetic of a tray's scale slider: the picture's vertical origin o (0 .. height h)
// sets the tray texture's three scales from the ones it had at the press.
#include <cstdint>

class C3dVector;

class ScaleSliderDrag {
 public:
  // The scales at the press, and whether Shift was held then.
  ScaleSliderDrag(const C3dVector& pressScales, bool shift);

  // The scales for origin o of a slider picture of height h (h > 0). With Shift all three are
  // 1 - o / h; without, the press scales divided by k = o / h + 0.5, where a press scale of 0
  // becomes 0.1 for the rest of the drag once k passes 1 (a 0 scale could never grow).
  void ScalesAt(int32_t origin, int32_t height, C3dVector& out);

 private:
  double press_[3];
  bool shift_;
};

// The lit and dim looks of a scale slider, and the vertical origin while it lights up.
inline constexpr int32_t kScaleSliderLitOrigin = 27;
inline constexpr int32_t kScaleSliderDimOrigin = 47;
inline constexpr double kScaleSliderDimOpacity = 0.1;
