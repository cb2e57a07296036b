/*
 * Steps a cloud texture's phase amplitudes and octave counts in place, working on packed code
 * words whose pattern kind sits in bits 2 to 7.
 */
#include "editors/skyfog/CloudTextureSteps.h"

void StepPhaseAmplitude(CTxtPhaseParams& phase, bool up, bool global) {
  const int32_t kind = (phase.code >> 2) & 0x3F;
  if (up) {
    if (global && kind == 0) {
      phase.code = (phase.code & ~0xFF) + kCloudGlobalPhaseCode;
      phase.angle1 = 0;
      for (float& f : phase.frequency) f = kCloudGlobalPhaseFrequency;
    }
    phase.amplitude += kCloudTurbulenceStep;
    return;
  }
  phase.amplitude -= kCloudTurbulenceStep;
  // An amplitude of 30 falls to 10 and then to 0, never below.
  if (phase.amplitude < 0) phase.amplitude = 0;
  // Pattern kind 0: only the octave bits and the dimension bits stay.
  if (global && phase.amplitude == 0) phase.code &= ~0xFC;
}

// Above the low byte, the code holds mode times 10 plus the octave count. With mode 2 and 3
// octaves that part is 23; a step up makes it 24. At either limit the frequencies stay unchanged
// too.
void StepOctaves(int32_t& code, float (&frequency)[3], bool up) {
  if (((code >> 2) & 0x3F) == 0) return;
  int32_t n = (code >> 8) % 10;
  const int32_t mode = (code >> 8) / 10;
  if (up && n < kCloudMostOctaves) {
    for (float& f : frequency) f *= 2;
    ++n;
  } else if (!up && n > 0) {
    for (float& f : frequency) f *= 0.5f;
    --n;
  }
  code = n * 256 + mode * 2560 + (code & 0xFF);
}

void StepTurbulence(CTxtData& data, bool up) {
  const int in = TxtComponentsInUse(data.componentCount);
  for (int i = 0; i < in; ++i) StepPhaseAmplitude(data.components[i].phase, up, false);
  StepPhaseAmplitude(data.globalPhase, up, true);
}

void StepComplexity(CTxtData& data, bool up) {
  const int in = TxtComponentsInUse(data.componentCount);
  for (int i = 0; i < in; ++i) {
    StepOctaves(data.components[i].noise.code, data.components[i].noise.frequency, up);
    StepOctaves(data.components[i].phase.code, data.components[i].phase.frequency, up);
  }
  StepOctaves(data.globalPhase.code, data.globalPhase.frequency, up);
}
