// The TIFF reader: byte orders, strips, photometrics, LZW and Deflate with and without the
// predictor, and the checks of the directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "files/pictures/CImageFile.h"
#include "files/pictures/CImageFormatReader.h"
#include "files/pictures/CTiffFile.h"
#include "files/pictures/ReadImageFile.h"
#include "tests/support/PictureExpect.h"
#include "tests/support/PictureFixtures.h"
#include "quorl/QuorlResults.h"

namespace {

// Builds small TIFF files in memory, reads them back and compares pixels, resolution or result
// codes. A description with patterned, interleaved samples is varied in byte order, strips,
// compression and predictor, turned into bytes by the fixtures and read into a CImage, while the
// expected colours come from the plain samples. Refusal cases add directory entries or patch
// bytes, and one test reads stored files whose colours follow a formula. Some tests use CTiffFile
// directly to see which step refuses, or to check that the header comes before rows.
fixtures::Tiff TiffOf(int spp, int photometric, int32_t w, int32_t h) {
  fixtures::Tiff t;
  t.samplesPerPixel = spp;
  t.photometric = photometric;
  t.width = w;
  t.height = h;
  t.samples.resize(size_t(w) * size_t(h) * size_t(spp));
  for (size_t i = 0; i < t.samples.size(); ++i) t.samples[i] = uint8_t(i % 5 == 0 ? 7 : i * 13 + i / 97);
  // Three tables of 256 words, reds first. The high byte carries the colour and the low byte is
  // 0x5A throughout, so a reader taking the wrong half would show 0x5A everywhere. Index 200 gives
  // red 400 % 256 = 144, green 600 % 256 = 88 and blue 800 % 256 = 32.
  if (photometric == 3)
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 256; ++i) t.colourMap.push_back(uint16_t((i * (k + 2)) % 256 * 256 + 0x5A));
  return t;
}

int32_t ReadTiff(const std::vector<uint8_t>& bytes, std::unique_ptr<CImage>& picture) {
  return ReadImageMemory(bytes.data(), bytes.size(), kPictureTiff, picture);
}

// Works out one pixel as 0xAARRGGBB from 8-bit samples. Grey is spread over three bytes, a palette
// index takes the high bytes of its three map words, and the rest is RGB. Alpha comes from a
// fourth sample and is 0 when there is none.
uint32_t ExpectedTiff(const fixtures::Tiff& t, size_t pixel) {
  const uint8_t* s = &t.samples[pixel * size_t(t.samplesPerPixel)];
  if (t.photometric == 1) return s[0] * 0x010101u;
  if (t.photometric == 3)
    return uint32_t(t.colourMap[s[0]] >> 8) << 16 | uint32_t(t.colourMap[256 + s[0]] >> 8) << 8 |
           (t.colourMap[512 + s[0]] >> 8);
  return uint32_t(t.samplesPerPixel == 4 ? s[3] : 0) << 24 | uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 |
         s[2];
}

// The description must hold one byte per sample. For a 16-bit file, pass the 8-bit description it
// was widened from.
void ExpectPicture(const fixtures::Tiff& t, const CImage& picture) {
  EXPECT_TRUE(PictureMatches(picture, t.width, t.height, [&](size_t i) { return ExpectedTiff(t, i); }));
}

// The lists below rely on this field order. A rowsPerStrip of 0 puts the whole picture in one
// strip. In {4, 2, true, 32946, 1, 11, 50, 7, false} the 50 rows make seven strips of 7 and a last
// one of a single row, and no byte counts are given.
struct LayoutCase {
  int spp, photometric;
  bool bigEndian;
  int compression, predictor;
  int32_t width, height, rowsPerStrip;
  bool byteCounts;
};

class TiffLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TiffLayoutTest, ReadsEveryPixel) {
  LayoutCase c = GetParam();
  fixtures::Tiff t = TiffOf(c.spp, c.photometric, c.width, c.height);
  t.bigEndian = c.bigEndian;
  t.compression = c.compression;
  t.predictor = c.predictor;
  t.rowsPerStrip = c.rowsPerStrip;
  t.byteCounts = c.byteCounts;
  std::unique_ptr<CImage> picture;
  ASSERT_EQ(ReadTiff(fixtures::MakeTiff(t), picture), 0);
  ExpectPicture(t, *picture);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TiffLayoutTest,
    ::testing::Values(
        LayoutCase{1, 1, false, 1, 1, 5, 4, 0, true}, LayoutCase{1, 1, true, 1, 1, 5, 4, 0, true},
        LayoutCase{3, 2, false, 1, 1, 7, 70, 9, true}, LayoutCase{3, 2, true, 1, 1, 7, 70, 9, false},
        LayoutCase{4, 2, true, 1, 1, 3, 33, 1, true}, LayoutCase{1, 3, false, 1, 1, 6, 5, 2, true},
        LayoutCase{1, 3, true, 1, 1, 6, 5, 0, true},
        // LZW: one strip, many strips, with and without the predictor and byte counts.
        LayoutCase{3, 2, false, 5, 1, 9, 40, 0, true}, LayoutCase{3, 2, true, 5, 2, 9, 40, 0, true},
        LayoutCase{4, 2, false, 5, 2, 11, 50, 7, false}, LayoutCase{1, 1, true, 5, 2, 13, 45, 16, true},
        LayoutCase{1, 3, false, 5, 1, 10, 10, 3, false},
        // Deflate under both its codes: one strip, many strips, the predictor, no byte counts.
        LayoutCase{3, 2, false, 8, 2, 9, 40, 0, true}, LayoutCase{4, 2, true, 32946, 1, 11, 50, 7, false},
        LayoutCase{1, 1, false, 8, 2, 13, 45, 16, true}, LayoutCase{1, 3, true, 8, 1, 10, 10, 3, true},
        // Rows per strip above the height means one strip.
        LayoutCase{1, 1, false, 1, 1, 4, 4, 100, true}));

TEST(TiffReaderTest, BothByteOrdersAndBothCompressionsReadAlike) {
  fixtures::Tiff t = TiffOf(3, 2, 23, 37);
  // 37 rows in strips of 8 make five strips, the last with 5 rows, so each variant also has to
  // cope with a short final strip.
  t.rowsPerStrip = 8;
  std::unique_ptr<CImage> reference;
  ASSERT_EQ(ReadTiff(fixtures::MakeTiff(t), reference), 0);
  for (bool big : {false, true})
    for (int predictor : {1, 2}) {
      t.bigEndian = big;
      t.compression = 5;
      t.predictor = predictor;
      std::unique_ptr<CImage> picture;
      ASSERT_EQ(ReadTiff(fixtures::MakeTiff(t), picture), 0);
      EXPECT_EQ(std::vector<uint32_t>(picture->Pixels(), picture->Pixels() + 23 * 37),
                std::vector<uint32_t>(reference->Pixels(), reference->Pixels() + 23 * 37));
    }
}

TEST(TiffReaderTest, ASingleLzwStripAbove64KIsDecodedOncePerRead) {
  fixtures::Tiff t = TiffOf(3, 2, 300, 120);  // 108000 bytes in one strip
  uint32_t seed = 5;
  // Fills the samples with noise from a linear congruential generator, taking bits 16 to 23
  // because the lowest bits of such a generator repeat quickly. LZW cannot shrink noise, which
  // keeps the packed strip above 64K as the size check below demands. The fixed seed gives the
  // same file in every run.
  for (uint8_t& s : t.samples) s = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
  t.compression = 5;
  t.predictor = 2;
  std::vector<uint8_t> bytes = fixtures::MakeTiff(t);
  ASSERT_GT(bytes.size(), 70000u);
  CImageFile registration;
  CImageFormatReader reader(32);
  ASSERT_EQ(reader.OpenMemory(MakeFourCC("TIFF"), bytes.data(), bytes.size()), 0);
  std::unique_ptr<CImage> picture;
  ASSERT_EQ(reader.Read(picture), 0);
  ExpectPicture(t, *picture);
  // Pixels alone would not show repeated work: a read that went back and decoded the strip again
  // would give the same picture but a higher count. The cast is unchecked and relies on the file
  // having been opened as TIFF.
  EXPECT_EQ(static_cast<CTiffFile*>(reader.File())->StripsDecoded(), 1);
}

// The reader reports dots per inch. Unit 2 is the inch, so 10 stays 10; unit 3 is the centimetre,
// so 10 becomes 10 x 2.54 = 25.4; unit 1 names no unit, so the stored 10 is ignored and 72 is
// reported.
TEST(TiffReaderTest, ResolutionUnits) {
  struct Case {
    uint32_t unit;
    float x;
  } cases[] = {{2, 10.0f}, {3, 25.4f}, {1, 72.0f}};
  for (const Case& c : cases) {
    fixtures::Tiff t = TiffOf(1, 1, 2, 2);
    t.resolution = 10;
    t.resolutionUnit = c.unit;
    std::vector<uint8_t> bytes = fixtures::MakeTiff(t);
    CImageFile registration;
    CImageFormatReader reader;
    ASSERT_EQ(reader.OpenMemory(MakeFourCC("TIFF"), bytes.data(), bytes.size()), 0);
    EXPECT_FLOAT_EQ(reader.ResolutionX(), c.x) << c.unit;
    EXPECT_FLOAT_EQ(reader.ResolutionY(), c.x) << c.unit;
  }
}

// 16-bit samples (grey, RGB, RGB with alpha) in both byte orders, raw and LZW with the predictor:
// each pixel is the samples' high bytes, the picture the right way up.
TEST(TiffReaderTest, SixteenBitSamplesKeepTheirHighByte) {
  struct Case {
    int spp, photometric;
    bool bigEndian;
    int compression, predictor;
  } const cases[] = {{1, 1, false, 1, 1}, {3, 2, false, 1, 1}, {4, 2, true, 1, 1},
                     {3, 2, true, 5, 2},  {4, 2, false, 5, 2}, {1, 1, true, 5, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.spp << " samples, big-endian " << c.bigEndian << ", compression "
                                    << c.compression);
    // The 8-bit picture whose samples become the high bytes; the low bytes vary on their own.
    const fixtures::Tiff eight = TiffOf(c.spp, c.photometric, 7, 5);
    fixtures::Tiff t = eight;
    t.bits = 16;
    t.bigEndian = c.bigEndian;
    t.compression = c.compression;
    t.predictor = c.predictor;
    // 5 rows give strips of 2, 2 and 1.
    t.rowsPerStrip = 2;
    // From here on samples holds file bytes, two for each sample, already in the byte order of the
    // file. The first sample, 7 with low byte 11, is stored as 7, 11 in a big-endian file and as
    // 11, 7 in a little-endian one.
    t.samples.clear();
    for (size_t i = 0; i < eight.samples.size(); ++i) {
      // The low bytes differ from sample to sample, so undoing the predictor carries from the low
      // byte into the high one. Adding the two halves separately would lose that carry and give
      // wrong high bytes.
      const uint8_t high = eight.samples[i], low = uint8_t(i * 37 + 11);
      t.samples.push_back(c.bigEndian ? high : low);
      t.samples.push_back(c.bigEndian ? low : high);
    }
    std::unique_ptr<CImage> picture;
    ASSERT_EQ(ReadTiff(fixtures::MakeTiff(t), picture), 0);
    ExpectPicture(eight, *picture);
  }
}

// Each case spoils the directory of a small 4 x 4 picture. Kinds of TIFF the reader recognises but
// does not take have result codes of their own, while broken or contradictory directories answer
// 2. With one row per strip, for instance, 4 rows need 4 strips but the file describes just one.
TEST(TiffReaderTest, RefusesDirectoriesItDoesNotTake) {
  struct Case {
    const char* name;
    int32_t want;
    // An entry is a tag, a field type, a count and a value or offset. {256, 4, 1, 16384} is the
    // width tag with one 32-bit value of 16384; type 3 is a 16-bit value and type 5 a rational.
    std::vector<fixtures::Tiff::Entry> extra;
    int spp = 1, photometric = 1;
    int32_t width = 4;
  } cases[] = {
      {"12 bits per sample", kResultSampleDepth, {{258, 3, 1, 12}}},
      {"32 bits per sample", kResultSampleDepth, {{258, 3, 1, 32}}},
      {"white is zero", kResultColourModel, {{262, 3, 1, 0}}},
      {"palette without colour map", 2, {{262, 3, 1, 3}}},
      {"width 16384", 2, {{256, 4, 1, 16384}}},
      {"width 0", 2, {{256, 4, 1, 0}}},
      {"compression 7", kResultTiffJpeg, {{259, 3, 1, 7}}},
      {"predictor 3", 2, {{317, 3, 1, 3}}},
      {"rows per strip 0", 2, {{278, 4, 1, 0}}},
      {"too few strips", 2, {{278, 4, 1, 1}}},
      {"strip offset past the end", 2, {{273, 4, 1, 0x7FFFFFFF}}},
      {"strip count above 4096", 2, {{273, 4, 4097, 8}}},
      {"byte counts past the end", 2, {{279, 4, 2, 0x7FFFFFF0}}},
      {"colour map past the end", 2, {{320, 3, 768, 0x7FFFFFF0}}},
      {"colour map too short", 2, {{320, 3, 700, 8}}},
      {"RGB with one sample", 2, {{262, 3, 1, 2}}},
      {"grey with three samples", 2, {}, 3, 1},
      {"samples per pixel 2", kResultGreyAlpha, {{277, 3, 1, 2}}},
      {"width as a rational", 2, {{256, 5, 1, 8}}},
      {"strip offsets table past the end", 2, {{273, 4, 3, 0x7FFFFFF0}, {278, 4, 1, 2}}},
      {"resolution past the end", kResultEndOfFile, {{282, 5, 1, 0x7FFFFFF0}}},
      {"PackBits", kResultTiffPackBits, {{259, 3, 1, 32773}}},
      {"old-style JPEG", kResultTiffJpeg, {{259, 3, 1, 6}}},
      {"CCITT group 4", kResultTiffCompression, {{259, 3, 1, 4}}},
      {"floating-point samples", kResultFloatSamples, {{339, 3, 1, 3}}},
      {"CMYK", kResultCmyk, {{262, 3, 1, 5}}},
      {"YCbCr", kResultColourModel, {{262, 3, 1, 6}}},
      {"samples per pixel 5", 2, {{277, 3, 1, 5}}},
  };
  for (const Case& c : cases) {
    fixtures::Tiff t = TiffOf(c.spp, c.photometric, c.width, 4);
    t.extra = c.extra;
    std::unique_ptr<CImage> picture;
    EXPECT_EQ(ReadTiff(fixtures::MakeTiff(t), picture), c.want) << c.name;
    // A refused file must leave the caller without a picture, whichever check stopped it.
    EXPECT_EQ(picture, nullptr) << c.name;
  }
}

TEST(TiffReaderTest, SizeLimitsAndDirectoryChecks) {
  // The widest picture taken; 16384 is refused in the test above.
  fixtures::Tiff wide = TiffOf(1, 1, 16383, 1);
  std::unique_ptr<CImage> picture;
  EXPECT_EQ(ReadTiff(fixtures::MakeTiff(wide), picture), 0);
  // 51 entries: pad with unknown tags.
  fixtures::Tiff many = TiffOf(1, 1, 2, 2);
  // Tags 1000 to 1041 are 42 entries, which with the 8 the fixture writes itself make 50. The one
  // added further down is the 51st and tips the directory over the limit.
  for (uint16_t tag = 1000; tag < 1042; ++tag) many.extra.push_back({tag, 3, 1, 0});
  std::vector<uint8_t> bytes = fixtures::MakeTiff(many);
  ASSERT_EQ(ReadTiff(bytes, picture), 0);  // 50 entries
  many.extra.push_back({2000, 3, 1, 0});
  EXPECT_EQ(ReadTiff(fixtures::MakeTiff(many), picture), 2);
  // The directory beyond the file, a missing order mark and a file of less than 8 bytes.
  bytes = fixtures::MakeTiff(TiffOf(1, 1, 2, 2));
  std::vector<uint8_t> far = bytes;
  // Bytes 4 to 7 of the header are the offset of the directory.
  far[7] = 0x7F;
  EXPECT_EQ(ReadTiff(far, picture), 2);
  std::vector<uint8_t> order = bytes;
  order[0] = 'X';
  EXPECT_EQ(ReadTiff(order, picture), kResultNotAPicture);
  std::vector<uint8_t> tiny(bytes.begin(), bytes.begin() + 7);
  EXPECT_EQ(ReadTiff(tiny, picture), kResultEndOfFile);
  // An uncompressed strip whose rows run past the end of the file.
  fixtures::Tiff late = TiffOf(1, 1, 4, 4);
  // The offset is measured on the file as built before this entry is set. The strip then starts 4
  // bytes before the end, where the first row of 4 bytes fits and the other three rows do not.
  late.extra = {{273, 4, 1, uint32_t(fixtures::MakeTiff(late).size() - 4)}};
  EXPECT_EQ(ReadTiff(fixtures::MakeTiff(late), picture), 2);
  // 20000 x 20000 is past the side limit; 16000 x 16000 past the pixel budget.
  fixtures::Tiff huge = TiffOf(1, 1, 1, 1);
  // Both sides are below 16384, so the side limit lets them through and the 256 million pixels are
  // what is refused. The file has data for a single pixel, yet the answer must be the size code
  // and not the one for missing strips.
  huge.extra = {{256, 4, 1, 16000}, {257, 4, 1, 16000}};
  EXPECT_EQ(ReadTiff(fixtures::MakeTiff(huge), picture), kResultTooLarge);
}

TEST(TiffReaderTest, LzwDataEndingEarlyIsDamaged) {
  fixtures::Tiff t = TiffOf(1, 1, 40, 40);
  t.compression = 5;
  std::vector<uint8_t> full = fixtures::MakeTiff(t);
  // The strip follows the 8-byte header; claim fewer compressed bytes than it has.
  std::vector<std::vector<uint8_t>> strips = fixtures::TiffStrips(t);
  // The compressed data itself is whole; only its stated length is halved. The header can still be
  // accepted, and the decoder then runs out of codes before the 1600 bytes of the strip are
  // filled.
  t.extra = {{279, 4, 1, uint32_t(strips[0].size() / 2)}};
  std::unique_ptr<CImage> picture;
  EXPECT_EQ(ReadTiff(fixtures::MakeTiff(t), picture), kResultBadFormat);
  // A byte count too small to fill the strip with even the longest strings is refused at once.
  t.extra = {{279, 4, 1, 1}};
  std::vector<uint8_t> tiny = fixtures::MakeTiff(t);
  CTiffFile header(tiny.data(), tiny.size(), 32);
  EXPECT_EQ(header.ReadHeader(), kResultBadFormat);
  // The same picture with its true byte count still reads, so the failures above come from the
  // count alone.
  EXPECT_EQ(ReadTiff(full, picture), 0);
}

// Binary mode keeps line-end translation from changing picture bytes. A file that cannot be opened
// gives an empty vector and no error, so the caller has to check the size.
std::vector<uint8_t> FixtureBytes(const std::string& name) {
  std::ifstream in(std::filesystem::path(TARNVALE_FIXTURE_DIR) / "pictures" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What ImageMagick writes with -compress zip from a PNG: 8 and 16 bits, with and without alpha,
// and a palette picture; the fixtures' README says how they were made.
TEST(TiffReaderTest, ZipPicturesOfImageMagickRead) {
  struct Case {
    const char* file;
    bool alpha;
  } const cases[] = {{"zip-rgb8.tif", false},
                     {"zip-rgba8.tif", true},
                     {"zip-rgb16.tif", false},
                     {"zip-rgba16.tif", true},
                     {"zip-palette8.tif", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<uint8_t> bytes = FixtureBytes(c.file);
    ASSERT_GT(bytes.size(), 100u);
    std::unique_ptr<CImage> picture;
    ASSERT_EQ(ReadTiff(bytes, picture), 0);
    // The 8-bit and 16-bit files must give the same colours. The colour terms do not depend on
    // alpha, so a reader that multiplied them by it would fail. Alpha falls from 255 to 255 - 150
    // - 40 = 65 at the last pixel and never drops below 0; pictures without alpha expect a top
    // byte of 0.
    EXPECT_TRUE(PictureMatches(*picture, 7, 5, [&](size_t i) {
      const uint32_t x = uint32_t(i % 7), y = uint32_t(i / 7);
      const uint32_t alpha = c.alpha ? 255 - 25 * x - 10 * y : 0;
      return alpha << 24 | (30 * x + 10) << 16 | (40 * y + 20) << 8 | (x * y * 13) % 256;
    }));
  }
}

TEST(TiffReaderTest, DeflateDataDamagedOrEndingEarlyIsRefused) {
  fixtures::Tiff t = TiffOf(3, 2, 30, 20);
  t.compression = 8;
  std::vector<std::vector<uint8_t>> strips = fixtures::TiffStrips(t);
  std::unique_ptr<CImage> picture;
  struct Case {
    const char* what;
    std::vector<fixtures::Tiff::Entry> extra;
    bool scramble;
  } const cases[] = {
      {"fewer compressed bytes than the strip has", {{279, 4, 1, uint32_t(strips[0].size() / 2)}}, false},
      {"a stream that is no Deflate", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.extra = c.extra;
    std::vector<uint8_t> bytes = fixtures::MakeTiff(t);
    // Rewrites just the strip, which starts after the 8-byte header, and leaves the directory
    // valid. The formula changes every byte value, and the 8 that marks Deflate in the low half of
    // a zlib header's first byte becomes 15.
    if (c.scramble)
      for (size_t i = 8; i < 8 + strips[0].size(); ++i) bytes[i] = uint8_t(bytes[i] * 31 + 7);
    EXPECT_EQ(ReadTiff(bytes, picture), kResultBadFormat);
  }
  // A byte count too small to fill the strip at Deflate's best ratio is refused at the header.
  fixtures::Tiff large = TiffOf(1, 1, 100, 100);
  large.compression = 8;
  // Deflate expands by at most about 1032 to 1, so 2 bytes can give little more than 2000 of the
  // 10000 this strip needs.
  large.extra = {{279, 4, 1, 2}};
  std::vector<uint8_t> tiny = fixtures::MakeTiff(large);
  CTiffFile header(tiny.data(), tiny.size(), 32);
  EXPECT_EQ(header.ReadHeader(), kResultBadFormat);
}

// A reader used out of turn answers 1 (a precondition not met).
TEST(TiffReaderTest, StateErrors) {
  std::vector<uint8_t> bytes = fixtures::MakeTiff(TiffOf(1, 1, 2, 2));
  CTiffFile tiff(bytes.data(), bytes.size(), 1);
  uint32_t pixels[4];
  EXPECT_EQ(tiff.ReadRows(pixels, 8), kResultNotHandled);
  EXPECT_EQ(tiff.SkipRows(1), kResultNotHandled);
  ASSERT_EQ(tiff.ReadHeader(), 0);
  EXPECT_EQ(tiff.SkipRows(-1), kResultNotHandled);
  // One byte less than a row of two 4-byte pixels.
  EXPECT_EQ(tiff.ReadRows(pixels, 7), kResultNotHandled);
  EXPECT_EQ(tiff.SkipRows(1), 0);
  ASSERT_EQ(tiff.ReadRows(pixels, 8), 0);
  // The strip starts at byte 8 and each grey row takes 2 bytes, so the row after the skipped one
  // starts at byte 10. This shows that the skip really moved the source position.
  EXPECT_EQ(pixels[0], bytes[8 + 2] * 0x010101u);  // row 1 of the strip
  // With no rows left there is nothing to write, so even a null destination answers 0. CPsdFile
  // differs here: it answers kResultNotHandled after its last row.
  EXPECT_EQ(tiff.ReadRows(nullptr, 8), 0);         // every row delivered
  EXPECT_EQ(tiff.ConvertRows(bytes.data(), 2, pixels, 8, 1, 2, 1), 2);
  EXPECT_EQ(tiff.ConvertRows(bytes.data(), 2, pixels, 8, 4, 1, 1), 2);
}

}  // namespace
