#include <gtest/gtest.h>

#include "math/CRGBColor.h"

namespace {

constexpr float kUnset = -9.0f;  // marks outputs a conversion must leave alone
constexpr float kTolF = 1e-6f;

void ExpectRGB(const CRGBColor& c, float r, float g, float b) {
  EXPECT_NEAR(c.r, r, kTolF);
  EXPECT_NEAR(c.g, g, kTolF);
  EXPECT_NEAR(c.b, b, kTolF);
}

TEST(Color, GetHLSTable) {
  struct Case {
    CRGBColor rgb;
    float h, l, s;  // kUnset: left as it was
  };
  const Case cases[] = {
      {{1, 0, 0}, 1.0f, 0.5f, 1.0f},          // pure red is hue 1.0, not 0
      {{1, 0.5f, 0}, 1.0f / 12, 0.5f, 1.0f},  // orange
      {{0, 1, 0}, 1.0f / 3, 0.5f, 1.0f},
      {{0, 0, 1}, 2.0f / 3, 0.5f, 1.0f},
      {{1, 0, 1}, 5.0f / 6, 0.5f, 1.0f},  // red wins the tie with blue
      {{0.2f, 0.4f, 0.6f}, 3.5f / 6, 0.4f, 0.5f},
      {{0.9f, 0.7f, 0.7f}, 1.0f, 0.8f, 0.5f},    // lightness above one half
      {{0.5f, 0.5f, 0.5f}, kUnset, 0.5f, 0.0f},  // grey: s = 0, h untouched
      {{0, 0, 0}, kUnset, 0.0f, kUnset},         // black: h and s untouched
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rgb.r << "," << c.rgb.g << "," << c.rgb.b);
    float h = kUnset, l = kUnset, s = kUnset;
    c.rgb.GetHLS(h, l, s);
    EXPECT_NEAR(h, c.h, kTolF);
    EXPECT_NEAR(l, c.l, kTolF);
    EXPECT_NEAR(s, c.s, kTolF);
  }
}

TEST(Color, SetHLSTable) {
  struct Case {
    float h, l, s;
    float r, g, b;
  };
  const Case cases[] = {
      {1.0f, 0.5f, 1.0f, 1, 0, 0},  // hue 1.0 is hue 0
      {0.0f, 0.5f, 1.0f, 1, 0, 0},
      {1.0f / 3, 0.5f, 1.0f, 0, 1, 0},
      {0.5f, 0.75f, 0.5f, 0.625f, 0.875f, 0.875f},
      {1.0f / 12, 0.5f, 1.0f, 1, 0.5f, 0},
      {0.7f, 0.0f, 0.8f, 0, 0, 0},  // no lightness: black
      {0.3f, 0.4f, 0.0f, 0.4f, 0.4f, 0.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << "," << c.l << "," << c.s);
    CRGBColor rgb(kUnset, kUnset, kUnset);
    rgb.SetHLS(c.h, c.l, c.s);
    ExpectRGB(rgb, c.r, c.g, c.b);
  }
}

TEST(Color, GetHSVTable) {
  struct Case {
    CRGBColor rgb;
    float h, s, v;
  };
  const Case cases[] = {
      {{0, 0, 0}, 0, 0, 0},
      {{1, 0, 0}, 0, 1, 1},
      {{1, 1, 0}, 60, 1, 1},  // the green test overwrites the red one
      {{0, 0, 1}, 240, 1, 1},
      {{1, 0, 1}, 300, 1, 1},
      {{1, 0, 0.5f}, 330, 1, 1},  // negative hue wrapped
      {{0.5f, 0.5f, 0.5f}, 0, 0, 0.5f},
      {{0.4f, 0.8f, 0.6f}, 150, 0.5f, 0.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rgb.r << "," << c.rgb.g << "," << c.rgb.b);
    float h = kUnset, s = kUnset, v = kUnset;
    c.rgb.GetHSV(h, s, v);
    EXPECT_NEAR(h, c.h, 1e-4f);
    EXPECT_NEAR(s, c.s, kTolF);
    EXPECT_NEAR(v, c.v, kTolF);
  }
}

TEST(Color, SetHSVTable) {
  struct Case {
    float h, s, v;
    float r, g, b;  // kUnset: the colour is left as it was
  };
  const Case cases[] = {
      {0, 1, 1, 1, 0, 0},
      {360, 1, 1, 1, 0, 0},
      {120, 1, 1, 0, 1, 0},
      {300, 0.5f, 0.8f, 0.8f, 0.4f, 0.8f},
      {90, 1, 0.5f, 0.25f, 0.5f, 0},
      {0, 0, 0.7f, 0.7f, 0.7f, 0.7f},  // grey only at hue 0 ...
      {120, 0, 0.7f, 0, 0, 0},         // ... any other hue with no saturation is black
      {400, 1, 1, kUnset, kUnset, kUnset},
      {-30, 1, 1, kUnset, kUnset, kUnset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << "," << c.s << "," << c.v);
    CRGBColor rgb(kUnset, kUnset, kUnset);
    rgb.SetHSV(c.h, c.s, c.v);
    ExpectRGB(rgb, c.r, c.g, c.b);
  }
}

TEST(Color, RoundTrips) {
  const CRGBColor colours[] = {{0.9f, 0.1f, 0.3f}, {0.2f, 0.7f, 0.4f},  {0.3f, 0.35f, 0.95f},
                               {0.6f, 0.6f, 0.2f}, {0.05f, 0.5f, 0.5f}, {1.0f, 0.9f, 0.95f}};
  for (const CRGBColor& c : colours) {
    SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
    float h, l, s, v;
    c.GetHLS(h, l, s);
    CRGBColor back(0, 0, 0);
    back.SetHLS(h, l, s);
    ExpectRGB(back, c.r, c.g, c.b);
    c.GetHSV(h, s, v);
    back = CRGBColor(0, 0, 0);
    back.SetHSV(h, s, v);
    ExpectRGB(back, c.r, c.g, c.b);
  }
}

TEST(Color, Pack) {
  EXPECT_EQ(CRGBColor::Pack(CRGBColor(1.0f, 0.5f, 0.25f)), 0xFF7F3Fu);  // truncated, not rounded
  EXPECT_EQ(CRGBColor::Pack(CRGBColor(0, 0, 0)), 0u);
  EXPECT_EQ(CRGBColor::Pack(CRGBColor(2.0f, 0, 0.1f)), 0xFE0019u);  // 510 cut to 8 bits
}

}  // namespace
