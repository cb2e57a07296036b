#pragma once
// The LZW decoder of picture strips: codes most significant bit first, 9 to 12 bits wide, the
// width growing one code early; 256 clears the table and 257 ends the strip.
#include <cstddef>
#include <cstdint>

class CLzwTable;

// Reads codes from compressed bytes that are followed by at least 4 readable bytes (the caller
// pads them with zeros), so a code is always taken from one 4-byte load.
class CLzwBitReader {
 public:
  CLzwBitReader(const uint8_t* bytes, size_t length) : bytes_(bytes), bits_(uint64_t(length) * 8) {}
  // False when fewer than `width` bits are left.
  bool Read(int32_t width, int32_t& code) {
    if (position_ + uint64_t(width) > bits_) return false;
    uint32_t byte = uint32_t(position_ >> 3);
    uint32_t word = (uint32_t(bytes_[byte]) << 24) | (uint32_t(bytes_[byte + 1]) << 16) |
                    (uint32_t(bytes_[byte + 2]) << 8) | uint32_t(bytes_[byte + 3]);
    code = int32_t((word << (position_ & 7)) >> (32 - width));
    position_ += uint64_t(width);
    return true;
  }

 private:
  const uint8_t* bytes_;
  uint64_t bits_;
  uint64_t position_ = 0;
};

// Decodes one strip of `length` compressed bytes (followed by 4 padding bytes) into at most
// `capacity` bytes at `out`; `written` is how many were. 9 when the table is not ready, 15 for a
// string code with no code before it; 0 otherwise (decoding stops at the end code, at the end of
// the input, at a code the table cannot know yet, or when `out` is full).
int32_t DecodeLzwStrip(CLzwTable& table, const uint8_t* compressed, size_t length, uint8_t* out,
                       size_t capacity, size_t& written);

// Undoes horizontal differencing: in every row each sample byte from the second pixel on has the
// same sample of the pixel before it added (modulo 256).
void UndoHorizontalPredictor(uint8_t* rows, int32_t rowCount, int32_t width, int32_t samplesPerPixel);
