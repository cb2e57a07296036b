#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "support/PdfPages.h"
#include "support/QuorlTempDir.h"
#include "files/print/CPdfWriter.h"
#include "files/print/PrintLayout.h"
#include "quorl/QuorlResults.h"

namespace {

class PdfWriterTest : public ::testing::Test {
 protected:
  int OpenOut() { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600); }
  QuorlTempDir dir;
  std::string path = dir.File("page.pdf");
};

// Two strips of a 3-pixel-wide picture: the colours, their order within a row and the rows of
// each strip must come back as written, and each strip must be drawn where it was placed.
TEST_F(PdfWriterTest, StripsReadBackWithTheirPixelsAndPlaces) {
  const uint32_t picture[] = {
      0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xDEAD,  // row 0 (a fourth word of stride only)
      0x00102030u, 0xFF405060u, 0xFF708090u, 0xBEEF,  // row 1: alpha is ignored
      0xFFFFFFFFu, 0xFF000000u, 0xFF0A0B0Cu, 0xF00D,  // row 2
  };
  CPdfWriter w;
  ASSERT_EQ(w.Begin(OpenOut(), 5100, 6600, 600), kResultOK);
  ASSERT_EQ(w.AddStrip(picture, 3, 2, 4, {600, 1200, 1200, 1600}), kResultOK);
  ASSERT_EQ(w.AddStrip(picture + 8, 3, 1, 4, {600, 1600, 1200, 1800}), kResultOK);
  ASSERT_EQ(w.Finish(), kResultOK);
  EXPECT_FALSE(w.Open());

  const PdfPages pdf = PdfPages::Read(path);
  ASSERT_EQ(pdf.error, "");
  EXPECT_EQ(pdf.pages, 1);
  EXPECT_DOUBLE_EQ(pdf.mediaWidth, 612);
  EXPECT_DOUBLE_EQ(pdf.mediaHeight, 792);
  ASSERT_EQ(pdf.images.size(), 2u);
  const PdfImage& a = pdf.images.at("S0");
  EXPECT_EQ(a.width, 3);
  EXPECT_EQ(a.height, 2);
  EXPECT_EQ(a.pixels, std::string("\xFF\0\0\0\xFF\0\0\0\xFF\x10\x20\x30\x40\x50\x60\x70\x80\x90", 18));
  EXPECT_EQ(pdf.images.at("S1").pixels, std::string("\xFF\xFF\xFF\0\0\0\x0A\x0B\x0C", 9));
  ASSERT_EQ(pdf.drawn.size(), 2u);
  // 600 pixels are 72 points; the first strip's bottom edge is 6600 - 1600 pixels up.
  EXPECT_EQ(pdf.drawn[0].name, "S0");
  EXPECT_DOUBLE_EQ(pdf.drawn[0].x, 72);
  EXPECT_DOUBLE_EQ(pdf.drawn[0].width, 72);
  EXPECT_DOUBLE_EQ(pdf.drawn[0].height, 48);
  EXPECT_DOUBLE_EQ(pdf.drawn[0].y, 600);
  EXPECT_DOUBLE_EQ(pdf.drawn[1].y, 576);
  EXPECT_DOUBLE_EQ(pdf.drawn[1].height, 24);
}

TEST_F(PdfWriterTest, APageWithoutStripsAndAStripWithNoPlace) {
  const uint32_t pixel = 0xFF123456u;
  CPdfWriter w;
  ASSERT_EQ(w.Begin(OpenOut(), 4961, 7016, 600), kResultOK);
  ASSERT_EQ(w.AddStrip(&pixel, 1, 1, 1, {10, 10, 10, 20}), kResultOK);  // too small to draw
  ASSERT_EQ(w.Finish(), kResultOK);
  const PdfPages pdf = PdfPages::Read(path);
  ASSERT_EQ(pdf.error, "");
  EXPECT_EQ(pdf.pages, 1);
  EXPECT_EQ(pdf.images.size(), 1u);
  EXPECT_TRUE(pdf.drawn.empty());
  EXPECT_NEAR(pdf.mediaWidth, 595.32, 1e-9);

  CPdfWriter empty;
  ASSERT_EQ(empty.Begin(OpenOut(), 4961, 7016, 600), kResultOK);
  ASSERT_EQ(empty.Finish(), kResultOK);
  const PdfPages blank = PdfPages::Read(path);
  EXPECT_EQ(blank.error, "");
  EXPECT_EQ(blank.pages, 1);
  EXPECT_TRUE(blank.images.empty());
}

TEST_F(PdfWriterTest, RefusesWhatItCannotWrite) {
  const uint32_t pixel = 0;
  CPdfWriter w;
  EXPECT_EQ(w.AddStrip(&pixel, 1, 1, 1, {}), kResultNotStarted);
  EXPECT_EQ(w.Finish(), kResultNotStarted);
  EXPECT_EQ(w.Begin(OpenOut(), 0, 100, 600), kResultOutOfRange);
  EXPECT_EQ(w.Begin(OpenOut(), 100, 100, 0), kResultOutOfRange);
  EXPECT_EQ(w.Begin(-1, 100, 100, 600), kResultIOError);
  ASSERT_EQ(w.Begin(OpenOut(), 100, 100, 600), kResultOK);
  EXPECT_EQ(w.AddStrip(nullptr, 1, 1, 1, {}), kResultOutOfRange);
  EXPECT_EQ(w.AddStrip(&pixel, 0, 1, 1, {}), kResultOutOfRange);
  EXPECT_EQ(w.AddStrip(&pixel, 2, 1, 1, {}), kResultOutOfRange) << "a stride shorter than a row";
  EXPECT_EQ(w.Strips(), 0);

  // A file that takes no bytes: the first write that reaches it fails, as on a full disk.
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  CPdfWriter f;
  int32_t err = f.Begin(full, 100, 100, 600);
  std::vector<uint32_t> big(64 * 1024, 0xFF808080u);
  for (int i = 0; i < 4 && err == kResultOK; ++i)
    err = f.AddStrip(big.data(), 256, 256, 256, {0, 0, 100, 100});
  if (err == kResultOK) err = f.Finish();
  EXPECT_EQ(err, kResultDiskFull);
  EXPECT_FALSE(f.Open());
}

}  // namespace
