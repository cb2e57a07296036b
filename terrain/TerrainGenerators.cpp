/*
 * Reshapes a square grid of 16-bit heights with random draws, either sample by sample or through a
 * temporary grid of the same size. FractalTerrain and, above 64 samples a side, Mounds reduce the
 * caller's grid, then enlarge it level by level, laying finer and weaker detail over the enlarged
 * result of the level before. The other operations fill or filter a temporary grid, often smooth
 * it, and merge it into the terrain. Draws are taken in loop order, so changing the order of loops
 * or draws changes the terrain that a given random sequence produces.
 */
#include "terrain/TerrainGenerators.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "math/Random.h"
#include "quorl/CProgress.h"
#include "quorl/QuorlTypes.h"
#include "terrain/CGridBackup.h"
#include "terrain/TerrainGridOps.h"

namespace {

// A draw turned into a signed value of about -32767..32767.
int32_t SignedDraw() { return int32_t((QRand() * (1.0 / 32767.0) - 0.5) * 65535.0); }

// Widens before multiplying, so that a large side does not overflow 32 bits.
size_t Count(int32_t n) { return size_t(n) * size_t(n); }

// A working copy of the grid; false when it cannot be had.
bool CopyGrid(const uint16_t* samples, int32_t n, std::vector<uint16_t>& copy) {
  try {
    // The contents matter as well as the size: RandomMaxFilter and MarkSteepSamples do not write
    // every border sample, so the copy supplies those they skip.
    copy.assign(samples, samples + Count(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void Put(uint16_t* grid, int32_t n, int32_t row, int32_t column, uint16_t value) {
  if (row >= 0 && row < n && column >= 0 && column < n)
    grid[size_t(row) * size_t(n) + size_t(column)] = value;
}

}  // namespace

int32_t FractalTerrain(uint16_t* samples, int32_t& side) {
  if (samples == nullptr || side < 2) return kResultNotHandled;
  const int32_t target = side;
  const size_t capacity = Count(target);
  int64_t amplitude = 65535;
  int32_t s = 16;
  // Taken before the first resampling, which overwrites the samples in place; a cancel at a later
  // level needs the full-size original.
  CGridBackup before;
  if (!before.Take(samples, capacity)) return kResultOutOfMemory;
  int32_t result = GrowGridLevel(samples, capacity, side, s, target);
  if (result != kResultOK) return result;
  CProgress progress(4);
  // A side of 100 goes through the levels 16, 32, 64 and 100: level 128 is past the target, so
  // GrowGridLevel ends at the target itself.
  for (;;) {
    const int32_t n = side;
    for (size_t k = 0; k < Count(n); ++k) {
      const int64_t h = samples[k];
      // Half the noise range, larger on high ground: with amplitude 65535 it is 16384 at height 0
      // and 49151 at height 65535. At least 1, so late levels still vary.
      const int64_t e = std::max<int64_t>(((h * amplitude) / 65535 + amplitude - amplitude / 2) >> 1, 1);
      // The draw moves the height evenly within -e..+e; the 0.5 rounds.
      samples[k] = ClampHeight(int64_t(double(h) + 2.0 * double(e) * QRand() / 32767.0 + 0.5 - double(e)));
    }
    // The rim is cleared at each level, so the next enlargement interpolates down to 0 at the
    // edges.
    for (int32_t k = 0; k < n; ++k) {
      samples[k] = samples[size_t(n - 1) * size_t(n) + size_t(k)] = 0;
      samples[size_t(k) * size_t(n)] = samples[size_t(k) * size_t(n) + size_t(n - 1)] = 0;
    }
    amplitude /= 2;
    s *= 2;
    progress.Advance();
    if (CProgress::CancelRequested()) {
      before.Restore(samples);
      // The samples are back at full size, so the side, reduced by the levels, must go back with
      // them.
      side = target;
      return kResultCancelled;
    }
    if (n >= target) break;
    result = GrowGridLevel(samples, capacity, side, s, target);
    if (result != kResultOK) return result;
  }
  // The cleared rim makes the minimum 0, so this only scales the heights up and the rim stays 0.
  NormalizeHeights(samples, side);
  return kResultOK;
}

// Walks cells of 3 x 3 samples and takes one draw for each, which decides whether a blob appears,
// its height, its shape and its column shift. Neighbouring blobs can overlap, and the later one
// then overwrites the earlier. A side of 10 or less leaves the grid cleared.
void ScatterBlobs(uint16_t* grid, int32_t n) {
  std::fill(grid, grid + Count(n), uint16_t(0));
  if (n <= 10) return;
  const int32_t m = (n - 8) / 3;
  for (int32_t i = 0; i < m; ++i) {
    for (int32_t j = 0; j < m; ++j) {
      const int32_t v = SignedDraw();
      const int32_t c = std::max(v, 0);
      uint16_t value;
      // High blobs are 65024..65535 and low ones 1..512: a draw of 30000 gives 65535 - 304 =
      // 65231, one of 20000 gives 512 - 32 = 480.
      if (v > 28000) {
        value = uint16_t(65535 - c % 512);
      } else if (v > 16000) {
        value = uint16_t(512 - c % 512);
      } else {
        continue;
      }
      const int32_t k = c % 3;
      const int32_t row = 5 + 3 * i + (k == 1 ? 1 : 0);
      const int32_t col = 5 + 3 * j + k;
      Put(grid, n, row, col, value);
      Put(grid, n, row, col + 1, value);
      Put(grid, n, row, col - 1, value);
      Put(grid, n, row + 1, col, value);
      Put(grid, n, row + 1, col + 1, value);
      Put(grid, n, row - 1, col, value);
      // The six samples above are common to all shapes; shape 1 gets two more, the others one.
      if (k == 1) {
        Put(grid, n, row, col + 2, value);
        Put(grid, n, row - 1, col + 1, value);
      } else if (k == 2) {
        Put(grid, n, row + 1, col - 1, value);
      } else {
        Put(grid, n, row - 1, col - 1, value);
      }
    }
  }
}

// Writes the interior only, so the destination's border must already hold what it should end with.
// The two grids must be distinct, because each row still reads the source row above it.
void RandomMaxFilter(const uint16_t* source, uint16_t* destination, int32_t n) {
  for (int32_t r = 1; r <= n - 2; ++r) {
    const uint16_t* above = source + size_t(r - 1) * size_t(n);
    const uint16_t* row = source + size_t(r) * size_t(n);
    const uint16_t* below = source + size_t(r + 1) * size_t(n);
    uint16_t* out = destination + size_t(r) * size_t(n);
    for (int32_t c = 1; c <= n - 2; ++c) {
      const int32_t v = SignedDraw();
      // The draw picks one of the four 2 x 2 quadrants around the sample.
      const uint16_t* other = v < 0 ? above : below;
      // Splits the draws into four ranges of about equal size: below -16000 above left, up to -1
      // above right, 0 to 16000 below left, the rest below right.
      const int32_t side = (v < -16000 || (v >= 0 && v <= 16000)) ? c - 1 : c + 1;
      const int32_t highest = std::max({other[side], row[side], other[c], row[c]});
      // The drop of 12 keeps repeated maxima from only ever rising; a flat interior sinks by 12 a
      // pass.
      out[c] = uint16_t(std::max(highest - 12, 0));
    }
  }
}

// Builds smoothed blobs in a scratch grid, raises them over the terrain by maximum and filters the
// result back into samples, whose border stays unchanged. The band lo..hi is tested against blob
// heights, not terrain heights.
int32_t MoundPass(uint16_t* samples, int32_t n, double factor, int32_t lo, int32_t hi) {
  std::vector<uint16_t> tmp;
  if (!CopyGrid(samples, n, tmp)) return kResultOutOfMemory;
  ScatterBlobs(tmp.data(), n);
  SmoothHeights(tmp.data(), n, lo, hi);
  for (size_t k = 0; k < Count(n); ++k) {
    tmp[k] = std::max<uint16_t>(samples[k], uint16_t(factor * tmp[k]));
  }
  RandomMaxFilter(tmp.data(), samples, n);
  return kResultOK;
}

// A side of 256 gets passes at 64, 128 and 256 with factors 0.5, 0.25 and 0.125, so wide mounds
// are the highest. A side of 100 gets one pass at 64.
int32_t Mounds(uint16_t* samples, int32_t& side, int32_t lo, int32_t hi) {
  if (samples == nullptr || side < 2) return kResultNotHandled;
  const int32_t target = side;
  double factor = 0.5;
  if (target <= 64) return MoundPass(samples, side, factor, lo, hi);
  for (int32_t s = 64; s <= target; s *= 2) {
    const int32_t result = ResampleGrid(samples, Count(target), side, s);
    if (result != kResultOK) return result;
    const int32_t pass = MoundPass(samples, side, factor, lo, hi);
    if (pass != kResultOK) return pass;
    factor /= 2;
  }
  // A side between two levels ends at its own side again.
  return ResampleGridTo(samples, Count(target), side, target);
}

// Places a cross in each 3 x 3 cell: a peak with four arms of half its height, such as 65535 with
// arms of 32767. Cells without a spike write zeros too, which can clear part of a cross reaching
// in from an earlier cell.
void ScatterSpikes(uint16_t* grid, int32_t n) {
  std::fill(grid, grid + Count(n), uint16_t(0));
  if (n <= 7) return;
  const int32_t m = (n - 5) / 3;
  for (int32_t i = 0; i < m; ++i) {
    for (int32_t j = 0; j < m; ++j) {
      const int32_t v = SignedDraw();
      const uint16_t value = v >= 28001 ? 65535 : (v >= 16001 ? 63487 : 0);
      const int32_t row = 1 + 3 * i;
      const int32_t col = 1 + 3 * j + std::max(v, 0) % 3;
      Put(grid, n, row, col, value);
      Put(grid, n, row, col + 1, uint16_t(value >> 1));
      Put(grid, n, row, col - 1, uint16_t(value >> 1));
      Put(grid, n, row + 1, col, uint16_t(value >> 1));
      Put(grid, n, row - 1, col, uint16_t(value >> 1));
    }
  }
}

// On entry other holds the heights to add; on return both grids hold the result. With amount 16384
// a peak of 65535 adds 16384 and an arm of 32767 adds 8191.
void AddOnFlats(uint16_t* terrain, uint16_t* other, int32_t n, int32_t amount) {
  for (int32_t r = 0; r <= n - 2; ++r) {
    const uint16_t* row = terrain + size_t(r) * size_t(n);
    const uint16_t* next = row + n;
    uint16_t* out = other + size_t(r) * size_t(n);
    for (int32_t c = 0; c <= n - 2; ++c) {
      int64_t d = row[c];
      // Sums the differences to the right and lower neighbours, so opposite slopes cancel: +500
      // and -500 count as flat.
      const int64_t e = int64_t(row[c + 1]) + next[c] - 2 * d;
      if (std::llabs(e) < 1024) d += int64_t(amount) * out[c] / 65535;
      out[c] = ClampHeight(d);
    }
    // The last column and row lack a neighbour to compare with and keep the terrain's heights.
    out[n - 1] = row[n - 1];
  }
  const size_t lastRow = size_t(n - 1) * size_t(n);
  std::memcpy(other + lastRow, terrain + lastRow, size_t(n) * sizeof(uint16_t));
  std::memcpy(terrain, other, Count(n) * sizeof(uint16_t));
}

int32_t SpikesOnFlats(uint16_t* samples, int32_t n) {
  if (samples == nullptr || n < 2) return kResultNotHandled;
  std::vector<uint16_t> tmp;
  if (!CopyGrid(samples, n, tmp)) return kResultOutOfMemory;
  ScatterSpikes(tmp.data(), n);
  AddOnFlats(samples, tmp.data(), n, 16384);
  return kResultOK;
}

int32_t SubPlateaus(uint16_t* samples, int32_t n, int32_t lo, int32_t hi) {
  if (samples == nullptr || n < 2) return kResultNotHandled;
  std::vector<uint16_t> tmp;
  if (!CopyGrid(samples, n, tmp)) return kResultOutOfMemory;
  // An even number of passes brings the result back into samples.
  RandomMaxFilter(samples, tmp.data(), n);
  RandomMaxFilter(tmp.data(), samples, n);
  RandomMaxFilter(samples, tmp.data(), n);
  RandomMaxFilter(tmp.data(), samples, n);
  SmoothHeights(samples, n, lo, hi);
  return kResultOK;
}

// The first loop skips the outer columns, so the destination must start as a copy of the source. A
// difference of exactly threshold is kept.
void MarkSteepSamples(const uint16_t* source, uint16_t* destination, int32_t n, int32_t threshold) {
  for (int32_t r = 0; r < n; ++r) {
    const uint16_t* in = source + size_t(r) * size_t(n);
    uint16_t* out = destination + size_t(r) * size_t(n);
    for (int32_t c = 1; c <= n - 2; ++c) {
      out[c] = std::abs(int32_t(in[c + 1]) - int32_t(in[c - 1])) > threshold ? 0 : in[c];
    }
  }
  // Must follow the row loop, which would otherwise write cleared samples back.
  for (int32_t r = 1; r <= n - 2; ++r) {
    const uint16_t* above = source + size_t(r - 1) * size_t(n);
    const uint16_t* below = source + size_t(r + 1) * size_t(n);
    uint16_t* out = destination + size_t(r) * size_t(n);
    for (int32_t c = 0; c < n; ++c) {
      if (std::abs(int32_t(below[c]) - int32_t(above[c])) > threshold) out[c] = 0;
    }
  }
}

int32_t SubContours(uint16_t* samples, int32_t n, int32_t lo, int32_t hi) {
  if (samples == nullptr || n < 2) return kResultNotHandled;
  std::vector<uint16_t> tmp;
  if (!CopyGrid(samples, n, tmp)) return kResultOutOfMemory;
  MarkSteepSamples(samples, tmp.data(), n, 960);
  // The band sees the cleared copy: with lo above 0 the cleared samples stay 0.
  SmoothHeights(tmp.data(), n, lo, hi);
  for (size_t k = 0; k < Count(n); ++k) {
    const int64_t t = tmp[k];
    // Height 20000 over a smoothed 10000 becomes 14000.
    samples[k] = ClampHeight(t + (int64_t(samples[k]) - t) * 40 / 100);
  }
  return kResultOK;
}

int32_t SawtoothWaves(uint16_t* samples, int32_t n) {
  if (samples == nullptr || n < 2) return kResultNotHandled;
  for (int32_t wave = 0; wave < 16; ++wave) {
    const int64_t a = QRand();
    const int64_t b = QRand();
    const int64_t c = QRand();
    for (int32_t y = 0; y < n; ++y) {
      uint16_t* row = samples + size_t(y) * size_t(n);
      for (int32_t x = 0; x < n; ++x) {
        // The three draws give each wave its phase and its slope along x and y; the remainder
        // folds the plane into teeth, which add -8192..8191.
        const int64_t w = ((c * a + y * b + x * a) / n) % 32767;
        row[x] = ClampHeight(row[x] + ((w - 16383) >> 1));
      }
    }
  }
  return kResultOK;
}

int32_t HeightNoise(uint16_t* samples, int32_t n) {
  if (samples == nullptr || n < 2) return kResultNotHandled;
  for (size_t k = 0; k < Count(n); ++k) {
    const int32_t h = samples[k];
    const double r = QRand() / 32767.0;
    // Adds at most about 1/102 of the height: up to 195 at 20000 and about 640 at the top.
    samples[k] = ClampHeight(h + int64_t((r * (h >> 1) + 0.5) * 1280.0 / 65535.0));
  }
  return kResultOK;
}

// Sums the absolute differences across the sample in four directions, repeating edge samples
// outside the grid. The grids must be distinct.
void SlopeMagnitude(const uint16_t* source, uint16_t* destination, int32_t n) {
  for (int32_t y = 0; y < n; ++y) {
    const uint16_t* up = source + size_t(std::max(y - 1, 0)) * size_t(n);
    const uint16_t* row = source + size_t(y) * size_t(n);
    const uint16_t* down = source + size_t(std::min(y + 1, n - 1)) * size_t(n);
    for (int32_t x = 0; x < n; ++x) {
      const int32_t l = std::max(x - 1, 0);
      const int32_t r = std::min(x + 1, n - 1);
      const uint32_t sum = uint32_t(std::abs(row[l] - row[r]) + std::abs(up[x] - down[x]) +
                                    std::abs(up[l] - down[r]) + std::abs(down[l] - up[r]));
      destination[size_t(y) * size_t(n) + size_t(x)] = uint16_t(sum);  // wraps like the 16-bit store
    }
  }
}

int32_t SlopeNoise(uint16_t* samples, int32_t n, int32_t lo, int32_t hi) {
  if (samples == nullptr || n < 2) return kResultNotHandled;
  std::vector<uint16_t> tmp;
  if (!CopyGrid(samples, n, tmp)) return kResultOutOfMemory;
  SlopeMagnitude(samples, tmp.data(), n);
  SmoothHeights(tmp.data(), n, lo, hi);
  for (size_t k = 0; k < Count(n); ++k) {
    const double t = tmp[k];
    const double r = QRand() / 32767.0;
    // The change lies within about a sixteenth of the smoothed slope either way: a slope of 16000
    // gives roughly -1000..1000.
    samples[k] = ClampHeight(samples[k] + int64_t((2.0 * t * r + 0.5 - t) * 4096.0 / 65535.0));
  }
  return kResultOK;
}
