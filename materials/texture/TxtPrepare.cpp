/*
 * Turns the authored angles, frequencies and codes of a texture record into the transforms, codes
 * and flags derived from them. PrepareTxtData sets up the component and phase transforms first,
 * then folds the components in order, each blend passing its combined flags on to the next. The
 * gradient switches must be settled before their union is taken, and the global phase state before
 * the set-up routine is chosen.
 */
#include "materials/texture/TxtPrepare.h"

#include <cmath>

#include "materials/texture/TxtBlend.h"
#include "materials/texture/TxtOctaves.h"

namespace {

constexpr double kDegToRad = 0.01745329252;

// The rotation by the two angles, each row scaled by its frequency, then the whole by scale.
void BuildNoiseState(double angle1, double angle2, const float frequency[3], int32_t code, double scale,
                     CTxtNoiseState& state) {
  const double a1 = angle1 * kDegToRad, a2 = angle2 * kDegToRad;
  const double c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2);
  const double rows[9] = {c1, s1 * c2, -s1 * s2, -s1, c1 * c2, c1 * s2, 0, s2, c2};
  // Entries 0-2 take frequency[0], 3-5 frequency[1] and 6-8 frequency[2]; with both angles 0 and
  // scale 1 the matrix is diagonal and holds the three frequencies.
  for (int i = 0; i < 9; ++i) state.matrix[i] = double(frequency[i / 3]) * rows[i] * scale;
  SetupTxtNoise(code, state);
}

// The last component tested decides the final colour conversion.
void ConversionTest(CTxtData& data, const CTxtComponent& c) {
  // When neither condition holds, the value left by an earlier component stays, so the caller
  // clears it before the first test.
  if (c.colorMap.kind != 0 && data.colorMap.mode != c.colorMap.mode)
    data.colorConversion = data.colorMap.mode == kTxtColorModeHls ? 1 : 2;
  else if (data.colorMap.mode == kTxtColorModeHls)
    data.colorConversion = 2;
}

}  // namespace

void PrepareComponentNoise(CTxtComponent& c) {
  BuildNoiseState(c.noise.angle1, c.noise.angle2, c.noise.frequency, c.noise.code, 1.0, c.noiseState);
  c.wantsGradient = c.outputFlags & kTxtBump;
}

void PrepareComponentPhase(CTxtComponent& c) {
  // The scale is 1/360, so a frequency of 360 gives a row of length 1.
  BuildNoiseState(double(c.phase.angle1) + 90, c.phase.angle2, c.phase.frequency, c.phase.code,
                  0.002777777778, c.phaseState);
}

void PrepareGlobalPhase(const CTxtPhaseParams& phase, CTxtNoiseState& state) {
  BuildNoiseState(double(phase.angle1) + 90, phase.angle2, phase.frequency, phase.code, 1.0, state);
}

uint32_t PrepareTxtData(CTxtData& data, bool forBump) {
  for (CTxtComponent& c : data.components) {
    PrepareComponentNoise(c);
    PrepareComponentPhase(c);
  }
  PrepareGlobalPhase(data.globalPhase, data.globalPhaseState);
  // PrepareComponentNoise sets the switches from the bump flag, so clearing them has to follow
  // that loop.
  if (!forBump)
    for (CTxtComponent& c : data.components) c.wantsGradient = 0;
  data.colorConversion = 0;
  data.combinedFlags = data.components[0].outputFlags;
  if (data.componentCount == 1) ConversionTest(data, data.components[0]);
  for (int pair = 0; pair < 2; ++pair) {
    // Pair 0 needs two or more components, pair 1 exactly three; with two, the codes of pair 1
    // keep their old values.
    if (pair == 0 ? data.componentCount <= 1 : data.componentCount != 3) break;
    TxtBlendCodes codes;
    data.combinedFlags = ComputeBlendCodes(data.combinedFlags, data.components[pair + 1].outputFlags, codes,
                                           data.blendMode[pair]);
    data.colorBlendCode[pair] = codes.color;
    data.bumpBlendCode[pair] = codes.bump;
    data.valueBlendCode[pair] = codes.value;
    ConversionTest(data, data.components[pair + 1]);
  }
  data.gradientFlags = 0;
  for (int i = 0; i < TxtComponentsInUse(data.componentCount); ++i)
    data.gradientFlags |= data.components[i].wantsGradient;
  const bool phaseOn = data.globalPhaseState.pattern != 0 && data.globalPhase.amplitude > 0;
  data.setupRoutine = phaseOn ? kTxtSetupWithPhase : kTxtSetupPlain;
  return data.setupRoutine;
}
