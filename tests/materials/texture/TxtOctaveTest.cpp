#include <gtest/gtest.h>

#include <cmath>

#include "materials/texture/TxtOctaves.h"
#include "materials/texture/TxtPatterns.h"
#include "TxtTestRecords.h"

namespace {

double Constant(double, double, double, int32_t) { return 0.375; }
// A pattern that shows where it is sampled: x itself.
double XOnly(double x, double, double, int32_t) { return x; }

double Octave(int32_t mode, TxtPatternFn f, TxtPoint p, int32_t dims, int32_t count) {
  return TxtOctaveByIndex(uint32_t(mode) + 1)(f, p, dims, count);
}

TEST(TxtOctaves, CodeWordSelectsModeAndCount) {
  const struct {
    int32_t code;
    uint32_t index;  // mode + 1
    int32_t count;
  } cases[] = {
      {13 << 8, 2, 3},             // m = 13: mode 1, count 3
      {130 << 8, 1, 0},            // quotient 13 selects mode 0
      {2564, 2, 0},                // the editor's plain code: mode 1, count 0
      {(129 << 8) | 0x7F, 13, 9},  // mode 12, count 9; low bits ignored
      {(-25) * 256, 1, -5},        // negative m: signed remainder, mode 0
      {0, 1, 0},
  };
  for (const auto& c : cases) {
    int32_t count = -99;
    uint32_t index = 99;
    SelectOctaveFunction(c.code, count, index);
    EXPECT_EQ(index, c.index) << c.code;
    EXPECT_EQ(count, c.count) << c.code;
  }
  CTxtNoiseState state;
  state.matrix[4] = 7;
  SetupTxtNoise(NoiseCode(30, 2, 4, 6), state);
  EXPECT_EQ(state.pattern, 5u);
  EXPECT_EQ(state.dims, 2);
  EXPECT_EQ(state.octaveCount, 6);
  EXPECT_EQ(state.octaves, 5u);
  EXPECT_EQ(state.matrix[4], 7.0);  // the matrix is left alone
}

TEST(TxtOctaves, WithoutPatternEveryModeAnswersHalf) {
  for (int32_t mode = 0; mode < 13; ++mode) EXPECT_EQ(Octave(mode, nullptr, {1, 2, 3}, 2, 4), 0.5) << mode;
  CTxtNoiseState unset;  // no routine chosen yet
  TxtPoint p{1, 2, 3};
  EXPECT_EQ(EvaluateNoiseState(unset, p), 0.5);
}

TEST(TxtOctaves, CountZeroGivesThePatternAtThePoint) {
  const TxtPoint p{0.3, -1.2, 2.5};
  const double f0 = SmoothValueNoise(p.x, p.y, p.z, 2);
  for (int32_t mode = 0; mode < 13; ++mode) {
    if (mode == 8 || mode == 11) continue;  // an edge measure; a warped start point
    EXPECT_DOUBLE_EQ(Octave(mode, SmoothValueNoise, p, 2, 0), f0) << mode;
  }
  const double edge =
      std::min(1.0, std::abs(f0 - SmoothValueNoise(p.x + 0.15, p.y + 0.15, p.z + 0.15, 2)) * 8);
  EXPECT_DOUBLE_EQ(Octave(8, SmoothValueNoise, p, 2, 0), edge);
}

TEST(TxtOctaves, ConstantPatternThroughTheSums) {
  for (int32_t mode : {0, 1, 2, 5, 6, 9, 10, 11, 12})
    for (int32_t count : {0, 1, 4, 9})
      EXPECT_NEAR(Octave(mode, Constant, {5, 6, 7}, 1, count), 0.375, 1e-15) << mode;
  EXPECT_NEAR(Octave(7, Constant, {5, 6, 7}, 1, 2), 0.375 * 0.375 * 0.375, 1e-15);
  EXPECT_EQ(Octave(8, Constant, {5, 6, 7}, 1, 3), 0.0);  // no edges anywhere
}

TEST(TxtOctaves, StepsOfTheModes) {
  // Mode 0 with count 2 at x = 8: (8 + 2·4 + 4·2) / 7.
  EXPECT_DOUBLE_EQ(Octave(0, XOnly, {8, 0, 0}, 0, 2), (8 + 2 * 4 + 4 * 2) / 7.0);
  EXPECT_DOUBLE_EQ(Octave(1, XOnly, {8, 0, 0}, 0, 1), (8 + 1.8 * 4) / 2.8);
  EXPECT_DOUBLE_EQ(Octave(2, XOnly, {8, 0, 0}, 0, 1), (8 + 1.5 * 4) / 2.5);
  // Mode 3 with count 1: max(f0, 1.5 f(p1)) / 1.5.
  const TxtPoint p{0.7, 1.9, -0.4};
  const double f0 = SmoothValueNoise(p.x, p.y, p.z, 2);
  const double f1 = SmoothValueNoise(425 + 0.656 * p.x - 0.11533333333 * p.y,
                                     0.656 * p.y + 0.11533333333 * p.x + 733, 523 + 0.6666 * p.z, 2);
  EXPECT_DOUBLE_EQ(Octave(3, SmoothValueNoise, p, 2, 1), std::max(f0, 1.5 * f1) / 1.5);
  // Modes 5 and 6 drift: x' = (425 + 0.984 x - 0.173 y) c.
  EXPECT_DOUBLE_EQ(Octave(5, XOnly, {10, 20, 0}, 0, 1), (10 + 1.8 * (425 + 9.84 - 3.46) * 0.65) / 2.8);
  EXPECT_DOUBLE_EQ(Octave(6, XOnly, {2000, 0, 0}, 0, 1), (425 + 1968) * 0.75);
  // Mode 12 shifts every axis.
  EXPECT_DOUBLE_EQ(Octave(12, XOnly, {10, 0, 0}, 0, 1), 0.95 * 10 + 331.33);
  // Mode 8 with count 2 multiplies the differences by 10.
  const double diff =
      std::abs(SmoothValueNoise(p.x, p.y, p.z, 2) - SmoothValueNoise(p.x + 0.15, p.y + 0.15, p.z + 0.15, 2));
  const TxtPoint half{p.x / 2, p.y / 2, p.z / 2}, quarter{p.x / 4, p.y / 4, p.z / 4};
  auto e = [](const TxtPoint& q, double shift) {
    return std::min(1.0, std::abs(SmoothValueNoise(q.x, q.y, q.z, 2) -
                                  SmoothValueNoise(q.x + shift, q.y + shift, q.z + shift, 2)) *
                             10);
  };
  EXPECT_DOUBLE_EQ(Octave(8, SmoothValueNoise, p, 2, 2),
                   (std::min(1.0, diff * 10) + 1.8 * e(half, 0.075) + 3.24 * e(quarter, 0.0375)) / 6.04);
}

TEST(TxtOctaves, MirrorModesTakeTurnedViews) {
  // x only: views x, -z, then (dims 0) -y, halved for the second trio.
  const TxtPoint p{0.8, 0.3, -0.6};
  EXPECT_DOUBLE_EQ(Octave(9, XOnly, p, 0, 1), 0.8);
  EXPECT_DOUBLE_EQ(Octave(10, XOnly, p, 0, 1), 0.6);
  EXPECT_DOUBLE_EQ(Octave(10, XOnly, p, 0, 2), -0.3);
  EXPECT_DOUBLE_EQ(Octave(10, XOnly, p, 1, 2), 0.6);  // dims 1 swaps y and z instead
  EXPECT_DOUBLE_EQ(Octave(9, XOnly, p, 0, 3), (0.8 + 0.4) / 2);
  EXPECT_DOUBLE_EQ(Octave(10, XOnly, p, 0, 5), (-0.3 - 0.15) / 2);
  EXPECT_DOUBLE_EQ(Octave(10, XOnly, p, 0, 9), Octave(10, XOnly, p, 0, 5));  // above 5 acts as 5
}

TEST(TxtOctaves, WhichModesMoveThePoint) {
  for (int32_t mode = 0; mode < 13; ++mode) {
    TxtPoint p{3.1, -2.2, 1.3};
    TxtOctaveByIndex(uint32_t(mode) + 1)(SmoothValueNoise, p, 2, 2);
    const bool moved = p.x != 3.1 || p.y != -2.2 || p.z != 1.3;
    const bool moves = mode <= 3 || mode == 7 || mode == 8 || mode == 12;
    EXPECT_EQ(moved, moves) << mode;
  }
}

}  // namespace
