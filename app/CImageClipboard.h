#pragma once
// Pictures on the clipboard as device-independent bitmaps: a 40-byte header (24 bits per pixel,
// rows bottom-up) and rows of 3 bytes per pixel padded to a multiple of 4 bytes. The window
// system's clipboard carries text only, so the bitmap stays in the process: the UI controller
// holds the program's clipboard.
#include <cstdint>
#include <memory>
#include <vector>

#include "materials/C3dCImage.h"
#include "quorl/CImage.h"

class CImageClipboard {
 public:
  static constexpr uint32_t kHeaderBytes = 40;

  CImageClipboard() = default;
  virtual ~CImageClipboard() = default;

  bool IsValid() const { return true; }
  // Puts the picture on the clipboard; false when it cannot be packed.
  bool CopyImage(const CImage& image);
  // Puts a bitmap the caller packed (a 32-bit one keeps its alpha); false when it is not one.
  bool CopyPreparedDib(std::vector<uint8_t> dib);
  // A new picture from the clipboard's bitmap; null when it holds none or it cannot be read.
  std::unique_ptr<CImage> PasteImage() const;
  // The same as a document picture (the picture textures' kind), with no use yet.
  std::unique_ptr<C3dCImage> PastePicture() const;
  void Clear() { dib_.clear(); }
  // The bitmap the clipboard holds, as packed (empty when none).
  const std::vector<uint8_t>& HeldBytes() const { return dib_; }
  bool HoldsImage() const { return !dib_.empty(); }

  static uint32_t RowBytes(int32_t width) { return uint32_t(((int64_t(width) * 24 + 31) / 32) * 4); }
  // The packed bitmap of a picture; empty when the picture is not valid.
  static std::vector<uint8_t> PackImageAsDib(const CImage& image);
  // The picture of a packed bitmap (24 or 32 bits, either row order), every length checked; null
  // when it is not one. A 32-bit bitmap keeps its top bytes as alpha when any is non-zero.
  static std::unique_ptr<CImage> UnpackDib(const uint8_t* bytes, size_t length);
  // The same into a picture of the caller's kind; false (picture untouched) when it is not one.
  static bool UnpackDibInto(const uint8_t* bytes, size_t length, CImage& out);
  // Turns the picture upside down in place.
  static void FlipImageRows(CImage& image);

 private:
  std::vector<uint8_t> dib_;
};
