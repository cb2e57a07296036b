// Picture and flat files on disk as a hostile user may hand them over: pipes and devices under a
// picture's or a flat file's name are refused at once, a huge file is read only as far as its
// picture goes, and a written picture keeps the mode of the file it replaces and saves through a
// symbolic link.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "files/legacy/CFlatFileReader.h"
#include "files/pictures/CBmpReader.h"
#include "files/pictures/CImageFile.h"
#include "files/pictures/ReadImageFile.h"
#include "quorl/QuorlResults.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/QuorlTempDir.h"
#include "tests/support/ResultWithin.h"

namespace {

using namespace std::chrono_literals;

TEST(PictureFileSafetyTest, PipesAndDevicesAreRefusedAtOnce) {
  QuorlTempDir dir;
  struct Case {
    const char* name;
    int32_t type;
  } cases[] = {{"pipe.bmp", kPictureBmp}, {"pipe.tif", kPictureTiff}, {"pipe.psd", kPicturePsd}};
  for (const Case& c : cases) {
    const std::string path = dir.File(c.name);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    auto read = ResultWithin(2000ms, [&] {
      std::unique_ptr<CImage> picture;
      return ReadImageFile(CFileSp(path), c.type, picture);
    });
    ASSERT_TRUE(read.has_value()) << c.name << " blocked";
    EXPECT_EQ(*read, kResultNotAFile) << c.name;
  }
  const std::string flat = dir.File("pipe.flat");
  ASSERT_EQ(mkfifo(flat.c_str(), 0600), 0);
  for (const std::string& path : {flat, std::string("/dev/zero")}) {
    auto read = ResultWithin(2000ms, [&] {
      std::unique_ptr<CFlatFileReader> reader;
      return CFlatFileReader::Open(path.c_str(), reader);
    });
    ASSERT_TRUE(read.has_value()) << path << " blocked or kept reading";
    EXPECT_EQ(*read, kResultNotAFile) << path;
  }
}

// Only as many bytes as the picture can use are read; the rest of the file is never asked for.
TEST(PictureFileSafetyTest, UsableLengthStopsWhereThePictureEnds) {
  auto head = [](const fixtures::Bmp& b) { return fixtures::MakeBmp(b); };
  fixtures::Bmp rows;
  rows.width = 5;  // 15 bytes a row, padded to 16
  rows.height = 3;
  rows.pixels.assign(15, 0x123456);
  fixtures::Bmp packed;
  packed.bitsPerPixel = 8;
  packed.compression = 1;
  packed.width = 4;
  packed.height = 2;
  packed.palette = {0};
  packed.packed = {4, 0, 0, 0, 4, 0, 0, 1};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint64_t fileSize;
    uint64_t want;
  } cases[] = {
      {"rows in a huge file", head(rows), uint64_t(512) << 20, 54 + 3 * 16},
      {"rows in a short file", head(rows), 60, 60},
      {"packed rows: two bytes a pixel at most", head(packed), uint64_t(1) << 30, 54 + 4 + 2 * 5 * 2 + 2},
  };
  for (const Case& c : cases) {
    uint64_t length = 0;
    ASSERT_EQ(CBmpReader::UsableLength(c.bytes.data(), c.bytes.size(), c.fileSize, length), 0) << c.name;
    EXPECT_EQ(length, c.want) << c.name;
  }
  std::vector<uint8_t> notBmp = head(rows);
  notBmp[1] = 'X';
  uint64_t length = 0;
  EXPECT_EQ(CBmpReader::UsableLength(notBmp.data(), notBmp.size(), 1000, length), 2);
  EXPECT_EQ(CBmpReader::UsableLength(notBmp.data(), 20, 1000, length), 2);  // too short a head
}

TEST(PictureFileSafetyTest, APictureAtTheStartOfAHugeFileReads) {
  QuorlTempDir dir;
  fixtures::Bmp b;
  b.width = 4;
  b.height = 2;
  b.pixels = {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112, 0x131415, 0x161718};
  const std::string path = dir.File("huge.bmp");
  QuorlTempDir::WriteAll(path, fixtures::MakeBmp(b));
  ASSERT_EQ(truncate(path.c_str(), off_t(512) << 20), 0);  // sparse: no disk is used
  CImageFile file{CFileSp(path)};
  std::unique_ptr<CImage> picture;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(file.ReadBMP(picture), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
  EXPECT_EQ(picture->Pixel(3, 1), 0xFF161718u);
}

TEST(PictureFileSafetyTest, AWrittenPictureKeepsTheModeAndSavesThroughALink) {
  QuorlTempDir dir;
  const mode_t oldMask = umask(022);
  CImage picture(2, 2);
  const std::string real = dir.File("real.bmp");
  CImageFile first{CFileSp(real)};
  ASSERT_EQ(first.WriteBMP(picture, true), 0);
  struct stat st {};
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);  // new: 0666 less the umask
  ASSERT_EQ(chmod(real.c_str(), 0600), 0);
  const std::string link = dir.File("link.bmp");
  ASSERT_EQ(symlink("real.bmp", link.c_str()), 0);
  CImageFile throughLink{CFileSp(link)};
  ASSERT_EQ(throughLink.WriteBMP(CImage(3, 1), true), 0);
  umask(oldMask);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::unique_ptr<CImage> back;
  ASSERT_EQ(first.ReadBMP(back), 0);
  EXPECT_EQ(back->Width(), 3);
}

}  // namespace
