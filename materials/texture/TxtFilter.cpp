/*
 * Shapes one scalar by the curve that filter.type selects; a and b mostly act as scale and offset,
 * and types 8 to 11 and 13 also read the surface values. The result depends on the arguments
 * alone, and an unknown type gives 0.
 */
#include "materials/texture/TxtFilter.h"

#include <algorithm>
#include <cmath>

#include "materials/texture/TxtNoiseTables.h"

using txt::Smooth;

double ApplyTxtFilter(double v, const CTxtFilter& filter, const CTxtContext& context) {
  const double a = filter.a, b = filter.b;
  const int32_t n = filter.count;
  const double S = context.slope, H = context.height, D = context.lateral;
  switch (filter.type) {
    case 0:
      return v;
    case 1: {
      if (n <= 0) return 1;
      const double x = a * v + b;
      // Rounds x up to the next of n steps: with n = 4, 0.3 gives 0.5 and anything above 0.75
      // gives 1.
      for (int32_t i = 0; i < n; ++i)
        if (double(i) / n >= x) return double(i) / n;
      return 1;
    }
    case 2: {
      const double x = a * v + b;
      // The negative branch keeps the fraction rising with x: -0.25 gives 0.75.
      const double f = x > 0 ? x - std::trunc(x) : 1 - (-x - std::trunc(-x));
      return Smooth(f);
    }
    case 3:
      return Clamp01(b + (1 + std::sin(a * v)) / 2);
    case 4: {
      const double x = Clamp01(std::abs(a * v + b));
      // The two pieces meet at 0.5, where x * (x + 0.5) is also 0.5.
      return x >= 0.5 ? x : x * (x + 0.5);
    }
    case 5: {
      double p;
      // Squaring accepts negative v; other exponents return 0 for it, without adding b.
      if (a == 2)
        p = v * v;
      else if (v < 0)
        return 0;
      else
        p = a == 0.5 ? std::sqrt(v) : std::pow(v, a);
      return Clamp01(p + b);
    }
    case 6: {
      const double x = (v + b) * a;
      return std::exp(-x * x);
    }
    case 7:
      return Clamp01(a * v + b);
    case 8: {
      // Fades in with height: zero up to 0.33, full from 0.58.
      const double m = 4 * (H - 0.33);
      if (m <= 0) return 0;
      const double y = a * (1.2 * H - 0.5 * n * S) + b * v;
      return m < 1 ? Clamp01(y * m) : Clamp01(y);
    }
    case 9:
      return Clamp01((a * S + b) * v);
    case 10:
      return Clamp01((a * H + b) * v);
    case 11:
      return Clamp01((a * D + b) * v);
    case 12:
      return Smooth(Smooth(Clamp01(a * v + b)));
    case 13: {
      const double w = std::max(0.0, 0.9 - n * S);
      return Smooth(Smooth(Clamp01((a * v + b + H) * w)));
    }
    default:
      return 0;
  }
}
