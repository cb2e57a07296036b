// The random terrain of a new height field and the fractal steps that grow it.
#include <algorithm>
#include <cmath>

#include "math/Random.h"
#include "quorl/CProgress.h"
#include "terrain/CGridBackup.h"
#include "quorl/CSpoolMem.h"
#include "terrain/C3dHeightField.h"
#include "terrain/TerrainGridOps.h"

namespace {

// The growth starts from 8 x 8 random samples, which the first resampling brings to 16 x 16.
constexpr int32_t kSeedSide = 8;
constexpr int32_t kFirstGrowthSide = 16;
// Halved after each level: 32767 at side 16, 16383 at side 32, 8191 at side 64, so finer detail
// moves the heights less.
constexpr int32_t kFirstAmplitude = 32767;

}  // namespace

// Checks that the map's block has room for width x height samples before holding it. On null the
// reason is in error and the caller releases nothing; otherwise the caller owes one
// ReleaseSamples.
uint16_t* C3dHeightField::HoldRows(int32_t width, int32_t height, int32_t& error) {
  const CSpoolMem* block = heightMap_.Block();
  if (!block) {
    error = kResultNotFound;
    return nullptr;
  }
  // Two bytes a sample, multiplied in 64 bits so that 65536 x 65536 cannot wrap to a small number
  // and pass.
  if (width < 1 || height < 1 || 2 * uint64_t(width) * uint64_t(height) > block->Length()) {
    error = kResultOutOfRange;
    return nullptr;
  }
  uint16_t* samples = HoldSamples();
  error = samples ? kResultOK : HoldError();
  return samples;
}

int32_t C3dHeightField::NewFractal() {
  const int32_t n = kNewSide;
  const CSpoolMem* block = heightMap_.Block();
  // A shared map is never written: its other holders (keys, copies) keep their terrain.
  if (!block || Side() != n || heightMap_.ShareCount() > 1 || block->Length() < 2u * n * n) {
    const int32_t made = NewHeightMap(n);
    if (made != kResultOK) return made;
  }
  uint16_t* samples = HoldSamples();
  if (!samples) return HoldError();
  for (int32_t k = 0; k < kSeedSide * kSeedSide; ++k) {
    // Scales a draw of 0..32767 to 0..65535; the added half rounds to the nearest height.
    samples[k] = uint16_t(int32_t(QRand() * (1.0 / 32767.0) * 65535.0 + 0.5));
  }
  // The 64 seeds lie packed at the start of the block as an 8 x 8 grid, not spread over rows of n,
  // so side has to say 8 until the growth changes it.
  int32_t side = kSeedSide;
  const int32_t grown = GrowFractal(side, n);
  ReleaseSamples(true);
  if (grown != kResultOK) {
    // The seeds have already replaced the old samples, so the grid no longer matches the map even
    // when a cancelled growth has put its own copy back.
    MarkGridStale();
    return grown;
  }
  ResetBox();
  AdjustScale(0);
  return BuildGrid();
}

int32_t C3dHeightField::GrowFractal(int32_t& side, int32_t target) {
  uint16_t* samples = HoldSamples();
  if (!samples) return HoldError();
  // ResampleGrid changes both at every level it resizes, so a cancel needs their first values.
  const int32_t first = side, firstWord = heightMap_.GridSize();
  CGridBackup before;
  // The whole block is copied, counted in samples, since later levels overwrite more than the
  // first side x side of them.
  if (!before.Take(samples, heightMap_.Block()->Length() / 2)) {
    ReleaseSamples(false);
    return kResultOutOfMemory;
  }
  int32_t steps = 1;
  // Counts the passes of the loop below: a target of 256 visits sides 16, 32, 64, 128 and 256, so
  // five steps.
  for (int64_t b = kFirstGrowthSide; b < target; b *= 2) ++steps;
  CProgress progress(steps);
  int32_t b = kFirstGrowthSide;
  int32_t amplitude = kFirstAmplitude;
  int32_t result = kResultOK;
  for (;;) {
    result = ResampleGrid(side, b);
    if (result != kResultOK) break;
    const int32_t n = side;
    if (n == 32) GaussianMask(n, n);
    Displace(n, n, amplitude);
    ZeroEdges(n, n);
    progress.Advance();
    if (CProgress::CancelRequested()) {
      before.Restore(samples);
      side = first;
      heightMap_.SetGridSize(firstWord);
      result = kResultCancelled;
      break;
    }
    if (n >= target) break;
    if (b > INT32_MAX / 2) {
      result = kResultOutOfMemory;  // a side no block can hold
      break;
    }
    b *= 2;
    amplitude >>= 1;
  }
  if (result == kResultOK) {
    // The mask sinks the outskirts first; Normalize then stretches what remains over the full
    // range.
    GaussianMask(side, side);
    Normalize(side, side);
  }
  ReleaseSamples(true);
  return result;
}

int32_t C3dHeightField::ResampleGrid(int32_t& side, int32_t target) {
  if (target == side) return kResultOK;
  int32_t error = kResultOK;
  uint16_t* samples = HoldRows(side, side, error);
  if (!samples) return error;
  const size_t capacity = heightMap_.Block()->Length() / 2;
  const int32_t result = ::ResampleGrid(samples, capacity, side, target);
  if (result == kResultOK) heightMap_.SetGridSize(side);
  ReleaseSamples(result == kResultOK);
  return result;
}

int32_t C3dHeightField::Displace(int32_t width, int32_t height, int32_t amplitude) {
  int32_t error = kResultOK;
  uint16_t* samples = HoldRows(width, height, error);
  if (!samples) return error;
  const int64_t a = amplitude;
  const size_t count = size_t(width) * size_t(height);
  for (size_t k = 0; k < count; ++k) {
    const int64_t h = samples[k];
    // The height moves by up to e either way, and e grows with the height: at amplitude 32767,
    // height 0 gets 8192 and height 65535 gets 24575, so high ground turns rougher.
    const int64_t e = std::max<int64_t>((h * a / 65535 + a - a / 2) >> 1, 1);
    const int64_t offset = int64_t(QRand() / 32767.0 * (2.0 * double(e)) + 0.5);
    samples[k] = ClampHeight(h + offset - e);
  }
  ReleaseSamples(true);
  return kResultOK;
}

int32_t C3dHeightField::GaussianMask(int32_t width, int32_t height) {
  int32_t error = kResultOK;
  uint16_t* samples = HoldRows(width, height, error);
  if (!samples) return error;
  const int32_t halfX = width / 2, halfY = height / 2;
  // On a 32 x 32 grid the factor is 1 at (16, 16), exp(-1.6) or about 0.20 halfway along the left
  // edge, and about 0.04 at (0, 0).
  const double k = 6.4 / (double(width) * double(height));
  for (int32_t y = 0; y < height; ++y) {
    uint16_t* row = samples + size_t(y) * size_t(width);
    const double dy = double(y - halfY) * double(y - halfY);
    for (int32_t x = 0; x < width; ++x) {
      const double dx = double(x - halfX) * double(x - halfX);
      row[x] = ClampHeight(int64_t(row[x] * std::exp(-k * (dx + dy))));
    }
  }
  ReleaseSamples(true);
  return kResultOK;
}

int32_t C3dHeightField::ZeroEdges(int32_t width, int32_t height) {
  int32_t error = kResultOK;
  uint16_t* samples = HoldRows(width, height, error);
  if (!samples) return error;
  const size_t w = size_t(width);
  std::fill(samples, samples + w, uint16_t(0));
  std::fill(samples + size_t(height - 1) * w, samples + size_t(height) * w, uint16_t(0));
  for (int32_t y = 0; y < height; ++y) {
    samples[size_t(y) * w] = 0;
    samples[size_t(y) * w + w - 1] = 0;
  }
  ReleaseSamples(true);
  return kResultOK;
}

int32_t C3dHeightField::Normalize(int32_t width, int32_t height) {
  int32_t error = kResultOK;
  uint16_t* samples = HoldRows(width, height, error);
  if (!samples) return error;
  const size_t count = size_t(width) * size_t(height);
  const auto [lowest, highest] = std::minmax_element(samples, samples + count);
  // Copied out before any write, because both iterators point into the samples being overwritten.
  // With heights 1000..3000, a sample of 2000 becomes 32767.
  const int64_t min = *lowest, max = *highest;
  if (max == min) {
    std::fill(samples, samples + count, uint16_t(0));  // a flat grid has no range to stretch
  } else {
    for (size_t k = 0; k < count; ++k) samples[k] = ClampHeight((samples[k] - min) * 65535 / (max - min));
  }
  ReleaseSamples(true);
  return kResultOK;
}
