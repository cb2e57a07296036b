#pragma once
// Element procedures that only report: each turns a press or pointer event of an element into a
// kind-0 element message to the element's Notification, with the points its receiver needs (a
// popup opens at the desktop point), and the image procedure that shows an element's own picture.
#include <cstdint>

#include "quorl/CElement.h"

// Point 1 the event's (desktop) position, point 2 the pointer (canvas coordinates).
int32_t ForwardEventAsMessage(CElement* element, CElement** out, QPoint where, const CEvent& event);
// The same, broadcast along the bus.
int32_t ForwardPointerAsMessage(CElement* element, CElement** out, QPoint where, const CEvent& event);
// Point 1 the pointer converted to the desktop, point 2 (0, 0).
int32_t ForwardDesktopPointAsMessage(CElement* element, CElement** out, QPoint where, const CEvent& event);
// Point 1 the pointer as it is, point 2 its desktop conversion.
int32_t ForwardPointAsMessage(CElement* element, CElement** out, QPoint where, const CEvent& event);
// Copies the picture held in the element's image slot (kImageSlot) into `image`: 0, or 9 when it fails.
int32_t CopyUserDataImage(CElement* element, void* unused, CImage& image);
// The same for a rendered picture, shown opaque: its top bytes hold the renderer's pixel states,
// which the element would otherwise draw as coverage over the canvas behind.
int32_t CopyUserDataRenderedImage(CElement* element, void* unused, CImage& image);
