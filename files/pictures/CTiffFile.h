#pragma once
// Reads the first picture of a TIFF file: 8-bit or 16-bit samples (16-bit ones keep their high
// byte), grey, RGB (with or without a fourth sample) and 8-bit palette, uncompressed, LZW or
// Deflate ("Zip"), with or without the horizontal predictor, in one or many strips, in either
// byte order. A sound file of another kind (PackBits or JPEG, floating-point samples, grey with
// alpha, CMYK ...) is refused with a result that names the kind.
#include <cstdint>
#include <memory>
#include <vector>

#include "files/pictures/CLzwTable.h"
#include "files/pictures/CRasterFile.h"
#include "quorl/ByteOrder.h"

class CTiffFile : public CRasterFile {
 public:
  static constexpr int32_t kMaxStrips = 4096;
  static constexpr int32_t kMaxSide = 16383;

  CTiffFile(const CFileSp& spec, int32_t rowsPerRead);
  CTiffFile(const uint8_t* data, uint64_t size, int32_t rowsPerRead);

  int32_t ReadHeader() override;
  int32_t SkipRows(int32_t n) override;
  int32_t ReadRows(uint32_t* pixels, int32_t rowStride) override;
  // Composes `rows` rows of samples into 32-bit pixels: 2 for a layout it does not know.
  virtual int32_t ConvertRows(const uint8_t* source, int64_t sourceStride, uint32_t* pixels,
                              int64_t pixelStride, int32_t photometric, int32_t samplesPerPixel,
                              int32_t rows) const;
  virtual int32_t RowsPerStrip() const { return rowsPerStrip_; }
  virtual bool IsCompressed() const { return compression_ != 1; }

  int32_t StripCount() const { return int32_t(stripOffsets_.size()); }
  int32_t Photometric() const { return photometric_; }
  int32_t SamplesPerPixel() const { return samplesPerPixel_; }
  int32_t Predictor() const { return predictor_; }
  // How many times a strip has been decoded (a single strip is decoded once per read).
  int32_t StripsDecoded() const { return stripsDecoded_; }

 private:
  struct Entry {
    uint16_t tag, type;
    uint32_t count;
    uint8_t value[4];
  };

  uint32_t Get(const uint8_t* p, int bytes) const;
  // A SHORT or LONG entry with count 1: its value; false for any other shape.
  bool SingleValue(const Entry& e, uint32_t& value) const;
  int32_t ApplyEntry(const Entry& e, uint32_t seen[2]);
  int32_t ReadValueTable(const Entry& e, std::vector<uint32_t>& out, uint32_t maxCount);
  int32_t ReadRational(const Entry& e, float& out);
  int32_t ReadColourMap(const Entry& e);
  int32_t CheckAndFinish(uint32_t seen[2], uint16_t resolutionUnit);
  int32_t RowsInStrip(int32_t strip) const;
  // Uncompressed strips must lie in the file, compressed ones be able to fill their rows.
  int32_t CheckStripsFit() const;
  // The strip's byte count, else up to the next strip, else to the end of the file.
  uint64_t CompressedLength(int32_t strip) const;
  int32_t ReadUncompressedRows(int32_t first, int32_t count, uint8_t* out);
  int32_t DecodeStrip(int32_t strip);
  // Undoes the predictor of freshly read rows and, for 16-bit samples, leaves each row's high
  // bytes at its start: the rows then read as 8-bit samples.
  void ToEightBitSamples(uint8_t* rows, int32_t rowCount) const;

  Endian order_ = Endian::Little;
  int32_t compression_ = 1;  // 1 none, 5 LZW, 8 or 32946 Deflate
  int32_t rowsPerStrip_ = 0;
  std::vector<uint32_t> stripOffsets_;
  std::vector<uint32_t> stripByteCounts_;
  int32_t photometric_ = 0;
  int32_t predictor_ = 1;
  int32_t samplesPerPixel_ = 0;
  int32_t bytesPerSample_ = 1;
  uint8_t redMap_[256] = {}, greenMap_[256] = {}, blueMap_[256] = {};
  std::unique_ptr<CLzwTable> lzw_;
  int64_t rowBytes_ = 0;
  std::vector<uint8_t> band_;        // uncompressed rows of one band
  std::vector<uint8_t> strip_;       // one decoded strip
  std::vector<uint8_t> compressed_;  // one compressed strip and its zero padding
  int32_t decodedStrip_ = -1;
  int32_t stripsDecoded_ = 0;
  // Why a sound file is not read (a result naming its kind), 0 while nothing says so: its
  // compression, its samples (their size or floating point), its colours.
  int32_t unreadCompression_ = 0, unreadSamples_ = 0, unreadColour_ = 0;
};

std::unique_ptr<CRasterFile> CreateTiffFile(const CFileSp& spec, int32_t rowsPerRead, int32_t unused);
std::unique_ptr<CRasterFile> CreateTiffFileFromMemory(const uint8_t* data, uint64_t size, int32_t rowsPerRead,
                                                      int32_t unused);
