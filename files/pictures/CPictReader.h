#pragma once
// Finds the first pixel map of a version-2 QuickDraw picture held in memory and decodes it into a
// 32-bit picture: direct 32-bit pixel maps of three or four components and 8-bit indexed ones
// with their colour table, both with run-length packed rows. Every number is big-endian, and
// every field is checked against the data's length before it is used.
#include <cstdint>
#include <memory>

#include "quorl/CImage.h"

// Unpacks one packed row: its length (1 byte, or 2 when not `oneByteLengths`) and PackBits data.
// 2 when the length passes `capacity` or the `available` bytes, or when fewer than `rowLength`
// bytes come out; never writes past `capacity` bytes. `consumed` is the bytes used, length
// field included.
int32_t UnpackPictRow(const uint8_t* source, uint64_t available, uint8_t* buffer, size_t capacity,
                      size_t rowLength, bool oneByteLengths, uint64_t& consumed);

class CPictReader {
 public:
  enum EKind : int32_t { kNone = 0, kIndexed = 1, kDirect = 2 };

  // The bytes must outlive the reader (not copied).
  CPictReader(const uint8_t* data, uint64_t length);
  virtual ~CPictReader() = default;

  // 4 when not ready, 5 or 6 for a picture other than version 2, 2 for anything that does not
  // fit the data or that the walk cannot follow; 0 with the pixel map's size.
  int32_t Parse(int32_t& width, int32_t& height);
  // Decodes the pixel map found by Parse into the picture set beforehand (which must be width x
  // height, else 16) or into a new one. 2 for a pixel map it does not handle, 3 for memory.
  int32_t Read(bool ownsPicture);

  // A picture of the caller's; it stays the caller's.
  void SetPicture(CImage* picture) { picture_ = picture; }
  CImage* Picture() const { return picture_; }
  // Hands over a picture made by Read.
  std::unique_ptr<CImage> TakePicture();
  int32_t Kind() const { return kind_; }
  bool IsFilled() const { return filled_; }
  bool OwnsPicture() const { return owns_; }

 private:
  uint32_t Be(uint64_t at, int bytes) const;
  int32_t ReadRows(uint64_t rowsAt, size_t rowLength, int32_t components);

  const uint8_t* data_;
  uint64_t length_;
  int32_t kind_ = kNone;
  uint64_t pixelMap_ = 0;  // the pixel map's row bytes field
  uint64_t colourTable_ = 0;
  uint32_t colourCount_ = 0;
  uint64_t rowsAt_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  uint32_t rowBytes_ = 0;
  bool ready_ = true;
  bool parsed_ = false;
  bool filled_ = false;
  bool owns_ = true;
  CImage* picture_ = nullptr;
  std::unique_ptr<CImage> made_;
};
