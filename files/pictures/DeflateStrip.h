#pragma once
// The Deflate ("Zip") decoder of picture strips: a zlib stream, inflated into a buffer of known
// size.
#include <cstddef>
#include <cstdint>

// Inflates one strip of `length` compressed bytes into at most `capacity` bytes at `out`;
// `written` is how many were. 9 when the decoder cannot be set up, 2 for a damaged stream; 0
// otherwise (decoding stops at the stream's end, at the end of the input, or when `out` is full).
int32_t InflateStrip(const uint8_t* compressed, size_t length, uint8_t* out, size_t capacity,
                     size_t& written);

// The most bytes that `length` compressed bytes can inflate to (Deflate's best ratio is a little
// under 1032 to 1), so that a strip that could never fill its rows is refused before it is read.
inline uint64_t MostInflatedBytes(uint64_t length) { return length * 1032 + 64; }
