#pragma once
// Folding a component's result into the running result of a texture: blend modes 0-18 (any
// other mode mixes by the current blend factor) and the colour, bump and value codes that
// preparation derives from which outputs the two sides have.
#include <cstdint>

#include "materials/texture/CTxtContext.h"
#include "materials/texture/CTxtData.h"

struct TxtBlendCodes {
  int32_t color = 0;
  int32_t bump = 0;
  int32_t value = 0;
};

// The codes for flags A so far and the new component's flags B; returns A | B.
uint32_t ComputeBlendCodes(uint32_t A, uint32_t B, TxtBlendCodes& codes, int32_t mode);

// Folds X into R. map1 and map2 are the colour maps of the previous and the new component.
void BlendTxtComponents(const CTxtColorMap& map1, const CTxtColorMap& map2, CTxtResult& R, CTxtResult& X,
                        int32_t mode, const TxtBlendCodes& codes, CTxtContext& context);

// The colour, value and gradient columns of the blend modes; factor is the blend factor.
uint32_t BlendColorWords(uint32_t a, uint32_t b, double valueOfA, double valueOfB, int32_t mode,
                         double factor);
double BlendValues(double r, double x, int32_t mode, double factor);
void BlendGradients(double g[3], const double h[3], double valueOfG, double valueOfH, int32_t mode,
                    double factor);

// The blend factor that modes 8-16 set before the fold; other modes keep the current one.
double TxtBlendFactor(int32_t mode, double r, double x, const CTxtContext& context);
