#pragma once
// Reads the flattened picture of a layered-image file ("8BPS"): grey and RGB pictures of 8-bit or
// 16-bit samples (16-bit ones keep their high byte) and indexed ones of 8-bit samples, raw or run-length
// packed, with an optional alpha channel. Layers are not read. Every number of the file is big-endian.
#include <cstdint>
#include <memory>
#include <vector>

#include "files/pictures/CRasterFile.h"

class CPsdFile : public CRasterFile {
 public:
  CPsdFile(const CFileSp& spec, int32_t rowsPerRead);
  CPsdFile(const uint8_t* data, uint64_t size, int32_t rowsPerRead);

  int32_t ReadHeader() override;
  int32_t SkipRows(int32_t n) override;
  int32_t ReadRows(uint32_t* pixels, int32_t rowStride) override;

  int32_t ColourMode() const { return colourMode_; }
  int32_t ChannelsUsed() const { return channelsUsed_; }
  int32_t Compression() const { return compression_; }

 private:
  bool Ready() const { return IsValid() && IsOpen(); }
  int32_t ReadResolution(uint64_t start, uint64_t length);
  int32_t ReadRowTables(uint64_t fileChannels);
  // Channels whose samples a row needs (the first of them is always channel 0).
  int32_t ChannelsNeeded() const;
  int32_t ReadRawBand(int32_t count);
  int32_t ReadPackedRow(int32_t channel, int32_t row, uint8_t* samples);
  void ComposeRow(const uint8_t* const* samples, uint32_t* out) const;
  // The bytes of one row of one channel.
  size_t RowBytes() const { return size_t(width_) * size_t(bytesPerSample_); }
  // Leaves `count` samples as 8-bit ones at the start of `samples` (16-bit ones keep their high byte).
  void ToEightBitSamples(uint8_t* samples, size_t count) const;

  int32_t colourMode_ = 3;
  int32_t channelsUsed_ = 0;
  int32_t compression_ = 0;
  int32_t bytesPerSample_ = 1;
  uint64_t dataStart_ = 0;
  uint8_t colourTable_[768] = {};
  std::vector<uint32_t> rowCounts_;     // packed: channels used x height
  std::vector<uint64_t> rowPositions_;  // packed: where each of those rows begins
  std::vector<uint8_t> packedRow_;      // packed: one row of one channel
  std::vector<uint8_t> samples_[4];     // raw: a band per channel; packed: one row per channel
};

std::unique_ptr<CRasterFile> CreatePsdFile(const CFileSp& spec, int32_t rowsPerRead, int32_t unused);
std::unique_ptr<CRasterFile> CreatePsdFileFromMemory(const uint8_t* data, uint64_t size, int32_t rowsPerRead,
                                                     int32_t unused);
