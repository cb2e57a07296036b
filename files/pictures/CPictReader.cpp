/*
 * Decodes a pixel map held in memory in two stages. Parse checks the version words, walks the
 * opcodes to the map and records where its fields, colour table and rows lie. Read then checks the
 * pixel format, takes the picture set beforehand or makes one, and has ReadRows unpack it row by
 * row through UnpackPictRow. Read works only after a successful Parse, since those offsets and the
 * size are the state the two share.
 */
#include "files/pictures/CPictReader.h"

#include <algorithm>
#include <new>
#include <vector>

#include "files/pictures/PackBits.h"
#include "files/pictures/PictureLimits.h"
#include "quorl/ByteOrder.h"
#include "quorl/QuorlTypes.h"

namespace {

constexpr int32_t kNoMemory = 3;
constexpr int32_t kNotReady = 4;
constexpr int32_t kNotVersion2 = 5;
constexpr int32_t kBadVersion = 6;
constexpr int32_t kOtherSize = 16;

constexpr uint64_t kFirstOpcode = 40;
constexpr uint16_t kOpClipRegion = 0x0001, kOpLongComment = 0x00A1, kOpEnd = 0x00FF;
constexpr uint16_t kOpIndexedMap = 0x0098, kOpDirectMap = 0x009A;
// Fixed parts of the pixel map, from its row bytes field: up to the colour table or the
// rectangles, and the rectangles with the transfer mode.
constexpr uint64_t kMapFields = 46, kRectsAndMode = 18, kColourTableHead = 8;

}  // namespace

// On success `consumed` never passes `available`, so a caller can add it to its offset and stay
// within the data; on failure it is 0.
int32_t UnpackPictRow(const uint8_t* source, uint64_t available, uint8_t* buffer, size_t capacity,
                      size_t rowLength, bool oneByteLengths, uint64_t& consumed) {
  consumed = 0;
  uint64_t field = oneByteLengths ? 1 : 2;
  if (available < field) return kResultBadFormat;
  uint64_t n = oneByteLengths ? source[0] : (uint64_t(source[0]) << 8 | source[1]);
  if (n > capacity || n > available - field) return kResultBadFormat;
  size_t written = UnpackBits(source + field, size_t(n), buffer, capacity, false);
  if (written < rowLength) return kResultBadFormat;
  consumed = field + n;
  return kResultOK;
}

CPictReader::CPictReader(const uint8_t* data, uint64_t length) : data_(data), length_(data ? length : 0) {}

// Has no bounds check of its own: a caller must first make sure that `bytes` bytes lie at `at`.
uint32_t CPictReader::Be(uint64_t at, int bytes) const {
  return uint32_t(byteorder::LoadRaw(data_ + at, size_t(bytes), Endian::Big));
}

// The comparison comes before the move, which empties made_. A picture of the caller's stays set;
// null comes back when Read made none, and a later Read makes a new one.
std::unique_ptr<CImage> CPictReader::TakePicture() {
  if (picture_ == made_.get()) picture_ = nullptr;
  return std::move(made_);
}

int32_t CPictReader::Parse(int32_t& width, int32_t& height) {
  // Cleared first, so that a failed second Parse cannot leave Read working with half-replaced
  // offsets.
  parsed_ = false;
  kind_ = kNone;
  if (!ready_) return kNotReady;
  if (length_ < 12) return kResultBadFormat;
  if (Be(10, 2) != 0x0011) return kNotVersion2;
  if (length_ < 16) return kResultBadFormat;
  if (Be(12, 2) != 0x02FF || Be(14, 2) != 0x0C00) return kBadVersion;

  uint64_t at = kFirstOpcode;
  while (true) {
    if (!pictures::RangeFits(at, 2, length_)) return kResultBadFormat;
    uint32_t op = Be(at, 2);
    at += 2;
    if (op == kOpEnd) return kResultBadFormat;
    if (op == kOpIndexedMap || op == kOpDirectMap) {
      kind_ = op == kOpDirectMap ? kDirect : kIndexed;
      if (kind_ == kDirect) at += 4;  // base address
      break;
    }
    if (op == kOpClipRegion) {
      if (!pictures::RangeFits(at, 2, length_)) return kResultBadFormat;
      uint32_t size = Be(at, 2);
      // The region's size counts its own two bytes, so less than 2 is malformed, and `at`, still
      // on the size field, moves by `size` alone.
      if (size < 2 || !pictures::RangeFits(at, size, length_)) return kResultBadFormat;
      at += size;
    } else if (op == kOpLongComment) {
      if (!pictures::RangeFits(at, 4, length_)) return kResultBadFormat;
      uint32_t size = Be(at + 2, 2);
      if (!pictures::RangeFits(at + 4, size, length_)) return kResultBadFormat;
      at += 4 + size;
    }
  }
  pixelMap_ = at;
  if (!pictures::RangeFits(at, kMapFields, length_)) return kResultBadFormat;
  uint64_t rectsAt = at + kMapFields;
  if (kind_ == kIndexed) {
    colourTable_ = rectsAt;
    if (!pictures::RangeFits(colourTable_, kColourTableHead, length_)) return kResultBadFormat;
    colourCount_ = Be(colourTable_ + 6, 2) + 1;
    rectsAt = colourTable_ + kColourTableHead + uint64_t(colourCount_) * 8;
  }
  if (!pictures::RangeFits(rectsAt, kRectsAndMode, length_)) return kResultBadFormat;
  rowsAt_ = rectsAt + kRectsAndMode;

  rowBytes_ = Be(at, 2) & 0x7FFF;
  int32_t top = int16_t(Be(at + 2, 2)), left = int16_t(Be(at + 4, 2));
  int32_t bottom = int16_t(Be(at + 6, 2)), right = int16_t(Be(at + 8, 2));
  int32_t w = right - left, h = bottom - top;
  if (!pictures::PixelsWithinBudget(w, h)) return kResultBadFormat;
  // A direct row is declared at 4 bytes a pixel even when three components are stored: a width of
  // 100 needs at least 400 row bytes, against 100 for an indexed map.
  if (rowBytes_ < uint32_t(w) * (kind_ == kDirect ? 4u : 1u)) return kResultBadFormat;
  width_ = width = w;
  height_ = height = h;
  parsed_ = true;
  return kResultOK;
}

int32_t CPictReader::Read(bool ownsPicture) {
  owns_ = ownsPicture;
  if (!ready_ || !parsed_) return kNotReady;
  uint64_t m = pixelMap_;
  uint32_t packType = Be(m + 12, 2), pixelType = Be(m + 26, 2), pixelSize = Be(m + 28, 2);
  uint32_t components = Be(m + 30, 2), componentSize = Be(m + 32, 2);
  if (packType != 0 && packType != 4) return kResultBadFormat;
  if (kind_ == kDirect) {
    if (pixelType != 16 || pixelSize != 32 || (components != 3 && components != 4) || componentSize != 8)
      return kResultBadFormat;
  } else if (pixelSize != 8) {
    return kResultBadFormat;
  }
  // Two packed bytes give at most 129 bytes of rows: data that cannot fill every row would end
  // short, so say so before the picture is made.
  size_t rowLength = size_t(width_) * (kind_ == kDirect ? components : 1);
  // For example, 100 x 100 pixels of three components are 30000 bytes and need at least 462 bytes
  // of packed data (462 * 65 = 30030).
  if (uint64_t(rowLength) * uint64_t(height_) > (length_ - rowsAt_) * 65) return kResultBadFormat;
  if (picture_) {
    if (picture_->Width() != width_ || picture_->Height() != height_) return kOtherSize;
  } else {
    made_.reset(new (std::nothrow) CImage());
    if (!made_ || made_->Create(width_, height_) != kResultOK) {
      made_.reset();
      return kNoMemory;
    }
    picture_ = made_.get();
  }
  int32_t err = ReadRows(rowsAt_, rowLength, kind_ == kDirect ? int32_t(components) : 1);
  if (err && picture_ == made_.get()) {
    // A picture made here for rows that failed is not handed over.
    picture_ = nullptr;
    made_.reset();
  }
  return err;
}

// A packed row's length is known only from its own length field, so rows are decoded strictly in
// order. A failure leaves the rows before it written in the picture.
int32_t CPictReader::ReadRows(uint64_t at, size_t rowLength, int32_t components) {
  std::vector<uint8_t> row;
  try {
    row.resize(width_ < 32 ? 250 : size_t(width_) * 8);
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  bool oneByteLengths = rowBytes_ < 250;
  for (int32_t y = 0; y < height_; ++y) {
    uint64_t used = 0;
    int32_t err =
        UnpackPictRow(data_ + at, length_ - at, row.data(), row.size(), rowLength, oneByteLengths, used);
    if (err) return err;
    at += used;
    uint32_t* out = picture_->Pixels() + size_t(y) * size_t(width_);
    if (kind_ == kIndexed) {
      for (int32_t x = 0; x < width_; ++x) {
        uint32_t v = row[size_t(x)];
        // Indexes past the table become opaque black, which keeps the entry's offset inside the
        // table that Parse measured.
        if (v >= colourCount_) {
          out[x] = 0xFF000000u;
          continue;
        }
        // An entry is a 16-bit value, then 16-bit red, green and blue, whose high bytes lie at 2,
        // 4 and 6. The value field is not consulted: the entry's position is its index.
        uint64_t e = colourTable_ + kColourTableHead + uint64_t(v) * 8;
        out[x] = 0xFF000000u | (uint32_t(data_[e + 2]) << 16) | (uint32_t(data_[e + 4]) << 8) | data_[e + 6];
      }
    } else {
      // One plane per component: (alpha,) red, green, blue.
      const uint8_t* plane = row.data();
      const uint8_t* alpha = components == 4 ? plane : nullptr;
      // With a width of 100 and four components, alpha is bytes 0-99, red 100-199, green 200-299
      // and blue 300-399; with three, red starts at 0.
      if (alpha) plane += width_;
      for (int32_t x = 0; x < width_; ++x) {
        uint32_t a = alpha ? alpha[x] : 255;
        out[x] = (a << 24) | (uint32_t(plane[x]) << 16) | (uint32_t(plane[width_ + x]) << 8) |
                 plane[2 * width_ + x];
      }
    }
  }
  filled_ = true;
  return kResultOK;
}
