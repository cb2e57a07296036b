#pragma once
// The clouds tab's quick changes of a cloud texture's record: turbulence (phase amplitudes) and
// complexity (octaves). The caller prepares the texture afterwards.
#include <cstdint>

#include "materials/texture/CTxtData.h"

// The global phase's code word when turbulence switches it on: pattern kind 6, dims field 2.
inline constexpr int32_t kCloudGlobalPhaseCode = 26;
inline constexpr float kCloudGlobalPhaseFrequency = 60.0f;
inline constexpr float kCloudTurbulenceStep = 20.0f;
inline constexpr int32_t kCloudMostOctaves = 8;

// Up: a global phase that is off is switched on first; the amplitude grows by one step. Down:
// it falls by a step, stopping at 0, and a global phase at 0 is switched off.
void StepPhaseAmplitude(CTxtPhaseParams& phase, bool up, bool global);
// One octave more (at most 8) or fewer (at least 0), the frequencies doubled or halved; nothing
// for a record whose pattern kind is 0.
void StepOctaves(int32_t& code, float (&frequency)[3], bool up);
// Every phase in use and the global phase; every noise, phase and the global phase.
void StepTurbulence(CTxtData& data, bool up);
void StepComplexity(CTxtData& data, bool up);
