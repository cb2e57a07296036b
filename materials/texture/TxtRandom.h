#pragma once
// Random textures for the editors: random authored fields drawn from the framework's global
// seed, so a seeded session makes the same textures on every machine. The caller prepares
// the record afterwards.
#include "materials/texture/CTxtData.h"

void RandomizeTxtComponent(CTxtComponent& component);
void RandomizeTxtData(CTxtData& data);
