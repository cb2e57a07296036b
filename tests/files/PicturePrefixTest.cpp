// Every proper prefix of a good picture file is refused: no reader may take a file that ends
// before the bytes it needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "files/pictures/CImageFile.h"
#include "files/pictures/CPictReader.h"
#include "files/pictures/ReadImageFile.h"
#include "tests/support/QuorlTempDir.h"

namespace {

namespace fs = std::filesystem;

int32_t ReadAny(int32_t type, const uint8_t* data, size_t size) {
  if (type == 0) {
    CPictReader reader(data, size);
    int32_t w = 0, h = 0;
    int32_t err = reader.Parse(w, h);
    return err ? err : reader.Read(true);
  }
  std::unique_ptr<CImage> picture;
  return ReadImageMemory(data, size, type, picture);
}

uint32_t Be(const std::vector<uint8_t>& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | b[at + size_t(i)];
  return v;
}

// Channels past the fourth are never read: their rows (or planes) at the end of the file.
size_t PsdUnreadTail(const std::vector<uint8_t>& b) {
  size_t channels = Be(b, 12, 2), height = Be(b, 14, 4), width = Be(b, 18, 4);
  if (channels <= 4) return 0;
  size_t at = 26;
  for (int section = 0; section < 3; ++section) at += 4 + Be(b, at, 4);
  size_t compression = Be(b, at, 2), table = at + 2;
  if (compression == 0) return (channels - 4) * height * width;
  size_t tail = 0;
  for (size_t row = 4 * height; row < channels * height; ++row) tail += Be(b, table + 2 * row, 2);
  return tail;
}

TEST(PicturePrefixTest, EveryPrefixOfAGoodFileIsRefused) {
  struct Format {
    const char* folder;
    int32_t type;
    size_t unneededTail;  // the next-directory offset of TIFF, the end opcode of PICT
  } formats[] = {{"bmp", kPictureBmp, 0}, {"psd", kPicturePsd, 0}, {"tiff", kPictureTiff, 4}, {"pict", 0, 2}};
  int goodFiles = 0;
  for (const Format& f : formats) {
    for (const auto& e : fs::directory_iterator(fs::path(TARNVALE_FIXTURE_DIR) / "fuzz" /
                                                ("picture_" + std::string(f.folder)))) {
      // The seeds, written without bytes the readers do not need; findings keep what they had.
      if (e.path().filename().string().rfind("finding-", 0) == 0) continue;
      std::vector<uint8_t> bytes = QuorlTempDir::ReadAll(e.path().string());
      if (ReadAny(f.type, bytes.data(), bytes.size()) != 0) continue;  // a seed that is refused
      bytes.resize(bytes.size() - f.unneededTail - (f.type == kPicturePsd ? PsdUnreadTail(bytes) : 0));
      ASSERT_EQ(ReadAny(f.type, bytes.data(), bytes.size()), 0) << e.path();
      ++goodFiles;
      for (size_t n = 0; n < bytes.size(); ++n)
        ASSERT_NE(ReadAny(f.type, bytes.data(), n), 0) << e.path() << " cut to " << n;
    }
  }
  EXPECT_GE(goodFiles, 25);
}

}  // namespace
