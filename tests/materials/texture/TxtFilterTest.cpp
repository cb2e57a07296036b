#include <gtest/gtest.h>

#include <cmath>

#include "materials/texture/TxtFilter.h"

namespace {

TEST(TxtFilter, EveryCurve) {
  const struct {
    int32_t type, count;
    float a, b;
    double slope, height, lateral, v, expected;
  } cases[] = {
      {0, 0, 5, 5, 0, 0, 0, 0.37, 0.37},
      // Steps: the first i/n at or above a v + b.
      {1, 4, 1, 0, 0, 0, 0, 0.3, 0.5},
      {1, 4, 1, 0, 0, 0, 0, 0.0, 0.0},
      {1, 4, 1, 0, 0, 0, 0, 0.8, 1.0},
      {1, 0, 1, 0, 0, 0, 0, 0.3, 1.0},
      {1, -2, 1, 0, 0, 0, 0, 0.3, 1.0},
      // Saw then smoothstep; the fraction of a negative x counts from the top.
      {2, 0, 1, 0, 0, 0, 0, 0.25, 0.15625},
      {2, 0, 1, 0, 0, 0, 0, -0.25, 0.84375},
      {2, 0, 1, 0, 0, 0, 0, 0.0, 1.0},
      {2, 0, 1, 0, 0, 0, 0, 1.5, 0.5},
      {3, 0, 2, 0, 0, 0, 0, M_PI / 4, 1.0},
      {3, 0, 2, -0.25f, 0, 0, 0, 0, 0.25},
      {4, 0, 1, 0, 0, 0, 0, 0.6, 0.6},
      {4, 0, 1, 0, 0, 0, 0, 0.2, 0.2 * 0.7},
      {4, 0, 1, 0, 0, 0, 0, -0.7, 0.7},
      {4, 0, 1, 0, 0, 0, 0, 3, 1},
      // Powers: a = 2 squares, also a negative value; other powers give 0 below 0.
      {5, 0, 2, 0, 0, 0, 0, -0.5, 0.25},
      {5, 0, 0.5f, 0, 0, 0, 0, 0.25, 0.5},
      {5, 0, 3, 0.125f, 0, 0, 0, 0.5, 0.25},
      {5, 0, 0.5f, 0.5f, 0, 0, 0, -0.5, 0},
      {6, 0, 2, 0.5f, 0, 0, 0, 0, std::exp(-1.0)},
      {7, 0, 2, -0.5f, 0, 0, 0, 0.4, 0.3},
      {7, 0, 2, -0.5f, 0, 0, 0, 1, 1},
      // Height-and-slope curve: nothing below a third of the height, ramped in up to 0.58.
      {8, 2, 1, 0.5f, 0.2, 0.2, 0, 0.4, 0},
      {8, 2, 1, 0.5f, 0.2, 0.5, 0, 0.4, (0.6 - 0.2 + 0.2) * 0.68},
      {8, 2, 1, 0.5f, 0.2, 0.7, 0, 0.4, 0.84 - 0.2 + 0.2},
      {9, 0, 1, 0.5f, 0.2, 0, 0, 0.5, 0.35},
      {10, 0, 1, 0.5f, 0, 0.5, 0, 0.5, 0.5},
      {11, 0, 1, 0.5f, 0, 0, 0.9, 0.5, 0.7},
      {12, 0, 1, 0, 0, 0, 0, 0.5, 0.5},
      {12, 0, 1, 0, 0, 0, 0, 0.25, 0.06561279296875},
      {13, 2, 1, 0, 0.2, 0.5, 0, 0.5, 0.5},
      {13, 2, 1, 0, 0.5, 0.5, 0, 0.5, 0},
      {14, 0, 1, 0, 0, 0, 0, 0.5, 0},
      {-1, 0, 1, 0, 0, 0, 0, 0.5, 0},
  };
  for (const auto& c : cases) {
    CTxtContext ctx;
    ctx.slope = c.slope;
    ctx.height = c.height;
    ctx.lateral = c.lateral;
    const CTxtFilter f{c.type, c.count, c.a, c.b};
    EXPECT_NEAR(ApplyTxtFilter(c.v, f, ctx), c.expected, 1e-7) << "type " << c.type << " v " << c.v;
  }
}

}  // namespace
