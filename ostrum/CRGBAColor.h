/*
 * A plain colour value with ready-made constants. Comparison is exact on all four channels, so
 * nearly equal colours count as different.
 */
#pragma once
// A kernel colour: red, green, blue and alpha, each 0 to 1.

struct CRGBAColor {
  // Alpha starts at 1, so a default colour equals blackC.
  float r = 0, g = 0, b = 0, a = 1;
  constexpr CRGBAColor() = default;
  constexpr CRGBAColor(float red, float green, float blue, float alpha)
      : r(red), g(green), b(blue), a(alpha) {}
  constexpr bool operator==(const CRGBAColor&) const = default;
};

inline constexpr CRGBAColor blackC{0, 0, 0, 1};
inline constexpr CRGBAColor whiteC{1, 1, 1, 1};
inline constexpr CRGBAColor redC{1, 0, 0, 1};
inline constexpr CRGBAColor greenC{0, 1, 0, 1};
inline constexpr CRGBAColor blueC{0, 0, 1, 1};
