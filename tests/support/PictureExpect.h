#pragma once
// Checks a picture read by a test pixel by pixel against the values the test expects.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "quorl/CImage.h"

// `expected` gives the pixel for an index in picture order (y x width + x).
inline ::testing::AssertionResult PictureMatches(const CImage& picture, int32_t width, int32_t height,
                                                 const std::function<uint32_t(size_t)>& expected) {
  if (picture.Width() != width || picture.Height() != height)
    return ::testing::AssertionFailure() << "size " << picture.Width() << " x " << picture.Height();
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint32_t want = expected(size_t(y) * size_t(width) + size_t(x));
      if (picture.Pixel(x, y) != want)
        return ::testing::AssertionFailure()
               << "pixel " << x << "," << y << " is " << std::hex << picture.Pixel(x, y) << ", not " << want;
    }
  return ::testing::AssertionSuccess();
}
