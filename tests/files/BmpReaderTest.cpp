// The BMP reader over bytes in memory: every depth, palettes, packed rows, masks, and the checks
// that keep a damaged file from reading outside its bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

#include "files/pictures/CBmpReader.h"
#include "files/pictures/ReadImageFile.h"
#include "files/pictures/CImageFile.h"
#include "tests/support/PictureFixtures.h"
#include "quorl/QuorlResults.h"

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

int32_t ReadBmp(const std::vector<uint8_t>& bytes, std::unique_ptr<CImage>& picture) {
  return ReadImageMemory(bytes.data(), bytes.size(), kPictureBmp, picture);
}

// A picture of w x h whose pixel values cycle through `values`.
std::vector<uint32_t> Cycle(int32_t w, int32_t h, const std::vector<uint32_t>& values) {
  std::vector<uint32_t> out(size_t(w) * size_t(h));
  for (size_t i = 0; i < out.size(); ++i) out[i] = values[(i * 7 + i / size_t(w)) % values.size()];
  return out;
}

struct DepthCase {
  int bits;
  int32_t width;
  size_t paletteSize;  // fewer entries than the depth allows: a short palette
};

class BmpDepthTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(BmpDepthTest, PaletteDepthsReadEveryPixelAndBlackBeyondThePalette) {
  DepthCase c = GetParam();
  fixtures::Bmp b;
  b.bitsPerPixel = c.bits;
  b.width = c.width;
  b.height = 3;
  for (size_t i = 0; i < c.paletteSize; ++i) b.palette.push_back(uint32_t(0x102030 * (i + 1)) & 0xFFFFFF);
  uint32_t maxIndex = (1u << c.bits) - 1;
  b.pixels = Cycle(b.width, b.height, {0, maxIndex, 1 % (maxIndex + 1), maxIndex / 2});
  std::unique_ptr<CImage> picture;
  ASSERT_EQ(ReadBmp(fixtures::MakeBmp(b), picture), 0);
  ASSERT_EQ(picture->Width(), b.width);
  ASSERT_EQ(picture->Height(), 3);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < b.width; ++x) {
      uint32_t index = b.pixels[size_t(y) * size_t(b.width) + size_t(x)];
      uint32_t want = index < c.paletteSize ? kOpaque | b.palette[index] : kOpaque;
      EXPECT_EQ(picture->Pixel(x, y), want) << "x " << x << " y " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, BmpDepthTest,
                         ::testing::Values(DepthCase{1, 10, 2}, DepthCase{1, 33, 1}, DepthCase{4, 5, 16},
                                           DepthCase{4, 7, 3}, DepthCase{8, 6, 256}, DepthCase{8, 3, 10}));

TEST(BmpReaderTest, DirectDepthsTakeTheirChannels) {
  struct Case {
    int bits;
    uint32_t value;
    uint32_t want;
  } cases[] = {
      {16, 0x7FFF, 0xFFF8F8F8},  // five bits each, times 8
      {16, 0x7C00 | 0x0010, 0xFFF80080},
      {24, 0x123456, 0xFF123456},
      {32, 0xAB654321, 0xFF654321},  // the fourth byte is not alpha
  };
  for (const Case& c : cases) {
    fixtures::Bmp b;
    b.bitsPerPixel = c.bits;
    b.width = 3;
    b.height = 2;
    b.pixels.assign(6, 0);
    b.pixels[4] = c.value;  // bottom row, middle
    std::unique_ptr<CImage> picture;
    ASSERT_EQ(ReadBmp(fixtures::MakeBmp(b), picture), 0) << c.bits;
    EXPECT_EQ(picture->Pixel(1, 1), c.want) << c.bits;
    EXPECT_EQ(picture->Pixel(1, 0), kOpaque) << c.bits;
  }
}

TEST(BmpReaderTest, BitMasksScaleEachFieldToEightBits) {
  fixtures::Bmp b;
  b.compression = 3;
  b.width = 2;
  b.height = 1;
  // 16 bits as 5-6-5, and 32 bits with 8-bit fields in an unusual order.
  b.bitsPerPixel = 16;
  b.masks = {0xF800, 0x07E0, 0x001F};
  b.pixels = {0xF800 | 0x0020, 0x001F};
  std::unique_ptr<CImage> picture;
  ASSERT_EQ(ReadBmp(fixtures::MakeBmp(b), picture), 0);
  EXPECT_EQ(picture->Pixel(0, 0), 0xFFFF0400u);  // green 1 of 63 -> 4
  EXPECT_EQ(picture->Pixel(1, 0), 0xFF0000FFu);
  b.bitsPerPixel = 32;
  b.masks = {0x000000FF, 0xFF000000, 0x00FF0000};
  b.pixels = {0x11223344, 0xFF000000};
  ASSERT_EQ(ReadBmp(fixtures::MakeBmp(b), picture), 0);
  EXPECT_EQ(picture->Pixel(0, 0), 0xFF441122u);
  EXPECT_EQ(picture->Pixel(1, 0), 0xFF00FF00u);
}

// Files with a longer information header (52, 56, 108 or 124 bytes; many tools write them) read
// as their twin with the classic 40-byte header, whose masks follow the header instead.
TEST(BmpReaderTest, LongerInformationHeadersReadLikeTheClassicOne) {
  struct Case {
    const char* name;
    int bits;
    uint32_t compression;
    std::vector<uint32_t> masks;
    std::vector<uint32_t> pixels;
  } cases[] = {
      {"32 bits with masks",
       32,
       3,
       {0x00FF0000, 0x0000FF00, 0x000000FF},
       {0x80123456, 0x00ABCDEF, 0x00FFFFFF, 0x00000001, 0x00102030, 0x00FF0000}},
      {"32 bits, fields in another order",
       32,
       3,
       {0x000000FF, 0xFF000000, 0x00FF0000},
       {0x11223344, 0xFF000000, 0x00FF0000, 0x000000FF, 0x01020304, 0xA0B0C0D0}},
      {"16 bits as 5-6-5", 16, 3, {0xF800, 0x07E0, 0x001F}, {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0821, 0x1234}},
      {"24 bits without masks", 24, 0, {}, {0x123456, 0xABCDEF, 0, 0xFFFFFF, 0x010203, 0x808080}},
      {"8 bits with a palette", 8, 0, {}, {0, 1, 2, 1, 0, 2}},
  };
  for (const Case& c : cases) {
    fixtures::Bmp classic;
    classic.bitsPerPixel = c.bits;
    classic.compression = c.compression;
    classic.width = 3;
    classic.height = 2;
    classic.masks = c.masks;
    classic.pixels = c.pixels;
    if (c.bits == 8) classic.palette = {0x102030, 0x405060, 0x708090};
    std::unique_ptr<CImage> want;
    ASSERT_EQ(ReadBmp(fixtures::MakeBmp(classic), want), 0) << c.name;
    for (uint32_t size : {52u, 56u, 108u, 124u}) {
      fixtures::Bmp longer = classic;
      longer.headerSize = size;
      std::unique_ptr<CImage> got;
      ASSERT_EQ(ReadBmp(fixtures::MakeBmp(longer), got), 0) << c.name << ", header " << size;
      ASSERT_EQ(got->Width(), 3);
      ASSERT_EQ(got->Height(), 2);
      for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
          EXPECT_EQ(got->Pixel(x, y), want->Pixel(x, y))
              << c.name << ", header " << size << " at " << x << "," << y;
    }
  }
}

// A file written by another program with a 56-byte header, masks and alpha, where installed.
TEST(BmpReaderTest, AThirdPartyFileWithMandatoryMasksReads) {
  const char* path = "/usr/libexec/installed-tests/gdk-pixbuf/test-images/reftests/mandatory-bitmasks.bmp";
  if (access(path, R_OK) != 0) GTEST_SKIP() << "gdk-pixbuf-tests is not installed";
  CImageFile file{CFileSp(path)};
  std::unique_ptr<CImage> picture;
  ASSERT_EQ(file.ReadBMP(picture), 0);
  EXPECT_EQ(picture->Width(), 350);
  EXPECT_EQ(picture->Height(), 400);
  // Its masks put red in the top byte and alpha in the lowest: stored 0x97D941FF is red 0x97,
  // green 0xD9, blue 0x41 (every pixel read is opaque).
  EXPECT_EQ(picture->Pixel(175, 199), 0xFF97D941u);
  EXPECT_EQ(picture->Pixel(176, 199), 0xFF97D942u);
  EXPECT_EQ(picture->Pixel(0, 399), 0xFF000000u);
}

// Packed rows: 8 and 4 bits, with runs, literal stretches, deltas, line ends and runs that pass
// the picture's edge (clipped).
TEST(BmpReaderTest, RunLengthRowsDecodeWithClipping) {
  fixtures::Bmp b;
  b.width = 4;
  b.height = 3;
  b.palette = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000};
  b.bitsPerPixel = 8;
  b.compression = 1;
  b.packed = {6, 1,              // bottom row: a run of 6 of index 1, cut at 4 pixels
              0, 0,              // end of line
              0, 3, 2, 3, 2, 0,  // literal 2 3 2, padded to a whole word
              0, 2, 0, 1,        // delta: up one row, same column (3)
              1, 3,              // top row, x 3
              0, 1};             // end of picture
  std::unique_ptr<CImage> picture;
  ASSERT_EQ(ReadBmp(fixtures::MakeBmp(b), picture), 0);
  const uint32_t k0 = 0, k1 = kOpaque | 0xFF, k2 = kOpaque | 0xFF00, k3 = kOpaque | 0xFF0000;
  uint32_t want8[3][4] = {{0, 0, 0, k3}, {k2, k3, k2, 0}, {k1, k1, k1, k1}};
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(picture->Pixel(x, y), want8[y][x]) << x << "," << y;

  b.bitsPerPixel = 4;
  b.compression = 2;
  b.packed = {5, 0x12, 0, 0, 0, 3, 0x32, 0x10, 0, 2, 1, 5, 9, 3, 0, 1};
  ASSERT_EQ(ReadBmp(fixtures::MakeBmp(b), picture), 0);
  uint32_t want4[3][4] = {{k0, k0, k0, k0}, {k3, k2, k1, k0}, {k1, k2, k1, k2}};
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(picture->Pixel(x, y), want4[y][x]) << x << "," << y;
}

// Damaged files are refused with 2, a file that is no BMP at all with 102.
TEST(BmpReaderTest, DamagedOrForeignFilesAreRefused) {
  auto base = [] {
    fixtures::Bmp b;
    b.bitsPerPixel = 8;
    b.width = 3;
    b.height = 2;
    b.palette = {0x111111, 0x222222};
    b.pixels = {0, 1, 0, 1, 0, 1};
    return b;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t want = kResultBadFormat;
  };
  std::vector<Case> cases;
  auto add = [&](const char* name, auto change) {
    fixtures::Bmp b = base();
    change(b);
    cases.push_back({name, fixtures::MakeBmp(b)});
  };
  add("negative height (top-down)", [](fixtures::Bmp& b) { b.height = -2; });
  add("width above 64000", [](fixtures::Bmp& b) {
    b.width = 64001;
    b.pixels.clear();
  });
  for (uint32_t size : {41u, 64u, 100u, 125u, 200u})
    add("an information header of no known size", [size](fixtures::Bmp& b) { b.headerSize = size; });
  add("depth 2", [](fixtures::Bmp& b) {
    b.bitsPerPixel = 2;
    b.pixels.clear();
  });
  add("compression 4", [](fixtures::Bmp& b) { b.compression = 4; });
  add("RLE8 on 4 bits", [](fixtures::Bmp& b) {
    b.bitsPerPixel = 4;
    b.compression = 1;
    b.packed = {0, 1};
  });
  add("masks on 24 bits", [](fixtures::Bmp& b) {
    b.bitsPerPixel = 24;
    b.compression = 3;
  });
  add("data offset inside the header", [](fixtures::Bmp& b) { b.dataOffsetDelta = -20; });
  add("data offset past the end", [](fixtures::Bmp& b) { b.dataOffsetDelta = 1000; });
  add("rows past the end", [](fixtures::Bmp& b) { b.dataOffsetDelta = 8; });
  add("RLE without its end code", [](fixtures::Bmp& b) {
    b.compression = 1;
    b.packed = {2, 1, 0, 0};
  });
  add("RLE literal past the end", [](fixtures::Bmp& b) {
    b.compression = 1;
    b.packed = {0, 9, 1, 1};
  });
  add("RLE delta past the end", [](fixtures::Bmp& b) {
    b.compression = 1;
    b.packed = {0, 2, 1};
  });
  add("masks past the data offset", [](fixtures::Bmp& b) {
    b.bitsPerPixel = 32;
    b.compression = 3;
    b.palette.clear();
    b.masks = {0xFF};
  });
  std::vector<uint8_t> notBmp = fixtures::MakeBmp(base());
  notBmp[0] = 'P';
  cases.push_back({"signature", notBmp, kResultNotAPicture});
  for (const Case& c : cases) {
    std::unique_ptr<CImage> picture;
    EXPECT_EQ(ReadBmp(c.bytes, picture), c.want) << c.name;
    EXPECT_EQ(picture, nullptr) << c.name;
  }
}

TEST(BmpReaderTest, AHugeClaimInATinyFileLeavesAGivenPictureAlone) {
  fixtures::Bmp b;
  b.width = 20000;
  b.height = 20000;
  b.packed = {0, 0, 0, 0, 0, 0};  // no rows: the file ends after 60 bytes
  std::vector<uint8_t> bytes = fixtures::MakeBmp(b);
  ASSERT_EQ(bytes.size(), 60u);
  auto picture = std::make_unique<CImage>(5, 4);
  picture->SetPixel(1, 1, 0x12345678);
  EXPECT_EQ(ReadBmp(bytes, picture), kResultTooLarge);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), 5);
  EXPECT_EQ(picture->Height(), 4);
  EXPECT_EQ(picture->Pixel(1, 1), 0x12345678u);
}

TEST(BmpReaderTest, AGivenPictureIsResizedToTheFile) {
  fixtures::Bmp b;
  b.width = 3;
  b.height = 2;
  b.pixels = {1, 2, 3, 4, 5, 6};
  auto picture = std::make_unique<CImage>(10, 10);
  CImage* given = picture.get();
  ASSERT_EQ(ReadBmp(fixtures::MakeBmp(b), picture), 0);
  EXPECT_EQ(picture.get(), given);
  EXPECT_EQ(picture->Width(), 3);
  EXPECT_EQ(picture->Height(), 2);
  EXPECT_EQ(picture->Pixel(2, 1), kOpaque | 6);
}

TEST(BmpReaderTest, PaletteEntriesStopAtThePixelData) {
  fixtures::Bmp b;
  b.bitsPerPixel = 8;
  b.width = 2;
  b.height = 1;
  b.palette = {0x010203, 0x040506, 0x070809};
  b.pixels = {1, 2};
  std::vector<uint8_t> bytes = fixtures::MakeBmp(b);
  // Move the pixel data offset back over the third entry: only two entries remain.
  bytes[10] = uint8_t(bytes[10] - 4);
  bytes.erase(bytes.begin() + 54 + 8, bytes.begin() + 54 + 12);
  CBmpReader reader(bytes.data(), bytes.size());
  ASSERT_EQ(reader.ParseHeader(), 0);
  EXPECT_EQ(reader.PaletteEntries(), 2u);
  std::unique_ptr<CImage> picture;
  ASSERT_EQ(reader.Read(picture), 0);
  EXPECT_EQ(picture->Pixel(0, 0), kOpaque | 0x040506);
  EXPECT_EQ(picture->Pixel(1, 0), kOpaque);
}

}  // namespace
