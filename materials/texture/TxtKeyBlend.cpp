/*
 * Turns a time into one fraction f and one whole weight w, then walks a Blender holding both
 * through the record: global phase, filter, colour map and the three components, which reuse the
 * same phase, filter and map steps. Floats follow f and colours follow w.
 */
#include "materials/texture/TxtKeyBlend.h"

#include "materials/texture/TxtColorOps.h"
#include "materials/texture/TxtNoiseTables.h"

namespace {

struct Blender {
  double f;
  int64_t w;

  // f is not limited to 0..1: from 2 to 4 with f = 1.5 this gives 5.
  float Float(float a, float b) const { return float(a + (double(b) - a) * f); }

  // Each channel moves by floor((b - a) w / 256), so a channel moving down by a fraction
  // already drops by 1; the top byte stays a's.
  uint32_t Color(uint32_t a, uint32_t b) const {
    auto channel = [this](int32_t p, int32_t q) {
      // 64 bits are needed because w can be as low as INT32_MIN for a time far from the keys, and
      // the channel difference multiplies it.
      const int64_t num = int64_t(q - p) * w;
      // Integer division truncates toward zero, so the negative side adds 255 first to get the
      // floor: 10 to 7 with w = 128 gives -384, a step of -2 and the channel 8.
      const int64_t step = num >= 0 ? num / 256 : -((-num + 255) / 256);
      return int32_t(p + step);
    };
    return ColorWord(a, channel(RedOf(a), RedOf(b)), channel(GreenOf(a), GreenOf(b)),
                     channel(BlueOf(a), BlueOf(b)));
  }

  void Phase(CTxtPhaseParams& o, const CTxtPhaseParams& a, const CTxtPhaseParams& b) const {
    o.code = a.code;
    o.amplitude = Float(a.amplitude, b.amplitude);
    o.angle1 = Float(a.angle1, b.angle1);
    o.angle2 = Float(a.angle2, b.angle2);
    for (int i = 0; i < 3; ++i) o.frequency[i] = Float(a.frequency[i], b.frequency[i]);
  }

  void Filter(CTxtFilter& o, const CTxtFilter& a, const CTxtFilter& b) const {
    o.type = a.type;
    o.count = a.count;
    o.a = Float(a.a, b.a);
    o.b = Float(a.b, b.b);
  }

  void Map(CTxtColorMap& o, const CTxtColorMap& a, const CTxtColorMap& b) const {
    o.kind = a.kind;
    o.mode = a.mode;
    o.colorA = Color(a.colorA, b.colorA);
    o.colorB = Color(a.colorB, b.colorB);
    o.colorC = Color(a.colorC, b.colorC);
  }

  void Component(CTxtComponent& o, const CTxtComponent& a, const CTxtComponent& b) const {
    o.outputFlags = a.outputFlags;
    o.wantsGradient = a.wantsGradient;
    o.noise.code = a.noise.code;
    o.noise.angle1 = Float(a.noise.angle1, b.noise.angle1);
    o.noise.angle2 = Float(a.noise.angle2, b.noise.angle2);
    for (int i = 0; i < 3; ++i) o.noise.frequency[i] = Float(a.noise.frequency[i], b.noise.frequency[i]);
    Phase(o.phase, a.phase, b.phase);
    Filter(o.filter, a.filter, b.filter);
    Map(o.colorMap, a.colorMap, b.colorMap);
    // Only these two fields of each noise state are written; the matrix and pattern stay as out
    // had them.
    o.noiseState.octaveCount = a.noiseState.octaveCount;
    o.noiseState.dims = a.noiseState.dims;
    o.phaseState.octaveCount = a.phaseState.octaveCount;
    o.phaseState.dims = a.phaseState.dims;
  }
};

}  // namespace

int32_t BlendTxtDataKeys(CTxtData& out, double timeA, const CTxtData& a, double timeB, const CTxtData* b,
                         double time) {
  const double span = timeB - timeA;
  // Key times closer than 0.0001 would make the division below blow up. This path copies the whole
  // record, derived fields included.
  if (!b || (span > -0.0001 && span < 0.0001)) {
    out = a;
    return 0;
  }
  const double f = (time - timeA) / span;
  // The weight is truncated, so f = 0.3 gives 76 and colours lag the floats slightly.
  const Blender blend{f, int64_t(txt::TruncInt(f * 256))};
  out.componentCount = a.componentCount;
  out.outputFlags = a.outputFlags;
  out.blendMode[0] = a.blendMode[0];
  out.blendMode[1] = a.blendMode[1];
  blend.Phase(out.globalPhase, a.globalPhase, b->globalPhase);
  blend.Filter(out.filter, a.filter, b->filter);
  blend.Map(out.colorMap, a.colorMap, b->colorMap);
  for (int i = 0; i < 3; ++i) blend.Component(out.components[i], a.components[i], b->components[i]);
  return 0;
}
