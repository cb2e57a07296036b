#pragma once
// The edit palette's picture controls as element procedures: the zoned resize, rotate and
// reposition controls (hover by zone, a drag per zone through the document window's transform
// tool), the randomize mode dial and the randomize drag strip. Each drag is one undo action.
#include <cstdint>

#include "quorl/CElement.h"

int32_t ResizeButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t RotateButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t RepositionButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t ResizePointer(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t RotatePointer(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t RepositionPointer(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t RandomizeDialButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t RandomizeDialPointer(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t RandomizeDragButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);

// The rotate drag's angles: a Shift step is an eighth of a turn (these exact bits, not the
// nearest float to pi / 4) per 64 pixels; Alt turns finely; otherwise half a degree a pixel.
inline constexpr float kRotateShiftStep = 0.7853975f;
inline constexpr int32_t kRotateShiftPixels = 64;
inline constexpr float kRotateFinePerPixel = 0.00084533f;
inline constexpr float kRotatePerPixel = 0.00872664f;
// Resize: one per cent per pixel; reposition: a tenth of a unit per pixel.
inline constexpr double kResizePerPixel = 0.01;
inline constexpr float kRepositionPerPixel = 0.1f;
// The randomize dial steps after this many pixels sideways.
inline constexpr int32_t kDialStepPixels = 5;
