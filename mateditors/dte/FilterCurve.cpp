/*
 * Turns drag distances into changes of a filter value and draws a filter's response by feeding it
 * a sine wave, joining the results column by column with antialiased lines.
 */
#include "mateditors/dte/FilterCurve.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "materials/texture/TxtFilter.h"
#include "math/CLinePen.h"
#include "quorl/CImNavigator.h"

double FilterValueChange(int32_t d, int32_t s) {
  // Pace 0 counts as 1. At pace 30 the divisor is 5000 / 30 = 166, so 5 pixels give about 0.03.
  // Above 5000 it becomes 0, hence the full step below.
  const int32_t divisor = s == 0 ? 5000 : 5000 / std::abs(s);
  if (divisor == 0) return d < 0 ? -1.0 : 1.0;
  const double change = double(d) / double(divisor);
  return change < -1.0 ? -1.0 : change > 1.0 ? 1.0 : change;
}

int32_t DrawFilterCurveInto(CImage& image, const CTxtFilter& filter) {
  CImNavigator navigator(image);
  if (!navigator.IsValid()) return 9;
  const int32_t w = navigator.Width(), h = navigator.Height();
  for (int32_t y = 0; y < h; ++y) std::memset(navigator.PixelRow(y), 0, size_t(w) * 4);
  CLinePen pen(&navigator);
  pen.colour = kFilterCurveColour;
  // The height- and slope-dependent types read the same t as the input's position.
  CTxtContext context;
  float px = 0, py = float(h - 1);
  for (int32_t i = 0; i < w; ++i) {
    const double t = double(i) / double(w);
    context.slope = context.height = context.lateral = t;
    const double input = (1.0 - std::sin(12.48 * t)) / 2.0;
    const double v = ApplyTxtFilter(input, filter, context);
    // Rows count downwards, so the value is flipped: with h = 100, a v of 0 lands on row 98 and 1
    // on row 3.
    const int32_t y = h - int32_t(double(int32_t(v * h)) * 0.95) - 2;
    float x0 = px, y0 = py, x1 = float(i), y1 = float(y);
    if (pen.ClipLine(&x0, &y0, &x1, &y1)) pen.DrawLineAA(x0, y0, x1, y1);
    px = float(i);
    py = float(y);
  }
  return 0;
}
