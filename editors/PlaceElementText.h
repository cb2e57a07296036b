#pragma once
// Where a dialog's one-line text sits in its element: centred, near the left edge, or ending
// clear of the popup arrow at the right edge.
#include <cstdint>

class CTxElement;

enum : int32_t { kTextCentred = 1, kTextNearLeft = 2, kTextBeforeRightArrow = 3 };
constexpr int32_t kTextLeftMargin = 5;
constexpr int32_t kTextRightMargin = 12;

void PlaceElementText(CTxElement* element, int32_t kind, bool invalidate);
