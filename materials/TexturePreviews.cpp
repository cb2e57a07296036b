// The small pictures by which the editors show a procedural texture, drawn one row at a time.
#include <algorithm>
#include <cfenv>
#include <cmath>

#include "materials/C3dTexture.h"
#include "materials/texture/TxtEvaluate.h"
#include "quorl/CImNavigator.h"

namespace {

// Inexact results go toward minus infinity while a row is drawn, as the previews were tuned
// with; the previous mode comes back however the row ends.
class DownwardRounding {
 public:
  DownwardRounding() : previous_(std::fegetround()) { std::fesetround(FE_DOWNWARD); }
  ~DownwardRounding() { std::fesetround(previous_); }
  DownwardRounding(const DownwardRounding&) = delete;
  DownwardRounding& operator=(const DownwardRounding&) = delete;

 private:
  int previous_;
};

uint32_t Clamp255(double v) {
  if (!(v > 0.0)) return 0;
  return v >= 255.0 ? 255u : uint32_t(v);
}

// The low byte of trunc(v), for values that may stray outside 0..255.
uint32_t LowByte(double v) {
  if (!std::isfinite(v)) return 0;
  return uint32_t(int64_t(std::trunc(std::clamp(v, -1e15, 1e15)))) & 0xffu;
}

uint32_t PreviewGrey(uint32_t g) { return (g << 16) | (g << 8) | g; }

// Writes the pixel once, or as the first row of a 4 x 4 block (cut at the picture's edge).
void PutPixel(uint32_t* row, int32_t width, int32_t c, int32_t step, uint32_t pixel) {
  const int32_t end = step >= 2 ? std::min(c + 4, width) : c + 1;
  for (int32_t i = c; i < end; ++i) row[i] = pixel;
}

// Copies the row into the next three rows that exist.
void CopyRowDown(const CImNavigator& image, int32_t row) {
  const uint32_t* source = image.PixelRow(row);
  for (int32_t r = row + 1; r <= row + 3; ++r)
    if (uint32_t* target = image.PixelRow(r)) std::copy(source, source + image.Width(), target);
}

}  // namespace

void C3dTexture::UpdatePreviewOutputs(int32_t which, bool& colour, bool& value, bool& bump) {
  if (which >= 0 && which <= 2) {
    const uint32_t flags = textureData_.components[which].outputFlags;
    colour = (flags & kTxtColor) != 0;
    value = (flags & kTxtValue) != 0;
    bump = (flags & kTxtBump) != 0;
    return;
  }
  // The whole texture: its outputs become what its components in use deliver. The editors read
  // these flags afterwards, so they stay changed.
  colour = value = false;
  textureData_.gradientFlags = 0;
  for (int i = 0; i < TxtComponentsInUse(textureData_.componentCount); ++i) {
    const CTxtComponent& c = textureData_.components[i];
    value = value || (c.outputFlags & kTxtValue) != 0;
    colour = colour || (c.outputFlags & kTxtColor) != 0;
    textureData_.gradientFlags |= c.wantsGradient;
  }
  bump = textureData_.gradientFlags != 0;
  const bool mappedColour = colour || (value && textureData_.colorMap.kind != 0);
  uint32_t& out = textureData_.outputFlags;
  out = bump ? (out | kTxtBump) : (out & ~uint32_t(kTxtBump));
  out = value ? (out | kTxtValue) : (out & ~uint32_t(kTxtValue));
  out = mappedColour ? (out | kTxtColor) : (out & ~uint32_t(kTxtColor));
}

void C3dTexture::RenderPreview(const CImNavigator& image, int32_t row, int32_t step, int32_t which,
                               int32_t shape) {
  uint32_t* pixels = image.PixelRow(row);
  if (!pixels) return;
  const int32_t w = image.Width();
  const int32_t half = w >> 1;
  const double hw = double(std::max(w / 2, 1));
  DownwardRounding rounding;
  // The row's own working state: a preview writes nothing into the texture but its flags, so
  // a render may read the texture meanwhile.
  CTxtContext context;
  context.height = 1.0 - double(row) / double(w);
  bool colour = false, value = false, bump = false;
  UpdatePreviewOutputs(which, colour, value, bump);
  if (!colour && !value && !bump) {
    std::fill(pixels, pixels + w, 0u);
    return;
  }
  CTxtResult& result = context.result;
  for (int32_t c = 0; c < w; c += step >= 2 ? 4 : 1) {
    double x = 0, y = 0, z = 0, e = 0, f = 1;
    if (shape == 1) {
      const double a = double(c - half - 12) / hw;
      const double b = double(half - 12 - row) / hw;
      double k = 0;
      if (a >= 0 || b >= 0) {
        if (a <= b) {
          x = 0.2 * (a - b), z = 0.2 * b, k = 1, e = 1, f = 0;
        } else {
          y = 0.2 * (b - a), z = 0.2 * a, e = 0, f = 0;
        }
      } else {
        x = 0.2 * a, y = 0.2 * b;
      }
      context.slope = 1.0 - k;
      context.lateral = k;
      context.height = 1.0 + 3.0 * y;
    } else if (shape == 2) {
      const double dx = double(c - half), dy = double(half - row);
      const double d = double(std::sqrt(float(dx * dx + dy * dy)));
      const double dz = hw - d;
      const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
      const double nx = length > 0 ? dx / length : 0, ny = length > 0 ? dy / length : 0,
                   nz = length > 0 ? dz / length : 1;
      context.lateral = std::clamp(nx, 0.0, 1.0);
      context.slope = 1.0 - std::fabs(ny);
      if (d <= hw) x = 0.2 * nx, y = 0.2 * ny, z = 0.2 * nz;
      e = ny, f = nz;
    } else {
      const double t = double(c) / double(w);
      x = 0.2 * t, y = 0.2 * context.height;
      context.slope = std::fabs(t);
      context.lateral = 1.0 - context.slope;
    }
    if (which >= 0 && which <= 2) {
      // The free evaluation: a preview must not change the record's result that undo compares.
      ::EvaluateComponent(x, y, z, which + 1, textureData_, context);
    } else {
      EvaluateTxtData(x, y, z, textureData_, context);
      if (!colour) result.color = PreviewGrey(value ? Clamp255(std::trunc(254.0 * result.value)) : 127u);
    }
    if (bump) {
      e -= 10.0 * result.gradient[1];
      f -= 10.0 * result.gradient[2];
    }
    const double g = std::clamp((f + 1.0) / 2.0 + 0.8 * e, 0.0, 2.0);
    const uint32_t r = Clamp255(std::trunc(g * double((result.color >> 16) & 0xff)));
    const uint32_t gr = Clamp255(std::trunc(g * double((result.color >> 8) & 0xff)));
    const uint32_t b = Clamp255(std::trunc(g * double(result.color & 0xff)));
    result.color = (result.color & 0xff000000u) | (r << 16) | (gr << 8) | b;
    PutPixel(pixels, w, c, step, result.color);
  }
  if (step >= 2) CopyRowDown(image, row);
}

void C3dTexture::RenderPreviewRow(const CImNavigator& colourImage, const CImNavigator& valueImage,
                                  const CImNavigator& bumpImage, int32_t row, int32_t step) {
  uint32_t* colourRow = colourImage.PixelRow(row);
  uint32_t* valueRow = valueImage.PixelRow(row);
  uint32_t* bumpRow = bumpImage.PixelRow(row);
  if (!colourRow || !valueRow || !bumpRow) return;
  const int32_t w = std::min({colourImage.Width(), valueImage.Width(), bumpImage.Width()});
  DownwardRounding rounding;
  CTxtContext context;
  context.height = 1.0 - double(row) / double(w);
  textureData_.outputFlags |= kTxtColor;  // kept: the material editor always shows colour
  uint32_t savedWants[3];
  const uint32_t savedGradientFlags = textureData_.gradientFlags;
  bool bump = false;
  textureData_.gradientFlags = 0;
  for (int i = 0; i < 3; ++i) {
    CTxtComponent& c = textureData_.components[i];
    savedWants[i] = c.wantsGradient;
    c.wantsGradient = c.outputFlags & kTxtBump;
    bump = bump || c.wantsGradient != 0;
    if (i < TxtComponentsInUse(textureData_.componentCount)) textureData_.gradientFlags |= c.wantsGradient;
  }
  const CTxtResult& result = context.result;
  for (int32_t c = 0; c < w; c += step >= 2 ? 4 : 1) {
    const double t = double(c) / double(w);
    context.slope = std::fabs(t);
    context.lateral = 1.0 - context.slope;
    EvaluateTxtData(0.2 * t, 0.2 * context.height, 0.0, textureData_, context);
    const double k = result.gradient[0] + 8.0 * result.gradient[1] + 5.0 * result.gradient[2];
    uint32_t bumpPixel;
    if (step >= 2)
      bumpPixel = bump ? PreviewGrey(255u - Clamp255(std::trunc(64.0 + 256.0 * k))) : 0u;
    else
      bumpPixel = PreviewGrey(bump ? 255u - Clamp255(std::trunc(128.0 + 64.0 * k)) : 127u);
    PutPixel(bumpRow, w, c, step, bumpPixel);
    PutPixel(colourRow, w, c, step, result.color);
    PutPixel(valueRow, w, c, step, PreviewGrey(LowByte(254.0 * result.value)));
  }
  if (step >= 2) {
    CopyRowDown(colourImage, row);
    CopyRowDown(valueImage, row);
    CopyRowDown(bumpImage, row);
  }
  for (int i = 0; i < 3; ++i) textureData_.components[i].wantsGradient = savedWants[i];
  textureData_.gradientFlags = savedGradientFlags;
}
