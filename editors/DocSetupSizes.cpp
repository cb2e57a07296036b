/*
 * Turns an element name into a preset number, and that number with the window area into a size and
 * aspect. AspectOfSize goes the other way, from a size to its ratio. Preset heights and
 * RoundedSide round alike, by adding 0.49 and cutting.
 */
#include "editors/DocSetupSizes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
// Presets by number: a fixed size, or (width 0) the window's width with the height from the
// aspect; -1 stands for the window's own ratio and size.
struct DocPresetRow {
  float aspectX, aspectY;
  int32_t width, height;
};
constexpr DocPresetRow kDocPresetRows[kDocSizePresetCount] = {
    {4, 3, 480, 360}, {-1, 1, -1, -1},    {4, 3, 320, 240},   {1, 1, 0, 0},        {4, 3, 640, 480},
    {8, 3, 0, 0},     {13, 4, 1248, 384}, {17, 22, 612, 792}, {17, 28, 612, 1008}, {0.7f, 1, 595, 842},
    {3, 2, 768, 512}, {3, 2, 0, 0},       {27, 20, 0, 0},     {18, 13, 0, 0},      {5, 3, 0, 0},
    {4, 3, 0, 0},     {8, 3, 0, 0},       {3, 2, 0, 0},       {11, 4, 0, 0},       {10, 7, 0, 0},
    {46, 21, 0, 0},   {47, 20, 0, 0},
};
constexpr const char* kDocPresetPrefix = "doc size";
}  // namespace

QPoint DocWindowArea(QPoint consoleSize) {
  return {consoleSize.x - kDocWindowMarginX, consoleSize.y - kDocWindowMarginY};
}

bool DocSizePreset(int32_t index, QPoint windowArea, DocSize& out) {
  if (index < 0 || index >= kDocSizePresetCount) return false;
  const DocPresetRow& row = kDocPresetRows[index];
  // A console smaller than the margins gives an area of zero or less; holding it to 1 keeps the
  // ratio's division valid.
  const int32_t w = windowArea.x > 1 ? windowArea.x : 1, h = windowArea.y > 1 ? windowArea.y : 1;
  if (row.width < 0) {
    out = {w, h, float(w) / float(h), 1};
  } else if (row.width == 0) {
    // A 4:3 row on a window 864 wide gives 864 * 3 / 4 = 648.
    const int32_t height = int32_t(double(w) * row.aspectY / row.aspectX + 0.49);
    out = {w, height < kDocMaxHeight ? height : kDocMaxHeight, row.aspectX, row.aspectY};
  } else {
    out = {row.width, row.height, row.aspectX, row.aspectY};
  }
  return true;
}

int32_t DocSizePresetIndex(const char* name) {
  const size_t prefix = std::strlen(kDocPresetPrefix);
  if (!name || std::strncmp(name, kDocPresetPrefix, prefix) != 0) return -1;
  const char* digits = name + prefix;
  // strtol would skip spaces and accept a sign, so the first character must already be a digit.
  if (*digits < '0' || *digits > '9') return -1;
  char* end = nullptr;
  const long index = std::strtol(digits, &end, 10);
  return *end == 0 && index < kDocSizePresetCount ? int32_t(index) : -1;
}

void AspectOfSize(int32_t width, int32_t height, float& aspectX, float& aspectY) {
  const double ratio = double(width) / double(height > 0 ? height : 1);
  for (int32_t i = 1; i <= 99; ++i) {
    const double scaled = ratio * i;
    // A product just under a whole number is that number, by rounding of the ratio.
    const double whole = std::floor(scaled + 1e-9);
    // For 1248 x 384 the ratio is 3.25: the products 3.25, 6.5 and 9.75 fail, then 4 gives 13, so
    // the aspect is 13 : 4.
    if (scaled - whole < 0.001) {
      aspectX = float(scaled > whole ? scaled : whole);
      aspectY = float(i);
      return;
    }
  }
  aspectX = float(ratio);
  aspectY = 1;
}

int32_t RoundedSide(double value, int32_t limit) {
  // The negated test sends NaN to 1 as well. The limit is tested before the cast, which a huge
  // value would overflow. 10.5 gives 10 and 10.6 gives 11.
  if (!(value + 0.49 >= 1)) return 1;
  if (value + 0.49 >= double(limit)) return limit;
  return int32_t(value + 0.49);
}
