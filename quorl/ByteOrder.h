#pragma once
// Byte order in one place: whole-value swaps (ByteFlip_) and bounds-checked readers and writers of
// little- and big-endian fields at any offset of a byte buffer. Every record reader uses these, so
// a length that does not fit is caught here rather than in each format.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

inline uint16_t ByteFlip_(uint16_t v) { return uint16_t((v >> 8) | (v << 8)); }
inline int16_t ByteFlip_(int16_t v) { return int16_t(ByteFlip_(uint16_t(v))); }
inline uint32_t ByteFlip_(uint32_t v) { return __builtin_bswap32(v); }
inline int32_t ByteFlip_(int32_t v) { return int32_t(__builtin_bswap32(uint32_t(v))); }
inline uint64_t ByteFlip_(uint64_t v) { return __builtin_bswap64(v); }
inline float ByteFlip_(float v) {
  return std::bit_cast<float>(__builtin_bswap32(std::bit_cast<uint32_t>(v)));
}
inline double ByteFlip_(double v) {
  return std::bit_cast<double>(__builtin_bswap64(std::bit_cast<uint64_t>(v)));
}

// The framework's own name for the same swap.
template <typename T>
inline T QuorlByteFlip_(T v) {
  return ByteFlip_(v);
}

enum class Endian { Little, Big };

namespace byteorder {

// Raw unsigned value of `bytes` bytes (1..8) at p in the given order.
inline uint64_t LoadRaw(const uint8_t* p, size_t bytes, Endian e) {
  uint64_t v = 0;
  if (e == Endian::Big) {
    for (size_t i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  } else {
    for (size_t i = bytes; i-- > 0;) v = (v << 8) | p[i];
  }
  return v;
}

inline void StoreRaw(uint8_t* p, size_t bytes, uint64_t v, Endian e) {
  for (size_t i = 0; i < bytes; ++i) {
    size_t at = e == Endian::Big ? bytes - 1 - i : i;
    p[at] = uint8_t(v & 0xFF);
    v >>= 8;
  }
}

inline bool Fits(size_t length, size_t offset, size_t bytes) {
  return offset <= length && bytes <= length - offset;
}

// Reads a T (an integer of 1..8 bytes, float or double) at offset; false, out untouched, when the
// field does not lie wholly inside the buffer.
template <typename T>
inline bool Get(const uint8_t* buf, size_t length, size_t offset, Endian e, T& out) {
  if (!buf || !Fits(length, offset, sizeof(T))) return false;
  uint64_t raw = LoadRaw(buf + offset, sizeof(T), e);
  if constexpr (std::is_same_v<T, float>) {
    out = std::bit_cast<float>(uint32_t(raw));
  } else if constexpr (std::is_same_v<T, double>) {
    out = std::bit_cast<double>(raw);
  } else {
    out = T(raw);
  }
  return true;
}

template <typename T>
inline bool Put(uint8_t* buf, size_t length, size_t offset, Endian e, T value) {
  if (!buf || !Fits(length, offset, sizeof(T))) return false;
  uint64_t raw;
  if constexpr (std::is_same_v<T, float>) {
    raw = std::bit_cast<uint32_t>(value);
  } else if constexpr (std::is_same_v<T, double>) {
    raw = std::bit_cast<uint64_t>(value);
  } else {
    raw = uint64_t(value);
  }
  StoreRaw(buf + offset, sizeof(T), raw, e);
  return true;
}

}  // namespace byteorder

// A cursor over a byte buffer in one byte order. A read or write past the end yields 0 (writes
// nothing) and sets Failed(), so a record can be read field by field and checked once at the end.
class CByteReader {
 public:
  CByteReader(const uint8_t* bytes, size_t length, Endian e = Endian::Little)
      : bytes_(bytes), length_(length), endian_(e) {}

  template <typename T>
  T Read() {
    T v{};
    if (byteorder::Get(bytes_, length_, pos_, endian_, v)) {
      pos_ += sizeof(T);
    } else {
      failed_ = true;
    }
    return v;
  }
  uint8_t U8() { return Read<uint8_t>(); }
  uint16_t U16() { return Read<uint16_t>(); }
  uint32_t U32() { return Read<uint32_t>(); }
  int32_t I32() { return Read<int32_t>(); }
  float F32() { return Read<float>(); }
  double F64() { return Read<double>(); }
  // Copies n raw bytes; false (and Failed) when they are not all there.
  bool Bytes(void* out, size_t n) {
    if (!byteorder::Fits(length_, pos_, n) || (n && !bytes_)) {
      failed_ = true;
      return false;
    }
    if (n) std::memcpy(out, bytes_ + pos_, n);
    pos_ += n;
    return true;
  }
  bool Skip(size_t n) {
    if (!byteorder::Fits(length_, pos_, n)) {
      failed_ = true;
      return false;
    }
    pos_ += n;
    return true;
  }
  bool Seek(size_t offset) {
    if (offset > length_) {
      failed_ = true;
      return false;
    }
    pos_ = offset;
    return true;
  }
  void SetEndian(Endian e) { endian_ = e; }
  size_t Position() const { return pos_; }
  size_t Remaining() const { return length_ - pos_; }
  bool Failed() const { return failed_; }

 private:
  const uint8_t* bytes_;
  size_t length_;
  size_t pos_ = 0;
  Endian endian_;
  bool failed_ = false;
};

class CByteWriter {
 public:
  CByteWriter(uint8_t* bytes, size_t length, Endian e = Endian::Little)
      : bytes_(bytes), length_(length), endian_(e) {}

  template <typename T>
  void Write(T v) {
    if (byteorder::Put(bytes_, length_, pos_, endian_, v)) {
      pos_ += sizeof(T);
    } else {
      failed_ = true;
    }
  }
  void U8(uint8_t v) { Write(v); }
  void U16(uint16_t v) { Write(v); }
  void U32(uint32_t v) { Write(v); }
  void I32(int32_t v) { Write(v); }
  void F32(float v) { Write(v); }
  void F64(double v) { Write(v); }
  void Bytes(const void* in, size_t n) {
    if (!byteorder::Fits(length_, pos_, n) || (n && !bytes_)) {
      failed_ = true;
      return;
    }
    if (n) std::memcpy(bytes_ + pos_, in, n);
    pos_ += n;
  }
  // Writes n zero bytes (reserved fields).
  void Zeros(size_t n) {
    if (!byteorder::Fits(length_, pos_, n) || (n && !bytes_)) {
      failed_ = true;
      return;
    }
    if (n) std::memset(bytes_ + pos_, 0, n);
    pos_ += n;
  }
  size_t Position() const { return pos_; }
  bool Failed() const { return failed_; }

 private:
  uint8_t* bytes_;
  size_t length_;
  size_t pos_ = 0;
  Endian endian_;
  bool failed_ = false;
};
