#pragma once
// Writes previous-version document entries byte by byte for tests and fuzz seeds: big-endian
// words, floats and doubles, with the few little-endian fields the records keep, and the
// container that holds them.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/QuorlTypes.h"

class OldRecordWriter {
 public:
  explicit OldRecordWriter(size_t size) : b(size, 0) {}
  std::vector<uint8_t> b;

  void U32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
  }
  void I32(size_t at, int32_t v) { U32(at, static_cast<uint32_t>(v)); }
  void F32(size_t at, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(at, bits);
  }
  void F64(size_t at, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    U32(at, uint32_t(bits >> 32));
    U32(at + 4, uint32_t(bits));
  }
  void U16(size_t at, uint16_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
  }
  void LeU32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  }
  void LeF64(size_t at, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    LeU32(at, uint32_t(bits));
    LeU32(at + 4, uint32_t(bits >> 32));
  }
  void Color(size_t at, float r, float g, float bl) {
    F32(at, r);
    F32(at + 4, g);
    F32(at + 8, bl);
  }
  void Vector(size_t at, double x, double y, double z) {
    F64(at, x);
    F64(at + 8, y);
    F64(at + 16, z);
  }
  void Name(size_t at, const char* s) { std::memcpy(&b[at], s, std::strlen(s)); }
};

// An object or light entry of `size` bytes: the name, identity basis and a placement that puts
// the object at the position; flags, family and wire colour as given.
inline OldRecordWriter OldObjectEntry(size_t size, const char* name, int32_t materialId = 0, double x = 0.0,
                                      double y = 0.0, double z = 0.0) {
  OldRecordWriter w(size);
  w.Name(0, name);
  w.U32(136, 0x2);  // object flags: locked
  w.U32(140, 0x8);  // render flags
  w.I32(148, materialId);
  for (size_t matrix : {size_t(344), size_t(636)})
    for (int d = 0; d < 3; ++d) w.LeF64(matrix + 8 * size_t(4 * d), 1.0);
  w.LeF64(636 + 72, x);
  w.LeF64(636 + 80, y);
  w.LeF64(636 + 88, z);
  w.LeU32(736, 3);           // family
  w.LeU32(740, 0x00112233);  // wire colour
  return w;
}

// A sky entry with a level of 2.5 and the fog amount 0.25.
inline OldRecordWriter OldSkyEntry(const char* name) {
  OldRecordWriter w(376);
  w.Name(0, name);
  w.U32(136, 0x11);
  w.F64(140, 2.5);
  w.Color(148, 0.1f, 0.2f, 0.3f);
  w.F64(352, 0.25);
  return w;
}

inline void PutOldEntry(CResourceEnv& file, const char* type, int32_t id, const std::vector<uint8_t>& bytes) {
  file.PutEntryBytes(CResRef(type, id), bytes.data(), uint32_t(bytes.size()));
}
