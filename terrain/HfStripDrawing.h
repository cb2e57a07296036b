#pragma once
// Triangle strips of a height field drawn through a kernel context, whole or cut at clip heights.
// A strip is a list of vertex indices; triangle k joins entries k, k + 1 and k + 2, every second
// one turned so that all keep the winding of the first.
#include <cstdint>

#include "ostrum/CPosition.h"
#include "ostrum/CRGBAColor.h"
#include "ostrum/CVector.h"

class CContextBase;

// The colours of a coloured surface by height: entry i of 256 for h = y * scale + offset at
// i / 255. Each triangle (or cut part of one) takes the colour of its mean height as its diffuse
// colour.
struct HfHeightColours {
  static constexpr int kEntries = 256;
  CRGBAColor table[kEntries];
  float scale = 0;
  float offset = 0;
  const CRGBAColor& At(float y) const;
};

// The part of the strip's triangles between the heights lower and upper (y), normals
// interpolated along the cuts; coloured by height when colours are given.
void DrawClippedTriStrip(CContextBase& context, const CPosition* positions, const CVector* normals,
                         const int32_t* indices, int32_t count, float upper, float lower,
                         const HfHeightColours* colours = nullptr);
// Closes the cut at height: the part of each triangle above it (up) or below it (not up) drawn flat
// at the height, facing up or down.
void DrawTriStripCap(CContextBase& context, const CPosition* positions, const int32_t* indices, int32_t count,
                     float height, bool up, const HfHeightColours* colours = nullptr);
