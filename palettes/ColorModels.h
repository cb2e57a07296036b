#pragma once
// The colour picker's four colour models: a colour word 0x00RRGGBB as three values 0 to 255 and
// back, and the two end colours of each value's bar. Conversions go through CRGBColor and truncate
// toward zero, so a colour read into a model and written back may lose a step.
#include <array>
#include <cstdint>

enum ColorModel : int32_t { kModelRGB = 0, kModelHSV = 1, kModelHLS = 2, kModelCMY = 3, kModelCount = 4 };

using ColorValues = std::array<int32_t, 3>;

// The colour in the model: RGB red, green, blue; HSV hue x 255/360, value, saturation; HLS hue,
// lightness, saturation; CMY 255 minus each channel.
ColorValues ValuesFromColor(int32_t model, uint32_t color);
// The colour the model's values stand for.
uint32_t ColorFromValues(int32_t model, const ColorValues& values);

// One bar's gradient: a straight run between two colours, or the hue ring.
struct BarColors {
  bool hueRing = false;
  uint32_t from = 0, to = 0;
};
// The bar of value `bar` (0 to 2) for the model's current values and colour.
BarColors BarColorsFor(int32_t model, int32_t bar, const ColorValues& values, uint32_t color);

uint32_t PackRGB(int32_t red, int32_t green, int32_t blue);
