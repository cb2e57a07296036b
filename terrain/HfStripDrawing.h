#pragma once
// Triangle strips of a height field drawn through a kernel context, whole or cut at clip heights.
// A strip is a list of vertex indices; triangle k joins entries k, k + 1 and k + 2, every second
// one turned so that all keep the winding of the first.
#include <cstdint>

#include "ostrum/CPosition.h"
#include "ostrum/CVector.h"

class CContextBase;

// The part of the strip's triangles between the heights lower and upper (y), normals
// interpolated along the cuts.
void DrawClippedTriStrip(CContextBase& context, const CPosition* positions, const CVector* normals,
                         const int32_t* indices, int32_t count, float upper, float lower);
// Closes the cut at height: the part of each triangle above it (up) or below it (not up) drawn flat
// at the height, facing up or down.
void DrawTriStripCap(CContextBase& context, const CPosition* positions, const int32_t* indices, int32_t count,
                     float height, bool up);
