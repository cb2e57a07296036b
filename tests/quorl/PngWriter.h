/*
 * Builds the whole file in memory, from pixel rows through compression to the chunks, and opens
 * the path only when that is done. A failure to compress, open, write or close returns false.
 */
#pragma once
// Writes a picture as an 8-bit RGB PNG file (screenshots of the smoke tests).
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "quorl/CImage.h"

inline bool WritePng(const CImage& im, const std::string& path) {
  std::vector<uint8_t> raw;
  // A row is one filter byte plus three bytes a pixel, so 2 pixels take 7 bytes.
  raw.reserve(size_t(im.Height()) * (1 + 3 * size_t(im.Width())));
  for (int y = 0; y < im.Height(); ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < im.Width(); ++x) {
      const CImVector v(im.Pixel(x, y));
      raw.push_back(v.Red()), raw.push_back(v.Green()), raw.push_back(v.Blue());
    }
  }
  // The length goes in as the buffer's capacity and comes back as the size used, hence the later
  // trim.
  uLongf packedLen = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(packedLen);
  if (compress2(packed.data(), &packedLen, raw.data(), uLong(raw.size()), 6) != Z_OK) return false;
  packed.resize(packedLen);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto be32 = [](std::vector<uint8_t>& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
  };
  // The length counts the data alone, but the checksum covers type and data, so those two are
  // joined first.
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    be32(out, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    be32(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
  };
  std::vector<uint8_t> header;
  be32(header, uint32_t(im.Width())), be32(header, uint32_t(im.Height()));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
  chunk("IHDR", header);
  chunk("IDAT", packed);
  chunk("IEND", {});
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // Closing comes first so that the file is closed even after a short write.
  return std::fclose(f) == 0 && ok;
}
