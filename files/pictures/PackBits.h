#pragma once
// Run-length unpacking shared by the PSD rows and the PICT pixel maps: a control byte c >= 0
// copies the next c + 1 bytes, a negative one repeats the next byte 1 - c times. It reads only the
// `length` packed bytes given and writes at most `capacity` bytes; a run or literal that passes
// either end is cut there.
#include <cstddef>
#include <cstdint>

// The number of bytes written. With `skipMinus128` a control byte of -128 is a no-op (as layered
// image files use it); otherwise it repeats 129 times.
size_t UnpackBits(const uint8_t* packed, size_t length, uint8_t* out, size_t capacity, bool skipMinus128);
