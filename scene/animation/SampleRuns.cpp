/*
 * Expands two run-length formats and packs the second. Byte runs rebuild 32-bit values one byte
 * plane at a time, highest byte first. Sample runs are 4-byte records, a big-endian count and then
 * a 16-bit value, closed by a record whose count is 0. A malformed stream returns
 * kResultBadFormat, by which time part of the output may already be written.
 */
#include "scene/animation/SampleRuns.h"

#include <algorithm>

#include "quorl/QuorlTypes.h"

int32_t UnpackByteRuns(const uint8_t* data, size_t dataLength, uint32_t* out, size_t outLength) {
  if (outLength < 4) return kResultOK;
  if (!data || !out) return kResultBadFormat;
  const size_t values = outLength / 4;
  size_t in = 0;
  for (int plane = 0; plane < 4; ++plane) {
    const int shift = 24 - 8 * plane;
    // Each plane replaces only its own byte: plane 1 has shift 16 and keep 0xFF00FFFF.
    const uint32_t keep = ~(uint32_t(0xFF) << shift);
    size_t filled = 0;
    while (filled < values) {
      if (in >= dataLength) return kResultBadFormat;
      const uint8_t control = data[in++];
      // 0x83 copies the next three bytes, while 0x03 repeats the next one three times.
      const size_t count = control & 0x7F;
      // A run may not spill into the next plane.
      if (count > values - filled) return kResultBadFormat;
      if (control & 0x80) {
        if (count > dataLength - in) return kResultBadFormat;
        for (size_t k = 0; k < count; ++k, ++filled)
          out[filled] = (out[filled] & keep) | (uint32_t(data[in + k]) << shift);
        in += count;
      } else {
        if (in >= dataLength) return kResultBadFormat;
        const uint32_t byte = data[in++];
        for (size_t k = 0; k < count; ++k, ++filled) out[filled] = (out[filled] & keep) | (byte << shift);
      }
    }
  }
  return kResultOK;
}

int32_t UnpackSampleRuns(const uint8_t* runs, size_t runsLength, uint16_t* out, size_t outLength) {
  if (!runs) return kResultBadFormat;
  // With a null output the capacity is 0, so only an immediate closing run succeeds.
  const size_t capacity = out ? outLength / 2 : 0;
  size_t written = 0;
  for (size_t in = 0;; in += 4) {
    // Testing the length first keeps the subtraction from wrapping.
    if (runsLength < 4 || in > runsLength - 4) return kResultBadFormat;  // no closing run
    const size_t count = (size_t(runs[in]) << 8) | runs[in + 1];
    if (count == 0) return kResultOK;
    if (count > capacity - written) return kResultBadFormat;
    const uint16_t value = uint16_t((runs[in + 2] << 8) | runs[in + 3]);
    std::fill_n(out + written, count, value);
    written += count;
  }
}

namespace {

void PutRun(uint8_t* at, uint32_t count, uint16_t value) {
  at[0] = uint8_t(count >> 8);
  at[1] = uint8_t(count);
  at[2] = uint8_t(value >> 8);
  at[3] = uint8_t(value);
}

}  // namespace

int32_t PackSampleRuns(const uint16_t* samples, size_t lengthBytes, uint8_t* out, size_t outCapacity,
                       uint32_t& outLength) {
  outLength = 0;
  const size_t limit = std::min(lengthBytes, outCapacity);
  if (!out || limit < 4) return kResultOK;
  const size_t n = samples ? lengthBytes / 2 : 0;
  size_t pos = 0;
  size_t i = 0;
  while (i < n) {
    const uint16_t value = samples[i];
    // The count must fit 16 bits, so 70000 equal samples become runs of 65535 and 4465.
    uint32_t count = 1;
    while (i + count < n && count < 0xFFFF && samples[i + count] == value) ++count;
    if (pos + 8 > limit) break;  // this run and the closing one would not fit
    PutRun(out + pos, count, value);
    pos += 4;
    i += count;
  }
  // Always fits: limit is at least 4 and every stored run left 4 bytes free.
  PutRun(out + pos, 0, 0);
  outLength = uint32_t(pos + 4);
  // Runs that stopped short must never pass for the whole map: they then report at least the
  // samples' own length, which tells the caller to keep the samples unpacked.
  if (i < n) outLength = std::max(outLength, uint32_t(n * 2));
  return kResultOK;
}
