/*
 * Draws into small images and onto a console, then reads single pixels back to pin down where
 * shapes start, stop and blend. The device context tests write straight into a CImage and can read
 * it at once. The element tests hang elements below a canvas root, show the canvas and call
 * console->Update() before looking, because changes reach the console's picture there. Rectangles
 * are left, top, right, bottom, with the right and bottom edges not covered.
 */
#include <gtest/gtest.h>

#include "ConsoleFixture.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CHoCanvas.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlTypes.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u, kPureRed = 0xFFFF0000u;

// The rectangle is half-open, so {50, 0, 51, 100} is one column of 100 pixels and an empty one
// gives 0.
int Count(const CImage& im, uint32_t value, const QRect& r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += im.Pixel(x, y) == value;
  return n;
}

TEST(DeviceContext, RectanglesFramesAndClip) {
  CImage im(20, 20);
  im.SetIVs(kWhite);
  CDeviceContext dc(&im);
  dc.FrameRect({2, 2, 8, 6}, CDeviceContext::Brush::Black());
  // The frame is 6 wide and 4 high: two rows of 6, and in the 2 rows between them a pixel at
  // either side, 16 in all.
  EXPECT_EQ(Count(im, kBlack, im.Bounds()), 2 * 6 + 2 * 2) << "a one-pixel frame inside the rectangle";
  EXPECT_EQ(im.Pixel(3, 3), kWhite);
  dc.FillRect({0, 0, 20, 20}, CDeviceContext::Brush::Hollow());
  EXPECT_EQ(im.Pixel(3, 3), kWhite) << "the null brush paints nothing";
  QRect clip{10, 10, 15, 15};
  dc.SetClipRect(&clip);
  dc.FillRect({0, 0, 20, 20}, CDeviceContext::Brush::Solid(kPureRed));
  EXPECT_EQ(Count(im, kPureRed, im.Bounds()), 25);
  // The clip has to go first, since the rectangle drawn next lies wholly outside it.
  dc.SetClipRect(nullptr);
  dc.SetPen(kBlack);
  dc.SelectBrush(CDeviceContext::Brush::Solid(kPureRed));
  // The frame drawn earlier left (5, 5) black, so the image is wiped before that pixel can show
  // where the new rectangle stops.
  im.SetIVs(kWhite);
  dc.Rectangle({0, 0, 5, 5});
  EXPECT_EQ(im.Pixel(0, 0), kBlack);
  EXPECT_EQ(im.Pixel(4, 4), kBlack);
  EXPECT_EQ(im.Pixel(2, 2), kPureRed);
  EXPECT_EQ(im.Pixel(5, 5), kWhite);
}

TEST(DeviceContext, PenWidthsDrawRoundNibs) {
  struct Case {
    int32_t width, across;  // pixels a horizontal line covers across its length
  };
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{4, 4}, Case{9, 9}, Case{40, 40}}) {
    CImage im(100, 100);
    im.SetIVs(kWhite);
    CDeviceContext dc(&im);
    dc.SetPen(kPureRed, CDeviceContext::kSolidPen, c.width);
    dc.MoveTo(30, 50);
    dc.LineTo(70, 50);
    // The column at 50 crosses the line between its ends at 30 and 70, so the count is the
    // thickness.
    EXPECT_EQ(Count(im, kPureRed, {50, 0, 51, 100}), c.across) << c.width;
    EXPECT_EQ(im.Pixel(70 + c.width / 2 + 2, 50), kWhite) << c.width << ": the end nib stays near the end";
  }
}

TEST(DeviceContext, RoundRectLeavesItsCornersOut) {
  CImage im(60, 40);
  im.SetIVs(kBlack);
  CDeviceContext dc(&im);
  dc.SetPen(kWhite);
  dc.SelectBrush(CDeviceContext::Brush::Solid(kPureRed));
  dc.RoundRect({0, 0, 30, 15}, 15, 15);
  EXPECT_EQ(im.Pixel(0, 0), kBlack) << "the corner lies outside the rounding";
  EXPECT_EQ(im.Pixel(29, 14), kBlack);
  EXPECT_EQ(im.Pixel(15, 0), kWhite) << "the outline runs along the straight edges";
  EXPECT_EQ(im.Pixel(0, 7), kWhite);
  EXPECT_EQ(im.Pixel(15, 7), kPureRed) << "the brush fills the inside";
  EXPECT_EQ(im.Pixel(31, 7), kBlack);
  // The outline is closed: every row's leftmost painted pixel is white.
  for (int32_t y = 0; y < 15; ++y) {
    // The background is black, so the scan stops at the first painted pixel; a red one there would
    // mean a gap in the outline.
    int32_t x = 0;
    while (x < 30 && im.Pixel(x, y) == kBlack) ++x;
    ASSERT_LT(x, 30) << y;
    EXPECT_EQ(im.Pixel(x, y), kWhite) << y;
  }
}

TEST(DeviceContext, XorTwiceRestoresAndDotsAlternate) {
  CImage im(30, 10);
  im.SetIVs(0xFF123456u);
  CDeviceContext dc(&im);
  dc.SetRasterOp(CDeviceContext::kXor);
  dc.SetPen(0xFFFFFFFFu);
  for (int pass = 0; pass < 2; ++pass) {
    dc.MoveTo(0, 5);
    dc.LineTo(20, 5);
    if (pass == 0) {
      // 0x123456 xor 0xFFFFFF is 0xEDCBA9; the top byte stays 0xFF although the pen's is 0xFF too,
      // so alpha is not part of the xor.
      EXPECT_EQ(im.Pixel(10, 5), 0xFFEDCBA9u);
    }
  }
  EXPECT_EQ(Count(im, 0xFF123456u, im.Bounds()), 300) << "a rubber band drawn twice leaves no trace";
  dc.SetRasterOp(CDeviceContext::kCopy);
  dc.SetPen(kBlack, CDeviceContext::kDotPen);
  dc.MoveTo(0, 0);
  dc.LineTo(10, 0);
  // Pixels 0 to 9 alternate, which leaves 5 of the 10 black.
  EXPECT_EQ(Count(im, kBlack, {0, 0, 10, 1}), 5);
  EXPECT_EQ(im.Pixel(10, 0), 0xFF123456u) << "the end point is left out";
}

TEST(DeviceContext, EllipseBlitStretchAndCopyBack) {
  CImage im(21, 21);
  im.SetIVs(kWhite);
  CDeviceContext dc(&im);
  dc.SetPen(kBlack);
  dc.SelectBrush(CDeviceContext::Brush::Solid(kPureRed));
  dc.Ellipse({0, 0, 21, 21});
  EXPECT_EQ(im.Pixel(10, 10), kPureRed);
  EXPECT_EQ(im.Pixel(0, 0), kWhite) << "corners stay outside";
  EXPECT_EQ(im.Pixel(10, 0), kBlack);

  CImage src(2, 2);
  // These values have a zero alpha byte, so finding them unchanged below also shows that both
  // copies carry pixels over without blending.
  src.SetPixel(0, 0, 1), src.SetPixel(1, 0, 2), src.SetPixel(0, 1, 3), src.SetPixel(1, 1, 4);
  dc.StretchDIB(src, src.Bounds(), {0, 0, 4, 4});
  // Each source pixel grows to a 2 by 2 block: (1, 1) still lies in the first, (2, 1) in the block
  // of source (1, 0).
  EXPECT_EQ(im.Pixel(1, 1), 1u);
  EXPECT_EQ(im.Pixel(2, 1), 2u);
  EXPECT_EQ(im.Pixel(3, 3), 4u);
  dc.Blit(src, {1, 0, 2, 2}, {19, 19});
  EXPECT_EQ(im.Pixel(19, 19), 2u);
  EXPECT_EQ(im.Pixel(19, 20), 4u);
  CImage back;
  ASSERT_EQ(dc.CopyToImage({1, 1, 3, 3}, back), kResultOK);
  EXPECT_EQ(back.Width(), 2);
  EXPECT_EQ(back.Pixel(1, 0), 2u);
  // Left equals right, so the rectangle is empty and is refused.
  EXPECT_EQ(dc.CopyToImage({3, 3, 3, 5}, back), kResultOutOfRange);
}

class ElementDrawing : public ConsoleFixture {};

TEST_F(ElementDrawing, CanvasDrawingShowsInConsoleAndElementsFollowTheirParent) {
  CHoCanvas canvas("c", {50, 50, 150, 150});
  canvas.Elements().SetRoot(new CElement("root", 'e', {0, 0, 100, 100}));
  canvas.Root()->SetCanvas(&canvas);
  auto* group = new CElement("group", 'e', {10, 10, 60, 60});
  auto* right = new CElement("right", 'e', {40, 0, 50, 10});
  right->SetLocationMode(kLocFollowRight);
  auto* wide = new CElement("wide", 'e', {0, 20, 50, 30});
  wide->SetLocationMode(kLocStretchWidth | kLocFollowBottom);
  canvas.Root()->AddDescendent(group);
  group->AddDescendent(right);
  group->AddDescendent(wide);
  // The children are added before the group grows from 50 by 50 to 70 by 60, since their modes act
  // on that change: right moves 20 across, wide widens by 20 and moves 10 down.
  group->SetLocation({10, 10, 80, 70});
  EXPECT_EQ(right->Location(), (QRect{60, 0, 70, 10}));
  EXPECT_EQ(wide->Location(), (QRect{0, 30, 70, 40}));
  EXPECT_EQ(wide->PhLocation(), (QRect{10, 40, 80, 50}));
  // The origin is taken off when going out and added when coming in: wide's left is 0 + 10 - 5 =
  // 5, and (10, 10) in the parent becomes 10 - 10 + 5 = 5 across inside.
  group->SetOrigin({5, 0});
  EXPECT_EQ(wide->PhLocation(), (QRect{5, 40, 75, 50}));
  EXPECT_EQ(group->ParentToLocal({10, 10}), (QPoint{5, 0}));
  EXPECT_EQ(group->LocalToParent({5, 0}), (QPoint{10, 10}));

  canvas.Show();
  console->Update();  // drawn once; direct drawing comes after, as in a handler
  canvas.DrawingDest().FillRect({0, 0, 10, 10}, CDeviceContext::Brush::Solid(kPureRed));
  console->Update();
  // The canvas starts at (50, 50), so (5, 5) on it is (55, 55) on the console.
  EXPECT_EQ(console->ReadPixel({55, 55}), kPureRed) << "direct drawing reaches the console";
  CImage patch(2, 2);
  patch.SetIVs(kBlack);
  patch.Blit(canvas.DrawingDest(), {20, 20});
  console->Update();
  EXPECT_EQ(console->ReadPixel({71, 71}), kBlack);
  canvas.Erase();
  console->Update();
  EXPECT_EQ(console->ReadPixel({55, 55}), canvas.BkColor());
  EXPECT_EQ(console->ReadPixel({71, 71}), canvas.BkColor());
  EXPECT_TRUE(canvas.Destination().IsValid());
}

TEST_F(ElementDrawing, PictureOpacityIndexAndTextFit) {
  CHoCanvas canvas("c", {0, 0, 100, 60});
  canvas.SetBkColor(kWhite);
  canvas.Elements().SetRoot(new CElement("root", 'e', {0, 0, 100, 60}));
  canvas.Root()->SetCanvas(&canvas);
  auto* pic = new CImElement("pic", {0, 0, 10, 10});
  canvas.Root()->AddDescendent(pic);
  auto black = std::make_shared<CImage>(10, 10);
  black->SetIVs(kBlack);
  auto red = std::make_shared<CImage>(10, 10);
  red->SetIVs(kPureRed);
  pic->SetPictures(CIxImage("set", {black, red}));
  canvas.Show();
  // Updates before reading, so each look sees the change made just before it.
  auto px = [&](QPoint p) { return (console->Update(), console->ReadPixel(p)); };
  EXPECT_EQ(px({5, 5}), kBlack);
  pic->SetImOpacity(0.5);
  // Half of black over white is 127.5, cut to 127.
  EXPECT_EQ(CImVector(px({5, 5})).Red(), 127) << "greyed look half way to the background";
  pic->SetImOpacity(0);
  EXPECT_EQ(px({5, 5}), kWhite);
  pic->SetImOpacity(1);
  // Two pictures are set, so 1 is the last index.
  EXPECT_EQ(pic->SetIndex(2), kResultOutOfRange);
  ASSERT_EQ(pic->SetIndex(1), kResultOK);
  EXPECT_EQ(px({5, 5}), kPureRed);
  CImage shown(10, 10);
  shown.SetIVs(0xFF00FF00u);
  pic->SetImage(shown);
  EXPECT_EQ(px({5, 5}), 0xFF00FF00u);
  pic->SetIndex(0, false);
  canvas.Invalidate();
  EXPECT_EQ(px({5, 5}), kBlack) << "a shown picture lasts until the index is set";
  pic->Hide();
  EXPECT_EQ(px({5, 5}), kWhite);

  auto* text = new CTxElement("text", {20, 20, 22, 22});
  canvas.Root()->AddDescendent(text);
  text->SetTxLocalString("Wide enough");
  text->ResizeAroundTx(3);
  const QRect cover = text->TxCoverage();
  // Three pixels of margin on either side make the 6; the element starts at 20, so the text starts
  // at 23.
  EXPECT_EQ(text->Location().Width(), cover.Width() + 6);
  EXPECT_GT(cover.Width(), 50);
  EXPECT_EQ(cover.left, 23);
}

// A picture drawn through its logical origin, and cut where the canvas or the picture ends.
TEST_F(ElementDrawing, PictureShowsFromItsLogicalOriginAndStopsAtEitherEdge) {
  CHoCanvas canvas("c", {0, 0, 100, 60});
  canvas.SetBkColor(kWhite);
  canvas.Elements().SetRoot(new CElement("root", 'e', {0, 0, 100, 60}));
  canvas.Root()->SetCanvas(&canvas);
  auto* pic = new CImElement("pic", {80, 40, 120, 80});  // runs past the canvas's right and bottom
  canvas.Root()->AddDescendent(pic);
  // Every pixel of the picture names its place: red is x, green is y; the left column is clear.
  CImage picture(30, 30);
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 30; ++x)
      picture.SetPixel(x, y, (x == 0 ? 0u : 0xFF000000u) | uint32_t(x) << 16 | uint32_t(y) << 8);
  pic->SetImage(picture);
  pic->SetImLogicalOrigin({12, 15});
  canvas.Show();
  console->Update();
  const auto shows = [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8; };
  EXPECT_EQ(console->ReadPixel({80, 40}), shows(12, 15));
  // 95 - 80 + 12 = 27 across and 50 - 40 + 15 = 25 down.
  EXPECT_EQ(console->ReadPixel({95, 50}), shows(27, 25));
  EXPECT_EQ(console->ReadPixel({97, 54}), shows(29, 29));
  // The picture ends 18 pixels across and 15 down (30 less the origin): beyond it the background.
  EXPECT_EQ(console->ReadPixel({98, 45}), kWhite);
  EXPECT_EQ(console->ReadPixel({90, 55}), kWhite);
  // From its own origin the picture reaches the canvas's last pixel; a clear pixel leaves what
  // lies under it.
  pic->SetImLogicalOrigin({0, 0});
  console->Update();
  // The canvas ends at 100 by 60, so only 20 by 20 pixels of the 40 by 40 element are seen and
  // (19, 19) is the last.
  EXPECT_EQ(console->ReadPixel({99, 59}), shows(19, 19));
  EXPECT_EQ(console->ReadPixel({80, 45}), kWhite);
  EXPECT_EQ(console->ReadPixel({81, 45}), shows(1, 5));
}

}  // namespace
