/*
 * Turns a component's value into a colour word by the rule of its colour map. The start colour
 * comes from the caller, so a blend can pass the running colour in place of colorA. Some kinds
 * also weigh in noise and the surface values of the context, which must be set beforehand.
 */
#include "materials/texture/TxtColorMap.h"

#include <cmath>

#include "materials/texture/TxtColorOps.h"
#include "materials/texture/TxtNoiseTables.h"
#include "materials/texture/TxtPatterns.h"

using txt::TruncInt;

namespace {

constexpr uint32_t kWhite = 0x00FFFFFFu;
constexpr double kPi = 3.141592653589793;

}  // namespace

// Y and z are swapped on purpose of the lookup: changing the order changes the pattern of the maps
// that read it.
double TxtColorNoise(const TxtPoint& p) { return FourOctaveNoise(p.x, p.z, p.y, 2); }

uint32_t ApplyTxtColorMap(const CTxtColorMap& map, const CTxtResult& result, uint32_t start,
                          const CTxtContext& context) {
  // The noise is read at the first component's point, whichever component owns the map. A kind
  // that uses N must be reported by TxtColorMapReadsNoise, or it gets 0.
  const double noise = TxtColorMapReadsNoise(map.kind) ? TxtColorNoise(context.component[0]) : 0;
  return MapTxtColor(map, result.value, start, context, noise);
}

uint32_t MapTxtColor(const CTxtColorMap& map, double v, uint32_t start, const CTxtContext& context,
                     double N) {
  const uint32_t mid = map.colorB, end = map.colorC;
  const double S = context.slope, H = context.height, D = context.lateral;
  const int32_t byte = TruncInt(255 * v);
  switch (map.kind) {
    case 1:
      return ColorWord(start, byte, GreenOf(start), BlueOf(start));
    case 2:
      return ColorWord(start, RedOf(start), byte, BlueOf(start));
    case 3:
      return ColorWord(start, RedOf(start), GreenOf(start), byte);
    case 4:
      return ThreeColorRampSmooth(start, mid, end, v);
    case 5: {
      auto channel = [v](int32_t a, int32_t b) { return TruncInt(a + (b - a) * v); };
      return ColorWord(start, channel(RedOf(start), RedOf(mid)), channel(GreenOf(start), GreenOf(mid)),
                       channel(BlueOf(start), BlueOf(mid)));
    }
    case 6:
      return ThreeColorRamp(start, mid, end, v);
    case 7:
      return PerturbColorByNoise(ThreeColorRamp(start, mid, end, v), context.component[0]);
    case 8: {
      if (v < 0.2) {
        // Here e runs from 0 to 1; v = 0.1 gives e = 0.5 and the channels 8, 48 and 110.
        const double e = 5 * v;
        return ColorWord(start, TruncInt(16 * e), TruncInt(16 + 64 * e), TruncInt(64 + 92 * e));
      }
      // Steepness holds white back: at v = 0.2 and N = 0.5 the sum is 1.05 for S = 0 but 0.85 for
      // S = 0.2.
      if (1.25 * (v - 0.2) + 0.4 * N + 0.85 - S > 0.96) return kWhite;
      return ThreeColorRamp(start, mid, end, v);
    }
    case 9: {
      const uint32_t c = LerpColorWords(start, end, (1 + std::sin(2 * kPi * v)) / 2);
      return LerpColorWords(c, mid, (1 + std::sin(4 * kPi * v)) / 2);
    }
    case 10:
      return ThreeColorRamp(start, mid, end, Clamp01(v + N - 0.5));
    case 11: {
      // The start channels act as frequencies, not brightness; a channel of 0 stays at 127.
      auto channel = [v](int32_t c) { return TruncInt(127 * (1 + std::sin((c >> 1) * v))); };
      return ColorWord(start, channel(RedOf(start)), channel(GreenOf(start)), channel(BlueOf(start)));
    }
    case 12: {
      const uint32_t c = ThreeColorRamp(start, mid, end, v);
      auto channel = [v](int32_t base, double k) {
        return Limit255(TruncInt(base + 64 * std::sin(k * kPi * v)));
      };
      return ColorWord(c, channel(RedOf(c), 4), channel(GreenOf(c), 6), channel(BlueOf(c), 8));
    }
    case 13: {
      // White is tested first, so it wins over the two low-height colours below.
      if (H + 0.4 * N - S > 0.95) return kWhite;
      const double u = H + 0.1 * N;
      if (u <= 0) return ColorWord(0, 224, 224, 64);
      if (u < 0.08 && S < 0.12) return ColorWord(0, 255, 224, 127);
      return ThreeColorRampSmooth(start, mid, end, v);
    }
    case 14:
      if (H + 0.4 * N - 2 * S > 0.85) return kWhite;
      return ThreeColorRampSmooth(start, mid, end, v);
    case 15:
      // Up to S = 0.125 the ramp stays at its start; S = 0.5 gives 0.75 * v.
      return ThreeColorRampSmooth(start, mid, end, Clamp01((2 * S - 0.25) * v));
    case 16:
      return ThreeColorRampSmooth(start, mid, end, Clamp01((2 * D - 0.25) * v));
    default:
      return start;
  }
}
