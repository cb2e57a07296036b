// Replays the fuzz targets' seeds and findings, and picture files from the system's own test
// collection of damaged pictures, through the shared harness bodies and the readers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "files/pictures/CImageFile.h"
#include "files/pictures/ReadImageFile.h"
#include "tests/support/QuorlTempDir.h"
#include "fuzz/harness/PictureFuzzChecks.h"

namespace {

namespace fs = std::filesystem;

using Harness = int (*)(const uint8_t*, size_t);

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The codes a reader may end in when it does not give a picture.
bool IsReaderError(int32_t err) {
  static const std::set<int32_t> codes = {2,   3,   4,   5,   6,   9,   16,  -36, -39, 102,
                                          104, 120, 121, 122, 123, 124, 125, 126, 127};
  return codes.count(err) != 0;
}

TEST(PictureFuzzReplayTest, SeedsAndFindingsRunCleanThroughTheHarnesses) {
  struct Target {
    const char* folder;
    Harness harness;
    int32_t type;  // the reader the seeds of the folder are for (0: PICT)
  } targets[] = {{"picture_bmp", FuzzHarness_picture_bmp, kPictureBmp},
                 {"picture_psd", FuzzHarness_picture_psd, kPicturePsd},
                 {"picture_tiff", FuzzHarness_picture_tiff, kPictureTiff},
                 {"picture_pict", FuzzHarness_picture_pict, 0}};
  for (const Target& t : targets) {
    std::vector<fs::path> files = FilesIn(fs::path(TARNVALE_FIXTURE_DIR) / "fuzz" / t.folder);
    EXPECT_GE(files.size(), 4u) << t.folder;
    for (const fs::path& f : files) {
      std::vector<uint8_t> bytes = QuorlTempDir::ReadAll(f.string());
      // Every harness gets every file: a reader must refuse another format's bytes cleanly.
      for (const Target& other : targets)
        EXPECT_EQ(other.harness(bytes.data(), bytes.size()), 0) << f << " as " << other.folder;
      if (!t.type) continue;
      std::unique_ptr<CImage> picture;
      int32_t err = ReadImageMemory(bytes.data(), bytes.size(), t.type, picture);
      EXPECT_TRUE(err == 0 ? picture && picture->IsValid() : IsReaderError(err) && !picture)
          << f << " gave " << err;
    }
  }
}

// Files of the gdk-pixbuf-tests package (installed by dev.sh): the damaged BMP and TIFF files
// its own tests refuse, and a few good ones.
TEST(PictureFuzzReplayTest, DamagedPicturesOfTheTestCollection) {
  const fs::path root = "/usr/libexec/installed-tests/gdk-pixbuf";
  if (!fs::exists(root / "test-images")) GTEST_SKIP() << "gdk-pixbuf-tests is not installed";
  struct Known {
    const char* file;
    int32_t want;
    int32_t width, height;
  } known[] = {
      {"cve-2015-4491.bmp", 2, 0, 0},                                // 1509949441 rows
      {"dpi.tiff", 0, 48, 48},                                       // deflate compression, read
      {"test-images/reftests/mandatory-bitmasks.bmp", 0, 350, 400},  // a 56-byte header
      {"test-images/fail/bug776694.bmp", 2, 0, 0},
      {"test-images/fail/bug777315.bmp", 2, 0, 0},
      {"test-images/fail/invalid.1.bmp", 2, 0, 0},
      {"test-images/fail/bug780269.tif", 2, 0, 0},  // width 0
      {"test-images/fail/bug784903-overflow-dimensions.tiff", 2, 0, 0},
      {"test-images/randomly-modified/bmp-line-overflow.bmp", 2, 0, 0},
      {"test-images/randomly-modified/bug775242.bmp", 2, 0, 0},
      {"test-images/randomly-modified/decodecolormap.bmp", 2, 0, 0},  // no rows after the palette
      {"test-images/randomly-modified/valid.1.bmp", 0, 48, 48},
      {"test-images/randomly-modified/valid.1.tiff", 0, 47, 48},
  };
  for (const Known& k : known) {
    fs::path f = root / k.file;
    ASSERT_TRUE(fs::exists(f)) << f;
    std::vector<uint8_t> bytes = QuorlTempDir::ReadAll(f.string());
    for (Harness h : {FuzzHarness_picture_bmp, FuzzHarness_picture_psd, FuzzHarness_picture_tiff,
                      FuzzHarness_picture_pict})
      EXPECT_EQ(h(bytes.data(), bytes.size()), 0) << f;
    std::unique_ptr<CImage> picture;
    int32_t type = CImageFile::TypeForPath(f.string());
    if (type == kPictureUnknown) type = kPictureTiff;  // ".tiff"
    EXPECT_EQ(ReadImageMemory(bytes.data(), bytes.size(), type, picture), k.want) << f;
    EXPECT_EQ(picture ? picture->Width() : 0, k.width) << f;
    EXPECT_EQ(picture ? picture->Height() : 0, k.height) << f;
  }
}

}  // namespace
