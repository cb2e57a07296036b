#pragma once
// The base of the picture readers that go through the format table: the picture's bytes, read
// from a file opened for reading or from a block in memory (for tests and fuzzing), the size and
// resolution found in the header, and the band-by-band reading state. Subclasses read the
// header, skip rows and deliver rows as 32-bit pixels (blue, green, red, alpha in memory).
#include <cstdint>
#include <memory>

#include "quorl/CFile.h"
#include "quorl/CFileSp.h"
#include "quorl/QuorlTypes.h"

class CRasterFile {
 public:
  // Opens the file for reading; IsOpen tells whether that worked.
  CRasterFile(const CFileSp& spec, int32_t rowsPerRead);
  // Reads `size` bytes at `data`, which must outlive the reader (not copied).
  CRasterFile(const uint8_t* data, uint64_t size, int32_t rowsPerRead);
  virtual ~CRasterFile();
  CRasterFile(const CRasterFile&) = delete;
  CRasterFile& operator=(const CRasterFile&) = delete;

  // Reads `length` bytes at `position`: -39 (cut short) when the position lies past the bytes or
  // fewer than `length` are there (count tells how many were read), -36 for a negative position
  // or a file not open, a read error as it came, else 0.
  virtual int32_t ReadAt(int64_t position, void* buffer, int64_t length, int64_t& count);
  // As ReadAt; a read that continues where the last one ended skips the move.
  virtual int32_t ReadNext(int64_t position, void* buffer, int64_t length, int64_t& count);

  virtual bool IsValid() const { return valid_; }
  virtual bool IsHeaderRead() const { return headerRead_; }
  virtual int32_t RowsPerRead() const { return rowsPerRead_; }
  virtual FourCC FormatCode() const { return formatCode_; }
  virtual int32_t CurrentRow() const { return currentRow_; }
  virtual int32_t Width() const { return width_; }
  virtual int32_t Height() const { return height_; }
  virtual float ResolutionX() const { return resolutionX_; }
  virtual float ResolutionY() const { return resolutionY_; }
  virtual float BitsPerPixel() const { return bitsPerPixel_; }

  virtual int32_t ReadHeader() = 0;
  virtual int32_t SkipRows(int32_t n) = 0;
  // Fills at most rows-per-read rows at `pixels`, `rowStride` bytes apart.
  virtual int32_t ReadRows(uint32_t* pixels, int32_t rowStride) = 0;

  bool IsOpen() const { return inMemory_ || (file_ && file_->IsOpen()); }
  // The number of bytes there are to read (0 when nothing is open).
  uint64_t Size() const { return size_; }

 protected:
  // A subclass's constructor: once the bytes are open, the reader is valid for its format.
  void MarkRecognised(FourCC code) {
    if (!IsOpen()) return;
    formatCode_ = code;
    valid_ = true;
  }

  bool valid_ = false;
  int32_t rowsPerRead_ = 0;
  FourCC formatCode_ = MakeFourCC("????");
  int32_t width_ = 0;
  int32_t height_ = 0;
  float resolutionX_ = 0.0f;
  float resolutionY_ = 0.0f;
  float bitsPerPixel_ = 0.0f;
  int32_t currentRow_ = 0;
  int64_t readCursor_ = -1;
  bool headerRead_ = false;
  bool allRowsDelivered_ = false;

 private:
  std::unique_ptr<CFile> file_;
  const uint8_t* memory_ = nullptr;
  bool inMemory_ = false;
  uint64_t size_ = 0;
  int64_t filePosition_ = -1;
};
