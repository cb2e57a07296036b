// Writes the seed pictures of the picture fuzz targets: make_picture_seeds <folder> fills
// <folder>/picture_bmp, _psd, _tiff and _pict (tests/fixtures/fuzz) with small files of every layout the
// readers take.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/PictureFixtures.h"

namespace {

std::string gRoot;

void Save(const char* format, const char* name, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(gRoot + "/picture_" + format);
  std::ofstream out(gRoot + "/picture_" + format + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint32_t> Values(size_t n, uint32_t mask, uint32_t salt) {
  std::vector<uint32_t> v(n);
  // Multiplying by a large odd constant scatters the values without a random source, so a rerun
  // writes the same seeds. The mask keeps each value within its pixel depth.
  for (size_t i = 0; i < n; ++i) v[i] = uint32_t((i * 2654435761u + salt) >> 7) & mask;
  return v;
}

std::vector<uint8_t> Samples(size_t n, uint32_t salt) {
  std::vector<uint8_t> v(n);
  // Four equal bytes, then five that change, over and over, which gives packers both repeats and
  // literals. With salt 3: 3 3 3 3 75 94 112 131 149, then 3 again.
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i % 9 < 4 ? salt : (i * 37 + salt) >> 1);
  return v;
}

void BmpSeeds() {
  struct Depth {
    const char* name;
    int bits;
    size_t palette;
    uint32_t compression;
  } depths[] = {{"bits1.bmp", 1, 2, 0},    {"bits4-short-palette.bmp", 4, 5, 0},
                {"bits8.bmp", 8, 256, 0},  {"bits16.bmp", 16, 0, 0},
                {"bits24.bmp", 24, 0, 0},  {"bits32.bmp", 32, 0, 0},
                {"masks16.bmp", 16, 0, 3}, {"masks32.bmp", 32, 0, 3}};
  // The 4-bit picture has 5 palette entries but pixel values masked to 15, so some indices point
  // past its table.
  for (const Depth& d : depths) {
    fixtures::Bmp b;
    b.width = 10;
    b.height = 3;
    b.bitsPerPixel = d.bits;
    b.compression = d.compression;
    for (size_t i = 0; i < d.palette; ++i) b.palette.push_back(uint32_t(i * 0x050301) & 0xFFFFFF);
    if (d.compression == 3)
      b.masks = d.bits == 16 ? std::vector<uint32_t>{0xF800, 0x07E0, 0x001F}
                             : std::vector<uint32_t>{0xFF0000, 0xFF00, 0xFF};
    // 32 bits get their mask directly because shifting a 32-bit 1 by 32 is undefined.
    b.pixels = Values(30, d.bits >= 32 ? 0xFFFFFFFF : (1u << d.bits) - 1, uint32_t(d.bits));
    Save("bmp", d.name, fixtures::MakeBmp(b));
  }
  fixtures::Bmp rle;
  rle.width = 6;
  rle.height = 4;
  rle.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  rle.bitsPerPixel = 8;
  rle.compression = 1;
  // Row one is three 1s and the literals 2 3 2, padded to an even count. After the line end, 0 2 1
  // 1 skips one pixel right and one row on; the run of nine 3s is then longer than the five pixels
  // left in the row. 0 1 ends the picture.
  rle.packed = {3, 1, 0, 3, 2, 3, 2, 0, 0, 0, 0, 2, 1, 1, 9, 3, 0, 0, 2, 2, 0, 1};
  Save("bmp", "rle8.bmp", fixtures::MakeBmp(rle));
  rle.bitsPerPixel = 4;
  rle.compression = 2;
  // Each byte holds two pixels: 5 0x12 gives 1 2 1 2 1. The second row's five literals end at
  // column 5, and the skip of two goes to column 7, beyond the width of 6, before the last run.
  rle.packed = {5, 0x12, 0, 0, 0, 5, 0x32, 0x10, 0x20, 0, 0, 2, 2, 1, 4, 0x33, 0, 1};
  Save("bmp", "rle4.bmp", fixtures::MakeBmp(rle));
}

void PsdSeeds() {
  struct Layout {
    const char* name;
    uint32_t mode, channels, compression;
    bool resolution;
  } layouts[] = {{"grey-alpha-raw.psd", 1, 2, 0, true}, {"grey-packed.psd", 1, 1, 1, false},
                 {"indexed-packed.psd", 2, 1, 1, true}, {"indexed-alpha-raw.psd", 2, 2, 0, false},
                 {"rgb-raw.psd", 3, 3, 0, true},        {"rgb5-packed.psd", 3, 5, 1, false},
                 {"rgba-packed.psd", 3, 4, 1, true},    {"cmyk-raw.psd", 4, 4, 0, false}};
  for (const Layout& l : layouts) {
    fixtures::Psd p;
    p.mode = l.mode;
    p.channels = l.channels;
    p.width = 9;
    p.height = 5;
    p.compression = l.compression;
    // 45 is one 9 x 5 plane. The salt differs by channel (3, 43, 83), so planes can be told apart,
    // and the width of nine starts each row with Samples' four equal bytes.
    for (uint32_t c = 0; c < l.channels; ++c) p.planes.push_back(Samples(45, c * 40 + 3));
    if (l.mode == 2)
      for (int i = 0; i < 768; ++i) p.colourModeData.push_back(uint8_t(i * 7));
    if (l.resolution) p.resources = fixtures::PsdResolution(72, 96);
    Save("psd", l.name, fixtures::MakePsd(p));
  }
}

void TiffSeeds() {
  struct Layout {
    const char* name;
    bool big;
    int spp, photometric, compression, predictor;
    int32_t width, height, rowsPerStrip;
  } layouts[] = {
      {"grey-ii.tif", false, 1, 1, 1, 1, 8, 6, 0},
      {"rgb-mm-strips.tif", true, 3, 2, 1, 1, 7, 9, 2},
      {"rgba-ii-strips.tif", false, 4, 2, 1, 1, 5, 5, 1},
      {"palette-mm.tif", true, 1, 3, 1, 1, 6, 4, 0},
      {"lzw-grey-ii.tif", false, 1, 1, 5, 1, 16, 8, 0},
      {"lzw-predictor-rgb-mm.tif", true, 3, 2, 5, 2, 12, 10, 0},
      {"lzw-strips-rgba-ii.tif", false, 4, 2, 5, 2, 9, 12, 5},
      {"lzw-palette-ii.tif", false, 1, 3, 5, 1, 10, 6, 4},
      {"zip-predictor-rgba-ii.tif", false, 4, 2, 8, 2, 9, 7, 3},
      {"zip-old-code-grey-mm.tif", true, 1, 1, 32946, 1, 11, 5, 0},
  };
  for (const Layout& l : layouts) {
    fixtures::Tiff t;
    t.bigEndian = l.big;
    t.samplesPerPixel = l.spp;
    t.photometric = l.photometric;
    t.compression = l.compression;
    t.predictor = l.predictor;
    t.width = l.width;
    t.height = l.height;
    t.rowsPerStrip = l.rowsPerStrip;
    t.samples = Samples(size_t(l.width) * size_t(l.height) * size_t(l.spp), uint32_t(l.spp * 11));
    if (l.photometric == 3)
      for (int i = 0; i < 768; ++i) t.colourMap.push_back(uint16_t(i * 331));
    // Strips of 5 rows occur in one layout, lzw-strips-rgba-ii.tif, which thereby becomes the seed
    // without byte counts; changing its strip height would lose that case.
    if (l.rowsPerStrip == 5) t.byteCounts = false;
    t.resolution = 300;
    // 2 is inches and 3 centimetres, so both units are covered.
    t.resolutionUnit = l.big ? 2 : 3;
    Save("tiff", l.name, fixtures::MakeTiff(t));
  }
  // One LZW strip of more than 64 KB (noise with the predictor), as scanners write them.
  fixtures::Tiff large;
  large.width = 300;
  large.height = 120;
  large.compression = 5;
  large.predictor = 2;
  // A fixed start makes the noise the same on each run; the loop yields 300 * 120 * 3 = 108000
  // samples.
  uint32_t seed = 5;
  for (int i = 0; i < 300 * 120 * 3; ++i)
    large.samples.push_back(uint8_t((seed = seed * 1103515245u + 12345u) >> 16));
  Save("tiff", "lzw-single-strip-large.tif", fixtures::MakeTiff(large));
}

void PictSeeds() {
  struct Layout {
    const char* name;
    bool direct;
    int components;
    int32_t width;
    size_t colours;
  } layouts[] = {{"direct3.pict", true, 3, 7, 0},
                 {"direct4-wide-rows.pict", true, 4, 70, 0},
                 {"indexed.pict", false, 1, 9, 256},
                 {"indexed-short-table.pict", false, 1, 260, 20}};
  // Rows of 70 * 4 = 280 and of 260 bytes pass 250, beyond which PICT stores a row's packed length
  // in two bytes instead of one. The last layout has 20 colours for byte-wide indices, so some lie
  // past its table.
  for (const Layout& l : layouts) {
    fixtures::Pict p;
    p.direct = l.direct;
    p.components = l.components;
    p.width = l.width;
    p.height = 3;
    for (size_t i = 0; i < l.colours; ++i) p.colours.push_back(uint32_t(i * 0x010203) & 0xFFFFFF);
    p.pixels = Values(size_t(l.width) * 3, l.direct ? 0xFFFFFFFF : 0xFF, 5);
    Save("pict", l.name, fixtures::MakePict(p));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_picture_seeds <folder>\n");
    return 2;
  }
  // Set first, as Save builds its paths from it.
  gRoot = argv[1];
  BmpSeeds();
  PsdSeeds();
  TiffSeeds();
  PictSeeds();
  return 0;
}
