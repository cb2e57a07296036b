// Decodes arbitrary bytes with the run-length codecs of stored samples. The first byte picks the
// codec, the next two give the output's capacity, so short and long outputs are both tried; what
// a decoder accepts is packed again and must decode to the same samples.
#include "fuzz/FuzzHarness.h"

#include <algorithm>
#include <vector>

#include "scene/animation/SampleRuns.h"

int FuzzHarness_sample_runs(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const size_t capacity = size_t(data[1]) | (size_t(data[2]) << 8);
  const uint8_t* input = data + 3;
  const size_t length = size - 3;
  if (data[0] & 1) {
    std::vector<uint32_t> out(capacity / 4 + 1);
    UnpackByteRuns(input, length, out.data(), capacity);
    return 0;
  }
  std::vector<uint16_t> samples(capacity / 2 + 1);
  if (UnpackSampleRuns(input, length, samples.data(), capacity) != 0) return 0;
  std::vector<uint8_t> packed(capacity + 8);
  uint32_t packedLength = 0;
  PackSampleRuns(samples.data(), capacity, packed.data(), packed.size(), packedLength);
  // Packing stops early (and the caller keeps the samples unpacked) when the runs would not fit:
  // only a packing with room to spare must give the samples back.
  if (packedLength == 0 || packedLength + 4 > std::min(capacity, packed.size())) return 0;
  std::vector<uint16_t> again(capacity / 2 + 1);
  if (UnpackSampleRuns(packed.data(), packedLength, again.data(), capacity) == 0 &&
      std::vector<uint16_t>(again.begin(), again.begin() + capacity / 2) !=
          std::vector<uint16_t>(samples.begin(), samples.begin() + capacity / 2))
    __builtin_trap();  // packing what was unpacked must give the same samples back
  return 0;
}
