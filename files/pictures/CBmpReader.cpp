/*
 * Turns the bytes of a BMP into 32-bit pixels in two stages: ParseHeader checks the header fields
 * and the positions they give and keeps them in members, then Read sizes the picture and Fill
 * converts or unpacks the rows. Read parses by itself when no parse has succeeded yet. The row
 * converters do no bounds checks of their own and depend on what ParseHeader has checked.
 * UsableLength needs no reader object: it works on the head alone and only limits how much of the
 * file is worth loading.
 */
#include "files/pictures/CBmpReader.h"

#include <algorithm>
#include <bit>
#include <new>

#include "files/pictures/PictureLimits.h"
#include "quorl/ByteOrder.h"
#include "quorl/CImNavigator.h"

namespace {

constexpr uint64_t kFileHeaderBytes = 14;
constexpr uint32_t kClassicInfoHeaderBytes = 40;
// Longer information headers begin with the classic one and carry the colour masks right after
// it, where a classic header with masks keeps them too.
constexpr uint32_t kLongerInfoHeaderBytes[] = {52, 56, 108, 124};
// 14 + 40 = 54, counted from the start of the file, whatever the length of the information header.
constexpr uint64_t kMasksPosition = kFileHeaderBytes + kClassicInfoHeaderBytes;
constexpr uint32_t kUnpacked = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;
constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t Le32(const uint8_t* p) { return uint32_t(byteorder::LoadRaw(p, 4, Endian::Little)); }
uint16_t Le16(const uint8_t* p) { return uint16_t(byteorder::LoadRaw(p, 2, Endian::Little)); }

// A masked field scaled to 0..255.
uint32_t Channel(uint32_t word, uint32_t mask) {
  // An absent mask gives 0; without this exit the division below would be by zero.
  if (!mask) return 0;
  int shift = std::countr_zero(mask);
  // With mask 0xF800 the shift is 11 and the top value 31, so a field of 16 becomes 16 * 255 / 31
  // = 131. The product needs 64 bits because a wide mask would overflow 32.
  uint64_t field = (word & mask) >> shift;
  uint64_t top = uint64_t(mask) >> shift;
  return uint32_t(field * 255 / top);
}

bool KnownInfoHeader(uint32_t bytes) {
  if (bytes != 0 && bytes <= kClassicInfoHeaderBytes) return true;
  for (uint32_t longer : kLongerInfoHeaderBytes)
    if (bytes == longer) return true;
  return false;
}

}  // namespace

int32_t CBmpReader::UsableLength(const uint8_t* head, uint64_t headSize, uint64_t fileSize,
                                 uint64_t& length) {
  // The signature is tested before the length, so a short file that starts with other bytes is
  // reported as no picture and not as cut short.
  if (!head || headSize < 2 || head[0] != 'B' || head[1] != 'M') return kResultNotAPicture;
  if (headSize < kHeadBytes) return kResultEndOfFile;
  const uint64_t dataPosition = Le32(head + 10);
  const uint32_t headerSize = Le32(head + 14);
  // Read as unsigned: a height of -100, as in a top-down file, becomes 4294967196 and fails the
  // side limit below.
  const uint64_t width = Le32(head + 18), height = Le32(head + 22);
  const uint64_t bitsPerPixel = Le16(head + 28);
  const uint32_t compression = headerSize >= 20 ? Le32(head + 30) : kUnpacked;
  if (width > kMaxSide || height > kMaxSide || bitsPerPixel > 32) return kResultBadFormat;
  if (!pictures::PixelsWithinBudget(int64_t(width), int64_t(height))) return kResultTooLarge;
  // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
  // 16 bytes.
  uint64_t data = height * (((width * bitsPerPixel + 31) / 32) * 4);
  // A packed stream at its longest: every pixel a run of one, an end code per row and one more.
  if (compression == kRle8 || compression == kRle4) data = 2 * (width + 1) * height + 2;
  length = std::min(fileSize, dataPosition + data);
  return kResultOK;
}

int32_t CBmpReader::ParseHeader() {
  // Cleared first, because a parse that fails halfway leaves some members already changed; Read
  // then parses again and does not use them.
  parsed_ = false;
  // The fields read lie in the first 34 bytes.
  if (size_ < 2 || data_[0] != 'B' || data_[1] != 'M') return kResultNotAPicture;
  if (size_ < kHeadBytes) return kResultEndOfFile;
  dataPosition_ = Le32(data_ + 10);
  uint32_t headerSize = Le32(data_ + 14);
  uint32_t width = Le32(data_ + 18), height = Le32(data_ + 22);
  if (width == 0 || width > kMaxSide || height == 0 || height > kMaxSide) return kResultBadFormat;
  if (!KnownInfoHeader(headerSize)) return kResultBadFormat;
  palettePosition_ = kFileHeaderBytes + headerSize;
  // Also keeps the subtraction in the palette count below from wrapping around.
  if (dataPosition_ < palettePosition_ || dataPosition_ > size_) return kResultBadFormat;
  bitsPerPixel_ = Le16(data_ + 28);
  // The field ends at byte 34, which is 14 + 20, so a header shorter than 20 bytes does not hold
  // it.
  compression_ = headerSize >= 20 ? Le32(data_ + 30) : kUnpacked;
  switch (bitsPerPixel_) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return kResultBadFormat;
  }
  if (!pictures::PixelsWithinBudget(width, height)) return kResultTooLarge;
  width_ = int32_t(width);
  height_ = int32_t(height);
  rowSize_ = ((uint64_t(width) * uint64_t(bitsPerPixel_) + 31) / 32) * 4;

  // Each packing goes with one depth only. Fill and ConvertRow later choose by the compression
  // alone, so a wrong pair must be refused here.
  bool rle = (compression_ == kRle8 && bitsPerPixel_ == 8) || (compression_ == kRle4 && bitsPerPixel_ == 4);
  bool masked = compression_ == kBitFields && (bitsPerPixel_ == 16 || bitsPerPixel_ == 32);
  if (compression_ != kUnpacked && !rle && !masked) return kResultBadFormat;
  if (masked) {
    // The three masks follow the classic header, after it or inside a longer one.
    if (!pictures::RangeFits(kMasksPosition, 12, dataPosition_)) return kResultBadFormat;
    for (int i = 0; i < 3; ++i) masks_[i] = Le32(data_ + kMasksPosition + 4 * i);
  }
  // ConvertRow reads whole rows unchecked, so all of them must lie inside the bytes.
  if (!rle && !pictures::RangeFits(dataPosition_, uint64_t(height) * rowSize_, size_))
    return kResultBadFormat;
  // A packed stream must reach its end code inside the file; walked once without a picture, so
  // that a broken one is refused before a picture is made.
  if (rle && DecodeRunLengths(nullptr) != kResultOK) return kResultBadFormat;
  // The palette ends where the pixel data starts and may be shorter than the depth allows: with 8
  // bits, a 40-byte header and data at 94 it has (94 - 54) / 4 = 10 entries.
  paletteEntries_ = 0;
  if (bitsPerPixel_ <= 8)
    paletteEntries_ =
        uint32_t(std::min<uint64_t>(uint64_t(1) << bitsPerPixel_, (dataPosition_ - palettePosition_) / 4));
  parsed_ = true;
  return kResultOK;
}

uint32_t CBmpReader::PaletteColour(uint32_t index) const {
  // A pixel may name an entry that the palette lacks; it becomes opaque black.
  if (index >= paletteEntries_) return kOpaque;
  // An entry is stored as blue, green, red and a fourth byte that is ignored.
  const uint8_t* e = data_ + palettePosition_ + 4 * uint64_t(index);
  return kOpaque | (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
}

uint32_t CBmpReader::MaskedColour(uint32_t word) const {
  return kOpaque | (Channel(word, masks_[0]) << 16) | (Channel(word, masks_[1]) << 8) |
         Channel(word, masks_[2]);
}

void CBmpReader::ConvertRow(const uint8_t* row, uint32_t* out) const {
  // One loop per depth: the depth is fixed for the whole picture.
  bool masked = compression_ == kBitFields;
  switch (bitsPerPixel_) {
    case 1:
      // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
      for (int32_t x = 0; x < width_; ++x) out[x] = PaletteColour((row[x / 8] >> (7 - x % 8)) & 1);
      break;
    case 4:
      for (int32_t x = 0; x < width_; ++x)
        out[x] = PaletteColour(x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4);
      break;
    case 8:
      for (int32_t x = 0; x < width_; ++x) out[x] = PaletteColour(row[x]);
      break;
    case 16:
      for (int32_t x = 0; x < width_; ++x) {
        // Without masks the word holds five bits each of red, green and blue, and the top bit is
        // ignored. Multiplying by 8 makes the brightest value 248, whereas a masked field reaches
        // 255.
        uint32_t w = Le16(row + 2 * x);
        out[x] = masked ? MaskedColour(w)
                        : kOpaque | (((w >> 10) & 31) * 8) << 16 | (((w >> 5) & 31) * 8) << 8 | (w & 31) * 8;
      }
      break;
    case 24:
      for (int32_t x = 0; x < width_; ++x, row += 3)
        out[x] = kOpaque | (uint32_t(row[2]) << 16) | (uint32_t(row[1]) << 8) | row[0];
      break;
    default:
      for (int32_t x = 0; x < width_; ++x, row += 4)
        out[x] = masked ? MaskedColour(Le32(row))
                        : kOpaque | (uint32_t(row[2]) << 16) | (uint32_t(row[1]) << 8) | row[0];
      break;
  }
}

// Drawing and walking follow the same path through the stream, so one that passed the walk in
// ParseHeader also reaches its end code here. Each round consumes at least two bytes, so the loop
// ends.
int32_t CBmpReader::DecodeRunLengths(CImage* picture) const {
  CImNavigator rows;
  if (picture) rows = CImNavigator(*picture);
  bool four = compression_ == kRle4;
  // File row 0 is the bottom one; coordinates past the picture are clipped, never written.
  int64_t x = 0, y = 0;
  uint64_t at = dataPosition_;
  auto put = [&](uint32_t index) {
    if (picture && x < width_ && y < height_)
      rows.PixelRow(int32_t(height_ - 1 - y))[x] = PaletteColour(index);
    // Moves on even when the pixel was clipped, to keep the position in step with the stream.
    ++x;
  };
  while (true) {
    if (!pictures::RangeFits(at, 2, size_)) return kResultBadFormat;
    uint8_t count = data_[at], value = data_[at + 1];
    at += 2;
    if (count > 0) {
      // A run stops at the right edge: with width 10 and x = 8, a run of 5 draws two pixels. In
      // 4-bit data the two halves of the byte alternate, so 3 pixels of 0x3A are 3, 10, 3.
      for (uint32_t i = 0; i < count && x < width_; ++i)
        put(four ? (i % 2 ? value & 0x0F : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of picture
      return kResultOK;
    } else if (value == 2) {  // move right and up
      if (!pictures::RangeFits(at, 2, size_)) return kResultBadFormat;
      x += data_[at];
      y += data_[at + 1];
      at += 2;
    } else {  // `value` pixels given one by one, padded to whole words
      // Five 4-bit pixels take 3 bytes, and the position then advances by 4. The padding byte is
      // not read.
      uint64_t bytes = four ? (uint64_t(value) + 1) / 2 : value;
      if (!pictures::RangeFits(at, bytes, size_)) return kResultBadFormat;
      for (uint32_t i = 0; i < value; ++i) {
        uint8_t b = data_[at + (four ? i / 2 : i)];
        put(four ? (i % 2 ? b & 0x0F : b >> 4) : b);
      }
      at += (bytes + 1) & ~uint64_t(1);
    }
  }
}

int32_t CBmpReader::Fill(CImage& picture) const {
  if (compression_ == kRle8 || compression_ == kRle4) return DecodeRunLengths(&picture);
  CImNavigator rows(picture);
  // File row 0 goes to the last picture row.
  for (int32_t r = 0; r < height_; ++r)
    ConvertRow(data_ + dataPosition_ + uint64_t(r) * rowSize_, rows.PixelRow(height_ - 1 - r));
  return kResultOK;
}

int32_t CBmpReader::Read(std::unique_ptr<CImage>& picture) {
  if (!parsed_) {
    int32_t err = ParseHeader();
    if (err) return err;
  }
  bool made = !picture;
  if (made) {
    picture.reset(new (std::nothrow) CImage());
    if (!picture) return kResultOutOfMemory;
  }
  // The area is compared as well as the result, because the rows are written with the file's width
  // and height. Any failure of the resize itself is reported as out of memory.
  int32_t err = picture->Resize(width_, height_, false);
  if (!err && (picture->ActiveArea().Width() != width_ || picture->ActiveArea().Height() != height_))
    err = kResultBadFormat;
  else if (err)
    err = kResultOutOfMemory;
  if (!err) err = Fill(*picture);
  // A picture passed in by the caller is kept on failure, possibly resized and partly filled.
  if (err && made) picture.reset();
  return err;
}
