// The LZW decoder and the predictor on their own, against the tests' encoder.
#include <gtest/gtest.h>

#include "files/pictures/CLzwTable.h"
#include "files/pictures/LzwStrip.h"
#include "tests/support/LzwEncoder.h"
#include "quorl/QuorlResults.h"

namespace {

std::vector<uint8_t> Decode(std::vector<uint8_t> compressed, size_t capacity, int32_t& err) {
  size_t length = compressed.size();
  compressed.resize(length + 4, 0);
  std::vector<uint8_t> out(capacity + 8, 0xEE);
  CLzwTable table;
  size_t written = 0;
  err = DecodeLzwStrip(table, compressed.data(), length, out.data(), capacity, written);
  for (size_t i = capacity; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << "written past the buffer";
  out.resize(written);
  return out;
}

TEST(LzwStripTest, DecodesWhatTheEncoderMade) {
  struct Case {
    const char* name;
    size_t size;
    int clearEvery;
    uint32_t seed;  // 0: long runs, else pseudo-random bytes of few values
  } cases[] = {
      {"empty", 0, 0, 0},
      {"one byte", 1, 0, 1},
      {"runs (the code being defined)", 5000, 0, 0},
      {"65000 bytes, table refills", 65000, 0, 7},
      {"70000 bytes with clears", 70000, 700, 3},
      {"noisy 200000 bytes", 200000, 0, 11},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> in(c.size);
    uint32_t s = c.seed;
    for (size_t i = 0; i < in.size(); ++i) {
      s = s * 1103515245u + 12345u;
      in[i] = c.seed == 0 ? uint8_t(i / 300) : uint8_t((s >> 16) % (c.seed == 11 ? 256 : 6));
    }
    int32_t err = -1;
    std::vector<uint8_t> out = Decode(LzwEncoder::Encode(in, c.clearEvery), in.size(), err);
    EXPECT_EQ(err, 0) << c.name;
    EXPECT_TRUE(out == in) << c.name << ": " << out.size() << " of " << in.size();
  }
}

TEST(LzwStripTest, StopsAtTheBufferAndAtTheInput) {
  std::vector<uint8_t> in(3000);
  for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i * 7 % 13);
  std::vector<uint8_t> packed = LzwEncoder::Encode(in);
  int32_t err = -1;
  std::vector<uint8_t> out = Decode(packed, 1000, err);  // a buffer too small: cut, not overrun
  EXPECT_EQ(err, 0);
  EXPECT_TRUE(out == std::vector<uint8_t>(in.begin(), in.begin() + 1000));
  packed.resize(packed.size() / 3);  // input ending early: fewer bytes, no error of its own
  out = Decode(packed, in.size(), err);
  EXPECT_EQ(err, 0);
  EXPECT_LT(out.size(), in.size());
  EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin()));
}

TEST(LzwStripTest, MalformedCodes) {
  // 9-bit codes packed by hand, most significant bit first.
  auto pack = [](std::initializer_list<int> codes) {
    std::vector<uint8_t> out;
    uint64_t acc = 0;
    int bits = 0;
    for (int c : codes) {
      acc = acc << 9 | uint64_t(c);
      bits += 9;
      while (bits >= 8) out.push_back(uint8_t(acc >> (bits -= 8)));
    }
    if (bits) out.push_back(uint8_t(acc << (8 - bits)));
    return out;
  };
  int32_t err = -1;
  // A string code with no code before it.
  Decode(pack({256, 300, 257}), 100, err);
  EXPECT_EQ(err, kResultBadFormat);
  Decode(pack({258}), 100, err);
  EXPECT_EQ(err, kResultBadFormat);
  // A code the table cannot know yet ends the strip like the end code.
  std::vector<uint8_t> out = Decode(pack({256, 65, 66, 400, 67, 257}), 100, err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(out, (std::vector<uint8_t>{65, 66}));
  // Without a clear code first the single bytes still decode; the code being defined repeats.
  out = Decode(pack({65, 258, 257}), 100, err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(out, (std::vector<uint8_t>{65, 65, 65}));
}

TEST(LzwStripTest, ATableThatCannotBeMadeGivesNine) {
  struct Broken : CLzwTable {
    bool IsReady() const override { return false; }
  } table;
  uint8_t in[8] = {0x80, 0, 0, 0, 0, 0, 0, 0};
  uint8_t out[4];
  size_t written = 0;
  EXPECT_EQ(DecodeLzwStrip(table, in, 4, out, sizeof out, written), 9);
}

TEST(LzwStripTest, PredictorAddsThePixelBefore) {
  struct Case {
    int spp;
    std::vector<uint8_t> rows, want;
  } cases[] = {
      {1, {10, 1, 2, 250, 20, 5}, {10, 11, 13, 250, 14, 19}},  // 3 wide, 2 rows, wraps at 256
      {3, {1, 2, 3, 1, 1, 1, 255, 0, 1}, {1, 2, 3, 2, 3, 4, 1, 3, 5}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> rows = c.rows;
    int32_t width = 3;
    int32_t count = int32_t(rows.size()) / (width * c.spp);
    UndoHorizontalPredictor(rows.data(), count, width, c.spp);
    EXPECT_EQ(rows, c.want) << c.spp;
  }
}

}  // namespace
