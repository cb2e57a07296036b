#pragma once
// Value curves: shape a scalar value by a CTxtFilter, some of them also by the surface values
// of the evaluation context.
#include "materials/texture/CTxtContext.h"
#include "materials/texture/CTxtData.h"

double ApplyTxtFilter(double value, const CTxtFilter& filter, const CTxtContext& context);
