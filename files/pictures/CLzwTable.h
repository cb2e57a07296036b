#pragma once
// The string table of the LZW decoder: codes 0-255 are the single bytes, 256 and 257 the clear
// and end codes, and every later code the string of an earlier one followed by one byte. Strings
// are kept whole in one store, so writing a code's string is one copy.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CLzwTable {
 public:
  static constexpr int32_t kMaxCodes = 4096;
  static constexpr int32_t kFirstFreeCode = 258;

  CLzwTable();
  virtual ~CLzwTable() = default;

  virtual bool IsReady() const { return ready_; }
  virtual int32_t NextCode() const { return nextCode_; }
  virtual void Reset();
  virtual bool IsKnown(int32_t code) const { return code >= 0 && code < nextCode_; }
  // Copies at most `capacity` bytes of the code's string to `destination`; its whole length.
  virtual size_t CopyString(int32_t code, uint8_t* destination, size_t capacity) const;
  // A new code: the string of `previous` followed by the first byte of the string of `code`.
  // Nothing is added once the table holds 4096 codes; the table stops being ready when its store
  // cannot grow.
  virtual void AddString(int32_t previous, int32_t code);
  virtual const uint8_t* StringPointer(int32_t code) const { return store_.data() + start_[code]; }
  virtual uint32_t StringStart(int32_t code) const { return start_[code]; }
  uint16_t StringLength(int32_t code) const { return length_[code]; }

 private:
  bool ready_ = false;
  int32_t nextCode_ = kFirstFreeCode;
  uint32_t used_ = kFirstFreeCode;
  // Grows as strings are added (most strips need far less than the longest possible strings),
  // and keeps its size across resets.
  std::vector<uint8_t> store_;
  std::unique_ptr<uint16_t[]> length_;
  std::unique_ptr<uint32_t[]> start_;
};
