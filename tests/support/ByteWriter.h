#pragma once
// Builds test files byte by byte, in either byte order.
#include <cstdint>
#include <string>
#include <vector>

class ByteWriter {
 public:
  explicit ByteWriter(bool bigEndian = false) : big_(bigEndian) {}

  ByteWriter& U8(uint32_t v) {
    bytes_.push_back(uint8_t(v));
    return *this;
  }
  ByteWriter& U16(uint32_t v) { return Put(v, 2); }
  ByteWriter& U32(uint32_t v) { return Put(v, 4); }
  ByteWriter& Text(const std::string& s) {
    for (char c : s) bytes_.push_back(uint8_t(c));
    return *this;
  }
  ByteWriter& Bytes(const std::vector<uint8_t>& b) {
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    return *this;
  }
  ByteWriter& Zeros(size_t n) {
    bytes_.insert(bytes_.end(), n, 0);
    return *this;
  }
  // Overwrites a value written earlier (sizes and offsets known only later).
  void PatchU32(size_t at, uint32_t v) { Store(at, v, 4); }
  void PatchU16(size_t at, uint32_t v) { Store(at, v, 2); }

  size_t Size() const { return bytes_.size(); }
  const std::vector<uint8_t>& Data() const { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  ByteWriter& Put(uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes_.push_back(uint8_t(v >> (8 * (big_ ? n - 1 - i : i))));
    return *this;
  }
  void Store(size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes_[at + size_t(big_ ? n - 1 - i : i)] = uint8_t(v >> (8 * i));
  }

  bool big_;
  std::vector<uint8_t> bytes_;
};

// PackBits as the layered-image and pixel-map formats use it: runs of 3 or more equal bytes
// become a repeat, the rest literals of at most 128 bytes.
inline std::vector<uint8_t> PackBitsEncode(const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < in.size()) {
    size_t run = 1;
    while (i + run < in.size() && run < 128 && in[i + run] == in[i]) ++run;
    if (run >= 3) {
      out.push_back(uint8_t(int8_t(1 - int(run))));
      out.push_back(in[i]);
      i += run;
      continue;
    }
    size_t start = i, n = 0;
    while (i < in.size() && n < 128) {
      if (i + 2 < in.size() && in[i] == in[i + 1] && in[i] == in[i + 2]) break;
      ++i;
      ++n;
    }
    out.push_back(uint8_t(n - 1));
    out.insert(out.end(), in.begin() + long(start), in.begin() + long(start + n));
  }
  return out;
}
