#pragma once
// Row access to a two-dimensional buffer of fixed-size samples: the base address, the width and
// height in samples and the bytes from one row to the next. It never owns the bytes.
#include <cstddef>
#include <cstdint>

class CMemBlock;

struct QRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom are exclusive
  // The edges' difference taken in 64 bits and held to the 32-bit range: a turned-over rectangle
  // always answers a negative size and a huge one a huge size, whatever its edges.
  int32_t Width() const { return Span(left, right); }
  int32_t Height() const { return Span(top, bottom); }

 private:
  static int32_t Span(int32_t from, int32_t to) {
    const int64_t d = int64_t(to) - from;
    return d > INT32_MAX ? INT32_MAX : d < INT32_MIN ? INT32_MIN : int32_t(d);
  }
};

class CNavigator {
 public:
  CNavigator() = default;
  // A square grid of side x side samples in a block; `rect`, when given, narrows the view to that
  // part of the grid (clipped to it). An empty view results when the block is too small.
  CNavigator(CMemBlock* block, uint32_t sampleBytes, uint32_t side, const QRect* rect = nullptr,
             uint32_t flag = 0);
  // Any buffer: width x height samples, rowBytes apart.
  CNavigator(void* base, int32_t width, int32_t height, int32_t rowBytes, int32_t sampleBytes);

  bool IsValid() const { return base_ != nullptr && width_ > 0 && height_ > 0; }
  uint8_t* Base() const { return base_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t RowBytes() const { return rowBytes_; }
  int32_t SampleBytes() const { return sampleBytes_; }
  // Start of row y (0 = top); null outside the view.
  uint8_t* Row(int32_t y) const;
  template <typename T>
  T* RowAs(int32_t y) const {
    return reinterpret_cast<T*>(Row(y));
  }

 protected:
  uint8_t* base_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t rowBytes_ = 0;
  int32_t sampleBytes_ = 0;
};
