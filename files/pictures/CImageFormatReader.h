#pragma once
// Reads a picture through the format table: the format is chosen from the file's extension (or
// given, for bytes in memory), the table's factory makes the reader object, and Read fills a
// picture band by band, rows-per-read rows at a time.
#include <cstdint>
#include <memory>

#include "files/pictures/CRasterFile.h"
#include "quorl/CFileSp.h"
#include "quorl/CImage.h"
#include "quorl/QuorlTypes.h"

class CImageFormatReader {
 public:
  explicit CImageFormatReader(int32_t rowsPerRead = 32) : rowsPerRead_(rowsPerRead) {}
  virtual ~CImageFormatReader() = default;
  CImageFormatReader(const CImageFormatReader&) = delete;
  CImageFormatReader& operator=(const CImageFormatReader&) = delete;

  bool IsReady() const { return ready_; }
  bool IsOpened() const { return opened_; }
  int32_t RowsPerRead() const { return rowsPerRead_; }
  int32_t FactoryArgument() const { return factoryArgument_; }
  int32_t Width() const { return file_ ? file_->Width() : 0; }
  int32_t Height() const { return file_ ? file_->Height() : 0; }
  float ResolutionX() const { return file_ ? file_->ResolutionX() : 0.0f; }
  float ResolutionY() const { return file_ ? file_->ResolutionY() : 0.0f; }
  float BitsPerPixel() const { return file_ ? file_->BitsPerPixel() : 0.0f; }
  FourCC FormatCode() const { return formatCode_; }
  void SetFormatCode(FourCC code) { formatCode_ = code; }
  // Takes ownership of `file` (null drops the current one).
  void SetFile(std::unique_ptr<CRasterFile> file) { file_ = std::move(file); }
  CRasterFile* File() const { return file_.get(); }

  // -43 for a missing file, -1302 for a pipe, device or folder; the format table's and the
  // header's errors as they come; else 0.
  int32_t Open(const CFileSp& spec);
  // The same over `size` bytes at `data` (kept, not copied) in the format `code`.
  int32_t OpenMemory(FourCC code, const uint8_t* data, uint64_t size);
  // Fills `picture` (resized) or, when it holds none, a new one; the reader object's error as it
  // came, 9 for memory, 15 when not opened. A picture made here is dropped on failure; a given one
  // keeps its new size.
  int32_t Read(std::unique_ptr<CImage>& picture);
  // The format code for the path's extension.
  FourCC IdentifyFormat(const CFileSp& spec) const;

 private:
  int32_t FinishOpen(int32_t err);

  bool ready_ = true;
  bool opened_ = false;
  std::unique_ptr<CRasterFile> file_;
  FourCC formatCode_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t rowsPerRead_ = 32;
  int32_t factoryArgument_ = 0;
};
