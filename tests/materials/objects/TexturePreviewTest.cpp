// Texture previews: rows drawn from the texture as the editors show it, with the output flags
// they leave behind, blocks for coarse steps, and the rounding mode put back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <vector>

#include "materials/C3dTexture.h"
#include "materials/texture/TxtEvaluate.h"
#include "materials/texture/TxtPrepare.h"
#include "materials/texture/TxtTestRecords.h"
#include "quorl/CImNavigator.h"

namespace {

// One component of noise with a colour map and the outputs asked for.
C3dTexture* PreviewTexture(uint32_t outputs) {
  C3dTexture* t = C3dTexture::Create();
  CTxtData& d = t->TextureData();
  d.componentCount = 1;
  d.outputFlags = outputs;
  d.components[0].outputFlags = outputs;
  SetNoise(d.components[0], NoiseCode(25, 1), 3.0f);  // a ramp along x
  SetMap(d.components[0].colorMap, 1, Rgb(200, 20, 10), Rgb(10, 200, 90), 0);
  t->Prepare(true);
  return t;
}

// The record at column c of a flat preview row of width w, as the previews sample it.
CTxtResult EvaluateFlat(const CTxtData& record, int32_t c, int32_t w, int32_t row) {
  CTxtContext context;
  const double s = double(c) / double(w);
  context.height = 1.0 - double(row) / double(w);
  context.slope = s;
  context.lateral = 1.0 - s;
  EvaluateTxtData(0.2 * s, 0.2 * context.height, 0.0, record, context);
  return context.result;
}

uint32_t Shade(uint32_t colour, double g) {
  auto ch = [&](int shift) {
    const double v = std::trunc(g * double((colour >> shift) & 0xff));
    return uint32_t(std::clamp(v, 0.0, 255.0)) << shift;
  };
  return (colour & 0xff000000u) | ch(16) | ch(8) | ch(0);
}

TEST(TexturePreview, FlatRowMatchesTheTextureShaded) {
  C3dTexture* t = PreviewTexture(kTxtValue | kTxtColor | kTxtBump);
  CImage picture(16, 16);
  CImNavigator image(picture);
  const int32_t row = 5;
  t->RenderPreview(image, row, 1, 3, 0);
  EXPECT_EQ(std::fegetround(), FE_TONEAREST) << "the rounding mode comes back";
  // Each pixel: the record evaluated at the flat sample point, lit from straight ahead and
  // tilted by the bump.
  CTxtData record = t->TextureData();
  int differing = 0;
  for (int32_t c = 0; c < 16; ++c) {
    const CTxtResult r = EvaluateFlat(record, c, 16, row);
    const double f = 1.0 - 10.0 * r.gradient[2];
    const double e = -10.0 * r.gradient[1];
    const double g = std::clamp((f + 1.0) / 2.0 + 0.8 * e, 0.0, 2.0);
    const uint32_t expected = Shade(r.color, g);
    const uint32_t got = picture.Pixel(c, row);
    // Rounding toward minus infinity may move a channel by one.
    for (int shift : {0, 8, 16})
      EXPECT_LE(std::abs(int(got >> shift & 0xff) - int(expected >> shift & 0xff)), 1) << "column " << c;
    differing += got != picture.Pixel(0, row);
  }
  EXPECT_GT(differing, 0) << "the noise shows across the row";
  EXPECT_EQ(picture.Pixel(3, row + 1), 0u) << "step 1 draws one row";
  delete t;
}

// One component alone, as the component previews ask for it: its colour map reads the slope,
// height and lateral the caller set last (snow on high, level ground), not values of its own.
TEST(TexturePreview, AComponentAloneReadsTheCallersSurfaceValues) {
  struct Case {
    const char* what;
    double slope, height, lateral;
    bool snow;
  };
  const Case cases[] = {
      {"high and level", 0.0, 2.0, 0.5, true},
      {"low and steep", 1.0, 0.5, 0.5, false},
      {"high but steep", 1.5, 1.0, 0.0, false},
  };
  C3dTexture* t = PreviewTexture(kTxtColor);
  t->TextureData().components[0].colorMap.kind = 13;  // white where H - S is high
  t->Prepare(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTxtContext context;
    context.slope = c.slope;
    context.height = c.height;
    context.lateral = c.lateral;
    t->EvaluateComponent(0.1, 0.05, 0.0, 1, context);
    EXPECT_EQ(context.result.color == 0x00FFFFFFu, c.snow);
    EXPECT_EQ(t->TextureData().result.color, context.result.color) << "the record's result too";
    EXPECT_EQ(context.height, c.height) << "the caller's values stay as set";
    CTxtContext same;
    same.slope = c.slope;
    same.height = c.height;
    same.lateral = c.lateral;
    EvaluateComponent(0.1, 0.05, 0.0, 1, t->TextureData(), same);
    EXPECT_EQ(context.result.color, same.result.color);
    EXPECT_EQ(context.result.value, same.result.value);
  }
  delete t;
}

TEST(TexturePreview, NoOutputsGiveABlackRow) {
  struct Case {
    int32_t which;
    uint32_t outputs;
    const char* what;
  } cases[] = {
      {0, 0, "a component without outputs"},
      {3, 0, "a texture whose components have no outputs"},
  };
  for (const Case& c : cases) {
    C3dTexture* t = PreviewTexture(c.outputs);
    CImage picture(8, 4);
    picture.SetIVs(0x00ffffffu);
    CImNavigator image(picture);
    for (int32_t shape = 0; shape < 3; ++shape) {
      t->RenderPreview(image, 1, 1, c.which, shape);
      for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(picture.Pixel(x, 1), 0u) << c.what << ", shape " << shape;
    }
    EXPECT_EQ(picture.Pixel(0, 0), 0x00ffffffu) << "other rows untouched";
    delete t;
  }
}

TEST(TexturePreview, WholeTexturePreviewSetsTheOutputFlags) {
  struct Case {
    uint32_t componentOutputs;
    int32_t mapKind;
    uint32_t expected;
  } cases[] = {
      {kTxtValue, 0, kTxtValue}, {kTxtValue, 3, kTxtValue | kTxtColor},           {kTxtColor, 0, kTxtColor},
      {kTxtBump, 0, kTxtBump},   {kTxtValue | kTxtBump, 0, kTxtValue | kTxtBump},
  };
  for (const Case& c : cases) {
    C3dTexture* t = PreviewTexture(c.componentOutputs);
    t->TextureData().outputFlags = kTxtValue | kTxtColor | kTxtBump;
    t->TextureData().colorMap.kind = c.mapKind;
    CImage picture(8, 8);
    CImNavigator image(picture);
    t->RenderPreview(image, 0, 1, 3, 2);
    EXPECT_EQ(t->TextureData().outputFlags, c.expected) << c.componentOutputs << " map " << c.mapKind;
    delete t;
  }
}

TEST(TexturePreview, CoarseStepsDrawBlocks) {
  C3dTexture* t = PreviewTexture(kTxtValue | kTxtColor);
  CImage picture(10, 8), colour(10, 8), value(10, 8), bump(10, 8);
  CImNavigator image(picture);
  t->RenderPreview(image, 2, 4, 3, 0);
  CImNavigator ci(colour), vi(value), bi(bump);
  t->RenderPreviewRow(ci, vi, bi, 2, 4);
  for (const CImage* p : {&picture, &colour, &value}) {
    for (int32_t r = 2; r <= 5; ++r) {
      for (int32_t x = 0; x < 10; ++x) {
        const int32_t block = x - x % 4;
        EXPECT_EQ(p->Pixel(x, r), p->Pixel(block, 2)) << "column " << x << " row " << r;
      }
    }
    EXPECT_EQ(p->Pixel(0, 6), 0u) << "three rows are copied, no more";
  }
  EXPECT_NE(colour.Pixel(0, 2), colour.Pixel(4, 2)) << "columns 0 and 4 are sampled apart";
  for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(bump.Pixel(x, 2), 0u) << "no bump output: black at coarse steps";
  delete t;
}

TEST(TexturePreview, MaterialRowRestoresTheGradientSwitches) {
  C3dTexture* t = PreviewTexture(kTxtValue | kTxtBump);
  t->Prepare(false);  // gradients off, as a plainly prepared texture has them
  const CTxtData before = t->TextureData();
  CImage colour(12, 4), value(12, 4), bump(12, 4);
  CImNavigator ci(colour), vi(value), bi(bump);
  t->RenderPreviewRow(ci, vi, bi, 1, 1);
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  EXPECT_EQ(t->TextureData().components[0].wantsGradient, before.components[0].wantsGradient);
  EXPECT_EQ(t->TextureData().gradientFlags, before.gradientFlags);
  EXPECT_EQ(t->TextureData().outputFlags, before.outputFlags | kTxtColor) << "colour stays on";
  // Value pixels are the grey of the value, bump pixels lean with the gradient.
  CTxtData record = before;
  record.outputFlags |= kTxtColor;
  record.components[0].wantsGradient = kTxtBump;
  record.gradientFlags = kTxtBump;
  int bumped = 0;
  for (int32_t c = 0; c < 12; ++c) {
    const CTxtResult r = EvaluateFlat(record, c, 12, 1);
    const uint32_t grey = uint32_t(std::trunc(254.0 * r.value)) & 0xff;
    EXPECT_NEAR(double(value.Pixel(c, 1) & 0xff), double(grey), 1.0) << c;
    EXPECT_EQ(colour.Pixel(c, 1), r.color) << c;
    bumped += (bump.Pixel(c, 1) & 0xff) != 127;
  }
  EXPECT_GT(bumped, 0) << "a bump component shades the bump picture";
  delete t;
}

}  // namespace
