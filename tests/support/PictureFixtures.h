#pragma once
// Picture files for tests, written byte by byte: BMP, PSD, TIFF and PICT pixel maps. Each maker
// takes the picture's samples in top-down order and lays them out as the format wants; fields a
// test needs to break are plain members it can change before writing.
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "tests/support/ByteWriter.h"
#include "tests/support/LzwEncoder.h"

namespace fixtures {

// ---- BMP ----
struct Bmp {
  int32_t width = 1, height = 1;
  int bitsPerPixel = 24;
  uint32_t compression = 0;
  uint32_t headerSize = 40;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  std::vector<uint32_t> masks;    // red, green, blue, after a classic header or inside a longer one
  // Pixel values in picture order (top row first): palette indexes, 16-bit words, 0x00RRGGBB for
  // 24 bits, whole words for 32 bits.
  std::vector<uint32_t> pixels;
  // Run-length data written as the pixel data instead of rows, when given.
  std::vector<uint8_t> packed;
  int64_t dataOffsetDelta = 0;  // added to the true pixel-data offset
};

inline uint32_t BmpRowSize(int32_t width, int bitsPerPixel) {
  return uint32_t(((int64_t(width) * bitsPerPixel + 31) / 32) * 4);
}

inline std::vector<uint8_t> MakeBmp(const Bmp& b) {
  ByteWriter w;
  uint32_t rowSize = BmpRowSize(b.width, b.bitsPerPixel);
  // A header of 52 bytes or more carries the masks in its bytes 40 to 51.
  const bool masksInHeader = b.headerSize >= 52;
  uint32_t dataOffset =
      14 + b.headerSize + uint32_t((masksInHeader ? 0 : b.masks.size() * 4) + b.palette.size() * 4);
  w.Text("BM").U32(0).U32(0).U32(uint32_t(int64_t(dataOffset) + b.dataOffsetDelta));
  ByteWriter info;
  info.U32(b.headerSize)
      .U32(uint32_t(b.width))
      .U32(uint32_t(b.height))
      .U16(1)
      .U16(uint32_t(b.bitsPerPixel))
      .U32(b.compression)
      .U32(0)
      .U32(2835)
      .U32(2835)
      .U32(uint32_t(b.palette.size()))
      .U32(0);
  std::vector<uint8_t> header = info.Take();
  header.resize(b.headerSize, 0);
  for (size_t i = 0; masksInHeader && i < b.masks.size() && 40 + 4 * i + 4 <= header.size(); ++i)
    for (size_t k = 0; k < 4; ++k) header[40 + 4 * i + k] = uint8_t(b.masks[i] >> (8 * k));
  w.Bytes(header);
  for (uint32_t m : b.masks)
    if (!masksInHeader) w.U32(m);
  for (uint32_t c : b.palette) w.U8(c).U8(c >> 8).U8(c >> 16).U8(0);
  if (!b.packed.empty()) {
    w.Bytes(b.packed);
  } else {
    for (int32_t r = b.height - 1; r >= 0; --r) {
      std::vector<uint8_t> row(rowSize, 0);
      for (int32_t x = 0; x < b.width && !b.pixels.empty(); ++x) {
        uint32_t v = b.pixels[size_t(r) * size_t(b.width) + size_t(x)];
        switch (b.bitsPerPixel) {
          case 1:
            row[size_t(x) / 8] |= uint8_t((v & 1) << (7 - x % 8));
            break;
          case 4:
            row[size_t(x) / 2] |= uint8_t((v & 15) << (x % 2 ? 0 : 4));
            break;
          case 8:
            row[size_t(x)] = uint8_t(v);
            break;
          case 16:
            row[2 * size_t(x)] = uint8_t(v);
            row[2 * size_t(x) + 1] = uint8_t(v >> 8);
            break;
          case 24:
            for (int i = 0; i < 3; ++i) row[3 * size_t(x) + size_t(i)] = uint8_t(v >> (8 * i));
            break;
          default:
            for (int i = 0; i < 4; ++i) row[4 * size_t(x) + size_t(i)] = uint8_t(v >> (8 * i));
        }
      }
      w.Bytes(row);
    }
  }
  std::vector<uint8_t> out = w.Take();
  for (int i = 0; i < 4; ++i) out[2 + size_t(i)] = uint8_t(out.size() >> (8 * i));
  return out;
}

// ---- PSD ----
struct Psd {
  uint32_t mode = 3;  // 1 grey, 2 indexed, 3 RGB, 4 CMYK
  uint32_t channels = 3;
  int32_t width = 1, height = 1;
  uint32_t bits = 8;
  uint32_t compression = 0;
  std::vector<uint8_t> colourModeData;       // 768 bytes for indexed pictures
  std::vector<uint8_t> resources;            // the image resource section
  uint32_t layerBytes = 0;                   // a layer section of this many zero bytes
  std::vector<std::vector<uint8_t>> planes;  // per channel, height x width samples (16-bit: big-endian pairs)
};

// An image resource block: "8BIM", id, an empty name, the data padded to even.
inline std::vector<uint8_t> PsdResource(uint32_t id, const std::vector<uint8_t>& data) {
  ByteWriter w(true);
  w.Text("8BIM").U16(id).U8(0).U8(0).U32(uint32_t(data.size())).Bytes(data);
  if (data.size() % 2) w.U8(0);
  return w.Take();
}

// The resolution block: horizontal and vertical dots per inch in 16.16 fixed point.
inline std::vector<uint8_t> PsdResolution(double x, double y) {
  ByteWriter w(true);
  w.U32(uint32_t(int32_t(x * 65536))).U16(1).U16(1).U32(uint32_t(int32_t(y * 65536))).U16(1).U16(1);
  return PsdResource(1005, w.Take());
}

inline std::vector<uint8_t> MakePsd(const Psd& p) {
  ByteWriter w(true);
  w.Text("8BPS")
      .U16(1)
      .Zeros(6)
      .U16(p.channels)
      .U32(uint32_t(p.height))
      .U32(uint32_t(p.width))
      .U16(p.bits)
      .U16(p.mode);
  w.U32(uint32_t(p.colourModeData.size())).Bytes(p.colourModeData);
  w.U32(uint32_t(p.resources.size())).Bytes(p.resources);
  w.U32(p.layerBytes).Zeros(p.layerBytes);
  w.U16(p.compression);
  size_t w8 = size_t(p.width) * (p.bits / 8);  // the bytes of one row of one channel
  if (p.compression == 1) {
    std::vector<std::vector<uint8_t>> rows;
    for (const auto& plane : p.planes)
      for (int32_t r = 0; r < p.height; ++r)
        rows.push_back(PackBitsEncode(std::vector<uint8_t>(plane.begin() + long(size_t(r) * w8),
                                                           plane.begin() + long(size_t(r + 1) * w8))));
    for (const auto& row : rows) w.U16(uint32_t(row.size()));
    for (const auto& row : rows) w.Bytes(row);
  } else {
    for (const auto& plane : p.planes) w.Bytes(plane);
  }
  return w.Take();
}

// ---- TIFF ----
struct Tiff {
  bool bigEndian = false;
  int32_t width = 1, height = 1;
  int samplesPerPixel = 3;
  int photometric = 2;
  int compression = 1;  // 1 none, 5 LZW, 8 or 32946 Deflate
  int predictor = 1;
  int bits = 8;              // 8 or 16 bits a sample
  int32_t rowsPerStrip = 0;  // 0: one strip
  bool byteCounts = true;
  std::vector<uint16_t> colourMap;  // 768 entries when given
  std::vector<uint8_t> samples;     // height x width x samples, top row first (16-bit: in the file's order)
  // Resolution: numerator over 1, and the unit (0: no resolution tags).
  uint32_t resolution = 0, resolutionUnit = 0;
  // Directory entries appended as given: tag, type, count, value (to test what the reader
  // refuses); an entry with a tag already present replaces it.
  struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
  };
  std::vector<Entry> extra;
};

// Strips as stored: compressed when asked, the predictor applied first.
inline std::vector<std::vector<uint8_t>> TiffStrips(const Tiff& t) {
  int32_t rps = t.rowsPerStrip > 0 ? t.rowsPerStrip : t.height;
  const size_t sampleBytes = size_t(t.bits / 8);
  size_t rowBytes = size_t(t.width) * size_t(t.samplesPerPixel) * sampleBytes;
  std::vector<std::vector<uint8_t>> strips;
  for (int32_t first = 0; first < t.height; first += rps) {
    int32_t rows = std::min(rps, t.height - first);
    std::vector<uint8_t> s(t.samples.begin() + long(size_t(first) * rowBytes),
                           t.samples.begin() + long(size_t(first + rows) * rowBytes));
    if (t.predictor == 2 && sampleBytes == 2) {
      // Whole 16-bit samples, in the file's byte order.
      const size_t high = t.bigEndian ? 0 : 1, low = 1 - high, step = size_t(t.samplesPerPixel) * 2;
      for (int32_t r = 0; r < rows; ++r)
        for (size_t i = rowBytes; i >= step + 2; i -= 2) {
          uint8_t* at = &s[size_t(r) * rowBytes + i - 2];
          const uint8_t* left = at - step;
          const uint32_t v = (uint32_t(at[high]) << 8 | at[low]) - (uint32_t(left[high]) << 8 | left[low]);
          at[high] = uint8_t(v >> 8);
          at[low] = uint8_t(v);
        }
    } else if (t.predictor == 2)
      for (int32_t r = 0; r < rows; ++r)
        for (size_t i = rowBytes; i-- > size_t(t.samplesPerPixel);)
          s[size_t(r) * rowBytes + i] =
              uint8_t(s[size_t(r) * rowBytes + i] - s[size_t(r) * rowBytes + i - size_t(t.samplesPerPixel)]);
    if (t.compression == 8 || t.compression == 32946) {
      uLongf packed = compressBound(uLong(s.size()));
      std::vector<uint8_t> z(packed);
      compress2(z.data(), &packed, s.data(), uLong(s.size()), Z_BEST_COMPRESSION);
      z.resize(packed);
      strips.push_back(z);
    } else {
      strips.push_back(t.compression == 5 ? LzwEncoder::Encode(s) : s);
    }
  }
  return strips;
}

inline std::vector<uint8_t> MakeTiff(const Tiff& t) {
  ByteWriter w(t.bigEndian);
  w.Text(t.bigEndian ? "MM" : "II").U16(42).U32(0);
  std::vector<std::vector<uint8_t>> strips = TiffStrips(t);
  std::vector<uint32_t> offsets;
  for (const auto& s : strips) {
    offsets.push_back(uint32_t(w.Size()));
    w.Bytes(s);
    if (w.Size() % 2) w.U8(0);
  }
  std::vector<Tiff::Entry> entries;
  auto table = [&](const std::vector<uint32_t>& values) -> uint32_t {
    if (values.size() == 1) return values[0];
    uint32_t at = uint32_t(w.Size());
    for (uint32_t v : values) w.U32(v);
    return at;
  };
  entries.push_back({256, 4, 1, uint32_t(t.width)});
  entries.push_back({257, 4, 1, uint32_t(t.height)});
  if (t.samplesPerPixel == 1) {
    entries.push_back({258, 3, 1, uint32_t(t.bits)});
  } else {
    uint32_t at = uint32_t(w.Size());
    for (int i = 0; i < t.samplesPerPixel; ++i) w.U16(uint32_t(t.bits));
    entries.push_back({258, 3, uint32_t(t.samplesPerPixel), at});
  }
  entries.push_back({259, 3, 1, uint32_t(t.compression)});
  entries.push_back({262, 3, 1, uint32_t(t.photometric)});
  entries.push_back({273, 4, uint32_t(offsets.size()), table(offsets)});
  entries.push_back({277, 3, 1, uint32_t(t.samplesPerPixel)});
  if (t.rowsPerStrip > 0) entries.push_back({278, 4, 1, uint32_t(t.rowsPerStrip)});
  if (t.byteCounts) {
    std::vector<uint32_t> counts;
    for (const auto& s : strips) counts.push_back(uint32_t(s.size()));
    entries.push_back({279, 4, uint32_t(counts.size()), table(counts)});
  }
  if (t.resolutionUnit) {
    uint32_t at = uint32_t(w.Size());
    w.U32(t.resolution).U32(1).U32(t.resolution).U32(1);
    entries.push_back({282, 5, 1, at});
    entries.push_back({283, 5, 1, at + 8});
    entries.push_back({296, 3, 1, t.resolutionUnit});
  }
  if (t.predictor != 1) entries.push_back({317, 3, 1, uint32_t(t.predictor)});
  if (!t.colourMap.empty()) {
    uint32_t at = uint32_t(w.Size());
    for (uint16_t v : t.colourMap) w.U16(v);
    entries.push_back({320, 3, uint32_t(t.colourMap.size()), at});
  }
  for (const auto& e : t.extra) {
    bool replaced = false;
    for (auto& have : entries)
      if (have.tag == e.tag) have = e, replaced = true;
    if (!replaced) entries.push_back(e);
  }
  if (w.Size() % 2) w.U8(0);
  w.PatchU32(4, uint32_t(w.Size()));
  w.U16(uint32_t(entries.size()));
  for (const auto& e : entries) {
    w.U16(e.tag).U16(e.type).U32(e.count);
    if (e.type == 3 && e.count == 1) {
      w.U16(e.value).U16(0);
    } else {
      w.U32(e.value);
    }
  }
  w.U32(0);
  return w.Take();
}

// ---- PICT ----
struct Pict {
  bool direct = true;
  int32_t width = 1, height = 1;
  int components = 3;             // direct maps: 3 or 4
  uint32_t rowBytes = 0;          // 0: 4 x width (direct) or width (indexed), top bit set
  std::vector<uint32_t> colours;  // indexed: 0x00RRGGBB per entry
  // Direct: 0xAARRGGBB per pixel; indexed: the index per pixel. Top row first.
  std::vector<uint32_t> pixels;
  bool clipRegion = true;
  bool longComment = true;
  uint16_t versionOpcode = 0x0011;
  uint32_t pixelSize = 0;  // 0: 32 direct, 8 indexed
};

inline std::vector<uint8_t> MakePict(const Pict& p) {
  ByteWriter w(true);
  w.U16(0).U16(0).U16(0).U16(uint32_t(p.height)).U16(uint32_t(p.width));
  w.U16(p.versionOpcode).U16(0x02FF).U16(0x0C00).Zeros(24);
  if (p.clipRegion) w.U16(0x0001).U16(10).U16(0).U16(0).U16(uint32_t(p.height)).U16(uint32_t(p.width));
  if (p.longComment) w.U16(0x00A1).U16(100).U16(4).U8(1).U8(2).U8(3).U8(4);
  uint32_t rowBytes = p.rowBytes ? p.rowBytes : uint32_t(p.width) * (p.direct ? 4 : 1);
  w.U16(p.direct ? 0x009A : 0x0098);
  if (p.direct) w.U32(0x000000FF);
  w.U16(rowBytes | 0x8000).U16(0).U16(0).U16(uint32_t(p.height)).U16(uint32_t(p.width));
  uint32_t pixelSize = p.pixelSize ? p.pixelSize : (p.direct ? 32 : 8);
  w.U16(0).U16(p.direct ? 4 : 0).U32(0).U32(72 << 16).U32(72 << 16);
  w.U16(p.direct ? 16 : 0)
      .U16(pixelSize)
      .U16(p.direct ? uint32_t(p.components) : 1)
      .U16(p.direct ? 8 : pixelSize)
      .U32(0)
      .U32(0)
      .U32(0);
  if (!p.direct) {
    w.U32(0).U16(0).U16(uint32_t(p.colours.size()) - 1);
    for (size_t i = 0; i < p.colours.size(); ++i) {
      uint32_t c = p.colours[i];
      w.U16(uint32_t(i))
          .U16(((c >> 16) & 0xFF) * 0x101)
          .U16(((c >> 8) & 0xFF) * 0x101)
          .U16((c & 0xFF) * 0x101);
    }
  }
  w.U16(0).U16(0).U16(uint32_t(p.height)).U16(uint32_t(p.width));
  w.U16(0).U16(0).U16(uint32_t(p.height)).U16(uint32_t(p.width)).U16(0);
  for (int32_t y = 0; y < p.height; ++y) {
    std::vector<uint8_t> row;
    if (p.direct) {
      int first = p.components == 4 ? 3 : 2;  // alpha plane first when there is one
      for (int c = first; c >= 0; --c)
        for (int32_t x = 0; x < p.width; ++x)
          row.push_back(uint8_t(p.pixels[size_t(y) * size_t(p.width) + size_t(x)] >> (8 * c)));
    } else {
      for (int32_t x = 0; x < p.width; ++x)
        row.push_back(uint8_t(p.pixels[size_t(y) * size_t(p.width) + size_t(x)]));
    }
    std::vector<uint8_t> packed = PackBitsEncode(row);
    if (rowBytes < 250) {
      w.U8(uint32_t(packed.size()));
    } else {
      w.U16(uint32_t(packed.size()));
    }
    w.Bytes(packed);
  }
  w.U16(0x00FF);
  return w.Take();
}

}  // namespace fixtures
