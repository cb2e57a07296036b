/*
 * Pins down the byte-order helpers from the bottom up: the value flips, then bounds-checked Get
 * and Put at any offset, then the reader and writer that step through a buffer in a chosen order.
 * Get and Put report failure by their return value, while the reader and writer keep a failed
 * state that callers ask for afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "quorl/ByteOrder.h"

namespace {

TEST(ByteOrder, FlipsReverseWholeValues) {
  EXPECT_EQ(ByteFlip_(uint32_t(0x11223344)), 0x44332211u);
  EXPECT_EQ(ByteFlip_(int32_t(1)), int32_t(0x01000000));
  EXPECT_EQ(QuorlByteFlip_(uint16_t(0xA1B2)), 0xB2A1);
  // A double flipped twice is itself; flipped once its bytes are reversed.
  double d = 1234.5678;
  double f = ByteFlip_(d);
  // The flipped double is compared as bytes because its reversed bits need not form a meaningful
  // number.
  uint8_t a[8], b[8];
  std::memcpy(a, &d, 8);
  std::memcpy(b, &f, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(a[i], b[7 - i]) << i;
  EXPECT_EQ(ByteFlip_(f), d);
  float x = -3.25f;
  EXPECT_EQ(ByteFlip_(ByteFlip_(x)), x);
}

TEST(ByteOrder, ReadsFieldsAtUnalignedOffsetsInEitherOrder) {
  const uint8_t buf[] = {0xFF, 0x00, 0x00, 0x02, 0x80, 0x01, 0x02};
  struct Case {
    size_t offset;
    Endian endian;
    uint32_t expected;
  } cases[] = {
      {1, Endian::Big, 0x00000280},  // the bytes 00 00 02 80 read big-endian are 640
      {1, Endian::Little, 0x80020000},
      {3, Endian::Big, 0x02800102},
      {3, Endian::Little, 0x02018002},
  };
  for (const Case& c : cases) {
    uint32_t v = 0;
    ASSERT_TRUE(byteorder::Get(buf, sizeof buf, c.offset, c.endian, v)) << c.offset;
    EXPECT_EQ(v, c.expected) << c.offset;
  }
}

TEST(ByteOrder, RefusesFieldsThatDoNotFit) {
  uint8_t buf[6] = {};
  uint32_t v = 77;
  EXPECT_FALSE(byteorder::Get(buf, sizeof buf, 3, Endian::Little, v));
  // This offset plus four bytes wraps to 2, which a plain sum would take as inside the six.
  EXPECT_FALSE(byteorder::Get(buf, sizeof buf, SIZE_MAX - 1, Endian::Little, v));  // no wrap-around
  EXPECT_EQ(v, 77u);
  EXPECT_FALSE(byteorder::Put(buf, sizeof buf, 5, Endian::Big, uint16_t(1)));
  EXPECT_TRUE(byteorder::Put(buf, sizeof buf, 4, Endian::Big, uint16_t(0x0102)));
  EXPECT_EQ(buf[4], 1);
  EXPECT_EQ(buf[5], 2);

  CByteReader r(buf, sizeof buf, Endian::Little);
  r.U32();
  EXPECT_FALSE(r.Failed());
  // Bytes 4 and 5 now hold 1 and 2, so a zero shows that no partial value leaks out.
  EXPECT_EQ(r.U32(), 0u);  // only 2 bytes left
  EXPECT_TRUE(r.Failed());
}

TEST(ByteOrder, WriterAndReaderRoundTripEveryFieldKind) {
  for (Endian e : {Endian::Little, Endian::Big}) {
    uint8_t buf[32];
    // The 0xEE fill proves that the zeros read back below were written by Zeros and not left over.
    std::memset(buf, 0xEE, sizeof buf);
    CByteWriter w(buf, sizeof buf, e);
    w.U8(0xAB);
    w.U16(0x1234);
    w.I32(-5);
    w.F32(1.5f);
    w.F64(-2.75);
    w.Zeros(3);
    w.Bytes("xy", 2);
    ASSERT_FALSE(w.Failed());
    // 1 + 2 + 4 + 4 + 8 + 3 + 2 bytes, with no padding between the fields.
    EXPECT_EQ(w.Position(), 24u);
    CByteReader r(buf, w.Position(), e);
    EXPECT_EQ(r.U8(), 0xAB);
    EXPECT_EQ(r.U16(), 0x1234);
    EXPECT_EQ(r.I32(), -5);
    EXPECT_EQ(r.F32(), 1.5f);
    EXPECT_EQ(r.F64(), -2.75);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.U8(), 0) << "reserved bytes are zero";
    char xy[2];
    EXPECT_TRUE(r.Bytes(xy, 2));
    EXPECT_EQ(xy[1], 'y');
    EXPECT_FALSE(r.Failed());
    EXPECT_EQ(r.Remaining(), 0u);
  }
  uint8_t small[3];
  CByteWriter w(small, sizeof small, Endian::Big);
  w.U32(1);
  EXPECT_TRUE(w.Failed());
}

}  // namespace
