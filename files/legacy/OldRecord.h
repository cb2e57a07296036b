#pragma once
// One entry of a previous-version document: mostly big-endian words and doubles, with a few
// fields (matrices, family, colour, camera pan and zoom, cloud texture keys, one material value)
// stored little-endian. Callers check the entry's length against the last byte their kind reads
// before they read any field.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "files/legacy/FlatBytes.h"
#include "math/CRGBColor.h"
#include "math/C3dVector.h"

struct COldRecord {
  const uint8_t* data = nullptr;
  size_t size = 0;

  // Every entry starts with its name, NUL-terminated in a field of this many bytes.
  static constexpr size_t kNameField = 136;

  explicit COldRecord(const std::vector<uint8_t>& bytes) : data(bytes.data()), size(bytes.size()) {}

  bool Reaches(size_t end) const { return size >= end; }
  uint32_t U32(size_t at) const { return flatbytes::U32(data + at); }
  int32_t I32(size_t at) const { return flatbytes::I32(data + at); }
  float F32(size_t at) const { return flatbytes::F32(data + at); }
  double F64(size_t at) const { return flatbytes::F64(data + at); }
  CRGBColor Color(size_t at) const { return CRGBColor(F32(at), F32(at + 4), F32(at + 8)); }
  C3dVector Vector(size_t at) const { return C3dVector(F64(at), F64(at + 8), F64(at + 16)); }
  uint32_t LeU32(size_t at) const {
    return uint32_t(data[at]) | (uint32_t(data[at + 1]) << 8) | (uint32_t(data[at + 2]) << 16) |
           (uint32_t(data[at + 3]) << 24);
  }
  int32_t LeI32(size_t at) const { return static_cast<int32_t>(LeU32(at)); }
  double LeF64(size_t at) const {
    const uint64_t bits = uint64_t(LeU32(at)) | (uint64_t(LeU32(at + 4)) << 32);
    double out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
  }
  // A NUL-terminated name in a field of `field` bytes; a name that fills the field is cut.
  void Name(size_t field, char* out, size_t outSize) const {
    size_t length = strnlen(reinterpret_cast<const char*>(data), field < size ? field : size);
    if (length >= outSize) length = outSize - 1;
    std::memcpy(out, data, length);
    out[length] = '\0';
  }
};
