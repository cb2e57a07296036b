// The pixel-map reader of version-2 pictures held in memory.
#include <gtest/gtest.h>

#include <memory>

#include "files/pictures/CPictReader.h"
#include "tests/support/PictureExpect.h"
#include "tests/support/PictureFixtures.h"

namespace {

fixtures::Pict Direct(int32_t w, int32_t h, int components) {
  fixtures::Pict p;
  p.width = w;
  p.height = h;
  p.components = components;
  for (int32_t i = 0; i < w * h; ++i)
    p.pixels.push_back(i % 3 == 0 ? 0x80102030u : uint32_t(i) * 0x01030507u);
  return p;
}

fixtures::Pict Indexed(int32_t w, int32_t h, size_t colours) {
  fixtures::Pict p;
  p.direct = false;
  p.width = w;
  p.height = h;
  for (size_t i = 0; i < colours; ++i) p.colours.push_back(uint32_t(i * 0x030507) & 0xFFFFFF);
  for (int32_t i = 0; i < w * h; ++i) p.pixels.push_back(uint32_t(i % 4 == 0 ? 200 : i * 37 % 256));
  return p;
}

// Parses and reads into a picture the reader makes; the result code, and the picture on success.
int32_t ReadPict(const std::vector<uint8_t>& bytes, std::unique_ptr<CImage>& out) {
  CPictReader reader(bytes.data(), bytes.size());
  int32_t w = 0, h = 0;
  int32_t err = reader.Parse(w, h);
  if (!err) err = reader.Read(false);
  out = err ? nullptr : reader.TakePicture();
  return err;
}

uint32_t Expected(const fixtures::Pict& p, size_t i) {
  if (p.direct) return p.components == 4 ? p.pixels[i] : 0xFF000000u | p.pixels[i];
  uint32_t v = p.pixels[i];
  return v < p.colours.size() ? 0xFF000000u | p.colours[v] : 0xFF000000u;
}

struct PixelCase {
  bool direct;
  int components;
  int32_t width, height;
  size_t colours;
  uint32_t rowBytes;
};

class PictPixelTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PictPixelTest, DecodesEveryPixel) {
  PixelCase c = GetParam();
  fixtures::Pict p =
      c.direct ? Direct(c.width, c.height, c.components) : Indexed(c.width, c.height, c.colours);
  p.rowBytes = c.rowBytes;
  std::unique_ptr<CImage> picture;
  ASSERT_EQ(ReadPict(fixtures::MakePict(p), picture), 0);
  EXPECT_TRUE(PictureMatches(*picture, c.width, c.height, [&](size_t i) { return Expected(p, i); }));
}

// Direct with 3 and 4 components, 1- and 2-byte row lengths (row bytes 240 and 256), indexed
// with a full table, and with a short one (indexes beyond it are black).
INSTANTIATE_TEST_SUITE_P(Maps, PictPixelTest,
                         ::testing::Values(PixelCase{true, 3, 5, 4, 0, 0}, PixelCase{true, 4, 60, 3, 0, 240},
                                           PixelCase{true, 4, 64, 2, 0, 256}, PixelCase{true, 3, 70, 3, 0, 0},
                                           PixelCase{false, 1, 9, 3, 256, 0},
                                           PixelCase{false, 1, 300, 2, 256, 0},
                                           PixelCase{false, 1, 12, 2, 100, 0}));

TEST(PictReaderTest, HeaderAndWalkCodes) {
  struct Case {
    const char* name;
    int32_t want;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> good = fixtures::MakePict(Direct(4, 2, 3));
  std::vector<Case> cases;
  fixtures::Pict v1 = Direct(4, 2, 3);
  v1.versionOpcode = 0x1101;
  cases.push_back({"version 1", 5, fixtures::MakePict(v1)});
  std::vector<uint8_t> b = good;
  b[13] = 0xFE;
  cases.push_back({"version word", 6, b});
  b = good;
  b[15] = 0x01;
  cases.push_back({"header opcode", 6, b});
  b = good;
  b[41] = 0xFF;  // the clip region opcode becomes the end opcode
  cases.push_back({"end before a pixel map", 2, b});
  b = good;
  b[43] = 0xF0;  // the clip region's size runs past the data
  cases.push_back({"region past the end", 2, b});
  b = good;
  b[43] = 0x01;
  cases.push_back({"region smaller than its size word", 2, b});
  b = good;
  b[57] = 0xF0;  // the comment's size
  cases.push_back({"comment past the end", 2, b});
  cases.push_back({"cut inside the header", 2, std::vector<uint8_t>(good.begin(), good.begin() + 11)});
  std::vector<uint8_t> walk(good.begin(), good.begin() + 40);
  for (int i = 0; i < 30; ++i) walk.push_back(i % 2 ? 0x11 : 0x00);
  cases.push_back({"no pixel map before the end of the data", 2, walk});
  fixtures::Pict narrow = Direct(4, 2, 3);
  narrow.rowBytes = 15;
  cases.push_back({"row bytes short of a row", 2, fixtures::MakePict(narrow)});
  fixtures::Pict empty = Direct(4, 2, 3);
  empty.width = 0;
  empty.pixels.clear();
  cases.push_back({"width 0", 2, fixtures::MakePict(empty)});
  for (const Case& c : cases) {
    CPictReader reader(c.bytes.data(), c.bytes.size());
    int32_t w = 0, h = 0;
    EXPECT_EQ(reader.Parse(w, h), c.want) << c.name;
  }
}

TEST(PictReaderTest, PixelMapsItDoesNotHandleAndDamagedRows) {
  struct Case {
    const char* name;
    int32_t want;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  fixtures::Pict p = Direct(4, 2, 3);
  p.pixelSize = 16;
  cases.push_back({"16-bit direct", 2, fixtures::MakePict(p)});
  p = Indexed(4, 2, 256);
  p.pixelSize = 4;
  cases.push_back({"4-bit indexed", 2, fixtures::MakePict(p)});
  p = Direct(4, 2, 3);
  std::vector<uint8_t> b = fixtures::MakePict(p);
  b.resize(b.size() - 6);  // the last row cut short
  cases.push_back({"row past the data", 2, b});
  // A 1 x 1 map whose one row (length 4: a literal of three samples) is made a literal of one.
  b = fixtures::MakePict(Direct(1, 1, 3));
  size_t rowAt = b.size() - 2 - 5;
  ASSERT_EQ(b[rowAt], 4);
  b[rowAt] = 2;
  b[rowAt + 1] = 0;
  cases.push_back({"row unpacking short", 2, b});
  for (const Case& c : cases) {
    std::unique_ptr<CImage> picture;
    EXPECT_EQ(ReadPict(c.bytes, picture), c.want) << c.name;
  }
}

TEST(PictReaderTest, UnpackPictRowChecksItsLengths) {
  uint8_t buffer[8];
  uint64_t used = 0;
  struct Case {
    const char* name;
    std::vector<uint8_t> source;
    bool oneByte;
    size_t rowLength;
    int32_t want;
    uint64_t used;
  } cases[] = {
      {"literal", {4, 2, 7, 8, 9}, true, 3, 0, 5},
      {"repeat, two-byte length", {0, 2, 0xFE, 5}, false, 3, 0, 4},
      {"length past the data", {5, 2, 7}, true, 3, 2, 0},
      {"length past the capacity", {9, 0xF9, 1, 0, 0, 0, 0, 0, 0, 0}, true, 3, 2, 0},
      {"row ending short", {2, 0xFF, 4}, true, 3, 2, 0},
      {"repeat cut at the capacity", {2, 0x81, 4}, true, 8, 0, 3},
      {"no length byte", {}, true, 1, 2, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        UnpackPictRow(c.source.data(), c.source.size(), buffer, sizeof buffer, c.rowLength, c.oneByte, used),
        c.want)
        << c.name;
    EXPECT_EQ(used, c.used) << c.name;
  }
}

TEST(PictReaderTest, AGivenPictureMustHaveTheMapsSize) {
  std::vector<uint8_t> bytes = fixtures::MakePict(Direct(4, 2, 4));
  CPictReader reader(bytes.data(), bytes.size());
  CImage wrong(3, 2);
  reader.SetPicture(&wrong);
  int32_t w = 0, h = 0;
  ASSERT_EQ(reader.Parse(w, h), 0);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(reader.Read(false), 16);
  CImage right(4, 2);
  reader.SetPicture(&right);
  ASSERT_EQ(reader.Read(false), 0);
  EXPECT_TRUE(reader.IsFilled());
  EXPECT_EQ(right.Pixel(0, 0), 0x80102030u);  // alpha from the first plane
  EXPECT_EQ(reader.TakePicture(), nullptr);   // the caller's picture is not handed over
  CPictReader unparsed(bytes.data(), bytes.size());
  EXPECT_EQ(unparsed.Read(true), 4);
}

}  // namespace
