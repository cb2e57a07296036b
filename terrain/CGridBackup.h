#pragma once
// A copy of a terrain grid's samples taken before a long operation that the user may cancel, put
// back when the operation is cancelled, so that a cancelled operation leaves the grid as it was.
#include <cstddef>
#include <cstdint>
#include <memory>

class CGridBackup {
 public:
  // Copies the first count samples; false when the copy cannot be had.
  bool Take(const uint16_t* samples, size_t count);
  // Writes the copy back over the samples it was taken from.
  void Restore(uint16_t* samples) const;

 private:
  std::unique_ptr<uint16_t[]> copy_;
  size_t count_ = 0;
};
