/*
 * Filters, resamples and redraws square height grids held in plain arrays, keeping no state of its
 * own between calls. Intermediate values are computed in wider integers or doubles and brought
 * back to 16 bits on storing. The in-place resizers build the new grid in a temporary buffer
 * through ResampleHeights and change the caller's samples and side only once it is complete.
 * ApplyGridKernel and ApplyGridEffect accept only power-of-two sides, and the latter relies on
 * this to divide by half the side with a shift.
 */
#include "terrain/TerrainGridOps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "math/Random.h"
#include "quorl/QuorlTypes.h"

namespace {

// Limits an intermediate value to 0..r the way the editor did: below 0 first, then above r, so
// a negative radius leaves r.
int64_t ClampTo(int64_t v, int64_t r) {
  // With r = -3, a v of 5 gives -3 but a v of -1 gives 0.
  if (v < 0) return 0;
  if (v > r) return r;
  return v;
}

// A power of two has a single bit set, which n & (n - 1) clears: 256 gives 0, while 96 gives 64
// and is refused.
bool IsEditorSide(int32_t n) { return n >= 8 && n <= 1024 && (n & (n - 1)) == 0; }

// Rounds down: 256 gives 8 and 300 also gives 8.
int32_t Log2(int32_t n) {
  int32_t l = 0;
  while ((1 << (l + 1)) <= n) ++l;
  return l;
}

// The profile value at real position p with base index i (kinds 5 to 8).
int64_t ProfileAt(const uint16_t* points, int32_t i, double f) {
  // Together with the limit on next this keeps both reads inside the 128 points; at the last point
  // the profile runs on flat.
  i = std::clamp(i, 0, 127);
  const int32_t next = std::min(i + 1, 127);
  // The fraction f is negative when the caller rounded the index up. The line through points i and
  // i + 1 is then extended backwards and can fall below 0, which the next step cuts off.
  const int64_t v = points[i] + int64_t(f * (int32_t(points[next]) - int32_t(points[i])));
  return std::max<int64_t>(v, 0);
}

}  // namespace

void MapHeights(uint16_t* grid, int32_t n, const uint16_t* points, int32_t kind, int32_t lo, int32_t hi) {
  if (grid == nullptr || n < 1) return;
  // Kinds 0 and 3 are the ones that work without a profile.
  if (kind != 0 && kind != 3 && points == nullptr) return;
  const double n2 = double(n) * double(n);
  const int32_t g = n / 2;
  for (int32_t r = 0; r < n; ++r) {
    uint16_t* row = grid + size_t(r) * size_t(n);
    for (int32_t c = 0; c < n; ++c) {
      const int32_t h = row[c];
      // Applies to kinds 1 and 3; the row and column profiles change samples outside the band too.
      const bool inBand = h >= lo && h <= hi;
      switch (kind) {
        case 0:
          row[c] = uint16_t(65535 - h);
          break;
        case 1:
          // Height 32768 gives 63.5 and so reads point 63; there is no interpolation here.
          if (inBand) row[c] = points[std::clamp(int32_t(h * (1.0 / 65535.0) * 127.0), 0, 127)];
          break;
        case 3:
          if (inBand) {
            const double d = double(c - g) * (c - g) + double(r - g) * (r - g);
            // The factor is 1 at the centre, about 0.20 at the middle of an edge and about 0.04 in
            // a corner, whatever the side.
            row[c] = ClampHeight(int64_t(h * std::exp(-6.4 * d / n2)));
          }
          break;
        case 5:
        case 6:
        case 7:
        case 8: {
          const bool byRow = kind == 5 || kind == 7;
          const int32_t at = byRow ? r : c;
          const double p = kind == 5 ? at * 128.0 / n : at * 127.0 / n;
          // Kind 5 takes the point below with a fraction from 0 up to 1, the others the nearest
          // point with a fraction of about -0.5..0.5. On a side of 256, position 255 gives p =
          // 127.5 for kind 5 and about 126.504, index 127, for the others.
          const int32_t i = kind == 5 ? int32_t(std::floor(p)) : int32_t(p + 0.5);
          const int64_t v = ProfileAt(points, i, p - i);
          if (kind <= 6) {
            // Never lowers a sample: height 10000 with profile 30000 becomes 20000, with profile
            // 5000 it stays 10000.
            row[c] = uint16_t((h + std::max<int64_t>(h, v)) / 2);
          } else {
            // Half the profile value is added, cut at the top: 50000 with 40000 would be 70000 and
            // becomes 65535.
            row[c] = uint16_t(std::min<int64_t>(65535, h + v / 2));
          }
          break;
        }
        default:
          // Reached at the first sample, before anything is written.
          return;
      }
    }
  }
}

void NormalizeHeights(uint16_t* grid, int32_t n) {
  if (grid == nullptr || n < 1) return;
  const size_t count = size_t(n) * size_t(n);
  const auto [lowest, highest] = std::minmax_element(grid, grid + count);
  // Copied out of the grid, because the loop below overwrites the samples the iterators point at.
  const int64_t min = *lowest;
  const int64_t max = *highest;
  // Equal samples would make the divisor 0.
  if (max == min || max < 1) return;
  for (size_t k = 0; k < count; ++k) grid[k] = ClampHeight((grid[k] - min) * 65535 / (max - min));
}

// Maps the first and last samples of both grids onto each other and interpolates between the four
// source samples around each position. When reducing, source samples in between are skipped, not
// averaged. The source is read throughout, so the grids must not overlap.
void ResampleHeights(const uint16_t* source, uint16_t* destination, int32_t sourceSide,
                     int32_t destinationSide) {
  if (source == nullptr || destination == nullptr || sourceSide < 1 || destinationSide < 1) {
    return;
  }
  const int32_t s = sourceSide;
  const int32_t d = destinationSide;
  // The general mapping divides by d - 1, which would be 0.
  if (d == 1) {
    destination[0] = source[0];
    return;
  }
  for (int32_t i = 0; i < d; ++i) {
    const int64_t yNum = int64_t(i) * (s - 1);
    // Integer division finds the row exactly: from 16 to 32 samples, row 10 lies at 150 / 31, so b
    // = 4 and fy is about 0.84. The last row gives b = s - 1, where b1 stays on the same row.
    const int32_t b = int32_t(yNum / (d - 1));
    const double fy = double(yNum) / (d - 1) - b;
    const int32_t b1 = b < s - 1 ? b + 1 : b;
    const uint16_t* rowB = source + size_t(b) * size_t(s);
    const uint16_t* rowB1 = source + size_t(b1) * size_t(s);
    uint16_t* out = destination + size_t(i) * size_t(d);
    for (int32_t j = 0; j < d; ++j) {
      const int64_t xNum = int64_t(j) * (s - 1);
      const int32_t a = int32_t(xNum / (d - 1));
      const double fx = double(xNum) / (d - 1) - a;
      const int32_t a1 = a < s - 1 ? a + 1 : a;
      const double top = rowB[a] + fx * (int32_t(rowB[a1]) - int32_t(rowB[a]));
      const double bottom = rowB1[a] + fx * (int32_t(rowB1[a1]) - int32_t(rowB1[a]));
      out[j] = ClampHeight(int64_t(top + fy * (bottom - top)));
    }
  }
}

bool SmoothHeights(uint16_t* grid, int32_t n, int32_t lo, int32_t hi) {
  // Below 3 samples a side there is no interior, so nothing to do counts as success.
  if (grid == nullptr || n < 3) return grid != nullptr;
  std::vector<uint16_t> line;
  try {
    line.resize(size_t(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // One line (a row or a column, walked with the given stride) from its old values.
  auto pass = [&](uint16_t* first, size_t stride) {
    // Works from a copy of the line, so that each sample sees its neighbour's old value and not
    // the one just written.
    for (int32_t k = 0; k < n; ++k) line[size_t(k)] = first[size_t(k) * stride];
    for (int32_t k = 1; k <= n - 2; ++k) {
      const int32_t h = line[size_t(k)];
      // The band decides which samples change; neighbours outside it still count in the average.
      if (h < lo || h > hi) continue;
      const int32_t before = line[size_t(k - 1)];
      // The last interior sample uses its own height in place of the far border, while the first
      // does use the border before it. With 100, 200, 400 the usual result is 225; at the far end
      // it is 175.
      const int32_t v = k == n - 2 ? (before + 3 * h) >> 2 : (before + 2 * h + line[size_t(k + 1)]) >> 2;
      first[size_t(k) * stride] = uint16_t(v);
    }
  };
  // The border rows and columns are left as they are in both passes.
  for (int32_t r = 1; r <= n - 2; ++r) pass(grid + size_t(r) * size_t(n), 1);
  // Runs on the output of the row pass, so the band is tested again against the heights already
  // smoothed.
  for (int32_t c = 1; c <= n - 2; ++c) pass(grid + c, size_t(n));
  return true;
}

void BlendHeightGrids(const uint16_t* source, const uint16_t* other, uint16_t* destination, int32_t n,
                      int32_t weight, int32_t lo, int32_t hi) {
  if (source == nullptr || other == nullptr || destination == nullptr || n < 1) return;
  const size_t count = size_t(n) * size_t(n);
  for (size_t k = 0; k < count; ++k) {
    const int64_t h = source[k];
    if (h >= lo && h <= hi) {
      // Weight 256 gives the other grid, 0 the source and 128 the midpoint; the shift rounds a
      // negative step downwards. Both inputs are read before the store, which lets the destination
      // be the other grid.
      destination[k] = ClampHeight(h + (((int64_t(other[k]) - h) * weight) >> 8));
    } else {
      destination[k] = uint16_t(h);
    }
  }
}

// Kinds 1 to 3 need distinct grids, since rows already passed are read again. They write the top
// and bottom rows by repeating the edge row, but leave the first and last columns of the
// destination as they were. An unknown kind or refused side also answers kResultOK, with the
// destination unchanged.
int32_t ApplyGridKernel(const uint16_t* source, uint16_t* destination, int32_t n, int32_t kind) {
  if (source == nullptr || destination == nullptr || !IsEditorSide(n)) return kResultOK;
  const size_t count = size_t(n) * size_t(n);
  // The weights of the three kernels sum to 260/256, 262/256 and 2551/2048, so flat ground rises
  // slightly: 10000 becomes 10156, 10234 and 12456.
  static constexpr int32_t kSmooth[9] = {30, 30, 30, 30, 20, 30, 30, 30, 30};
  static constexpr int32_t kSharpen[9] = {-378, -378, -378, -378, 3286, -378, -378, -378, -378};
  static constexpr int32_t kRelief[9] = {2330, 258, -1147, 924, -4474, 925, 1147, 258, 2330};
  const int32_t* weights = nullptr;
  int32_t shift = 8;
  switch (kind) {
    case 1:
      weights = kSmooth;
      break;
    case 2:
      weights = kSharpen;
      break;
    case 3:
      weights = kRelief;
      shift = 11;
      break;
    case 5:
    case 6:
      std::fill(destination, destination + count, uint16_t(0));
      return kResultOK;
    case 7:
    case 8:
      for (size_t k = 0; k < count; ++k) destination[k] = uint16_t(65535 - source[k]);
      return kResultOK;
    // This kind and the next work on what the destination already holds and do not read the
    // source.
    case 9:
      NormalizeHeights(destination, n);
      return kResultOK;
    case 10:
      MapHeights(destination, n, nullptr, 3, 0, 65535);
      return kResultOK;
    default:
      return kResultOK;
  }
  for (int32_t y = 0; y < n; ++y) {
    const uint16_t* rows[3] = {source + size_t(std::max(y - 1, 0)) * size_t(n),
                               source + size_t(y) * size_t(n),
                               source + size_t(std::min(y + 1, n - 1)) * size_t(n)};
    uint16_t* out = destination + size_t(y) * size_t(n);
    for (int32_t x = 1; x <= n - 2; ++x) {
      int32_t sum = 0;
      for (int32_t i = 0; i < 3; ++i) {
        for (int32_t j = 0; j < 3; ++j) sum += weights[i * 3 + j] * rows[i][x - 1 + j];
      }
      out[x] = ClampHeight(sum >> shift);
    }
  }
  return kResultOK;
}

// The horizontal drag sets the strength and, for kinds 3 to 9, the drag also moves the centre
// (column b, row a). Kinds 0 to 2 stay centred on the grid. Source and destination must not
// overlap.
void ApplyGridEffect(const uint16_t* source, uint16_t* destination, int32_t n, int32_t kind, int32_t currentX,
                     int32_t currentY, int32_t startX, int32_t startY) {
  if (source == nullptr || destination == nullptr || !IsEditorSide(n)) return;
  // Shifting by l divides by half the side: 256 gives l = 7 and half = 128.
  const int32_t l = Log2(n) - 1;
  const int64_t half = n / 2;
  const int64_t dx = int64_t(currentX) - startX;
  int64_t b = dx + half;
  // The vertical drag is subtracted the other way round, so a falling y moves the centre to higher
  // rows.
  int64_t a = int64_t(startY) - currentY + half;
  int64_t radius = half;
  int64_t u = 0;
  if (kind >= 0 && kind <= 2) {
    a = b = half;
    u = kind == 0 ? 2 * dx : 4 * dx;
  } else if (kind == 3) {
    radius = half - dx;
  } else if (kind >= 5 && kind <= 9) {
    // The distance from the centre to the nearest edge; kinds 8 and 9 use it. A centre outside the
    // grid makes it negative, which ClampTo accepts.
    radius = std::min({b, n - b, a, n - a});
  }
  const size_t count = size_t(n) * size_t(n);
  std::memcpy(destination, source, count * sizeof(uint16_t));
  if (kind < 0 || kind > 9) return;
  const int64_t absDx = dx < 0 ? -dx : dx;
  // Without a horizontal drag the divisors are 1, which leaves the heights unchanged and avoids
  // dividing by 0.
  const int64_t step = absDx == 0 ? 1 : absDx;          // pixelate
  const int64_t quantum = absDx == 0 ? 1 : 16 * absDx;  // posterize
  const int64_t noise = kNoisePerDragPixel * absDx;
  for (int32_t r = 0; r < n; ++r) {
    const int64_t f = std::llabs(r - a);
    uint16_t* out = destination + size_t(r) * size_t(n);
    for (int32_t c = 0; c < n; ++c) {
      const int64_t g = std::llabs(c - b);
      const int64_t h = out[c];
      int64_t v = h;
      switch (kind) {
        case 0: {
          // The squared distance is scaled to reach radius at the edge. With side 256 and no drag,
          // a sample 64 from the centre has big = 32 and t = 96 and keeps 96/128 of its height.
          const int64_t big = ClampTo((g * g + f * f) * half / (radius * radius), radius);
          const int64_t t = ClampTo(((radius - big) * (radius + u)) >> l, radius);
          v = (h * t) >> l;
          break;
        }
        case 1: {
          // Grows with the square distance from the centre: a drag of 16 on side 256 gives u = 64,
          // which lifts the edge halfway to 65535. A drag to the left clamps to 0 and changes
          // nothing.
          const int64_t t = ClampTo((ClampTo(std::max(g, f), radius) * u) >> l, radius);
          v = h + (((65535 - h) * t) >> l);
          break;
        }
        case 2: {
          const int64_t t = ClampTo(((radius - ClampTo(std::max(g, f), radius)) * (radius - u)) >> l, radius);
          v = (h * t) >> l;
          break;
        }
        case 3:
        case 4: {
          const int64_t sq = g * g + f * f;
          // Finds the whole part of the distance by counting up from the longer leg, which is
          // never above it: legs 3 and 4 start at 4 and end at 5.
          int64_t d = std::max(g, f);
          while ((d + 1) * (d + 1) <= sq) ++d;
          if (d > 30000) d = 0;
          v = h + (((radius - ClampTo(d, radius)) * (65535 - h)) >> l);
          break;
        }
        case 5:
          // Takes the first sample of the block: with step 8, row 13 and column 21 read row 8 and
          // column 16.
          v = source[size_t((r / step) * step) * size_t(n) + size_t((c / step) * step)];
          break;
        case 6:
          // Spreads evenly over -noise..noise; a drag of 10 gives 640 either way.
          v = h + int64_t(QRand() * (1.0 / 32767.0) * 2.0 * double(noise) + 0.5) - noise;
          break;
        case 7:
          // Rounds down to a multiple: a drag of 64 gives 1024, so 5000 becomes 4096.
          v = (h / quantum) * quantum;
          break;
        case 8:
          // The smaller leg is 0 along the row and column through the centre, so the ground there
          // stays and rises away from them; kind 9 does the opposite.
          v = h + (((65535 - h) * ClampTo(std::min(g, f), radius)) >> l);
          break;
        case 9:
          v = h + (((radius - ClampTo(std::min(g, f), radius)) * (65535 - h)) >> l);
          break;
      }
      out[c] = ClampHeight(v);
    }
  }
}

bool StretchRegion(const uint16_t* source, uint16_t* destination, int32_t side, const TerrainRegion& region) {
  const int32_t width = region.right - region.left;
  if (source == nullptr || destination == nullptr || side < 1 || region.left < 0 || width < 1 ||
      region.right > side || region.top < 0 || region.top + width > side) {
    return false;
  }
  // Bilinear from the region's first to its last sample: the kept square's detail is spread
  // over the grid, never blurred further than its own samples need.
  const double scale = side > 1 ? double(width - 1) / double(side - 1) : 0.0;
  // The region's rows count from the bottom: its highest row is the picture's top.
  const int32_t topRow = region.top + width - 1;
  // Runs from the top of the picture down: with side 256, top 64 and width 128, step 0 reads row
  // 191 into row 255 and the last step reads row 64 into row 0. The region's bottom is not used;
  // its width also gives its height.
  for (int32_t i = 0; i < side; ++i) {
    const double y = topRow - i * scale;
    // Rounding may carry y just past the region, so the index is held inside the grid.
    const int32_t r0 = std::clamp(int32_t(std::floor(y)), 0, side - 1);
    const int32_t r1 = std::min(r0 + 1, side - 1);
    const double fy = y - r0;
    const uint16_t* low = source + size_t(r0) * size_t(side);
    const uint16_t* high = source + size_t(r1) * size_t(side);
    uint16_t* out = destination + size_t(side - 1 - i) * size_t(side);
    for (int32_t j = 0; j < side; ++j) {
      const double x = region.left + j * scale;
      const int32_t c0 = std::clamp(int32_t(x), 0, side - 1);
      const int32_t c1 = std::min(c0 + 1, side - 1);
      const double fx = x - c0;
      const double bottom = low[c0] + fx * (int32_t(low[c1]) - int32_t(low[c0]));
      const double top = high[c0] + fx * (int32_t(high[c1]) - int32_t(high[c0]));
      out[j] = ClampHeight(int64_t(bottom + fy * (top - bottom) + 0.5));
    }
  }
  return true;
}

bool ShrinkToRegion(const uint16_t* source, uint16_t* destination, int32_t side,
                    const TerrainRegion& region) {
  const int32_t width = region.right - region.left;
  if (source == nullptr || destination == nullptr || side < 1 || region.left < 0 || width < 1 ||
      region.right > side || region.top < 0 || region.bottom > side) {
    return false;
  }
  std::fill(destination, destination + size_t(side) * size_t(side), uint16_t(0));
  // A 16.16 fixed-point step in source samples per region sample, used in both directions: side
  // 256 into width 64 gives 4.0.
  const int64_t step = int64_t(side) * 65536 / width;
  for (int32_t k = 0; k < region.bottom - region.top; ++k) {
    // The first row would be side itself and is held at side - 1; the following ones in that
    // example are 252, 248 and so on.
    const int64_t row = std::min<int64_t>(side - ((k * step) >> 16), side - 1);
    if (row < 0) break;  // a region taller than wide has run past the source's first row
    const uint16_t* in = source + size_t(row) * size_t(side);
    uint16_t* out = destination + size_t(region.bottom - 1 - k) * size_t(side);
    for (int32_t column = region.left; column < region.right; ++column) {
      // No interpolation: the sample below the position is taken, and since the offset is less
      // than width the index stays below side.
      out[column] = in[((column - region.left) * step) >> 16];
    }
  }
  return true;
}

int32_t ResampleGrid(uint16_t* samples, size_t capacity, int32_t& side, int32_t target) {
  if (target == side) return kResultOK;
  // Rounds down: 100 gives 96, while 10 gives the minimum of 16.
  return ResampleGridTo(samples, capacity, side, std::max(target >> 4, 1) << 4);
}

int32_t ResampleGridTo(uint16_t* samples, size_t capacity, int32_t& side, int32_t target) {
  if (target == side) return kResultOK;
  if (samples == nullptr || side < 1 || target < 1) return kResultOutOfMemory;
  const size_t count = size_t(target) * size_t(target);
  // Refused before anything is allocated or written, so the old grid and side stay valid.
  if (count > capacity) return kResultOutOfMemory;
  std::vector<uint16_t> resampled;
  try {
    resampled.resize(count);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  // Goes through the temporary grid because the old samples are still being read while new ones
  // are produced.
  ResampleHeights(samples, resampled.data(), side, target);
  std::memcpy(samples, resampled.data(), count * sizeof(uint16_t));
  side = target;
  return kResultOK;
}

int32_t GrowGridLevel(uint16_t* samples, size_t capacity, int32_t& side, int32_t level, int32_t finalSide) {
  // With a final side of 100, levels 16, 32 and 64 are taken as they are and level 128 gives 100.
  return level >= finalSide ? ResampleGridTo(samples, capacity, side, finalSide)
                            : ResampleGrid(samples, capacity, side, level);
}
