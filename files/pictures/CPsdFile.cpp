/*
 * Reads the merged picture in bands of rows. ReadHeader must succeed first: it checks the fixed
 * header, steps over three length-prefixed sections, taking the palette from the first and the
 * resolution from the second, and finds where the samples lie. SkipRows and ReadRows then share
 * the current row. ReadRows fetches the channels a row needs, which the file stores one whole
 * plane after another, cuts them to 8 bits and lets ComposeRow interleave them into pixels.
 */
#include "files/pictures/CPsdFile.h"

#include <algorithm>
#include <new>

#include "files/pictures/PackBits.h"
#include "files/pictures/PictureLimits.h"
#include "quorl/ByteOrder.h"

namespace {

constexpr int32_t kMaxSide = 30000;
constexpr int32_t kResolutionResource = 1005;

uint32_t Be32(const uint8_t* p) { return uint32_t(byteorder::LoadRaw(p, 4, Endian::Big)); }
uint16_t Be16(const uint8_t* p) { return uint16_t(byteorder::LoadRaw(p, 2, Endian::Big)); }

}  // namespace

// Marks the reader valid as soon as the bytes can be read; the signature itself is checked in
// ReadHeader.
CPsdFile::CPsdFile(const CFileSp& spec, int32_t rowsPerRead) : CRasterFile(spec, rowsPerRead) {
  MarkRecognised(MakeFourCC("8BPS"));
}

CPsdFile::CPsdFile(const uint8_t* data, uint64_t size, int32_t rowsPerRead)
    : CRasterFile(data, size, rowsPerRead) {
  MarkRecognised(MakeFourCC("8BPS"));
}

std::unique_ptr<CRasterFile> CreatePsdFile(const CFileSp& spec, int32_t rowsPerRead, int32_t) {
  return std::unique_ptr<CRasterFile>(new (std::nothrow) CPsdFile(spec, rowsPerRead));
}

std::unique_ptr<CRasterFile> CreatePsdFileFromMemory(const uint8_t* data, uint64_t size, int32_t rowsPerRead,
                                                     int32_t) {
  return std::unique_ptr<CRasterFile>(new (std::nothrow) CPsdFile(data, size, rowsPerRead));
}

int32_t CPsdFile::ReadHeader() {
  if (!Ready()) return kResultNotHandled;
  uint8_t head[26];
  int64_t got = 0;
  int32_t err = ReadAt(0, head, sizeof head, got);
  if (err) return err;
  if (Be32(head) != MakeFourCC("8BPS")) return kResultNotAPicture;
  uint16_t channels = Be16(head + 12);
  uint32_t height = Be32(head + 14), width = Be32(head + 18);
  uint16_t bits = Be16(head + 22), mode = Be16(head + 24);
  if (channels == 0 || channels > 32) return kResultBadFormat;
  // Sound pictures of a kind not read say which kind: CMYK and the other colour modes (bitmap,
  // multichannel, duotone, Lab), then floating-point (32-bit) and 1-bit samples.
  constexpr uint16_t kCmyk = 4, kLastMode = 9;
  // The mode is judged before the depth, so a 1-bit bitmap (mode 0) is reported by its colour
  // model and not by its samples.
  if (mode == kCmyk) return kResultCmyk;
  if (mode == 0 || (mode > kCmyk && mode <= kLastMode)) return kResultColourModel;
  if (bits == 32) return kResultFloatSamples;
  if (bits == 1) return kResultSampleDepth;
  if (bits != 8 && bits != 16) return kResultBadFormat;
  if (mode < 1 || mode > 3 || (mode == 2 && bits != 8)) return kResultBadFormat;
  if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) return kResultBadFormat;
  if (!pictures::PixelsWithinBudget(width, height)) return kResultTooLarge;
  // At most four channels are used, enough for the colours and one alpha. The file's own count is
  // still needed below, to step over the row tables of the rest.
  channelsUsed_ = std::min<int32_t>(channels, 4);
  if (mode == 3 && channelsUsed_ < 3) return kResultBadFormat;
  width_ = int32_t(width);
  height_ = int32_t(height);
  colourMode_ = mode;
  bytesPerSample_ = bits / 8;
  bitsPerPixel_ = float(channelsUsed_ * bits);

  // Each section's length must leave its end inside the file.
  uint8_t word[4];
  uint64_t at = 26;
  uint64_t sections[3];
  for (int i = 0; i < 3; ++i) {
    if ((err = ReadAt(int64_t(at), word, 4, got))) return err;
    sections[i] = Be32(word);
    // The check comes before anything in the section is used and keeps `at` within the file for
    // the next pass. With a palette of 768 bytes, the second length field lies at 26 + 4 + 768 =
    // 798.
    if (!pictures::RangeFits(at + 4, sections[i], Size())) return kResultBadFormat;
    if (i == 0 && mode == 2) {
      if (sections[0] != 768) return kResultBadFormat;
      if ((err = ReadAt(int64_t(at + 4), colourTable_, 768, got))) return err;
    }
    if (i == 1 && (err = ReadResolution(at + 4, sections[1]))) return err;
    at += 4 + sections[i];
  }
  uint8_t compression[2];
  if ((err = ReadAt(int64_t(at), compression, 2, got))) return err;
  compression_ = Be16(compression);
  if (compression_ > 1) return kResultBadFormat;
  dataStart_ = at + 2;

  if (rowsPerRead_ <= 0) rowsPerRead_ = height_;
  if (compression_ == 0) {
    uint64_t planes = uint64_t(channelsUsed_) * height * RowBytes();
    if (!pictures::RangeFits(dataStart_, planes, Size())) return kResultBadFormat;
  } else if ((err = ReadRowTables(channels))) {
    return err;
  }
  try {
    size_t perChannel = (compression_ == 0 ? size_t(std::min(rowsPerRead_, height_)) : 1) * RowBytes();
    for (int32_t c = 0; c < channelsUsed_; ++c) samples_[c].assign(perChannel, 0);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  // Set last: until then SkipRows and ReadRows refuse, whatever fields a failed header has already
  // filled in.
  headerRead_ = true;
  return kResultOK;
}

// Walks the resource blocks up to the resolution one. A block that runs past the section ends the
// walk without an error, so the resolution stays 0 and the picture is still read; only a failed
// read is passed on.
int32_t CPsdFile::ReadResolution(uint64_t start, uint64_t length) {
  uint64_t end = start + length, at = start;
  while (at + 7 <= end) {
    uint8_t head[7];
    int64_t got = 0;
    int32_t err = ReadAt(int64_t(at), head, 7, got);
    if (err) return err;
    // Name: a length byte and the characters, padded to an even length.
    uint64_t nameBytes = (uint64_t(head[6]) + 2) & ~uint64_t(1);
    // An empty name takes 2 bytes, one of 3 characters 4 and one of 4 characters 6.
    uint64_t sizeAt = at + 6 + nameBytes;
    if (!pictures::RangeFits(sizeAt, 4, end)) break;
    uint8_t word[4];
    if ((err = ReadAt(int64_t(sizeAt), word, 4, got))) return err;
    uint64_t dataSize = Be32(word);
    uint64_t dataAt = sizeAt + 4;
    if (!pictures::RangeFits(dataAt, dataSize, end)) break;
    if (Be32(head) == MakeFourCC("8BIM") && Be16(head + 4) == kResolutionResource && dataSize >= 16) {
      uint8_t data[16];
      if ((err = ReadAt(int64_t(dataAt), data, 16, got))) return err;
      // Signed 16.16 fixed point: 0x00480000 is 4718592, and divided by 65536 gives 72.
      resolutionX_ = float(int32_t(Be32(data)) / 65536.0);
      resolutionY_ = float(int32_t(Be32(data + 8)) / 65536.0);
      break;
    }
    // Data is padded to an even length, which the stored size leaves out: 5 bytes take up 6.
    at = dataAt + ((dataSize + 1) & ~uint64_t(1));
  }
  return kResultOK;
}

// Turns the table of packed row lengths into a file position for each row, so that any row can be
// reached directly after a skip. The packed data begins past the lengths of all the file's
// channels, but only those of the used channels, which come first, are read.
int32_t CPsdFile::ReadRowTables(uint64_t fileChannels) {
  uint64_t tableBytes = fileChannels * uint64_t(height_) * 2;
  if (!pictures::RangeFits(dataStart_, tableBytes, Size())) return kResultBadFormat;
  size_t rows = size_t(channelsUsed_) * size_t(height_);
  std::vector<uint8_t> table;
  try {
    table.resize(rows * 2);
    rowCounts_.resize(rows);
    rowPositions_.resize(rows);
    packedRow_.resize(RowBytes() * 2);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  int64_t got = 0;
  int32_t err = ReadAt(int64_t(dataStart_), table.data(), int64_t(table.size()), got);
  if (err) return err;
  uint64_t position = dataStart_ + tableBytes;
  for (size_t i = 0; i < rows; ++i) {
    uint32_t count = Be16(&table[2 * i]);
    if (count == 0) return kResultBadFormat;
    // packedRow_ holds twice a row's bytes, and ReadPackedRow reads `count` bytes into it without
    // checking again.
    if (count > RowBytes() * 2) return kResultBadFormat;
    // Two packed bytes give at most 128 bytes: a row that cannot reach its length would end
    // short when read, so say so before the picture is made.
    if ((uint64_t(count) + 1) / 2 * 128 < RowBytes()) return kResultBadFormat;
    if (!pictures::RangeFits(position, count, Size())) return kResultBadFormat;
    rowCounts_[i] = count;
    rowPositions_[i] = position;
    position += count;
  }
  return kResultOK;
}

// Moves the row counter without reading. Zero or a negative number does nothing, and a skip past
// the end stops at the height, after which ReadRows refuses.
int32_t CPsdFile::SkipRows(int32_t n) {
  if (!Ready() || !headerRead_) return kResultNotHandled;
  if (n <= 0) return kResultOK;
  if (currentRow_ > height_) return kResultNotHandled;
  currentRow_ = int32_t(std::min<int64_t>(int64_t(currentRow_) + n, height_));
  return kResultOK;
}

int32_t CPsdFile::ChannelsNeeded() const {
  if (colourMode_ == 3) return channelsUsed_;
  return std::min(channelsUsed_, 2);
}

int32_t CPsdFile::ReadRawBand(int32_t count) {
  for (int32_t c = 0; c < ChannelsNeeded(); ++c) {
    // With 50 rows of 100 bytes, row 10 of channel 1 lies (50 + 10) * 100 = 6000 bytes into the
    // data.
    uint64_t at = dataStart_ + (uint64_t(c) * uint64_t(height_) + uint64_t(currentRow_)) * RowBytes();
    int64_t got = 0;
    int32_t err = ReadAt(int64_t(at), samples_[c].data(), int64_t(count) * int64_t(RowBytes()), got);
    if (err) return err;
    // The whole band is packed together, so afterwards rows lie width_ bytes apart whatever the
    // file's depth; ReadRows counts on that.
    ToEightBitSamples(samples_[c].data(), size_t(count) * size_t(width_));
  }
  return kResultOK;
}

int32_t CPsdFile::ReadPackedRow(int32_t channel, int32_t row, uint8_t* samples) {
  size_t index = size_t(channel) * size_t(height_) + size_t(row);
  uint32_t count = rowCounts_[index];
  int64_t got = 0;
  int32_t err = ReadAt(int64_t(rowPositions_[index]), packedRow_.data(), count, got);
  if (err) return err;
  size_t written = UnpackBits(packedRow_.data(), count, samples, RowBytes(), true);
  if (written < RowBytes()) return kResultBadFormat;
  ToEightBitSamples(samples, size_t(width_));
  return kResultOK;
}

void CPsdFile::ToEightBitSamples(uint8_t* samples, size_t count) const {
  // Big-endian 16-bit samples keep their high byte.
  if (bytesPerSample_ == 2)
    for (size_t i = 0; i < count; ++i) samples[i] = samples[2 * i];
}

// Alpha is the channel after the colours: the fourth for RGB, the second otherwise. Without one
// the top byte is 0, not 255.
void CPsdFile::ComposeRow(const uint8_t* const* s, uint32_t* out) const {
  bool alpha = colourMode_ == 3 ? channelsUsed_ == 4 : channelsUsed_ >= 2;
  const uint8_t* a = alpha ? s[colourMode_ == 3 ? 3 : 1] : nullptr;
  for (int32_t x = 0; x < width_; ++x) {
    uint32_t r, g, b;
    uint8_t v = s[0][x];
    if (colourMode_ == 1) {
      r = g = b = v;
    } else if (colourMode_ == 2) {
      r = colourTable_[v];
      g = colourTable_[256 + v];
      b = colourTable_[512 + v];
    } else {
      r = v;
      g = s[1][x];
      b = s[2][x];
    }
    out[x] = (uint32_t(a ? a[x] : 0) << 24) | (r << 16) | (g << 8) | b;
  }
}

int32_t CPsdFile::ReadRows(uint32_t* pixels, int32_t rowStride) {
  if (!Ready() || !headerRead_ || currentRow_ >= height_ || !pixels ||
      int64_t(rowStride) < int64_t(width_) * 4) {
    return kResultNotHandled;
  }
  int32_t count = std::min(rowsPerRead_, height_ - currentRow_);
  uint8_t* rowBytes = reinterpret_cast<uint8_t*>(pixels);
  if (compression_ == 0) {
    int32_t err = ReadRawBand(count);
    if (err) return err;
    for (int32_t i = 0; i < count; ++i) {
      const uint8_t* s[4];
      for (int32_t c = 0; c < channelsUsed_; ++c) s[c] = samples_[c].data() + size_t(i) * width_;
      ComposeRow(s, reinterpret_cast<uint32_t*>(rowBytes + int64_t(i) * rowStride));
    }
  } else {
    for (int32_t i = 0; i < count; ++i) {
      const uint8_t* s[4];
      for (int32_t c = 0; c < ChannelsNeeded(); ++c) {
        int32_t err = ReadPackedRow(c, currentRow_ + i, samples_[c].data());
        if (err) return err;
        s[c] = samples_[c].data();
      }
      ComposeRow(s, reinterpret_cast<uint32_t*>(rowBytes + int64_t(i) * rowStride));
    }
  }
  // Moved on only once the whole band is done, so after an error the same band can be asked for
  // again.
  currentRow_ += count;
  return kResultOK;
}
