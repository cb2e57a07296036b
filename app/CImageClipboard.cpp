/*
 * Converts pictures to and from packed bitmaps and keeps one such bitmap as the clipboard's
 * content. Copying replaces the held bytes only after packing or checking has succeeded, so a
 * failed copy keeps the earlier content. Both paste methods decode the held bytes anew through
 * UnpackDibInto, so each result is a separate picture.
 */
#include "app/CImageClipboard.h"

#include <cstring>

namespace {
// Written byte by byte, lowest first, so neither the machine's byte order nor the alignment of `p`
// matters.
void Put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
}  // namespace

std::vector<uint8_t> CImageClipboard::PackImageAsDib(const CImage& image) {
  if (!image.IsValid()) return {};
  const uint32_t rowBytes = RowBytes(image.Width());
  // The zero fill also supplies the header fields not set below and the row padding: a width of 5
  // needs 15 bytes and takes 16.
  std::vector<uint8_t> out(kHeaderBytes + size_t(rowBytes) * size_t(image.Height()), 0);
  Put32(&out[0], kHeaderBytes);
  Put32(&out[4], uint32_t(image.Width()));
  Put32(&out[8], uint32_t(image.Height()));  // positive: rows bottom-up
  out[12] = 1;                               // planes
  out[14] = 24;                              // bits per pixel
  for (int32_t y = 0; y < image.Height(); ++y) {
    uint8_t* row = &out[kHeaderBytes + size_t(rowBytes) * size_t(image.Height() - 1 - y)];
    for (int32_t x = 0; x < image.Width(); ++x) {
      const uint32_t p = image.Pixel(x, y);  // blue, green, red in memory order
      row[3 * x] = uint8_t(p), row[3 * x + 1] = uint8_t(p >> 8), row[3 * x + 2] = uint8_t(p >> 16);
    }
  }
  return out;
}

std::unique_ptr<CImage> CImageClipboard::UnpackDib(const uint8_t* bytes, size_t length) {
  auto image = std::make_unique<CImage>();
  return UnpackDibInto(bytes, length, *image) ? std::move(image) : nullptr;
}

// Reads a header of 40 bytes or more, with the pixels starting at its stated size. The header and
// length checks all come before the picture is first changed.
bool CImageClipboard::UnpackDibInto(const uint8_t* bytes, size_t length, CImage& image) {
  if (!bytes || length < kHeaderBytes) return false;
  const uint32_t headerSize = Get32(bytes);
  const int32_t width = int32_t(Get32(bytes + 4));
  const int32_t rawHeight = int32_t(Get32(bytes + 8));
  const uint16_t bits = Get16(bytes + 14);
  const uint32_t compression = Get32(bytes + 16);
  if (headerSize < kHeaderBytes || headerSize > length || width <= 0 || rawHeight == 0 ||
      rawHeight == INT32_MIN || compression != 0 || (bits != 24 && bits != 32) || width > 65536)
    return false;
  // Negating is possible for every height that gets here, because INT32_MIN, which has no positive
  // counterpart, was refused above.
  const int32_t height = rawHeight < 0 ? -rawHeight : rawHeight;
  if (height > 65536) return false;
  const uint64_t rowBytes = ((uint64_t(width) * bits + 31) / 32) * 4;
  // Dividing avoids a product of file values: with 100 bytes left and rows of 16, six rows fit and
  // a height of 7 is refused. The width is at least 1, so the divisor is not zero.
  if ((length - headerSize) / rowBytes < uint64_t(height)) return false;
  if (image.Create(width, height) != 0 || !image.IsValid()) return false;
  const size_t step = bits / 8;
  // Bitmaps that leave the fourth byte zero are opaque; any non-zero one means it is alpha.
  bool alpha = false;
  // The whole bitmap is searched before any pixel is converted, since a single non-zero byte
  // decides for all of them.
  for (int32_t y = 0; y < height && bits == 32 && !alpha; ++y) {
    const uint8_t* row = bytes + headerSize + size_t(rowBytes) * size_t(y);
    for (int32_t x = 0; x < width && !alpha; ++x) alpha = row[4 * size_t(x) + 3] != 0;
  }
  for (int32_t y = 0; y < height; ++y) {
    // A positive height means bottom-up rows: with 4 rows, y 0 reads stored row 3. A negative
    // height reads them in order.
    const int32_t stored = rawHeight > 0 ? height - 1 - y : y;
    const uint8_t* row = bytes + headerSize + size_t(rowBytes) * size_t(stored);
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* p = row + step * size_t(x);
      const uint32_t top = alpha ? uint32_t(p[3]) << 24 : 0xFF000000u;
      image.SetPixel(x, y, top | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0]);
    }
  }
  return true;
}

void CImageClipboard::FlipImageRows(CImage& image) {
  if (!image.IsValid()) return;
  const size_t rowWords = size_t(image.Width());
  std::vector<uint32_t> temporary(rowWords);
  uint32_t* pixels = image.Pixels();
  // The two indexes meet in the middle, so an odd middle row stays where it is: 5 rows swap 0 with
  // 4 and 1 with 3.
  for (int32_t top = 0, bottom = image.Height() - 1; top < bottom; ++top, --bottom) {
    uint32_t* a = pixels + size_t(top) * rowWords;
    uint32_t* b = pixels + size_t(bottom) * rowWords;
    std::memcpy(temporary.data(), a, rowWords * 4);
    std::memcpy(a, b, rowWords * 4);
    std::memcpy(b, temporary.data(), rowWords * 4);
  }
}

bool CImageClipboard::CopyImage(const CImage& image) {
  std::vector<uint8_t> dib = PackImageAsDib(image);
  if (dib.empty()) return false;
  dib_ = std::move(dib);
  return true;
}

bool CImageClipboard::CopyPreparedDib(std::vector<uint8_t> dib) {
  CImage check;
  // The decoded picture serves only as a test; the caller's bytes are kept exactly as given.
  if (!UnpackDibInto(dib.data(), dib.size(), check)) return false;
  dib_ = std::move(dib);
  return true;
}

// An empty clipboard has length 0, fails the header length test and gives null.
std::unique_ptr<CImage> CImageClipboard::PasteImage() const { return UnpackDib(dib_.data(), dib_.size()); }

std::unique_ptr<C3dCImage> CImageClipboard::PastePicture() const {
  auto picture = std::make_unique<C3dCImage>();
  return UnpackDibInto(dib_.data(), dib_.size(), *picture) ? std::move(picture) : nullptr;
}
