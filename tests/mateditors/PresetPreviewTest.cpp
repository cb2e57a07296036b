// Preview pictures of presets as category files store them: either byte order is read, and an
// entry whose head or length does not hold together is refused without touching the picture.
#include <gtest/gtest.h>

#include <vector>

#include "mateditors/presets/PresetPreview.h"
#include "quorl/CImage.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"

namespace {

// Builds an entry as a 16-byte head of four 32-bit words followed by four bytes a pixel, pixel p
// holding 0x11223344 + p. The pixel count is given apart from width and height, so a head can
// claim a size its data does not have.
std::vector<uint8_t> PreviewEntryBytes(uint32_t order, uint32_t version, uint32_t width, uint32_t height,
                                       size_t pixels, bool big) {
  std::vector<uint8_t> bytes(16 + 4 * pixels, 0);
  const uint32_t head[] = {order, version, width, height};
  // The order word is written in the chosen order too: 1 becomes 01 00 00 00 little-endian and 00
  // 00 00 01 big-endian, which tells the two apart.
  for (size_t w = 0; w < 4; ++w)
    for (size_t i = 0; i < 4; ++i) bytes[4 * w + i] = uint8_t(head[w] >> (big ? 24 - 8 * i : 8 * i));
  for (size_t p = 0; p < pixels; ++p)
    for (size_t i = 0; i < 4; ++i)
      bytes[16 + 4 * p + i] = uint8_t((0x11223344u + p) >> (big ? 24 - 8 * i : 8 * i));
  return bytes;
}

TEST(PresetPreviewEntries, EitherByteOrderReadsAndDamagedEntriesAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t result;
  };
  // The last two sizes carry data that would pass a careless length check. The 5000 wide entry has
  // all its pixels, so only its width can refuse it. 0xFFFFFFFF times itself wraps to 1 in 32
  // bits, just the one pixel supplied.
  const Case cases[] = {
      {"little-endian", PreviewEntryBytes(1, 1, 3, 2, 6, false), 0},
      {"big-endian", PreviewEntryBytes(1, 1, 3, 2, 6, true), 0},
      {"bytes beyond the pixels",
       [] {
         auto b = PreviewEntryBytes(1, 1, 3, 2, 6, false);
         b.resize(b.size() + 9);
         return b;
       }(),
       0},
      {"a pixel short",
       [] {
         auto b = PreviewEntryBytes(1, 1, 3, 2, 6, false);
         // Leaves 39 of the 40 bytes that 3 by 2 pixels need, so the last pixel is incomplete.
         b.resize(b.size() - 1);
         return b;
       }(),
       2},
      {"head only", PreviewEntryBytes(1, 1, 3, 2, 0, false), 2},
      {"shorter than the head", std::vector<uint8_t>(15, 1), 2},
      {"unknown byte order", PreviewEntryBytes(2, 1, 3, 2, 6, false), 2},
      {"unknown version", PreviewEntryBytes(1, 2, 3, 2, 6, false), 2},
      {"no width", PreviewEntryBytes(1, 1, 0, 2, 0, false), 2},
      {"too wide", PreviewEntryBytes(1, 1, 5000, 1, 5000, false), 2},
      {"a size that overflows", PreviewEntryBytes(1, 1, 0xFFFFFFFFu, 0xFFFFFFFFu, 1, false), 2},
  };
  for (const Case& c : cases) {
    CResourceEnv file(MakeFourCC("Tnv3"), MakeFourCC("Tmat"));
    ASSERT_TRUE(file.PutEntryBytes(CResRef("matprevcimage", 7), c.bytes.data(), uint32_t(c.bytes.size())));
    CImage picture(1, 1);
    // A marked picture of another size than 3 by 2 shows both a resize and a stray write after a
    // refusal.
    picture.SetPixel(0, 0, 0xABCDEF01u);
    EXPECT_EQ(ReadPresetPreview(file, "matprevcimage", 7, picture), c.result) << c.what;
    if (c.result == 0) {
      ASSERT_EQ(picture.Width(), 3) << c.what;
      ASSERT_EQ(picture.Height(), 2) << c.what;
      for (int32_t p = 0; p < 6; ++p)
        EXPECT_EQ(picture.Pixels()[p], 0x11223344u + uint32_t(p)) << c.what << " " << p;
    } else {
      EXPECT_EQ(picture.Width(), 1) << c.what << ": the picture is left as it was";
      EXPECT_EQ(picture.Pixel(0, 0), 0xABCDEF01u) << c.what;
    }
  }
  // A missing entry gives 6, distinct from the 2 of a damaged one.
  CResourceEnv empty(MakeFourCC("Tnv3"), MakeFourCC("Tmat"));
  CImage picture;
  EXPECT_EQ(ReadPresetPreview(empty, "matprevcimage", 7, picture), 6);
}

TEST(PresetPreviewEntries, AWrittenPreviewReplacesTheOldOneAndReadsBack) {
  CResourceEnv file(MakeFourCC("Tnv3"), MakeFourCC("Ttnt"));
  // Both pictures have four pixels, so their entries are equally long and only the head and pixel
  // values show which one was kept.
  CImage first(2, 2), second(4, 1);
  first.SetIVs(0xFF102030u);
  // The top byte differs too, pixel 3 being 0x03ABCDEF, so losing it would show.
  for (int32_t x = 0; x < 4; ++x) second.SetPixel(x, 0, 0x01000000u * uint32_t(x) + 0x00ABCDEFu);
  ASSERT_EQ(WritePresetPreview(file, "txtprevcimage", 3, first), 0);
  ASSERT_EQ(WritePresetPreview(file, "txtprevcimage", 3, second), 0);
  EXPECT_EQ(file.ResTypeIds("txtprevcimage").size(), 1u);
  CImage read;
  ASSERT_EQ(ReadPresetPreview(file, "txtprevcimage", 3, read), 0);
  ASSERT_EQ(read.Width(), 4);
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(read.Pixel(x, 0), second.Pixel(x, 0));
  EXPECT_EQ(WritePresetPreview(file, "txtprevcimage", 4, CImage()), 9) << "no picture, no entry";
  EXPECT_TRUE(file.ResTypeIds("txtprevcimage").size() == 1u);
}

}  // namespace
