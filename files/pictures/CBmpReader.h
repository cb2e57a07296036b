#pragma once
// Reads a Windows BMP held whole in memory: 1, 4, 8, 16, 24 and 32 bits per pixel, unpacked
// rows, run-length packed 8- and 4-bit rows, and 16- and 32-bit rows with colour masks; the
// information header is the classic one or a longer one of 52, 56, 108 or 124 bytes. Rows are
// stored from the bottom up; top-down files are refused. Every pixel read gets alpha 255.
#include <cstdint>
#include <memory>

#include "quorl/CImage.h"

class CBmpReader {
 public:
  static constexpr uint32_t kMaxSide = 64000;
  // The bytes at the start of a file that tell how much of it a picture can use.
  static constexpr uint64_t kHeadBytes = 34;

  // From the first kHeadBytes of a file of `fileSize` bytes: how many bytes from its start the
  // picture can use (never more than the file), so that the rest is never read. 102 for a head
  // that is no BMP's, -39 for one cut short, 104 for more pixels than a picture may have.
  static int32_t UsableLength(const uint8_t* head, uint64_t headSize, uint64_t fileSize, uint64_t& length);

  // The bytes must outlive the reader (not copied).
  CBmpReader(const uint8_t* data, uint64_t size) : data_(data), size_(data ? size : 0) {}
  virtual ~CBmpReader() = default;

  // Checks the headers and every position they give against the bytes: 0 or 2.
  virtual int32_t ParseHeader();
  // Fills `picture`, which is resized to the file's size, or a new picture when it holds none
  // (dropped again on failure): 0, 2 or 9.
  virtual int32_t Read(std::unique_ptr<CImage>& picture);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t BitsPerPixel() const { return bitsPerPixel_; }
  uint32_t Compression() const { return compression_; }
  uint32_t PaletteEntries() const { return paletteEntries_; }

 private:
  int32_t Fill(CImage& picture) const;
  void ConvertRow(const uint8_t* row, uint32_t* out) const;
  // Decodes the packed rows into `picture`, or only walks them when it is null.
  int32_t DecodeRunLengths(CImage* picture) const;
  uint32_t PaletteColour(uint32_t index) const;
  uint32_t MaskedColour(uint32_t word) const;

  const uint8_t* data_;
  uint64_t size_;
  bool parsed_ = false;
  uint64_t palettePosition_ = 0;
  uint64_t dataPosition_ = 0;
  uint64_t rowSize_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t bitsPerPixel_ = 0;
  uint32_t compression_ = 0;
  uint32_t paletteEntries_ = 0;
  uint32_t masks_[3] = {};
};
