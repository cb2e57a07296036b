#include <gtest/gtest.h>

#include <memory>

#include "ostrum/COSMesaContext.h"
#include "ostrum/COstrum.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

CPosition P(float x, float y, float z = 0) { return {x, y, z}; }

// An off-screen context whose model space is the pixel grid: x to the right, y down, rows from
// the top, and depth z from -1 (near) to 1 (far).
class OffscreenTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 80, kHeight = 60;

  void SetUp() override {
    ASSERT_EQ(COstrum::Initialize(1), 0);
    c = COSMesaContext::Create(kWidth, kHeight);
    ASSERT_NE(c, nullptr);
    c->ProjectionStack().Load(CMatrix::Orthographic(0, kWidth, kHeight, 0, -1, 1));
    c->SetClearColor(blackC);
    c->UseLights(false);
    c->Clear();
  }

  int CountPixels(uint32_t colour) {
    int n = 0;
    for (int y = 0; y < c->Height(); ++y)
      for (int x = 0; x < c->Width(); ++x) n += c->PixelAt(x, y) == colour;
    return n;
  }

  std::unique_ptr<COSMesaContext> c;
};

TEST(COSMesaContextCreate, NeedsTheRunningKernelAndASensibleSize) {
  COstrum::Terminate();
  EXPECT_EQ(COSMesaContext::Create(16, 16), nullptr);
  ASSERT_EQ(COstrum::Initialize(1), 0);
  struct {
    int width, height;
    bool made;
  } cases[] = {{16, 16, true},
               {1, 1, true},
               {0, 16, false},
               {16, -1, false},
               {COSMesaContext::kMaxSide + 1, 4, false}};
  for (auto s : cases) {
    auto made = COSMesaContext::Create(s.width, s.height);
    EXPECT_EQ(made != nullptr, s.made) << s.width << "x" << s.height;
    if (made) {
      EXPECT_EQ(made->Width(), s.width);
      EXPECT_EQ(made->PixelAt(s.width, 0), 0u);  // outside the buffer
    }
  }
}

TEST_F(OffscreenTest, LinesLandOnTheirPixelsInTheirColours) {
  c->SetLineColor(redC);
  c->DrawLine(P(10.5f, 20.5f), P(60.5f, 20.5f));
  c->SetEmission(greenC);  // an emission colours the following lines too
  c->DrawLine(P(70.5f, 5.5f), P(70.5f, 45.5f));
  c->EndLines();

  for (int x = 12; x <= 58; ++x) {
    EXPECT_EQ(c->PixelAt(x, 20), kRed) << "x " << x;
    EXPECT_EQ(c->PixelAt(x, 19), kBlack) << "x " << x;
    EXPECT_EQ(c->PixelAt(x, 21), kBlack) << "x " << x;
  }
  for (int y = 7; y <= 43; ++y) {
    EXPECT_EQ(c->PixelAt(70, y), kGreen) << "y " << y;
    EXPECT_EQ(c->PixelAt(69, y), kBlack) << "y " << y;
  }
  EXPECT_NEAR(CountPixels(kRed), 50, 1);
  EXPECT_NEAR(CountPixels(kGreen), 40, 1);
  EXPECT_EQ(c->PixelAt(0, 0), kBlack);

  // The first bytes of the buffer are the top row's.
  c->SetLineColor(blueC);
  c->DrawLine(P(0, 0.5f), P(4, 0.5f));
  const uint8_t* top = c->Pixels();
  EXPECT_EQ(top[0], 0);
  EXPECT_EQ(top[2], 255);
  EXPECT_EQ(top[3], 255);
}

TEST_F(OffscreenTest, DottedLinesLeaveEveryOtherPixel) {
  c->SetLineColor(whiteC);
  c->SetLineStipple(1, 0xAAAA);
  c->DrawLine(P(0.5f, 30.5f), P(64.5f, 30.5f));
  c->SetLineStipple(1, 0xFFFF);
  c->DrawLine(P(0.5f, 40.5f), P(64.5f, 40.5f));
  int dotted = 0, solid = 0, alternations = 0;
  for (int x = 0; x < 64; ++x) {
    dotted += c->PixelAt(x, 30) == 0xFFFFFFFF;
    solid += c->PixelAt(x, 40) == 0xFFFFFFFF;
    if (x > 0) alternations += c->PixelAt(x, 30) != c->PixelAt(x - 1, 30);
  }
  EXPECT_EQ(dotted, 32);
  EXPECT_EQ(alternations, 63);
  EXPECT_EQ(solid, 64);
}

// A surface near the eye hides a line behind it while the depth comparison is less-or-equal;
// with "always" the line is drawn over it.
TEST_F(OffscreenTest, DepthFunctionDecidesWhetherAMarkerShowsThroughASurface) {
  const CPosition square[4] = {P(20, 10, -0.5f), P(60, 10, -0.5f), P(20, 50, -0.5f), P(60, 50, -0.5f)};
  c->SetEmission(blueC);
  c->DrawTriangleStrip(square, nullptr, 4);
  struct {
    uint32_t depth;
    float row;
    uint32_t seen;
  } cases[] = {{CContextBase::kDepthLessOrEqual, 20.5f, kBlue}, {CContextBase::kDepthAlways, 30.5f, kRed}};
  for (auto k : cases) {
    ASSERT_TRUE(c->SetDepthFunction(k.depth));
    c->SetLineColor(redC);
    c->DrawLine(P(0.5f, k.row, 0.5f), P(79.5f, k.row, 0.5f));
    c->EndLines();
    const int y = int(k.row);
    EXPECT_EQ(c->PixelAt(40, y), k.seen) << k.depth;
    EXPECT_EQ(c->PixelAt(10, y), kRed) << k.depth;  // beside the square the line always shows
  }
}

TEST_F(OffscreenTest, ModelStackMovesWhatIsDrawn) {
  c->SetLineColor(redC);
  ASSERT_TRUE(c->ModelStack().Push());
  c->ModelStack().Multiply(CMatrix::Translation(0, 10, 0));
  c->DrawLine(P(10.5f, 20.5f), P(30.5f, 20.5f));
  c->ModelStack().Pop();
  c->SetLineColor(greenC);
  c->DrawLine(P(10.5f, 20.5f), P(30.5f, 20.5f));
  EXPECT_EQ(c->PixelAt(20, 30), kRed);
  EXPECT_EQ(c->PixelAt(20, 20), kGreen);
}

// Through a perspective camera looking along +z, a point ahead lands in the centre, one to the
// right of the axis right of it and one above the axis above it.
TEST_F(OffscreenTest, PerspectiveKeepsRightRightAndUpUp) {
  c->ProjectionStack().Load(CMatrix::Perspective(1.0f, float(kWidth) / kHeight, 0.5f, 100));
  c->SetViewMatrix(CMatrix::Translation(0, 0, 10));  // the world origin lies 10 ahead
  c->SetPointSize(3);
  struct {
    CPosition at;
    uint32_t colour;
    int minX, maxX, minY, maxY;
  } cases[] = {
      {P(0, 0, 0), kRed, 38, 41, 28, 31},
      {P(3, 0, 0), kGreen, 50, 79, 28, 31},
      {P(0, 3, 0), kBlue, 38, 41, 0, 20},
  };
  for (auto k : cases) {
    c->SetLineColor(CRGBAColor(float(k.colour >> 16 & 255) / 255, float(k.colour >> 8 & 255) / 255,
                               float(k.colour & 255) / 255, 1));
    c->DrawPoint(k.at);
  }
  for (auto k : cases) {
    int found = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (c->PixelAt(x, y) == k.colour) {
          ++found;
          EXPECT_TRUE(x >= k.minX && x <= k.maxX && y >= k.minY && y <= k.maxY) << x << "," << y;
        }
    EXPECT_EQ(found, 9) << std::hex << k.colour;
  }
}

// A lit square facing the light is brighter than one turned away from it; with the lights off it
// shows its emission.
TEST_F(OffscreenTest, LitSurfacesFollowTheLight) {
  COstrumLight light;
  light.enabled = true;
  light.diffuse = whiteC;
  light.direction = {0, 0, 1};  // travelling away from the eye, into the picture
  ASSERT_TRUE(c->SetLight(0, light));
  c->SetAmbientLight(blackC);
  c->UseLights(true);
  COstrumMaterial grey;
  grey.diffuse = CRGBAColor(0.5f, 0.5f, 0.5f, 1);
  c->SetMaterial(grey);
  const CVector facing = {0, 0, -1}, slanted = {0.8660254f, 0, -0.5f};
  const CPosition left[4] = {P(5, 5), P(35, 5), P(5, 35), P(35, 35)};
  const CPosition right[4] = {P(45, 5), P(75, 5), P(45, 35), P(75, 35)};
  const CVector facingAll[4] = {facing, facing, facing, facing},
                slantedAll[4] = {slanted, slanted, slanted, slanted};
  c->DrawTriangleStrip(left, facingAll, 4);
  c->DrawTriangleStrip(right, slantedAll, 4);
  c->UseLights(false);
  c->SetEmission(redC);
  const CPosition bottom[3] = {P(5, 40), P(75, 40), P(5, 59)};
  c->DrawTriangles(bottom, nullptr, 3);

  const uint32_t lit = c->PixelAt(20, 20), turned = c->PixelAt(60, 20);
  EXPECT_NEAR(int(lit & 255), 128, 2);    // 0.5 diffuse, full light
  EXPECT_NEAR(int(turned & 255), 64, 2);  // cos 60 degrees of it
  EXPECT_EQ(c->PixelAt(8, 45), kRed);
}

TEST_F(OffscreenTest, ContextsKeepTheirOwnPixelsAndResize) {
  auto other = COSMesaContext::Create(20, 10);
  ASSERT_NE(other, nullptr);
  other->ProjectionStack().Load(CMatrix::Orthographic(0, 20, 10, 0, -1, 1));
  other->Clear();
  c->SetLineColor(redC);
  c->DrawLine(P(0, 5.5f), P(20, 5.5f));  // a batch left open while the other context draws
  other->SetLineColor(greenC);
  other->DrawLine(P(0, 5.5f), P(20, 5.5f));
  c->DrawLine(P(0, 6.5f), P(20, 6.5f));
  EXPECT_EQ(c->PixelAt(10, 5), kRed);
  EXPECT_EQ(c->PixelAt(10, 6), kRed);
  EXPECT_EQ(other->PixelAt(10, 5), kGreen);
  EXPECT_EQ(other->PixelAt(10, 6), kBlack);

  ASSERT_TRUE(other->Resize(40, 30));
  EXPECT_FALSE(other->Resize(0, 30));
  EXPECT_EQ(other->Width(), 40);
  other->ProjectionStack().Load(CMatrix::Orthographic(0, 40, 30, 0, -1, 1));
  other->Clear();
  other->SetLineColor(blueC);
  other->DrawLine(P(0, 25.5f), P(40, 25.5f));
  EXPECT_EQ(other->PixelAt(35, 25), kBlue);
  EXPECT_EQ(other->PixelAt(35, 5), kBlack);
  EXPECT_EQ(c->PixelAt(10, 5), kRed);
}

}  // namespace
