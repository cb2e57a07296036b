#pragma once
// The document setup dialog's sizes: its limits, its size presets and the aspect ratio that a
// size shows. Sizes are in pixels; "the window" is the console less the palettes' margins.
#include <cstdint>

#include "quorl/QGeometry.h"

constexpr int32_t kDocMaxWidth = 4000;
constexpr int32_t kDocMaxHeight = 32000;
constexpr int32_t kDocSizePresetCount = 22;
// What the palettes take from the console's width and height around the document.
constexpr int32_t kDocWindowMarginX = 160;
constexpr int32_t kDocWindowMarginY = 118;

struct DocSize {
  int32_t width = 0;
  int32_t height = 0;
  float aspectX = 1;
  float aspectY = 1;
};

// The area a preset of the window's size fills on a console of that size.
QPoint DocWindowArea(QPoint consoleSize);
// The preset numbered `index` (0 to 21) for a window area: false for another number.
bool DocSizePreset(int32_t index, QPoint windowArea, DocSize& out);
// The preset's number in an element name "doc size<n>", or -1.
int32_t DocSizePresetIndex(const char* name);
// The smallest whole aspect that gives the size's ratio (x : y with y from 1 to 99), else r : 1.
void AspectOfSize(int32_t width, int32_t height, float& aspectX, float& aspectY);
// The integer part of value + 0.49, held to 1..limit (a zero side would make no picture and no
// ratio).
int32_t RoundedSide(double value, int32_t limit);
