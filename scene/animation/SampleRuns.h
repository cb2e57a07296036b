#pragma once
// The run-length codecs of stored height-field samples. Every decoder is given the length of its
// input and the capacity of its output and refuses (2) a run that would read or write past either.
#include <cstddef>
#include <cstdint>

// Byte planes of 32-bit values: plane 0 fills the most significant byte of every value, plane 3
// the least. Within a plane a control byte with the high bit set is followed by (control & 0x7F)
// literal bytes; one without it by a byte repeated control times. Each plane must end exactly when
// its values are filled. An output of fewer than 4 bytes is left alone.
int32_t UnpackByteRuns(const uint8_t* data, size_t dataLength, uint32_t* out, size_t outLength);

// Runs of 16-bit samples: 4-byte records {count, value}, both big-endian; a count of 0 ends the
// runs. The runs must end with that closing run within the input.
int32_t UnpackSampleRuns(const uint8_t* runs, size_t runsLength, uint16_t* out, size_t outLength);

// Packs the samples (an odd byte length loses its last byte) into those runs, at most 65,535 per
// run, closed by a run of count 0. Packing stops early when the runs would not fit in the smaller
// of the input's length and the output's capacity (the caller then keeps the samples unpacked);
// outLength is the number of bytes written, closing run included, and never less than the
// samples' length when the runs stopped short. Result 0.
int32_t PackSampleRuns(const uint16_t* samples, size_t lengthBytes, uint8_t* out, size_t outCapacity,
                       uint32_t& outLength);
