#pragma once
// The zones of the edit palette's picture controls: each pixel's alpha byte 1-254 names the zone
// it belongs to; 0 (see-through) and 255 (opaque) belong to none.
#include <cstdint>

#include "quorl/CImage.h"

// The zone of a pixel value 0xAARRGGBB: 1-254, or 0 for none.
int32_t ZoneOfPixel(uint32_t value);
// The zone at a picture point; 0 outside the picture or without one.
int32_t ZoneAtPixel(const CImage* map, QPoint at);
// Makes the zone pixels opaque, so that the picture shows as drawn; see-through pixels stay.
void MakeZonesOpaque(CImage& picture);
