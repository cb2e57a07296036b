/*
 * Evaluates a texture record at one point, either whole or one component alone. Set-up sends the
 * input point, displaced by the global phase if that is on, through the component matrices into
 * the context. Component 0 then starts a running result, further components are blended onto it,
 * and the value filter, output step and colour conversion finish it. Gradients come from
 * differences between the value at a component's point and at three points offset by kStep. Set-up
 * must precede each evaluation, because the component phase moves the context's points in place.
 */
#include "materials/texture/TxtEvaluate.h"

#include <cmath>

#include "materials/texture/TxtBlend.h"
#include "materials/texture/TxtColorMap.h"
#include "materials/texture/TxtColorOps.h"
#include "materials/texture/TxtFilter.h"
#include "materials/texture/TxtNoiseTables.h"
#include "materials/texture/TxtOctaves.h"

namespace {

constexpr double kStep = 0.001;  // the offset of the gradient samples

TxtPoint Transform(const double m[9], const TxtPoint& p) {
  return {m[0] * p.x + m[1] * p.y + m[2] * p.z, m[3] * p.x + m[4] * p.y + m[5] * p.z,
          m[6] * p.x + m[7] * p.y + m[8] * p.z};
}

// The offset points as the component point plus a step along each column of the matrix,
// which equals the matrix times the input moved along that axis.
void ColumnOffsets(const double m[9], const TxtPoint& p, TxtPoint offsets[3]) {
  for (int k = 0; k < 3; ++k)
    offsets[k] = {p.x + kStep * m[k], p.y + kStep * m[3 + k], p.z + kStep * m[6 + k]};
}

// The input point comes in as three numbers rather than read back from the context, where it
// was just stored in parts: read as a whole it stalled.
void SetupComponent(const CTxtComponent& c, int i, CTxtContext& ctx, bool displacedOffsets, double x,
                    double y, double z) {
  const double* m = c.noiseState.matrix;
  ctx.component[i] = Transform(m, TxtPoint{x, y, z});
  // The offset points keep old contents here; EvaluateTxtComponent returns on the same flag before
  // reading them.
  if (!c.wantsGradient) return;
  // The global phase moves each offset point by its own noise, so the column shortcut no longer
  // holds and each one needs the full matrix.
  if (displacedOffsets)
    for (int k = 0; k < 3; ++k) ctx.offset[i][k] = Transform(m, ctx.displaced[k]);
  else
    ColumnOffsets(m, ctx.component[i], ctx.offset[i]);
}

void SetupTxtPoint(const CTxtData& data, CTxtContext& ctx, double x, double y, double z) {
  for (int i = 0; i < TxtComponentsInUse(data.componentCount); ++i)
    SetupComponent(data.components[i], i, ctx, false, x, y, z);
}

void SetupTxtPointWithPhase(const CTxtData& data, CTxtContext& ctx) {
  // A component's phase uses amplitude * 0.1 instead: an amplitude of 36 gives 0.01 here and 3.6
  // there.
  const double strength = data.globalPhase.amplitude / 3600.0;
  const bool offsets = data.gradientFlags != 0;
  if (offsets) {
    // This loop must run before ctx.input is displaced below, since each offset point starts from
    // the unmoved input and then gets its own phase.
    for (int k = 0; k < 3; ++k) {
      ctx.displaced[k] = ctx.input;
      (&ctx.displaced[k].x)[k] += kStep;
      ApplyTxtPhase(data.globalPhaseState, ctx.displaced[k], strength);
    }
  }
  ApplyTxtPhase(data.globalPhaseState, ctx.input, strength);
  const TxtPoint& p = ctx.input;
  for (int i = 0; i < TxtComponentsInUse(data.componentCount); ++i)
    SetupComponent(data.components[i], i, ctx, offsets, p.x, p.y, p.z);
}

// Evaluates component pair + 1 into a fresh result and folds it into the running one.
// EvaluateTxtComponent sets no colour in x, so both colour maps go along to the blend.
void BlendPair(const CTxtData& data, int pair, CTxtResult& result, CTxtContext& ctx) {
  const CTxtComponent& prev = data.components[pair];
  const CTxtComponent& next = data.components[pair + 1];
  CTxtResult x;
  EvaluateTxtComponent(next, x, pair + 1, ctx);
  const TxtBlendCodes codes{data.colorBlendCode[pair], data.bumpBlendCode[pair], data.valueBlendCode[pair]};
  BlendTxtComponents(prev.colorMap, next.colorMap, result, x, data.blendMode[pair], codes, ctx);
}

uint32_t GreyWord(int32_t level) { return ColorWord(0, level, level, level); }

}  // namespace

void ApplyTxtPhase(const CTxtNoiseState& state, TxtPoint& p, double strength) {
  ApplyTxtPhase(state, p, strength, nullptr);
}

void ApplyTxtPhase(const CTxtNoiseState& state, TxtPoint& p, double strength, txt::LatticeCorners* kept) {
  if (!TxtPatternByIndex(state.pattern)) return;
  // The noise is read at the transformed point q, but the displacement is added to p along its own
  // axes.
  const TxtPoint q = Transform(state.matrix, p);
  double rotated[3];
  if (RotatedOctaveSums(state, q, rotated, kept)) {
    p.x += strength * rotated[0];
    p.y += strength * rotated[1];
    p.z += strength * rotated[2];
    return;
  }
  // Without the combined sums, the axes are evaluated one by one from q, which was taken before p
  // moved, so a shift in x does not influence y or z. dims 0 moves x alone, dims 1 moves x and y,
  // and other codes move all three, each with the coordinates in a different cyclic order.
  TxtPoint a = q;
  p.x += strength * EvaluateNoiseState(state, a);
  if (state.dims != 0) {
    TxtPoint b{q.y, q.z, q.x};
    p.y += strength * EvaluateNoiseState(state, b);
  }
  if (state.dims != 0 && state.dims != 1) {
    TxtPoint c{q.z, q.x, q.y};
    p.z += strength * EvaluateNoiseState(state, c);
  }
}

void EvaluateTxtComponent(const CTxtComponent& c, CTxtResult& result, int index, CTxtContext& ctx) {
  const double strength = double(c.phase.amplitude) * 0.1;
  TxtPoint& p = ctx.component[index];
  CTxtContext::KeptCells& kept = ctx.kept[index];
  // The phase comes first because the noise must be read at the displaced point; p is changed in
  // the context itself, so a second call without new set-up would displace it again.
  if (strength != 0) ApplyTxtPhase(c.phaseState, p, strength, kept.phase);
  result.value = ApplyTxtFilter(EvaluateNoiseState(c.noiseState, p, kept.noise), c.filter, ctx);
  if (!c.wantsGradient) return;
  double g[3];
  for (int k = 0; k < 3; ++k) {
    TxtPoint& o = ctx.offset[index][k];
    // The offset points need the same phase and filter as the main point, or the difference would
    // measure the displacement instead of the slope. It is not divided by kStep, as the scaling
    // below sets the length.
    if (strength != 0) ApplyTxtPhase(c.phaseState, o, strength, kept.phase);
    g[k] = ApplyTxtFilter(EvaluateNoiseState(c.noiseState, o, kept.noise), c.filter, ctx) - result.value;
  }
  const int32_t octaves = c.noiseState.octaveCount % 10;
  // The added term keeps weak slopes short instead of stretching them to unit length. With 4
  // octaves it is 0.1, so a difference of (0.3, 0, 0) gives l2 = 0.19 and a gradient of about
  // 0.69.
  const double l2 = g[0] * g[0] + g[1] * g[1] + g[2] * g[2] + 0.5 / (octaves + 1);
  // A negative octave count (only from a damaged code word) could make l2 negative or zero.
  const double inv = l2 > 0 ? 1 / std::sqrt(l2) : 0;
  for (int k = 0; k < 3; ++k) result.gradient[k] = g[k] * inv;
}

void FinishTxtOutput(CTxtResult& result, uint32_t F, uint32_t O, const CTxtColorMap& map,
                     const CTxtContext& ctx) {
  auto mapped = [&] { return ApplyTxtColorMap(map, result, map.colorA, ctx); };
  const uint32_t c = result.color;
  // F is compared as a whole code. 1 derives colour and gradient from the value, 2 value and
  // gradient from the colour, 3 only the gradient, 4 colour and value from the gradient, and 5
  // only the colour.
  switch (F) {
    case 1:
      if (O & kTxtColor) result.color = mapped();
      if (O & kTxtBump) result.gradient[0] = result.gradient[1] = result.gradient[2] = result.value;
      return;
    case 5:
      if (O & kTxtColor) result.color = mapped();
      return;
    case 2:
      if (O & kTxtValue) result.value = (RedOf(c) + GreenOf(c) + BlueOf(c)) / 765.0;
      [[fallthrough]];
    case 3:
      if (O & kTxtBump) {
        // Channel 128 means no slope; 0 gives -0.5 and 255 gives about 0.496.
        result.gradient[0] = (RedOf(c) - 128) / 256.0;
        result.gradient[1] = (GreenOf(c) - 128) / 256.0;
        result.gradient[2] = (BlueOf(c) - 128) / 256.0;
      }
      break;
    case 4: {
      const double* g = result.gradient;
      if (O & kTxtColor) result.color = GradientColor(c, g);
      // A zero gradient gives the middle value, 1.5 / 3 = 0.5.
      if (O & kTxtValue) result.value = Clamp01((g[0] + g[1] + g[2] + 1.5) / 3);
      break;
    }
    default:
      break;
  }
  // Codes 1 and 5 returned earlier because their colour already is the mapped one. Here the map
  // only tints: a channel of 100 with a mapped 200 becomes 125.
  if ((O & kTxtColor) && map.kind != 0) result.color = LerpColorWords(result.color, mapped(), 0.25);
}

void EvaluateTxtData(double x, double y, double z, const CTxtData& data, CTxtContext& ctx) {
  // Every evaluation starts afresh, so that its result never depends on an earlier one. It is
  // formed apart from the context and stored once, at the end.
  CTxtResult result;
  ctx.blendFactor = 0;
  ctx.input = {x, y, z};
  // A negative amplitude switches the global phase off, whereas a component's phase runs for any
  // amplitude other than 0.
  if (TxtPatternByIndex(data.globalPhaseState.pattern) && data.globalPhase.amplitude > 0)
    SetupTxtPointWithPhase(data, ctx);
  else
    SetupTxtPoint(data, ctx, x, y, z);
  const CTxtComponent& first = data.components[0];
  EvaluateTxtComponent(first, result, 0, ctx);
  if (first.outputFlags & kTxtColor)
    result.color = ApplyTxtColorMap(first.colorMap, result, first.colorMap.colorA, ctx);
  if (data.componentCount > 1) BlendPair(data, 0, result, ctx);
  // The second blend takes the outcome of the first as its running result, so the order matters.
  if (data.componentCount == 3) BlendPair(data, 1, result, ctx);
  // This must precede the output step, which may turn the value into colour and gradient. A value
  // that step derives from colour or gradient is not filtered.
  if (data.combinedFlags & kTxtValue) result.value = ApplyTxtFilter(result.value, data.filter, ctx);
  FinishTxtOutput(result, data.combinedFlags, data.outputFlags, data.colorMap, ctx);
  if (data.outputFlags & kTxtColor) {
    if (data.colorConversion == 2) result.color = HlsToRgbWord(result.color);
    if (data.colorConversion == 1) result.color = RgbToHlsWord(result.color);
  }
  ctx.result = result;
}

void EvaluateComponent(double x, double y, double z, int32_t n, const CTxtData& data, CTxtContext& ctx) {
  const int index = n == 2 ? 1 : n == 3 ? 2 : 0;
  const CTxtComponent& c = data.components[index];
  ctx.blendFactor = 0;
  // The global phase, the texture's own filter and the output step are left out, so the result
  // shows the component by itself.
  ctx.input = {x, y, z};
  // The colour maps read component 1's point; give it this point too, so the preview of
  // component 2 or 3 does not depend on what was evaluated before.
  ctx.component[0] = Transform(data.components[0].noiseState.matrix, ctx.input);
  SetupComponent(c, index, ctx, false, x, y, z);
  CTxtResult r;
  EvaluateTxtComponent(c, r, index, ctx);
  if (c.outputFlags & kTxtColor) {
    r.color = ApplyTxtColorMap(c.colorMap, r, c.colorMap.colorA, ctx);
    // The component's own map mode decides the conversion here, not the record's colorConversion.
    if (c.colorMap.mode == kTxtColorModeHls) r.color = HlsToRgbWord(r.color);
  } else if (c.outputFlags & kTxtValue) {
    // A value of 0.5 gives 127, the same grey as a component with neither colour nor value output.
    r.color = GreyWord(txt::TruncInt(r.value * 254));
  } else {
    r.color = GreyWord(127);
  }
  ctx.result = r;
}
