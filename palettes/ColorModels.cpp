/*
 * Turns a packed colour into three bar values for a chosen model, turns such values back, and
 * picks the two end colours of each bar. HSV and HLS pass through CRGBColor as floats and return
 * through PackHeldTo255, while RGB and CMY stay in integers. A model number that matches no case
 * is treated as RGB throughout. Nothing is stored between calls, so BarColorsFor relies on its
 * caller to pass values and a colour that agree.
 */
#include "palettes/ColorModels.h"

#include "math/CRGBColor.h"

namespace {
constexpr float kPickerChannel = 255.0f;
constexpr double kPickerHueToValue = 0.7083333333333334;  // 255 / 360
constexpr float kPickerDegrees = 360.0f;

int32_t PickerRed(uint32_t c) { return int32_t((c >> 16) & 0xFF); }
int32_t PickerGreen(uint32_t c) { return int32_t((c >> 8) & 0xFF); }
int32_t PickerBlue(uint32_t c) { return int32_t(c & 0xFF); }

CRGBColor PickerUnit(uint32_t c) {
  return {PickerRed(c) / kPickerChannel, PickerGreen(c) / kPickerChannel, PickerBlue(c) / kPickerChannel};
}

// Each channel x 255, truncated toward zero; a channel outside 0..1 is held to it, so that a
// conversion's small overshoot never wraps into another colour.
uint32_t PackHeldTo255(const CRGBColor& c) {
  auto channel = [](float v) {
    const int32_t n = int32_t(v * kPickerChannel);
    return n < 0 ? 0 : n > 255 ? 255 : n;
  };
  return PackRGB(channel(c.r), channel(c.g), channel(c.b));
}

// Hue is in degrees here, while saturation and value run from 0 to 1.
uint32_t PickerFromHSV(float hueDegrees, float saturation, float value) {
  CRGBColor c(0, 0, 0);
  // The colour class makes an unsaturated colour of any hue but 0 black; in the picker a
  // saturation of 0 is the grey of the value, whatever the hue field holds.
  c.SetHSV(saturation > 0 ? hueDegrees : 0.0f, saturation, value);
  return PackHeldTo255(c);
}

// Unlike PickerFromHSV, this takes the hue as a fraction of the full turn, 0 to 1.
uint32_t PickerFromHLS(float hue, float lightness, float saturation) {
  CRGBColor c(0, 0, 0);
  c.SetHLS(hue, lightness, saturation);
  return PackHeldTo255(c);
}
}  // namespace

uint32_t PackRGB(int32_t red, int32_t green, int32_t blue) {
  // The masks wrap rather than clamp: 256 becomes 0 and -1 becomes 255, so channels must already
  // lie within 0 to 255.
  return uint32_t(red & 0xFF) << 16 | uint32_t(green & 0xFF) << 8 | uint32_t(blue & 0xFF);
}

ColorValues ValuesFromColor(int32_t model, uint32_t color) {
  const CRGBColor unit = PickerUnit(color);
  switch (model) {
    case kModelHSV: {
      float h = 0, s = 0, v = 0;
      unit.GetHSV(h, s, v);
      // Value goes to index 1 and saturation to index 2; ColorFromValues and BarColorsFor read
      // them back in that order. A hue of 200 degrees gives 141.67, is stored as 141 and reads
      // back as about 199 degrees.
      return {int32_t(h * kPickerHueToValue), int32_t(v * kPickerChannel), int32_t(s * kPickerChannel)};
    }
    case kModelHLS: {
      float h = 0, l = 0, s = 0;
      unit.GetHLS(h, l, s);
      return {int32_t(h * kPickerChannel), int32_t(l * kPickerChannel), int32_t(s * kPickerChannel)};
    }
    case kModelCMY:
      return {255 - PickerRed(color), 255 - PickerGreen(color), 255 - PickerBlue(color)};
    default:
      return {PickerRed(color), PickerGreen(color), PickerBlue(color)};
  }
}

uint32_t ColorFromValues(int32_t model, const ColorValues& v) {
  switch (model) {
    case kModelHSV:
      return PickerFromHSV(v[0] * kPickerDegrees / kPickerChannel, v[2] / kPickerChannel,
                           v[1] / kPickerChannel);
    case kModelHLS:
      return PickerFromHLS(v[0] / kPickerChannel, v[1] / kPickerChannel, v[2] / kPickerChannel);
    case kModelCMY:
      return PackRGB(255 - v[0], 255 - v[1], 255 - v[2]);
    default:
      return PackRGB(v[0], v[1], v[2]);
  }
}

BarColors BarColorsFor(int32_t model, int32_t bar, const ColorValues& v, uint32_t color) {
  const int32_t r = PickerRed(color), g = PickerGreen(color), b = PickerBlue(color);
  switch (model) {
    case kModelHSV: {
      const float hue = v[0] * kPickerDegrees / kPickerChannel, value = v[1] / kPickerChannel,
                  saturation = v[2] / kPickerChannel;
      if (bar == 0) return {true, 0, 0};
      if (bar == 1) return {false, 0x000000, PickerFromHSV(hue, saturation, 1.0f)};
      const int32_t grey = v[1];
      // Zero saturation leaves all three channels equal to the value, so a value of 128 starts
      // this bar at 0x808080.
      return {false, PackRGB(grey, grey, grey), PickerFromHSV(hue, 1.0f, value)};
    }
    case kModelHLS: {
      const float hue = v[0] / kPickerChannel, lightness = v[1] / kPickerChannel;
      if (bar == 0) return {true, 0, 0};
      if (bar == 1) return {false, 0x000000, 0xFFFFFF};
      const int32_t grey = v[1];
      return {false, PackRGB(grey, grey, grey), PickerFromHLS(hue, lightness, 1.0f)};
    }
    case kModelCMY:
      // A CMY value is 255 minus its channel, so the bar starts with the channel at 255 and ends
      // with it at 0. For 0x336699, bar 0 runs from 0xFF6699 to 0x006699.
      if (bar == 0) return {false, PackRGB(255, g, b), PackRGB(0, g, b)};
      if (bar == 1) return {false, PackRGB(r, 255, b), PackRGB(r, 0, b)};
      return {false, PackRGB(r, g, 255), PackRGB(r, g, 0)};
    default:
      if (bar == 0) return {false, PackRGB(0, g, b), PackRGB(255, g, b)};
      if (bar == 1) return {false, PackRGB(r, 0, b), PackRGB(r, 255, b)};
      return {false, PackRGB(r, g, 0), PackRGB(r, g, 255)};
  }
}
