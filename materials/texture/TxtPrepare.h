#pragma once
// Preparation: rebuilds every derived field of a texture record from its authored fields
// (noise and phase transforms and routines, blend codes, combined flags, colour conversion,
// point set-up). Cheap and idempotent; it must run after any authored change and before the
// next evaluation.
#include <cstdint>

#include "materials/texture/CTxtData.h"

// forBump keeps the components' gradient switches (textures used for bump); otherwise they are
// cleared. Returns the set-up routine index.
uint32_t PrepareTxtData(CTxtData& data, bool forBump);

void PrepareComponentNoise(CTxtComponent& component);
void PrepareComponentPhase(CTxtComponent& component);
void PrepareGlobalPhase(const CTxtPhaseParams& phase, CTxtNoiseState& state);
