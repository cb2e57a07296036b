/*
 * Fills the authored fields of one component or a whole record with random values. The numbers
 * come from SeedDraw, through helpers that shape them into ranges, so the order of the calls
 * decides which field gets which draw. Adding, removing or moving a draw changes what the later
 * fields receive from the same seed.
 */
#include "materials/texture/TxtRandom.h"

#include "materials/texture/TxtColorOps.h"
#include "materials/texture/TxtNoiseTables.h"
#include "math/CMath.h"

using txt::TruncInt;

namespace {

uint32_t SeedDraw() { return CMath::randomu_(CMath::gs()); }
// A value near 0..1 from the low 16 bits read as signed.
double Unit() { return int16_t(SeedDraw() & 0xFFFF) / 65534.0 + 0.5; }
// The same scale for yes/no tests.
double Chance() { return int16_t(SeedDraw() & 0xFFFF) / 65535.0 + 0.5; }
// Works on 12 bits, so k must lie in 1-4096. The spread is slightly uneven: for k = 25 the results
// 0-20 have 164 sources each and 21-24 have 163.
int32_t Below(int32_t k) { return int32_t((SeedDraw() & 4095) % uint32_t(k)); }

// Pattern kind 1-25, dims 0-2, octave count 0-2, octave mode 1-7.
int32_t RandomNoiseCode() {
  const int32_t k = Below(25), d = Below(3), o = Below(3), m = Below(7);
  // The constant 2564 = 2560 + 4 lifts kind and mode to start at 1. For example k = 4, d = 2, o =
  // 1, m = 0 gives 2838, which is 2 + 4 * 5 + 256 * (10 * 1 + 1).
  return d + 4 * k + 256 * o + 2560 * m + 2564;
}

void RandomAngles(float& a1, float& a2) {
  a1 = float(360 * Unit() - 180);
  a2 = float(360 * Unit() - 180);
}

void RandomFrequencies(float f[3], double span) {
  // The other two frequencies stay within about 100 of the first, and may be negative when the
  // first is small.
  f[0] = float(span * Unit() + 1);
  f[1] = float(f[0] + (200 * Unit() - 100));
  f[2] = float(f[0] + (200 * Unit() - 100));
}

// Map kinds 9 and 10 read poorly as random colourings; they become the plain ramp.
int32_t AvoidWavyMaps(int32_t kind) { return kind == 9 || kind == 10 ? 6 : kind; }

uint32_t RandomChannels(uint32_t word) {
  // Declarators are evaluated left to right, so red, green and blue draw in a fixed order; draws
  // written as call arguments would have none.
  const int32_t r = int32_t(SeedDraw() & 255), g = int32_t(SeedDraw() & 255), b = int32_t(SeedDraw() & 255);
  return ColorWord(word, r, g, b);
}

}  // namespace

void RandomizeTxtComponent(CTxtComponent& c) {
  c.outputFlags = uint32_t(Below(7) + 1);
  // Bump survives in about a quarter of the cases where it was drawn; if that leaves no output at
  // all, colour takes its place.
  if (!(Chance() > 0.75)) c.outputFlags &= ~uint32_t(kTxtBump);
  if (c.outputFlags == 0) c.outputFlags = kTxtColor;

  c.filter.type = TruncInt(12 * Unit());
  // The type is drawn even when it is then dropped for 0 (about 40 percent), so the later draws do
  // not shift.
  if (!(Chance() > 0.4)) c.filter.type = 0;
  c.filter.count = Below(7) + 2;
  c.filter.a = float(1.5 * Unit() + 0.5);
  // The pair sums to 1 at this point. Type 3 replaces a afterwards, so its b still comes from the
  // earlier a.
  c.filter.b = 1 - c.filter.a;
  if (c.filter.type == 1) c.filter.b = 0;
  if (c.filter.type == 3) c.filter.a = float(17 * Unit() + 3);

  c.noise.code = RandomNoiseCode();
  RandomAngles(c.noise.angle1, c.noise.angle2);
  RandomFrequencies(c.noise.frequency, 599);

  if (Chance() > 0.2) {
    c.phase.code = 0;
    c.phase.amplitude = 0;
  } else {
    c.phase.code = RandomNoiseCode();
    c.phase.amplitude = float(Below(101));
  }
  RandomAngles(c.phase.angle1, c.phase.angle2);
  RandomFrequencies(c.phase.frequency, 399);

  c.colorMap.kind = AvoidWavyMaps(Below(17));
  // Keeps kind and flags in step: no map without colour output, and never kind 0 with it.
  if (!(c.outputFlags & kTxtColor))
    c.colorMap.kind = 0;
  else if (c.colorMap.kind == 0)
    c.colorMap.kind = 6;
  c.colorMap.mode = Chance() > 0.2 ? kTxtColorModeRgb : kTxtColorModeHls;
  c.colorMap.colorA = RandomChannels(c.colorMap.colorA);
  c.colorMap.colorB = RandomChannels(c.colorMap.colorB);
  c.colorMap.colorC = RandomChannels(c.colorMap.colorC);
}

void RandomizeTxtData(CTxtData& data) {
  data.componentCount = Below(3) + 1;
  // All three components get fresh content, so raising the count later shows random
  // components rather than stale ones; only those in use count toward the flags.
  RandomizeTxtComponent(data.components[0]);
  data.outputFlags = data.components[0].outputFlags;
  for (int i = 1; i < 3; ++i) {
    RandomizeTxtComponent(data.components[i]);
    if (i < data.componentCount) data.outputFlags |= data.components[i].outputFlags;
  }
  data.combinedFlags = data.outputFlags;
  data.blendMode[0] = TruncInt(16 * Unit());
  data.blendMode[1] = TruncInt(16 * Unit());
  // If the components give colour, the record's own map stays off about three times in four.
  // Without component colour the map is always made, and no chance is drawn.
  if ((data.combinedFlags & kTxtColor) && Chance() > 0.25) {
    data.colorMap.kind = 0;
    return;
  }
  data.outputFlags |= kTxtColor;
  data.colorMap.kind = AvoidWavyMaps(int32_t(SeedDraw() & 15) + 1);
  data.colorMap.mode = kTxtColorModeRgb;
  auto unitChannels = [](uint32_t word) {
    const int32_t r = TruncInt(255 * Unit()), g = TruncInt(255 * Unit()), b = TruncInt(255 * Unit());
    return ColorWord(word, r, g, b);
  };
  data.colorMap.colorA = unitChannels(data.colorMap.colorA);
  data.colorMap.colorB = unitChannels(data.colorMap.colorB);
  data.colorMap.colorC = unitChannels(data.colorMap.colorC);
}
