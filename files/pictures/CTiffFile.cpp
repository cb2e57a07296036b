/*
 * Reads the first picture of a TIFF file in bands of rows. ReadHeader takes the byte order from
 * the first two bytes, passes the directory entries one by one to ApplyEntry and lets
 * CheckAndFinish judge them together, allocate the buffers and open the way for SkipRows and
 * ReadRows. Uncompressed rows go from the file into band_; compressed ones are decoded a whole
 * strip at a time into strip_, which is kept for the bands that follow. Both then pass through
 * ToEightBitSamples and ConvertRows.
 */
#include "files/pictures/CTiffFile.h"

#include <algorithm>
#include <new>

#include "files/pictures/DeflateStrip.h"
#include "files/pictures/LzwStrip.h"
#include "files/pictures/PictureLimits.h"

namespace {

enum Tag : uint16_t {
  kImageWidth = 256,
  kImageLength = 257,
  kBitsPerSample = 258,
  kCompression = 259,
  kPhotometric = 262,
  kStripOffsets = 273,
  kSamplesPerPixel = 277,
  kRowsPerStrip = 278,
  kStripByteCounts = 279,
  kXResolution = 282,
  kYResolution = 283,
  kResolutionUnit = 296,
  kPredictor = 317,
  kColorMap = 320,
  kSampleFormat = 339,
};

enum Type : uint16_t { kShort = 3, kLong = 4, kRational = 5 };

// Compression codes: none, LZW, and Deflate under its registered code and its older one.
enum Compression : int32_t { kUncompressed = 1, kLzw = 5, kDeflate = 8, kOldDeflate = 32946 };
bool IsDeflate(int32_t compression) { return compression == kDeflate || compression == kOldDeflate; }

// Why a sound file's compression is not read, named for the user.
int32_t UnreadCompression(uint32_t compression) {
  constexpr uint32_t kOldJpeg = 6, kJpeg = 7, kPackBits = 32773;
  if (compression == kPackBits) return kResultTiffPackBits;
  if (compression == kOldJpeg || compression == kJpeg) return kResultTiffJpeg;
  return kResultTiffCompression;
}

// Photometric interpretations read: black is zero (grey), RGB, palette; CMYK ("separated").
enum Photometric : uint32_t { kGrey = 1, kRgb = 2, kPalette = 3, kSeparated = 5 };
constexpr uint32_t kFloatingPoint = 3;  // the sample format of floating-point samples

// Bits of the tags a picture cannot do without, and of the colour map.
enum : uint32_t {
  kSeenWidth = 1u << 0,
  kSeenLength = 1u << 1,
  kSeenBits = 1u << 2,
  kSeenCompression = 1u << 3,
  kSeenPhotometric = 1u << 4,
  kSeenStrips = 1u << 5,
  kSeenSamples = 1u << 6,
  // Bits 0 to 6, the tags no picture may lack. The colour map and the rows per strip lie above
  // them, as the one matters only to palettes and the other has a default.
  kSeenRequired = (1u << 7) - 1,
  kSeenColorMap = 1u << 7,
  kSeenRowsPerStrip = 1u << 8,
};

constexpr int32_t kMaxEntries = 50;
// The longest string a code can stand for: one byte more than its prefix, from code 258 on.
constexpr uint64_t kMaxLzwString = CLzwTable::kMaxCodes - 256;

}  // namespace

CTiffFile::CTiffFile(const CFileSp& spec, int32_t rowsPerRead) : CRasterFile(spec, rowsPerRead) {
  MarkRecognised(MakeFourCC("TIFF"));
}

CTiffFile::CTiffFile(const uint8_t* data, uint64_t size, int32_t rowsPerRead)
    : CRasterFile(data, size, rowsPerRead) {
  MarkRecognised(MakeFourCC("TIFF"));
}

std::unique_ptr<CRasterFile> CreateTiffFile(const CFileSp& spec, int32_t rowsPerRead, int32_t) {
  return std::unique_ptr<CRasterFile>(new (std::nothrow) CTiffFile(spec, rowsPerRead));
}

std::unique_ptr<CRasterFile> CreateTiffFileFromMemory(const uint8_t* data, uint64_t size, int32_t rowsPerRead,
                                                      int32_t) {
  return std::unique_ptr<CRasterFile>(new (std::nothrow) CTiffFile(data, size, rowsPerRead));
}

// Uses order_, so it means nothing until ReadHeader has read the byte-order mark.
uint32_t CTiffFile::Get(const uint8_t* p, int bytes) const {
  return uint32_t(byteorder::LoadRaw(p, size_t(bytes), order_));
}

// A short occupies the first two bytes of the 4-byte value field, so the width read has to follow
// the type: a big-endian 8 is stored as 00 08 00 00 and would read as 524288 if taken as a long.
bool CTiffFile::SingleValue(const Entry& e, uint32_t& value) const {
  if (e.count != 1) return false;
  if (e.type == kShort) {
    value = Get(e.value, 2);
  } else if (e.type == kLong) {
    value = Get(e.value, 4);
  } else {
    return false;
  }
  return true;
}

int32_t CTiffFile::ReadHeader() {
  if (!IsValid() || !IsOpen()) return kResultNotHandled;
  uint8_t head[8];
  int64_t got = 0;
  if (const int32_t err = ReadAt(0, head, 8, got)) return err;
  if (head[0] == 'I' && head[1] == 'I') {
    order_ = Endian::Little;
  } else if (head[0] == 'M' && head[1] == 'M') {
    order_ = Endian::Big;
  } else {
    return kResultNotAPicture;
  }
  if (Get(head + 2, 2) != 42) return kResultBadFormat;
  uint64_t directory = Get(head + 4, 4);
  uint8_t countBytes[2];
  if (!pictures::RangeFits(directory, 2, Size())) return kResultBadFormat;
  int32_t err = ReadAt(int64_t(directory), countBytes, 2, got);
  if (err) return err;
  uint32_t count = Get(countBytes, 2);
  if (count > kMaxEntries || !pictures::RangeFits(directory + 2, uint64_t(count) * 12, Size()))
    return kResultBadFormat;
  uint8_t entries[kMaxEntries * 12];
  if ((err = ReadAt(int64_t(directory) + 2, entries, int64_t(count) * 12, got))) return err;

  uint32_t seen[2] = {0, 0};  // the tags met, and the resolution unit
  // Inches, unless a resolution unit entry says otherwise.
  seen[1] = 2;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = entries + i * 12;
    Entry e{uint16_t(Get(p, 2)), uint16_t(Get(p + 2, 2)), Get(p + 4, 4), {p[8], p[9], p[10], p[11]}};
    if ((err = ApplyEntry(e, seen))) return err;
  }
  return CheckAndFinish(seen, uint16_t(seen[1]));
}

// Records one entry's value and marks the needed tags in `seen`. A malformed value ends the header
// at once, while a well-formed one of a kind not read is only noted in the unread fields, so that
// CheckAndFinish can name the reason after the whole directory. Tags not listed are ignored.
int32_t CTiffFile::ApplyEntry(const Entry& e, uint32_t seen[2]) {
  uint32_t v = 0;
  bool single = SingleValue(e, v);
  bool isShort = single && e.type == kShort;
  switch (e.tag) {
    case kImageWidth:
    case kImageLength:
      if (!single || v < 1 || v > uint32_t(kMaxSide)) return kResultBadFormat;
      (e.tag == kImageWidth ? width_ : height_) = int32_t(v);
      seen[0] |= e.tag == kImageWidth ? kSeenWidth : kSeenLength;
      return kResultOK;
    case kBitsPerSample: {
      // Samples of 8 or 16 bits, all of one size.
      if (e.type != kShort) return kResultBadFormat;
      uint32_t size = 0;
      if (e.count == 1) {
        size = Get(e.value, 2);
      } else if (e.count >= 2 && e.count <= 4) {
        std::vector<uint32_t> bits;
        int32_t err = ReadValueTable(e, bits, 4);
        if (err) return kResultBadFormat;
        size = bits[0];
        for (uint32_t b : bits)
          if (b != size) size = 0;
      } else {
        return kResultBadFormat;
      }
      if (size == 8 || size == 16) {
        bytesPerSample_ = int32_t(size / 8);
      } else if (!unreadSamples_) {
        unreadSamples_ = kResultSampleDepth;
      }
      // Provisional: the number of sizes stands in until the samples-per-pixel tag, higher in
      // number and so later in a sorted directory, sets the value.
      samplesPerPixel_ = int32_t(e.count);
      seen[0] |= kSeenBits;
      return kResultOK;
    }
    case kCompression:
      if (!isShort) return kResultBadFormat;
      if (v == kUncompressed || v == kLzw || IsDeflate(int32_t(v)))
        compression_ = int32_t(v);
      else
        unreadCompression_ = UnreadCompression(v);
      seen[0] |= kSeenCompression;
      return kResultOK;
    case kPhotometric:
      if (!isShort) return kResultBadFormat;
      if (v < kGrey || v > kPalette) unreadColour_ = v == kSeparated ? kResultCmyk : kResultColourModel;
      photometric_ = int32_t(v);
      seen[0] |= kSeenPhotometric;
      return kResultOK;
    case kStripOffsets: {
      if ((e.type != kShort && e.type != kLong) || e.count < 1 || e.count > uint32_t(kMaxStrips))
        return kResultBadFormat;
      int32_t err = ReadValueTable(e, stripOffsets_, kMaxStrips);
      if (err) return kResultBadFormat;
      // Every offset must lie inside the file, or `Size() - offset` in CompressedLength would wrap
      // around.
      for (uint32_t offset : stripOffsets_)
        if (offset >= Size()) return kResultBadFormat;
      seen[0] |= kSeenStrips;
      return kResultOK;
    }
    case kSamplesPerPixel:
      if (!isShort || v < 1 || v > 4) return kResultBadFormat;
      samplesPerPixel_ = int32_t(v);
      seen[0] |= kSeenSamples;
      return kResultOK;
    case kRowsPerStrip:
      if (!single || v == 0) return kResultBadFormat;
      // A file may give 4294967295 to mean a single strip; the limit makes it fit a signed number,
      // and CheckAndFinish brings it down to the height.
      rowsPerStrip_ = int32_t(std::min<uint32_t>(v, uint32_t(kMaxSide) + 1));
      seen[0] |= kSeenRowsPerStrip;
      return kResultOK;
    case kStripByteCounts: {
      if ((e.type != kShort && e.type != kLong) || e.count < 1 || e.count > uint32_t(kMaxStrips))
        return kResultBadFormat;
      int32_t err = ReadValueTable(e, stripByteCounts_, kMaxStrips);
      return err == kResultOK ? kResultOK : kResultBadFormat;
    }
    case kXResolution:
      return ReadRational(e, resolutionX_);
    case kYResolution:
      return ReadRational(e, resolutionY_);
    case kResolutionUnit:
      if (!isShort) return kResultBadFormat;
      seen[1] = v;
      return kResultOK;
    case kPredictor:
      if (!isShort || (v != 1 && v != 2)) return kResultBadFormat;
      predictor_ = int32_t(v);
      return kResultOK;
    case kColorMap: {
      // A map holds 2^depth entries a colour: one of a depth not read is shorter than 256 and
      // not used, the picture is refused by its depth.
      int32_t err = unreadSamples_ == kResultSampleDepth ? kResultOK : ReadColourMap(e);
      if (!err) seen[0] |= kSeenColorMap;
      return err;
    }
    case kSampleFormat: {
      // Whole numbers are what the reader takes; floating-point samples are named.
      std::vector<uint32_t> formats;
      if (e.type != kShort || e.count < 1 || ReadValueTable(e, formats, 4) != kResultOK) return kResultOK;
      // Replaces a depth noted earlier, so 32-bit floating-point samples are reported as such and
      // not by their size.
      for (uint32_t format : formats)
        if (format == kFloatingPoint) unreadSamples_ = kResultFloatSamples;
      return kResultOK;
    }
    default:
      return kResultOK;
  }
}

// Reads shorts or longs into 32-bit values. Every type other than short is taken as 4 bytes wide,
// so the caller checks the type first, and `maxCount` must not pass kMaxStrips, the room in
// `buffer`.
int32_t CTiffFile::ReadValueTable(const Entry& e, std::vector<uint32_t>& out, uint32_t maxCount) {
  if (e.count > maxCount) return kResultBadFormat;
  int bytes = e.type == kShort ? 2 : 4;
  uint64_t total = uint64_t(e.count) * uint64_t(bytes);
  uint8_t buffer[kMaxStrips * 4];
  const uint8_t* values = e.value;
  if (total > 4) {
    // A table that does not fit the entry lies at the offset the entry gives.
    uint64_t at = Get(e.value, 4);
    if (!pictures::RangeFits(at, total, Size())) return kResultIOError;
    int64_t got = 0;
    int32_t err = ReadAt(int64_t(at), buffer, int64_t(total), got);
    if (err) return err;
    values = buffer;
  }
  try {
    out.resize(e.count);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  for (uint32_t i = 0; i < e.count; ++i) out[i] = Get(values + i * bytes, bytes);
  return kResultOK;
}

// A zero denominator gives 0 and not an error. An offset past the end is caught by ReadAt, which
// reports the missing bytes, so no range check comes first.
int32_t CTiffFile::ReadRational(const Entry& e, float& out) {
  if (e.type != kRational || e.count != 1) return kResultBadFormat;
  uint8_t bytes[8];
  int64_t got = 0;
  if (const int32_t err = ReadAt(int64_t(Get(e.value, 4)), bytes, 8, got)) return err;
  uint32_t numerator = Get(bytes, 4), denominator = Get(bytes + 4, 4);
  out = denominator ? float(double(numerator) / double(denominator)) : 0.0f;
  return kResultOK;
}

// The map is 256 reds, then 256 greens, then 256 blues of two bytes each, so the colours start at
// 0, 512 and 1024 in the 1536 bytes read. Entries past 768 are ignored.
int32_t CTiffFile::ReadColourMap(const Entry& e) {
  uint64_t at = Get(e.value, 4);
  if (e.count < 768 || !pictures::RangeFits(at, 1536, Size())) return kResultBadFormat;
  uint8_t map[1536];
  int64_t got = 0;
  int32_t err = ReadAt(int64_t(at), map, sizeof map, got);
  if (err) return kResultBadFormat;
  // The high byte of each 16-bit entry, in the file's byte order.
  int high = order_ == Endian::Big ? 0 : 1;
  for (int i = 0; i < 256; ++i) {
    redMap_[i] = map[2 * i + high];
    greenMap_[i] = map[512 + 2 * i + high];
    blueMap_[i] = map[1024 + 2 * i + high];
  }
  return kResultOK;
}

// Checks the tags against each other, then prepares for the rows. Strips are measured against the
// file before the buffers are allocated, so a short file cannot claim a large picture's memory,
// and headerRead_ is set last, so SkipRows and ReadRows refuse until everything is in place.
int32_t CTiffFile::CheckAndFinish(uint32_t seen[2], uint16_t resolutionUnit) {
  // A sound file of a kind not read says which kind, before any check of its layout.
  for (int32_t unread : {unreadCompression_, unreadSamples_, unreadColour_})
    if (unread) return unread;
  if (samplesPerPixel_ == 2) return photometric_ == kGrey ? kResultGreyAlpha : kResultColourModel;
  if ((seen[0] & kSeenRequired) != kSeenRequired) return kResultBadFormat;
  if (photometric_ == 3 && !(seen[0] & kSeenColorMap)) return kResultBadFormat;
  if ((photometric_ == 2) != (samplesPerPixel_ >= 3)) return kResultBadFormat;
  if (photometric_ == 3 && bytesPerSample_ != 1) return kResultBadFormat;
  if (!pictures::PixelsWithinBudget(width_, height_)) return kResultTooLarge;
  if (!(seen[0] & kSeenRowsPerStrip) || rowsPerStrip_ > height_) rowsPerStrip_ = height_;
  // Rounds up: 100 rows in strips of 30 need (100 + 29) / 30 = 4 strips. Surplus offsets are
  // dropped below.
  int64_t stripsNeeded = (int64_t(height_) + rowsPerStrip_ - 1) / rowsPerStrip_;
  if (int64_t(stripOffsets_.size()) < stripsNeeded) return kResultBadFormat;
  stripOffsets_.resize(size_t(stripsNeeded));
  if (rowsPerRead_ <= 0) rowsPerRead_ = height_;
  rowBytes_ = int64_t(width_) * samplesPerPixel_ * bytesPerSample_;
  int32_t err = CheckStripsFit();
  if (err) return err;
  try {
    if (compression_ != kUncompressed) {
      if (compression_ == kLzw) lzw_.reset(new CLzwTable());
      // rowsPerStrip_ is at most the height by now, so the buffer is never larger than the whole
      // picture's samples.
      strip_.resize(size_t(rowsPerStrip_) * size_t(rowBytes_));
    } else {
      band_.resize(size_t(std::min(rowsPerRead_, height_)) * size_t(rowBytes_));
    }
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  if (compression_ == kLzw && !lzw_->IsReady()) return kResultOutOfMemory;
  if (resolutionUnit == 1) {
    // Without a unit only the ratio of the two values means something, so the horizontal one
    // becomes 72 and the vertical one keeps its proportion: 1 and 2 turn into 72 and 144. The old
    // value is saved because the next line overwrites it.
    float oldX = resolutionX_;
    resolutionX_ = 72.0f;
    resolutionY_ = oldX != 0.0f ? resolutionY_ * 72.0f / oldX : 72.0f;
  } else if (resolutionUnit == 3) {
    resolutionX_ *= 2.54f;
    resolutionY_ *= 2.54f;
  }
  bitsPerPixel_ = float(samplesPerPixel_ * 8 * bytesPerSample_);
  headerRead_ = true;
  return kResultOK;
}

// Refuses files whose strips could not yield their rows even in the best case. Uncompressed strips
// must be there in full, and their stated byte counts are not used. For LZW, a code takes at least
// 9 bits, so 9 bytes hold 8 codes and give at most 8 * 3840 = 30720 bytes.
int32_t CTiffFile::CheckStripsFit() const {
  for (int32_t s = 0; s < StripCount(); ++s) {
    uint64_t want = uint64_t(RowsInStrip(s)) * uint64_t(rowBytes_);
    if (compression_ == kUncompressed) {
      if (!pictures::RangeFits(stripOffsets_[s], want, Size())) return kResultBadFormat;
    } else if (IsDeflate(compression_)) {
      if (want > MostInflatedBytes(CompressedLength(s))) return kResultBadFormat;
    } else if (want > (CompressedLength(s) * 8 / 9) * kMaxLzwString) {
      // Even the longest strings could not fill the strip: decoding would end short.
      return kResultBadFormat;
    }
  }
  return kResultOK;
}

// Starts from the rest of the file and narrows it by the stated byte count or, without one, by the
// distance to the next strip. When the next strip does not lie further on, that distance is
// meaningless and the rest of the file is taken.
uint64_t CTiffFile::CompressedLength(int32_t strip) const {
  uint64_t offset = stripOffsets_[strip];
  uint64_t length = Size() - offset;
  if (size_t(strip) < stripByteCounts_.size()) {
    length = std::min<uint64_t>(length, stripByteCounts_[strip]);
  } else if (size_t(strip) + 1 < stripOffsets_.size() && stripOffsets_[strip + 1] > offset) {
    length = std::min<uint64_t>(length, stripOffsets_[strip + 1] - offset);
  }
  return length;
}

// Only moves the row counter; strips are not decoded until ReadRows needs them. Once the counter
// reaches the height, further calls to either method succeed and do nothing.
int32_t CTiffFile::SkipRows(int32_t n) {
  if (!headerRead_) return kResultNotHandled;
  if (allRowsDelivered_) return kResultOK;
  if (n < 0) return kResultNotHandled;
  currentRow_ = int32_t(std::min<int64_t>(int64_t(currentRow_) + n, height_));
  if (currentRow_ >= height_) allRowsDelivered_ = true;
  return kResultOK;
}

int32_t CTiffFile::RowsInStrip(int32_t strip) const {
  return std::min(rowsPerStrip_, height_ - strip * rowsPerStrip_);
}

// Strips need not follow each other in the file, so the range is cut where they meet: rows 25 to
// 34 with strips of 30 become 5 rows of strip 0 and 5 of strip 1.
int32_t CTiffFile::ReadUncompressedRows(int32_t first, int32_t count, uint8_t* out) {
  for (int32_t row = first; row < first + count;) {
    int32_t strip = row / rowsPerStrip_;
    int32_t inStrip = row % rowsPerStrip_;
    int32_t run = std::min(first + count - row, RowsInStrip(strip) - inStrip);
    int64_t at = int64_t(stripOffsets_[strip]) + int64_t(inStrip) * rowBytes_;
    int64_t got = 0;
    if (const int32_t err = ReadAt(at, out + int64_t(row - first) * rowBytes_, int64_t(run) * rowBytes_, got))
      return err;
    row += run;
  }
  return kResultOK;
}

// strip_ keeps the last decoded strip, already cut to 8 bits, so bands smaller than a strip decode
// it once. The early return also keeps a finished strip from going through ToEightBitSamples
// again, which works in place and would spoil it.
int32_t CTiffFile::DecodeStrip(int32_t strip) {
  if (decodedStrip_ == strip) return kResultOK;
  // Cleared before strip_ is overwritten, so a strip that fails is not taken for a good one on the
  // next call.
  decodedStrip_ = -1;
  uint64_t offset = stripOffsets_[strip];
  uint64_t length = CompressedLength(strip);
  try {
    compressed_.assign(size_t(length) + 4, 0);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  int64_t got = 0;
  if (ReadAt(int64_t(offset), compressed_.data(), int64_t(length), got)) return kResultIOError;
  size_t wanted = size_t(RowsInStrip(strip)) * size_t(rowBytes_);
  size_t written = 0;
  int32_t err =
      IsDeflate(compression_)
          ? InflateStrip(compressed_.data(), size_t(length), strip_.data(), wanted, written)
          : DecodeLzwStrip(*lzw_, compressed_.data(), size_t(length), strip_.data(), wanted, written);
  ++stripsDecoded_;
  if (err == kResultOutOfMemory) return err;
  // A decoder that ends early without an error still leaves rows unfilled, so the count is checked
  // as well.
  if (err || written < wanted) return kResultBadFormat;
  ToEightBitSamples(strip_.data(), RowsInStrip(strip));
  decodedStrip_ = strip;
  return kResultOK;
}

// Undoes the predictor and leaves 8-bit samples. Rows stay rowBytes_ apart at either depth, which
// ReadRows relies on when it passes that stride to ConvertRows.
void CTiffFile::ToEightBitSamples(uint8_t* rows, int32_t rowCount) const {
  if (bytesPerSample_ == 1) {
    if (predictor_ == 2) UndoHorizontalPredictor(rows, rowCount, width_, samplesPerPixel_);
    return;
  }
  // 16-bit samples: the predictor works on whole samples; then each row keeps the high bytes,
  // packed at its start, so that the row reads as 8-bit samples.
  const size_t perRow = size_t(width_) * size_t(samplesPerPixel_);
  const size_t high = order_ == Endian::Big ? 0 : 1, low = 1 - high;
  for (int32_t r = 0; r < rowCount; ++r) {
    uint8_t* row = rows + int64_t(r) * rowBytes_;
    // Differences are added before the low bytes go, as they carry into the high ones: 0x01FF +
    // 0x0001 is 0x0200. The sum wraps at 16 bits and is stored whole, because the next pixel's
    // sample builds on it.
    if (predictor_ == 2)
      for (size_t i = size_t(samplesPerPixel_); i < perRow; ++i) {
        const size_t at = 2 * i, left = 2 * (i - size_t(samplesPerPixel_));
        const uint32_t sum = (uint32_t(row[at + high]) << 8 | row[at + low]) +
                             (uint32_t(row[left + high]) << 8 | row[left + low]);
        row[at + high] = uint8_t(sum >> 8);
        row[at + low] = uint8_t(sum);
      }
    for (size_t i = 0; i < perRow; ++i) row[i] = row[2 * i + high];
  }
}

// Fills one band of at most rowsPerRead_ rows. After the last row it returns kResultOK without
// touching `pixels`, so a caller tells the end by the current row.
int32_t CTiffFile::ReadRows(uint32_t* pixels, int32_t rowStride) {
  if (allRowsDelivered_) return kResultOK;
  if (!headerRead_ || currentRow_ > height_ || !pixels || int64_t(rowStride) < int64_t(width_) * 4 ||
      rowsPerRead_ <= 0) {
    return kResultNotHandled;
  }
  int32_t count = std::min(rowsPerRead_, height_ - currentRow_);
  uint8_t* target = reinterpret_cast<uint8_t*>(pixels);
  if (compression_ == kUncompressed) {
    int32_t err = ReadUncompressedRows(currentRow_, count, band_.data());
    if (err) return err;
    ToEightBitSamples(band_.data(), count);
    if ((err =
             ConvertRows(band_.data(), rowBytes_, pixels, rowStride, photometric_, samplesPerPixel_, count)))
      return err;
  } else {
    for (int32_t row = currentRow_; row < currentRow_ + count;) {
      int32_t strip = row / rowsPerStrip_;
      int32_t inStrip = row % rowsPerStrip_;
      int32_t run = std::min(currentRow_ + count - row, RowsInStrip(strip) - inStrip);
      int32_t err = DecodeStrip(strip);
      if (err) return err;
      err = ConvertRows(strip_.data() + int64_t(inStrip) * rowBytes_, rowBytes_,
                        reinterpret_cast<uint32_t*>(target + int64_t(row - currentRow_) * rowStride),
                        rowStride, photometric_, samplesPerPixel_, run);
      if (err) return err;
      row += run;
    }
  }
  // On an error the row stays where it was, so the band can be asked for again from its start.
  currentRow_ += count;
  if (currentRow_ >= height_) allRowsDelivered_ = true;
  return kResultOK;
}

// Both strides are in bytes, while a row is walked by whole pixels of `samplesPerPixel` samples.
// Alpha comes from a fourth sample and is 0 for everything else.
int32_t CTiffFile::ConvertRows(const uint8_t* source, int64_t sourceStride, uint32_t* pixels,
                               int64_t pixelStride, int32_t photometric, int32_t samplesPerPixel,
                               int32_t rows) const {
  if (samplesPerPixel != 1 && samplesPerPixel != 3 && samplesPerPixel != 4) return kResultBadFormat;
  if (photometric < 1 || photometric > 3) return kResultBadFormat;
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = source + r * sourceStride;
    uint32_t* out = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + r * pixelStride);
    if (photometric == 1) {
      // The factor copies the grey value into all three colours: 0x80 becomes 0x808080.
      for (int32_t x = 0; x < width_; ++x, s += samplesPerPixel) out[x] = s[0] * 0x010101u;
    } else if (photometric == 3) {
      for (int32_t x = 0; x < width_; ++x, s += samplesPerPixel)
        out[x] = (uint32_t(redMap_[s[0]]) << 16) | (uint32_t(greenMap_[s[0]]) << 8) | blueMap_[s[0]];
    } else if (samplesPerPixel >= 3) {
      for (int32_t x = 0; x < width_; ++x, s += samplesPerPixel) {
        uint32_t alpha = samplesPerPixel == 4 ? s[3] : 0;
        out[x] = (alpha << 24) | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
      }
    }
  }
  return kResultOK;
}
