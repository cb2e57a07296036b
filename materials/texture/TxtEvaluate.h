#pragma once
// Evaluation of a prepared texture record at one point: point set-up (with the global phase
// when it is on), each component's phase, noise and value curve, the blending of components,
// the texture's value curve, the output step and the final colour conversion. It allocates
// nothing and keeps its working points in the caller's context; the result depends only on the
// record, the point and the context's surface values.
#include <cstdint>

#include "materials/texture/CTxtContext.h"
#include "materials/texture/CTxtData.h"

// Fills context.result.
void EvaluateTxtData(double x, double y, double z, const CTxtData& data, CTxtContext& context);

// Component n (2 or 3; anything else means 1) alone, as the component previews show it:
// fills context.result with its colour (its colour map, or a grey of its value), gradient and
// value.
void EvaluateComponent(double x, double y, double z, int32_t n, const CTxtData& data, CTxtContext& context);

// One component at its point in the context (index 0-2) into result's value and gradient.
void EvaluateTxtComponent(const CTxtComponent& component, CTxtResult& result, int index,
                          CTxtContext& context);

// The output step: fills in what the texture delivers (outputFlags) from what the components
// produced (combinedFlags), with the texture's colour map.
void FinishTxtOutput(CTxtResult& result, uint32_t combinedFlags, uint32_t outputFlags,
                     const CTxtColorMap& map, const CTxtContext& context);

// Displaces p by the phase state's noise with the given strength (nothing without a pattern).
void ApplyTxtPhase(const CTxtNoiseState& state, TxtPoint& p, double strength);
// The same, keeping each octave's lattice cells in kept (null: none; else 3 x kTxtKeptOctaves).
void ApplyTxtPhase(const CTxtNoiseState& state, TxtPoint& p, double strength, txt::LatticeCorners* kept);
