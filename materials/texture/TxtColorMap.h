#pragma once
// Colour maps: turn the value of an evaluation into a colour word, starting from a given start
// colour (the map's colorA, or the running colour for blend mode 1). Some kinds also read the
// surface values of the context and a colour noise at component 1's point.
#include <cstdint>

#include "materials/texture/CTxtContext.h"
#include "materials/texture/CTxtData.h"

uint32_t ApplyTxtColorMap(const CTxtColorMap& map, const CTxtResult& result, uint32_t start,
                          const CTxtContext& context);

// The same with the colour noise N given (ApplyTxtColorMap computes it at component 1's point
// only for the kinds that read it: 8, 10, 13 and 14).
uint32_t MapTxtColor(const CTxtColorMap& map, double value, uint32_t start, const CTxtContext& context,
                     double noise);

// Whether a colour map kind reads the colour noise.
inline bool TxtColorMapReadsNoise(int32_t kind) {
  return kind == 8 || kind == 10 || kind == 13 || kind == 14;
}

// The colour noise at a component point (the four-octave noise at x, z, y).
double TxtColorNoise(const TxtPoint& p);
