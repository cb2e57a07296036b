#pragma once
// A preset's description is longer than a line: its text element draws it wrapped.
#include <cstdint>

#include "quorl/QGeometry.h"

class CElement;
class CImage;

// The element's text in as many lines as its box holds, broken between words where it can (a
// text element's draw procedure).
int32_t DrawWrappedPresetText(CElement* element, CImage& dest, const QRect& area);
