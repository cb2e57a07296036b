/*
 * Turns LZW codes back into bytes and undoes horizontal differencing as a separate step on whole
 * rows. The decoder rebuilds the string table while it reads: each code after the first since a
 * clear adds one string, made from the previous code's string and one more byte.
 */
#include "files/pictures/LzwStrip.h"

#include "files/pictures/CLzwTable.h"
#include "files/pictures/PictureLimits.h"
#include "quorl/QuorlTypes.h"

namespace {

constexpr int32_t kClearCode = 256;
constexpr int32_t kEndCode = 257;

// The width follows the next free code: at 510 it is still 9 bits, at 511 already 10, though 511
// itself would fit in 9.
int32_t CodeWidthFor(int32_t nextCode, int32_t current) {
  if (nextCode <= 510) return 9;
  if (nextCode <= 1022) return 10;
  if (nextCode <= 2046) return 11;
  if (nextCode <= 4094) return 12;
  return current;
}

}  // namespace

int32_t DecodeLzwStrip(CLzwTable& table, const uint8_t* compressed, size_t length, uint8_t* out,
                       size_t capacity, size_t& written) {
  written = 0;
  if (!table.IsReady()) return kResultOutOfMemory;
  table.Reset();
  CLzwBitReader bits(compressed, length);
  int32_t width = 9;
  int32_t previous = -1;
  int32_t code = 0;
  auto emit = [&](int32_t c) {
    written += table.CopyString(c, out + written, capacity - written);
    // Keeps capacity - written from wrapping round in the next call.
    if (written > capacity) written = capacity;
  };
  while (written < capacity && bits.Read(width, code) && code != kEndCode) {
    if (code == kClearCode) {
      table.Reset();
      width = 9;
      // The first code after a clear has no predecessor, so it adds no string.
      previous = -1;
      continue;
    }
    if (code >= CLzwTable::kFirstFreeCode && previous < 0) return kResultBadFormat;
    int32_t next = table.NextCode();
    if (code < next) {
      emit(code);
      if (previous >= 0) table.AddString(previous, code);
    } else if (code == next) {
      // The string being defined by this very code: the previous one and its own first byte.
      table.AddString(previous, previous);
      // An unchanged next code means the string was not added, so there is nothing to emit for
      // this code.
      if (table.NextCode() == next) return kResultBadFormat;
      emit(code);
    } else {
      break;
    }
    if (!table.IsReady()) return kResultOutOfMemory;
    previous = code;
    width = CodeWidthFor(table.NextCode(), width);
  }
  return kResultOK;
}

void UndoHorizontalPredictor(uint8_t* rows, int32_t rowCount, int32_t width, int32_t samplesPerPixel) {
  size_t rowBytes = size_t(width) * size_t(samplesPerPixel);
  for (int32_t r = 0; r < rowCount; ++r) {
    uint8_t* row = rows + size_t(r) * rowBytes;
    // Runs left to right because each sum needs the restored byte before it: with one sample per
    // pixel, 10, 5, 250 becomes 10, 15, 9.
    for (size_t i = size_t(samplesPerPixel); i < rowBytes; ++i)
      row[i] = uint8_t(row[i] + row[i - size_t(samplesPerPixel)]);
  }
}
