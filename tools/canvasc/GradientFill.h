#pragma once
// Colour ramps for picture sources: a rectangle filled from its first row (or column) to its last
// through evenly spaced colour stops.
#include <cstdint>
#include <vector>

#include "quorl/QGeometry.h"

class CImage;

enum class GradientDirection { kDown, kAcross };

// Fills `box` (clipped to the picture) so that the first stop lies on its first line and the last
// stop on its last, each channel interpolated exactly between neighbouring stops. Needs at least
// two stops; false, with nothing drawn, otherwise.
bool FillGradient(CImage& picture, const QRect& box, GradientDirection direction,
                  const std::vector<uint32_t>& stops);
