#pragma once
// Writes a one-page PDF: the page in printer pixels at a nominal resolution, and picture strips
// (uncompressed RGB image objects) drawn into rectangles of that page. Strips are written as
// they come, so a large picture never has to be held twice.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "quorl/QGeometry.h"

class CPdfWriter {
 public:
  CPdfWriter() = default;
  ~CPdfWriter();  // a document not finished is abandoned (the file is closed as it is)
  CPdfWriter(const CPdfWriter&) = delete;
  CPdfWriter& operator=(const CPdfWriter&) = delete;

  // Starts the document on an open file descriptor, which the writer owns from now on (closed
  // also on failure). Page size in pixels of `dpi` dots per inch: 0, 16 for a size or
  // resolution that is not positive, -34 when the disk is full, -36 when the file cannot be
  // written otherwise.
  int32_t Begin(int fd, int32_t pageWidth, int32_t pageHeight, int32_t dpi);
  // One strip of `rows` rows of `width` picture words (blue in the low byte, alpha ignored),
  // `stride` words from row to row, drawn into `place` (page pixels, top-left origin). An empty
  // place writes the strip without drawing it. 0; 15 outside a document; 16 for a strip without
  // pixels; -34 when the disk is full; -36 when the file cannot be written.
  int32_t AddStrip(const uint32_t* pixels, int32_t width, int32_t rows, int32_t stride, const QRect& place);
  // Writes the page and the file's tables and closes the file: 0; 15 outside a document; -34
  // when the disk is full; -36.
  int32_t Finish();
  // Closes the file as it is, without the page.
  void Abandon();
  bool Open() const { return file_ != nullptr; }
  int32_t Strips() const { return int32_t(strips_.size()); }

 private:
  struct Strip {
    int32_t object;
    QRect place;
  };
  int32_t StartObject();
  bool Put(const std::string& text);
  bool Put(const void* bytes, size_t count);
  int32_t Fail();

  std::FILE* file_ = nullptr;
  uint64_t written_ = 0;
  std::vector<uint64_t> offsets_;  // of objects 1, 2, ...
  std::vector<Strip> strips_;
  std::vector<uint8_t> row_;
  int32_t pageWidth_ = 0, pageHeight_ = 0;
  double unit_ = 0;  // points per page pixel
};
