#pragma once
// Big-endian field access for the flat files of the oldest version: every multi-byte number is
// stored most significant byte first, packed at whatever offset it falls. The callers check the
// bounds of the block before they read from it.
#include <cstdint>
#include <cstring>

namespace flatbytes {

// Fixed-point fields count 1024ths.
inline constexpr double kFixed = 1024.0;

inline uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline int16_t I16(const uint8_t* p) { return static_cast<int16_t>(U16(p)); }
inline uint32_t U32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
inline int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }
inline float F32(const uint8_t* p) {
  const uint32_t bits = U32(p);
  float out;
  std::memcpy(&out, &bits, sizeof out);
  return out;
}
inline double F64(const uint8_t* p) {
  const uint64_t bits = (static_cast<uint64_t>(U32(p)) << 32) | U32(p + 4);
  double out;
  std::memcpy(&out, &bits, sizeof out);
  return out;
}

}  // namespace flatbytes
