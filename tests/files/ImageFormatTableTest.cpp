// The format table, the choice of reader by extension and ReadImageFile's routing.
#include <gtest/gtest.h>

#include <memory>

#include "files/pictures/CImageFile.h"
#include "files/pictures/CImageFormatReader.h"
#include "files/pictures/CTiffFile.h"
#include "files/pictures/ImageFormatEntry.h"
#include "files/pictures/ReadImageFile.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/QuorlTempDir.h"
#include "quorl/CResultTexts.h"
#include "quorl/QuorlResults.h"

namespace {

// Samples rise by 3 per pixel and wrap at 256, so a pixel's grey tells which row it came from.
// BandsOfRowsPerRead computes its expected value from this formula.
fixtures::Tiff GreyTiff(int32_t w, int32_t h) {
  fixtures::Tiff t;
  t.width = w;
  t.height = h;
  t.samplesPerPixel = 1;
  t.photometric = 1;
  for (int32_t i = 0; i < w * h; ++i) t.samples.push_back(uint8_t(i * 3));
  return t;
}

// A single plane filled with 77, so that each row packs into one run. The damaged-row test below
// depends on that layout.
fixtures::Psd GreyPsd(int32_t w, int32_t h) {
  fixtures::Psd p;
  p.mode = 1;
  p.channels = 1;
  p.width = w;
  p.height = h;
  p.planes.assign(1, std::vector<uint8_t>(size_t(w * h), 77));
  return p;
}

TEST(ImageFormatTableTest, LooksUpCodesAndExtensions) {
  // The table has to be filled before any lookup. More than one test does this in the same
  // process, and the positions checked below must still hold.
  RegisterImageFormats();
  EXPECT_EQ(FindImageFormatByCode(MakeFourCC("TIFF")), 1);
  // Two codes lead to the same entry, so a position in the table does not identify a single code.
  EXPECT_EQ(FindImageFormatByCode(MakeFourCC("8BPS")), 2);
  EXPECT_EQ(FindImageFormatByCode(MakeFourCC("8BIM")), 2);
  EXPECT_EQ(FindImageFormatByCode(MakeFourCC("BMPf")), -1);
  EXPECT_EQ(FindImageFormatByCode(0), -1);
  struct Case {
    const char* text;
    FourCC want;
  } cases[] = {{".PSD", MakeFourCC("8BPS")},  {".Psd", MakeFourCC("8BPS")},   {".tif", MakeFourCC("TIFF")},
               {".BMP", kUnknownImageFormat}, {".TIFF", kUnknownImageFormat}, {"PSD", kUnknownImageFormat},
               {"", kUnknownImageFormat}};
  // Letter case is ignored, but the dot is required and the extension must match whole: .TIFF is
  // not .tif. BMP is unknown to this table although TypeForPath knows it.
  for (const Case& c : cases) EXPECT_EQ(FindImageFormatByExtension(c.text), c.want) << c.text;
}

TEST(ImageFormatTableTest, TypesComeFromTheExtensionInUpperCase) {
  struct Case {
    const char* path;
    int32_t type;
  } cases[] = {{"a.psd", kPicturePsd},
               {"a.Psd", kPicturePsd},
               {"b.BMP", kPictureBmp},
               {"c.tif", kPictureTiff},
               {"d.pcd", kPicturePcd},
               {"e.jpg", kPictureJpeg},
               {"picture.tif.bak", kPictureUnknown},
               {"x.tiff", kPictureUnknown},
               {"dir.bmp/name", kPictureUnknown}};
  // Only what follows the last dot of the file name counts, so picture.tif.bak is judged by .bak
  // and a dot in a folder name is ignored.
  for (const Case& c : cases) EXPECT_EQ(CImageFile::TypeForPath(c.path), c.type) << c.path;
}

TEST(ImageFormatTableTest, CreatingAReaderForAnUnknownCodeGivesTwo) {
  RegisterImageFormats();
  CImageFormatReader reader;
  reader.SetFormatCode(MakeFourCC("JPEG"));
  // No such file is made here, yet the answer is 2 and not the 9 of a failed open: the code is
  // looked up before the file is touched.
  EXPECT_EQ(CreateImageFormatFile(CFileSp("x.jpg"), reader), 2);
  EXPECT_EQ(reader.File(), nullptr);
  reader.SetFormatCode(MakeFourCC("TIFF"));
  EXPECT_EQ(CreateImageFormatFile(CFileSp("/no/such/file.tif"), reader), 9);  // cannot open
}

TEST(ImageFormatTableTest, ReadImageFileRoutesByTypeAndExtension) {
  QuorlTempDir dir;
  std::vector<uint8_t> tiff = fixtures::MakeTiff(GreyTiff(4, 3));
  std::vector<uint8_t> psd = fixtures::MakePsd(GreyPsd(2, 2));
  QuorlTempDir::WriteAll(dir.File("tiff-inside.psd"), tiff);
  QuorlTempDir::WriteAll(dir.File("picture.Psd"), psd);
  QuorlTempDir::WriteAll(dir.File("picture.tif"), tiff);
  QuorlTempDir::WriteAll(dir.File("picture.tif.bak"), tiff);
  struct Case {
    const char* name;
    int32_t want;
    int32_t width;
  } cases[] = {
      {"tiff-inside.psd", 102, 0},  // the extension decides, and the header check refuses it
      {"picture.Psd", 0, 2},       {"picture.tif", 0, 4},
      {"picture.tif.bak", 102, 0}, {"missing.tif", -43, 0},
  };
  for (const Case& c : cases) {
    CFileSp spec(dir.File(c.name));
    std::unique_ptr<CImage> picture;
    EXPECT_EQ(ReadImageFile(spec, CImageFile::TypeForPath(c.name), picture), c.want) << c.name;
    // Width 0 in the table stands for no picture at all, so a refused file must leave the pointer
    // empty.
    EXPECT_EQ(picture ? picture->Width() : 0, c.width) << c.name;
  }
  // The file is a valid TIFF with a matching name, but the type passed in decides, and none of
  // these three types has a reader.
  for (int32_t type : {kPicturePcd, kPictureJpeg, kPictureUnknown}) {
    std::unique_ptr<CImage> picture;
    EXPECT_EQ(ReadImageFile(CFileSp(dir.File("picture.tif")), type, picture), kResultNotAPicture) << type;
    EXPECT_EQ(picture, nullptr);
  }
}

// A picture of a kind the program does not read says which kind it is, whatever its name ends
// in; bytes of no picture kind stay "no picture of a kind it reads".
TEST(ImageFormatTableTest, APictureOfAKindNotReadIsNamedAsThatKind) {
  CResultTexts texts;
  ASSERT_EQ(texts.ReadFromFolder(TARNVALE_DATA_DIR), 0);
  // Pads each head with zeros to 64 bytes, so that the kind has to be found from the first bytes
  // and not from a file cut short.
  auto bytes = [](std::string head) {
    head.resize(64, '\0');
    return std::vector<uint8_t>(head.begin(), head.end());
  };
  // The explicit length of 16 keeps the zero bytes inside this head; without it the string would
  // end at the first of them.
  const std::vector<uint8_t> png = bytes(std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
  const std::vector<uint8_t> jpeg = bytes("\xff\xd8\xff\xe0\x00\x10JFIF");
  const std::vector<uint8_t> gif = bytes("GIF89a\x04\x00\x04\x00");
  const std::vector<uint8_t> webp = bytes(std::string("RIFF\x24\x00\x00\x00WEBPVP8 ", 16));
  const std::vector<uint8_t> text = bytes("just some words\n");
  struct Case {
    const char* name;
    const std::vector<uint8_t>* content;
    const char* kind;  // null: no picture of a kind it reads
  } const cases[] = {
      {"photo.bmp", &png, "a PNG picture"},   {"photo.png", &png, "a PNG picture"},
      {"photo.tif", &jpeg, "a JPEG picture"}, {"photo.jpg", &jpeg, "a JPEG picture"},
      {"photo.psd", &gif, "a GIF picture"},   {"photo.BMP", &webp, "a WebP picture"},
      {"words.bmp", &text, nullptr},          {"words.tif", &text, nullptr},
  };
  QuorlTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    QuorlTempDir::WriteAll(path, *c.content);
    const int32_t type = CImageFile::TypeForPath(c.name);
    std::unique_ptr<CImage> picture;
    const int32_t fromFile = ReadImageFile(CFileSp(path), type, picture);
    const int32_t fromMemory = ReadImageMemory(c.content->data(), c.content->size(), type, picture);
    EXPECT_EQ(picture, nullptr);
    // Both ways in must give the same code, so that the reason shown does not depend on where the
    // bytes came from.
    EXPECT_EQ(fromMemory, fromFile);
    if (!c.kind) {
      EXPECT_EQ(fromFile, kResultNotAPicture);
      continue;
    }
    const std::string reason = texts.Reason(fromFile);
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // reason begins with the phrase.
    EXPECT_EQ(reason.rfind(std::string("it is ") + c.kind + ", a kind Tarnvale 3D does not read", 0), 0u)
        << fromFile << ": " << reason;
  }
}

TEST(ImageFormatTableTest, AGivenPictureKeepsItsNewSizeWhenRowsFail) {
  // The header reads; the last packed row is a literal of three samples in a row of four.
  fixtures::Psd p = GreyPsd(4, 40);
  p.compression = 1;
  // A last sample unlike the 77s before it makes the final row pack as a run of 3 and a literal of
  // 1, the bytes FE 4D 00 01. The run's count byte is therefore fourth from the end.
  p.planes[0].back() = 1;
  std::vector<uint8_t> bytes = fixtures::MakePsd(p);
  ASSERT_EQ(bytes[bytes.size() - 4], 0xFE);  // the row: repeat 3 of 77, literal of 1
  bytes[bytes.size() - 4] = 0xFF;            // repeat 2 only
  // The given 3 x 3 picture takes the file's size before its rows are decoded, so a failure in the
  // last row leaves it at 4 x 40. A caller must not expect the old picture back.
  auto picture = std::make_unique<CImage>(3, 3);
  EXPECT_EQ(ReadImageMemory(bytes.data(), bytes.size(), kPicturePsd, picture), kResultBadFormat);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), 4);
  EXPECT_EQ(picture->Height(), 40);
  std::unique_ptr<CImage> none;
  EXPECT_EQ(ReadImageMemory(bytes.data(), bytes.size(), kPicturePsd, none), kResultBadFormat);
  EXPECT_EQ(none, nullptr);
}

TEST(ImageFormatTableTest, BandsOfRowsPerRead) {
  std::vector<uint8_t> bytes = fixtures::MakeTiff(GreyTiff(3, 70));
  CTiffFile tiff(bytes.data(), bytes.size(), 32);
  ASSERT_EQ(tiff.ReadHeader(), 0);
  // Room for one band of 32 rows of 3 pixels. The 12 passed to ReadRows is the length of such a
  // row in bytes, 3 * 4.
  std::vector<uint32_t> pixels(3 * 32);
  for (int32_t want : {32, 64, 70}) {
    ASSERT_EQ(tiff.ReadRows(pixels.data(), 12), 0);
    EXPECT_EQ(tiff.CurrentRow(), want);
  }
  // The third call delivers rows 64 to 69 at the start of the buffer, so buffer row 5 is picture
  // row 69. Its column 1 is sample 69 * 3 + 1 = 208, and 208 * 3 = 624 wraps to 112, giving
  // 0x707070.
  EXPECT_EQ(pixels[3 * 5 + 1], (uint32_t(3 * (64 * 3 + 3 * 5 + 1)) & 0xFF) * 0x010101u);
  // Reading past the end also returns 0, so a loop over bands has to stop on CurrentRow and not on
  // the result.
  EXPECT_EQ(tiff.ReadRows(pixels.data(), 12), 0);  // every row delivered: nothing more
  EXPECT_EQ(tiff.CurrentRow(), 70);
}

}  // namespace
