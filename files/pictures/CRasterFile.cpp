/*
 * Gives the picture readers one way to fetch bytes, from a file or from memory. The constructors
 * settle the source and its size, and ReadAt clamps each request to that size, so a short read
 * comes back as kResultEndOfFile with the bytes that were there.
 */
#include "files/pictures/CRasterFile.h"

#include <cstring>

#include "files/pictures/PictureLimits.h"

CRasterFile::CRasterFile(const CFileSp& spec, int32_t rowsPerRead) : rowsPerRead_(rowsPerRead) {
  file_.reset(new CFile(spec));
  if (!file_) return;
  int64_t size = 0;
  if (file_->Open(CFile::kPermRead) != kResultOK || file_->GetFSize(size) != kResultOK || size < 0) {
    file_->Close();
    return;
  }
  size_ = uint64_t(size);
}

// A null pointer with a size of 0 is an open, empty block; with any other size nothing is open.
CRasterFile::CRasterFile(const uint8_t* data, uint64_t size, int32_t rowsPerRead)
    : rowsPerRead_(rowsPerRead),
      memory_(data),
      inMemory_(data != nullptr || size == 0),
      size_(data ? size : 0) {}

CRasterFile::~CRasterFile() {
  if (file_) file_->Close();
}

int32_t CRasterFile::ReadAt(int64_t position, void* buffer, int64_t length, int64_t& count) {
  count = 0;
  if (!IsOpen() || position < 0 || length < 0) return kResultIOError;
  if (length == 0) return kResultOK;
  uint64_t available = uint64_t(position) < size_ ? size_ - uint64_t(position) : 0;
  int64_t wanted = uint64_t(length) <= available ? length : int64_t(available);
  if (inMemory_) {
    if (wanted) std::memcpy(buffer, memory_ + position, size_t(wanted));
    count = wanted;
  } else if (wanted) {
    // The position after the last read is remembered, so reads that follow on need no seek; -1
    // after a failed seek forces the next one.
    if (filePosition_ != position && file_->SetFilePos(position) != kResultOK) {
      filePosition_ = -1;
      return kResultIOError;
    }
    count = wanted;
    int32_t err = file_->Read(buffer, count);
    filePosition_ = position + count;
    if (err && err != kResultEndOfFile) return err;
  }
  // Fewer bytes than the format's fields say: the file is cut short.
  return count < length ? kResultEndOfFile : kResultOK;
}

int32_t CRasterFile::ReadNext(int64_t position, void* buffer, int64_t length, int64_t& count) {
  int32_t err = ReadAt(position, buffer, length, count);
  readCursor_ = err == kResultOK ? position + length : -1;
  return err;
}
