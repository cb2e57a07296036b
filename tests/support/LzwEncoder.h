#pragma once
// An LZW encoder for picture strips (codes most significant bit first, 9 to 12 bits, the width
// growing one code early, a clear code first and whenever the table fills), to make test strips.
#include <cstdint>
#include <unordered_map>
#include <vector>

class LzwEncoder {
 public:
  // `clearEvery` > 0 also emits a clear code after that many codes, to test clears mid-strip.
  static std::vector<uint8_t> Encode(const std::vector<uint8_t>& in, int clearEvery = 0) {
    LzwEncoder e;
    e.Emit(256);
    if (in.empty()) {
      e.Emit(257);
      return e.Finish();
    }
    int32_t prefix = in[0];
    int codes = 0;
    for (size_t i = 1; i < in.size(); ++i) {
      uint32_t key = uint32_t(prefix) << 8 | in[i];
      auto found = e.table_.find(key);
      if (found != e.table_.end()) {
        prefix = found->second;
        continue;
      }
      e.Emit(prefix);
      ++codes;
      e.table_[key] = e.next_++;
      e.Widen();
      if (e.next_ == 4094 || (clearEvery > 0 && codes % clearEvery == 0)) {
        e.Emit(256);
        e.table_.clear();
        e.next_ = 258;
        e.width_ = 9;
      }
      prefix = in[i];
    }
    e.Emit(prefix);
    ++e.next_;  // the decoder's table grows once more before it reads the end code
    e.Widen();
    e.Emit(257);
    return e.Finish();
  }

 private:
  void Widen() {
    if (next_ > 2047)
      width_ = 12;
    else if (next_ > 1023)
      width_ = 11;
    else if (next_ > 511)
      width_ = 10;
  }
  void Emit(int32_t code) {
    acc_ = (acc_ << width_) | uint64_t(code);
    bits_ += width_;
    while (bits_ >= 8) {
      out_.push_back(uint8_t(acc_ >> (bits_ - 8)));
      bits_ -= 8;
    }
  }
  std::vector<uint8_t> Finish() {
    if (bits_ > 0) out_.push_back(uint8_t(acc_ << (8 - bits_)));
    return out_;
  }

  std::unordered_map<uint32_t, int32_t> table_;  // prefix code << 8 | next byte
  int32_t next_ = 258;
  int width_ = 9;
  uint64_t acc_ = 0;
  int bits_ = 0;
  std::vector<uint8_t> out_;
};
