// The layered-image reader: modes, channels, raw and packed planes, resolution, and the checks.
#include <gtest/gtest.h>

#include <memory>

#include "files/pictures/CImageFile.h"
#include "files/pictures/CImageFormatReader.h"
#include "files/pictures/CPsdFile.h"
#include "files/pictures/ReadImageFile.h"
#include "tests/support/PictureExpect.h"
#include "tests/support/PictureFixtures.h"
#include "quorl/QuorlResults.h"

namespace {

// Builds small layered-image files in memory, reads them through ReadImageMemory and compares
// pixels or result codes. A description filled with patterned planes is turned into bytes by the
// fixtures, read into a CImage and set against colours worked out again from the same planes, so
// the reader is never its own yardstick. Each plane is shifted by 50 from the one before, which
// makes swapped channels show up. The refusal cases spoil a description or patch finished bytes at
// known offsets and expect a result code and no picture. The last test drives CPsdFile directly,
// where the header must be read before rows.
fixtures::Psd PsdOf(uint32_t mode, uint32_t channels, int32_t w, int32_t h, uint32_t compression) {
  fixtures::Psd p;
  p.mode = mode;
  p.channels = channels;
  p.width = w;
  p.height = h;
  p.compression = compression;
  for (uint32_t c = 0; c < channels; ++c) {
    std::vector<uint8_t> plane(size_t(w) * size_t(h));
    // Runs and varied bytes, so packing makes both repeats and literals.
    for (size_t i = 0; i < plane.size(); ++i) plane[i] = uint8_t((i % 7 < 4 ? 10 : i * 31) + c * 50);
    p.planes.push_back(plane);
  }
  // The palette is planar: 256 reds, then 256 greens, then 256 blues. Each table has its own slope
  // and start, so index 10 stands for the colour (10, 21, 32), and a mix-up of tables or an
  // interleaved reading gives wrong pixels.
  if (mode == 2) {
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 256; ++i) p.colourModeData.push_back(uint8_t(i * (k + 1) + k));
  }
  return p;
}

int32_t ReadPsd(const std::vector<uint8_t>& bytes, std::unique_ptr<CImage>& picture) {
  return ReadImageMemory(bytes.data(), bytes.size(), kPicturePsd, picture);
}

// Works out pixel i as 0xAARRGGBB straight from the unpacked planes. Alpha is the plane after the
// colour planes: the fourth for RGB, the second for grey and indexed. Without one the top byte is
// 0, not 255. A fifth RGB plane is never looked at.
uint32_t ExpectedPsd(const fixtures::Psd& p, size_t i) {
  uint32_t v = p.planes[0][i];
  uint32_t r = v, g = v, b = v, a = 0;
  if (p.mode == 2) {
    r = p.colourModeData[v];
    g = p.colourModeData[256 + v];
    b = p.colourModeData[512 + v];
  }
  if (p.mode == 3) {
    g = p.planes[1][i];
    b = p.planes[2][i];
    if (p.channels >= 4) a = p.planes[3][i];
  } else if (p.channels >= 2) {
    a = p.planes[1][i];
  }
  return a << 24 | r << 16 | g << 8 | b;
}

// The brace lists below rely on this field order: {1, 2, 1, 9, 40} is grey with alpha, packed, 9
// wide and 40 high.
struct ModeCase {
  uint32_t mode, channels, compression;
  int32_t width, height;
};

class PsdModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(PsdModeTest, ComposesEveryPixel) {
  ModeCase c = GetParam();
  fixtures::Psd p = PsdOf(c.mode, c.channels, c.width, c.height, c.compression);
  std::unique_ptr<CImage> picture;
  ASSERT_EQ(ReadPsd(fixtures::MakePsd(p), picture), 0);
  EXPECT_TRUE(PictureMatches(*picture, c.width, c.height, [&](size_t i) { return ExpectedPsd(p, i); }));
}

// Grey with and without alpha, indexed, RGB with 3, 4 and 5 channels (the fifth ignored), raw
// and packed, over heights that need several bands of 32 rows.
INSTANTIATE_TEST_SUITE_P(Modes, PsdModeTest,
                         ::testing::Values(ModeCase{1, 1, 0, 5, 3}, ModeCase{1, 2, 1, 9, 40},
                                           ModeCase{1, 2, 0, 3, 70}, ModeCase{2, 1, 0, 4, 2},
                                           ModeCase{2, 2, 1, 7, 33}, ModeCase{3, 3, 0, 6, 5},
                                           ModeCase{3, 3, 1, 130, 4}, ModeCase{3, 4, 1, 17, 65},
                                           ModeCase{3, 5, 1, 8, 6}, ModeCase{3, 5, 0, 8, 6}));

TEST(PsdReaderTest, ResolutionComesFromItsResourceBlock) {
  fixtures::Psd p = PsdOf(1, 1, 2, 2, 0);
  std::vector<uint8_t> other = fixtures::PsdResource(1000, {1, 2, 3});  // odd: padded
  // This block has the number of the resolution block but only 8 bytes and stands ahead of the
  // full one. The values expected below show that it must be passed over without ending the
  // search.
  std::vector<uint8_t> tooShort = fixtures::PsdResource(1005, std::vector<uint8_t>(8, 0x11));
  std::vector<uint8_t> resolution = fixtures::PsdResolution(150.5, 300);
  p.resources = other;
  p.resources.insert(p.resources.end(), tooShort.begin(), tooShort.end());
  p.resources.insert(p.resources.end(), resolution.begin(), resolution.end());
  p.layerBytes = 12;
  std::vector<uint8_t> bytes = fixtures::MakePsd(p);
  CImageFile registration;
  CImageFormatReader reader;
  ASSERT_EQ(reader.OpenMemory(MakeFourCC("8BPS"), bytes.data(), bytes.size()), 0);
  EXPECT_FLOAT_EQ(reader.ResolutionX(), 150.5f);
  EXPECT_FLOAT_EQ(reader.ResolutionY(), 300.0f);
  EXPECT_FLOAT_EQ(reader.BitsPerPixel(), 8.0f);

  // The same reader is opened again on a file with no resolution block. The answer must fall back
  // to 0 and not keep the 150.5 of the file before.
  p.resources = other;
  bytes = fixtures::MakePsd(p);
  ASSERT_EQ(reader.OpenMemory(MakeFourCC("8BPS"), bytes.data(), bytes.size()), 0);
  EXPECT_EQ(reader.ResolutionX(), 0.0f);
}

// 16-bit grey and RGB pictures, with and without alpha, raw and packed: each pixel is the samples'
// high bytes, the picture the right way up.
TEST(PsdReaderTest, SixteenBitSamplesKeepTheirHighByte) {
  struct Case {
    uint32_t mode, channels, compression;
  } const cases[] = {{1, 1, 0}, {1, 2, 1}, {3, 3, 0}, {3, 3, 1}, {3, 4, 0}, {3, 4, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.channels << " channels, compression "
                                    << c.compression);
    const fixtures::Psd eight = PsdOf(c.mode, c.channels, 9, 4, c.compression);
    fixtures::Psd p = eight;
    p.bits = 16;
    // Widens each sample to two bytes, high byte first: the first samples of plane 0 become 10, 5
    // and then 10, 58. The low bytes follow a pattern of their own, so a reader that took the
    // wrong half of a sample would not match the 8-bit picture.
    for (auto& plane : p.planes) {
      std::vector<uint8_t> wide;
      for (size_t i = 0; i < plane.size(); ++i) {
        wide.push_back(plane[i]);
        wide.push_back(uint8_t(i * 53 + 5));
      }
      plane = wide;
    }
    std::unique_ptr<CImage> picture;
    ASSERT_EQ(ReadPsd(fixtures::MakePsd(p), picture), 0);
    EXPECT_TRUE(PictureMatches(*picture, 9, 4, [&](size_t i) { return ExpectedPsd(eight, i); }));
  }
}

TEST(PsdReaderTest, RefusesWhatItDoesNotRead) {
  struct Case {
    const char* name;
    int32_t want;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Takes the description by value and turns it into bytes at once, so p can be reused for the
  // next case.
  auto add = [&](const char* name, int32_t want, fixtures::Psd p) {
    cases.push_back({name, want, fixtures::MakePsd(p)});
  };
  fixtures::Psd p = PsdOf(4, 4, 3, 3, 0);
  add("CMYK", kResultCmyk, p);
  p = PsdOf(9, 3, 3, 3, 0);
  add("Lab", kResultColourModel, p);
  p = PsdOf(3, 2, 3, 3, 0);
  add("RGB with two channels", 2, p);
  p = PsdOf(2, 1, 3, 3, 0);
  // One byte short of the 3 x 256 a palette needs.
  p.colourModeData.resize(767);
  add("palette of 767 bytes", 2, p);
  p = PsdOf(2, 1, 3, 3, 0);
  p.bits = 16;
  // 3 x 3 samples of two bytes. The plane has its proper length, so the refusal comes from the
  // depth and not from missing data.
  p.planes[0].resize(18);
  add("indexed, 16 bits", 2, p);
  p = PsdOf(1, 1, 3, 3, 0);
  p.bits = 32;
  p.planes[0].resize(36);
  add("32 bits (floating point)", kResultFloatSamples, p);
  p = PsdOf(1, 1, 3, 3, 2);
  add("compression 2", 2, p);
  p = PsdOf(1, 1, 30001, 1, 0);
  add("width 30001", 2, p);
  p = PsdOf(1, 33, 1, 1, 0);
  add("33 channels", 2, p);
  p = PsdOf(1, 1, 4, 4, 0);
  // A 4 x 4 plane needs 16 bytes, so just the last one is missing.
  p.planes[0].resize(15);
  add("raw plane past the end", 2, p);

  std::vector<uint8_t> bytes = fixtures::MakePsd(PsdOf(1, 1, 4, 2, 1));
  // Packed row counts sit right after the compression word at 26 + 4 + 4 + 4 + 2.
  std::vector<uint8_t> zero = bytes;
  zero[40] = zero[41] = 0;
  cases.push_back({"empty packed row", kResultBadFormat, zero});
  std::vector<uint8_t> wide = bytes;
  wide[40] = 0;
  wide[41] = 9;  // more than 2 x width
  cases.push_back({"packed row above twice the width", 2, wide});
  std::vector<uint8_t> past = bytes;
  // Bytes 42 and 43 are the big-endian count of the second row. 8 is exactly twice the width of 4
  // and so passes the limit the case above breaks, which leaves the end of the file as the reason
  // to refuse.
  past[42] = 0;
  past[43] = 8;  // the second row then ends past the file
  cases.push_back({"packed row past the end", 2, past});
  std::vector<uint8_t> sig = bytes;
  sig[0] = 'X';
  cases.push_back({"signature", kResultNotAPicture, sig});
  std::vector<uint8_t> section = bytes;
  // Byte 29 is the lowest of the section's four length bytes. The section would end at 26 + 4 +
  // 200 = 230, far beyond this small file.
  section[26 + 3] = 200;  // the colour mode data would run past the file
  cases.push_back({"section past the end", 2, section});
  for (const Case& c : cases) {
    std::unique_ptr<CImage> picture;
    EXPECT_EQ(ReadPsd(c.bytes, picture), c.want) << c.name;
    // A failed read must hand out no picture, even when the damage is met only while rows are
    // being unpacked.
    EXPECT_EQ(picture, nullptr) << c.name;
  }
}

TEST(PsdReaderTest, APackedRowShortOfTheWidthIsDamaged) {
  fixtures::Psd p = PsdOf(1, 1, 4, 1, 1);
  p.planes[0] = {5, 5, 5, 5};
  std::vector<uint8_t> bytes = fixtures::MakePsd(p);
  // The row packs to a repeat of 4 (0xFD 5); make it a repeat of 3.
  ASSERT_EQ(bytes.back(), 5);
  // A count byte n above 0x80 repeats the next byte 257 - n times: 0xFD gives 4, 0xFE gives 3 and
  // 0xFB gives 6. The check above makes sure that the byte before the last one is this count.
  bytes[bytes.size() - 2] = 0xFE;
  std::unique_ptr<CImage> picture;
  EXPECT_EQ(ReadPsd(bytes, picture), kResultBadFormat);
  // And a repeat of 6 is cut at the width.
  bytes[bytes.size() - 2] = 0xFB;
  ASSERT_EQ(ReadPsd(bytes, picture), 0);
  EXPECT_EQ(picture->Pixel(3, 0), 0x050505u);
}

// A reader used out of turn answers 1 (a precondition not met); a header cut short -39.
TEST(PsdReaderTest, StateErrors) {
  std::vector<uint8_t> bytes = fixtures::MakePsd(PsdOf(1, 1, 2, 2, 0));
  CPsdFile psd(bytes.data(), bytes.size(), 32);
  uint32_t pixels[4];
  EXPECT_EQ(psd.ReadRows(pixels, 8), kResultNotHandled);  // before the header
  EXPECT_EQ(psd.SkipRows(1), kResultNotHandled);
  ASSERT_EQ(psd.ReadHeader(), 0);
  // A row of two pixels takes 8 bytes. The refused calls must leave the position alone, since the
  // skip that follows is expected to end at row 1.
  EXPECT_EQ(psd.ReadRows(pixels, 4), kResultNotHandled);  // stride below 4 x width
  EXPECT_EQ(psd.ReadRows(nullptr, 8), kResultNotHandled);
  EXPECT_EQ(psd.SkipRows(1), 0);
  EXPECT_EQ(psd.CurrentRow(), 1);
  ASSERT_EQ(psd.ReadRows(pixels, 8), 0);
  EXPECT_EQ(psd.CurrentRow(), 2);
  EXPECT_EQ(psd.ReadRows(pixels, 8), kResultNotHandled);  // past the last row
  // 20 bytes of the 26 the header takes.
  std::vector<uint8_t> shortHeader(bytes.begin(), bytes.begin() + 20);
  CPsdFile cut(shortHeader.data(), shortHeader.size(), 32);
  EXPECT_EQ(cut.ReadHeader(), kResultEndOfFile);
}

}  // namespace
