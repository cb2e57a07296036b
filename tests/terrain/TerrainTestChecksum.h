#pragma once
// A checksum of a grid's samples (FNV-1a over the little-endian bytes), for golden values that
// guard seeded generation against unnoticed changes.
#include <cstdint>
#include <vector>

namespace terraintest {

inline uint32_t GridChecksum(const uint16_t* samples, size_t count) {
  uint32_t h = 2166136261u;
  for (size_t k = 0; k < count; ++k) {
    h = (h ^ (samples[k] & 0xFFu)) * 16777619u;
    h = (h ^ (samples[k] >> 8)) * 16777619u;
  }
  return h;
}

inline uint32_t GridChecksum(const std::vector<uint16_t>& g, int32_t side) {
  return GridChecksum(g.data(), size_t(side) * size_t(side));
}

}  // namespace terraintest
