// Writing the 24-bit BMP and reading it back from disk.
#include <gtest/gtest.h>

#include <memory>

#include "files/pictures/CImageFile.h"
#include "files/pictures/ReadImageFile.h"
#include "quorl/CFile.h"
#include "tests/support/QuorlTempDir.h"

namespace {

// Colour depends on both x and y, so a swapped row, column or channel shows up. The channels are
// joined with OR, so each must stay below 256: that holds up to 7 columns (6 * 40 + 1 = 241) and 6
// rows (5 * 50 + 2 = 252).
CImage Gradient(int32_t w, int32_t h) {
  CImage picture(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      picture.SetPixel(x, y,
                       0x7F000000u | uint32_t(x * 40 + 1) << 16 | uint32_t(y * 50 + 2) << 8 |
                           uint32_t(x * 13 + y * 7 + 3));
  return picture;
}

TEST(BmpWriterTest, RoundTripsEveryRowPadding) {
  QuorlTempDir dir;
  for (int32_t w = 1; w <= 5; ++w) {
    CImage picture = Gradient(w, 3);
    std::string name = "w";
    name += std::to_string(w);
    name += ".bmp";
    CFileSp spec(dir.File(name));
    CImageFile file(spec);
    ASSERT_EQ(file.WriteBMP(picture, true), 0) << w;
    std::vector<uint8_t> bytes = QuorlTempDir::ReadAll(spec.PathString());
    // Rows are rounded up to whole words: width 1 has 3 bytes and takes 4, width 4 has 12 and
    // takes 12, width 5 has 15 and takes 16. Widths 1 to 4 thus cover every possible amount of
    // padding.
    uint32_t rowSize = uint32_t((w * 3 + 3) / 4 * 4);
    ASSERT_EQ(bytes.size(), 54u + 3 * rowSize) << w;
    for (int32_t r = 0; r < 3; ++r)
      for (uint32_t pad = uint32_t(w) * 3; pad < rowSize; ++pad)
        EXPECT_EQ(bytes[54 + r * rowSize + pad], 0) << "padding of width " << w;
    std::unique_ptr<CImage> back;
    ASSERT_EQ(ReadImageFile(spec, CImageFile::TypeForPath(spec.PathString()), back), 0) << w;
    ASSERT_EQ(back->Width(), w);
    // The 0x7F top byte is not kept by a 24-bit file, so every pixel must come back opaque.
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < w; ++x)
        EXPECT_EQ(back->Pixel(x, y), 0xFF000000u | (picture.Pixel(x, y) & 0xFFFFFF)) << w;
  }
}

TEST(BmpWriterTest, HeadersAndRowPlacement) {
  QuorlTempDir dir;
  CImage picture(3, 2);
  picture.SetPixel(0, 0, 0x00112233);  // the top row goes last in the file
  picture.SetPixel(0, 1, 0x00445566);
  CImageFile file(CFileSp(dir.File("p.bmp")));
  ASSERT_EQ(file.WriteBMP(picture, false), 0);
  std::vector<uint8_t> b = QuorlTempDir::ReadAll(dir.File("p.bmp"));
  ASSERT_EQ(b.size(), 78u);
  // The top byte is widened before its shift, because a value of 0x80 or more would otherwise move
  // into the sign bit of an int.
  auto le32 = [&](size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24; };
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(le32(2), 78u);
  EXPECT_EQ(le32(10), 54u);
  EXPECT_EQ(le32(14), 40u);
  EXPECT_EQ(le32(18), 3u);
  EXPECT_EQ(le32(22), 2u);
  EXPECT_EQ(b[26] | b[27] << 8, 1);
  EXPECT_EQ(b[28] | b[29] << 8, 24);
  EXPECT_EQ(le32(30), 0u);
  EXPECT_EQ(le32(38), 2808u);
  EXPECT_EQ(le32(42), 2808u);
  // Rows are stored bottom up, so the top row starts at 54 + 12 = 66, with its bytes in blue,
  // green, red order.
  EXPECT_EQ((std::vector<uint8_t>(b.begin() + 66, b.begin() + 69)), (std::vector<uint8_t>{0x33, 0x22, 0x11}));
  EXPECT_EQ((std::vector<uint8_t>(b.begin() + 54, b.begin() + 57)), (std::vector<uint8_t>{0x66, 0x55, 0x44}));
}

TEST(BmpWriterTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  QuorlTempDir dir;
  std::string path = dir.File("keep.bmp");
  QuorlTempDir::WriteAll(path, {1, 2, 3});
  // The braces matter: with parentheses this line would declare a function taking a CFileSp named
  // path.
  CImageFile file{CFileSp(path)};
  EXPECT_EQ(file.WriteBMP(Gradient(4, 4), false), -48);  // not asked to replace
  CFile::FailWritesAfter(0);
  int32_t err = file.WriteBMP(Gradient(4, 4), true);
  // The failure switch belongs to the class, not to this file object, so it is turned off before
  // anything else writes.
  CFile::FailWritesAfter(-1);
  EXPECT_NE(err, 0);
  EXPECT_EQ(QuorlTempDir::ReadAll(path), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"keep.bmp"}));
  ASSERT_EQ(file.WriteBMP(Gradient(4, 4), true), 0);
  EXPECT_EQ(QuorlTempDir::ReadAll(path).size(), 54u + 4 * 12);
}

TEST(BmpWriterTest, APictureWithoutRowsGivesTheHeadersAlone) {
  QuorlTempDir dir;
  CImageFile file(CFileSp(dir.File("empty.bmp")));
  // Having no rows is not an error.
  ASSERT_EQ(file.WriteBMP(CImage(), true), 0);
  EXPECT_EQ(QuorlTempDir::ReadAll(dir.File("empty.bmp")).size(), 54u);
}

}  // namespace
