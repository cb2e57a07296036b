/*
 * Wears random stream beds into a terrain grid and grows whole eroded terrains level by level. For
 * each path ErodeTerrain picks a start and traces it downhill into an ErosionPath, whose recorded
 * heights are lowered and smoothed before being carved into the grid. Later paths therefore run
 * over the grooves of earlier ones. The material cut away can be laid down again where the path
 * ends. ErodedFractalTerrain repeats this on ever larger grids, with smoothing and height mapping
 * in between. Both keep a copy of the samples from entry and put it back when cancelled.
 */
#include "terrain/TerrainErosion.h"

#include <algorithm>

#include "math/CMath.h"
#include "math/Random.h"
#include "quorl/CProgress.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlTypes.h"
#include "terrain/CGridBackup.h"
#include "terrain/TerrainGridOps.h"

namespace {

// Even directions are straight and odd ones diagonal; adding 1 or 7 modulo 8 turns by one eighth
// either way.
constexpr int32_t kStepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int32_t kStepY[8] = {0, 1, 1, 1, 0, -1, -1, -1};
// Compared with draws of 0..32767: about one in five here, and about one in ten for a turn.
constexpr int32_t kDiagonalChance = 6540;
constexpr int32_t kTurnChance = 3270;
constexpr int32_t kPathsPerProgressStep = 64;

int32_t Clamp(int32_t v, int32_t highest) { return std::clamp(v, 0, highest); }

// Two passes of a forward (2 1 1) / 4 filter over the path's heights.
void SmoothPathHeights(ErosionPath& path) {
  int32_t copy[ErosionPath::kMaxLast + 1];
  const int32_t n = path.last;
  for (int32_t pass = 0; pass < 2; ++pass) {
    for (int32_t i = 0; i <= n; ++i) copy[i] = path.points[i].height;
    for (int32_t i = 0; i <= n; ++i) {
      // Past the end the last height is repeated, so the final point keeps its height. Heights
      // 100, 80, 60 give (200 + 80 + 60) / 4 = 85 for the first.
      path.points[i].height = (2 * copy[i] + copy[std::min(i + 1, n)] + copy[std::min(i + 2, n)]) >> 2;
    }
  }
}

}  // namespace

// Moves the point in place. Adding n before the second remainder is needed because C++ keeps the
// sign: a step left from x = 0 on a side of 64 gives -1, then 63.
void StepToNeighbour(const uint16_t* grid, int32_t n, ErosionPoint& point, int32_t direction) {
  // A true wrap: for the editor's power-of-two sides the same as an unsigned remainder, and it
  // keeps odd sides on the opposite border as well.
  point.x = ((point.x + kStepX[direction & 7]) % n + n) % n;
  point.y = ((point.y + kStepY[direction & 7]) % n + n) % n;
  point.height = grid[size_t(point.y) * size_t(n) + size_t(point.x)];
}

// Records points until the next step would climb, leave the band, run level for too long or
// overfill the array. The start is recorded without these tests, so a path has at least one point.
void TraceErosionPath(const uint16_t* grid, int32_t n, uint32_t start, ErosionPath& path, int32_t lo,
                      int32_t hi) {
  ErosionPoint& first = path.points[0];
  // The halves are read as signed numbers, so a negative start coordinate is moved to 0.
  first.x = Clamp(int16_t(start & 0xFFFF), n - 1);
  first.y = Clamp(int16_t(start >> 16), n - 1);
  first.height = grid[size_t(first.y) * size_t(n) + size_t(first.x)];
  path.last = 0;
  int32_t previous = 2;
  int32_t flat = 0;
  ErosionPoint candidates[8];
  for (;;) {
    const ErosionPoint& last = path.points[path.last];
    for (int32_t k = 0; k < 8; ++k) {
      candidates[k] = last;
      StepToNeighbour(grid, n, candidates[k], k);
    }
    // Starting from the previous direction and replacing it only by a strictly lower neighbour
    // makes the path hold its course on level ground.
    int32_t best = previous;
    for (int32_t k = 0; k < 8; ++k) {
      // Straight neighbours are always compared, diagonal ones only by chance; the random number
      // is drawn for the diagonals alone.
      const bool considered = (k & 1) == 0 || QRand() < kDiagonalChance;
      if (considered && candidates[k].height < candidates[best].height) best = k;
    }
    int32_t direction = best;
    if (QRand() < kTurnChance) {
      // A turn ignores the heights, so it may point uphill and end the path in the test below.
      direction = (best + 1) & 7;
    } else if (QRand() < kTurnChance) {
      direction = (best + 7) & 7;
    }
    const ErosionPoint& chosen = candidates[direction];
    // Level steps count up and others down. From the start the sixth level step in a row ends the
    // path, while ten descents first allow fifteen.
    flat += chosen.height == last.height ? 1 : -1;
    if (path.last >= ErosionPath::kMaxLast || chosen.x >= n || chosen.y >= n || chosen.height > last.height ||
        flat > 5 || chosen.height > hi || chosen.height <= lo) {
      return;
    }
    path.points[++path.last] = chosen;
    previous = direction;
  }
}

void DeepenErosionPath(ErosionPath& path, int32_t depthStep) {
  const int32_t n = path.last;
  const int32_t floor = path.points[n].height;
  const int32_t half = n / 2;
  // The depth grows by depthStep / 64 units of 32 heights per point. With a step of 200 the first
  // three points are lowered by 32, 128 and 224.
  int32_t c = 64;
  for (int32_t i = 0; i < half; ++i) {
    int32_t& h = path.points[i].height;
    h = std::max(h - 32 * std::min(c >> 6, 256), floor);
    c += depthStep;
  }
  // Counts back down so that the bed rises to meet its end. The last point is left out because its
  // height is the floor for all the others.
  for (int32_t i = half; i < n; ++i) {
    int32_t& h = path.points[i].height;
    h = std::max(h - 32 * (c >> 6), floor);
    c -= depthStep;
  }
}

// Writes the bed itself first and then widens it. Each change is measured against the sample's
// present value, so a sample visited twice still adds up correctly in the answer.
int64_t CarveErosionPath(uint16_t* grid, int32_t highestX, int32_t highestY, const ErosionPath& path) {
  const size_t stride = size_t(highestX) + 1;
  auto at = [&](int32_t x, int32_t y) -> uint16_t& { return grid[size_t(y) * stride + size_t(x)]; };
  int64_t taken = 0;
  for (int32_t i = 0; i <= path.last; ++i) {
    const ErosionPoint& p = path.points[i];
    uint16_t& s = at(Clamp(p.x, highestX), Clamp(p.y, highestY));
    const uint16_t carved = ClampHeight(p.height);
    taken += int64_t(s) - carved;
    s = carved;
  }
  if (path.last <= 20) return taken;
  for (int32_t i = 10; i <= path.last; ++i) {
    const ErosionPoint& p = path.points[i];
    // The pull widens the groove downstream: 0 at point 10, 0.5 at point 37 and the full 0.75 from
    // point 51 on.
    const double f = std::min((i - 10) / 54.0, 0.75);
    auto pull = [&](int32_t x, int32_t y) {
      uint16_t& s = at(x, y);
      const uint16_t pulled = ClampHeight(int64_t(s + f * (p.height - s)));
      taken += int64_t(s) - pulled;
      s = pulled;
    };
    const int32_t y = Clamp(p.y, highestY);
    // Away from the borders a point at x = 10 pulls columns 11 and 9 of its own row, then column
    // 10 of the rows after and before it.
    const int32_t x1 = Clamp(p.x + 1, highestX);
    pull(x1, y);
    const int32_t x2 = Clamp(x1 - 2, highestX);
    pull(x2, y);
    const int32_t x3 = Clamp(x2 + 1, highestX);
    const int32_t y1 = Clamp(y + 1, highestY);
    pull(x3, y1);
    const int32_t y2 = Clamp(y1 - 2, highestY);
    pull(x3, y2);
  }
  return taken;
}

void DepositSediment(uint16_t* grid, int32_t n, int32_t x, int32_t y, int64_t amount, int32_t lo,
                     int32_t hi) {
  if (amount <= 0) return;
  constexpr int32_t kReach = 2;
  uint16_t* cells[(2 * kReach + 1) * (2 * kReach + 1)];
  int32_t count = 0;
  int32_t ceiling = 0;
  for (int32_t r = std::max(y - kReach, 0); r <= std::min(y + kReach, n - 1); ++r) {
    for (int32_t c = std::max(x - kReach, 0); c <= std::min(x + kReach, n - 1); ++c) {
      uint16_t& s = grid[size_t(r) * size_t(n) + size_t(c)];
      // The highest sample counts even when it lies outside the band; hi limits the result after
      // the loop.
      ceiling = std::max<int32_t>(ceiling, s);
      if (s > lo && s <= hi) cells[count++] = &s;
    }
  }
  if (count == 0) return;
  ceiling = std::min(ceiling, hi);
  std::sort(cells, cells + count, [](const uint16_t* a, const uint16_t* b) { return *a < *b; });
  // Raise the k lowest cells together to the next one's height while the material lasts.
  int32_t level = *cells[0];
  // The k lowest cells share one level. Cells 10, 10 and 40 with an amount of 30 first join the
  // two tens at no cost, then rise by 30 / 2 to 25. The division drops any remainder.
  int32_t k = 1;
  while (level < ceiling) {
    const int32_t next = k < count ? std::min<int32_t>(*cells[k], ceiling) : ceiling;
    const int64_t need = int64_t(next - level) * k;
    if (need >= amount) {
      level += int32_t(amount / k);
      break;
    }
    amount -= need;
    level = next;
    if (k < count) ++k;
  }
  for (int32_t i = 0; i < count; ++i)
    if (*cells[i] < level) *cells[i] = uint16_t(level);
}

int32_t ErodeTerrain(uint16_t* grid, int32_t n, const ErosionNearPoint* near, int32_t pathCount,
                     int32_t depthStep, int32_t lo, int32_t hi, ErosionSediment sediment) {
  CRndSeed& seed = CMath::gs();
  // This runs ahead of the argument check, so even a call that carves nothing resets the shared
  // seed.
  seed.value = QuorlClock::Milliseconds();
  seed.counter = 1;
  seed.accumulator = 1;
  if (grid == nullptr || n < 5 || pathCount < 1) return kResultOK;
  CGridBackup before;
  if (!before.Take(grid, size_t(n) * size_t(n))) return kResultOutOfMemory;
  CProgress progress((pathCount + kPathsPerProgressStep - 1) / kPathsPerProgressStep);
  ErosionPath path;
  for (int32_t k = 0; k < pathCount; ++k) {
    const int32_t v1 = QRand();
    const int32_t v2 = QRand();
    int32_t x;
    int32_t y;
    if (near != nullptr) {
      // A near x of 100 gives starts from 96 to 103. The y is flipped first: near y 56 on a side
      // of 256 gives rows 196 to 203.
      x = Clamp(v1 % 8 + near->x - 4, n - 1);
      y = Clamp(v2 % 8 - near->y + n - 4, n - 1);
    } else {
      // Gives 2 to n - 3; the check for n < 5 above keeps the divisor at 1 or more.
      x = v1 % (n - 4) + 2;
      y = v2 % (n - 4) + 2;
    }
    TraceErosionPath(grid, n, (uint32_t(uint16_t(y)) << 16) | uint16_t(x), path, lo, hi);
    // Paths of fewer than ten points leave the grid untouched.
    if (path.last > 8) {
      // Deepening comes first so that smoothing can round off the steps it makes, and carving
      // comes last because it copies the finished heights.
      DeepenErosionPath(path, depthStep);
      SmoothPathHeights(path);
      const int64_t taken = CarveErosionPath(grid, n - 1, n - 1, path);
      if (sediment == ErosionSediment::kLaidDown) {
        const ErosionPoint& end = path.points[path.last];
        DepositSediment(grid, n, end.x, end.y, taken, lo, hi);
      }
    }
    if ((k + 1) % kPathsPerProgressStep == 0) progress.Advance();
    if (CProgress::CancelRequested()) {
      before.Restore(grid);
      return kResultCancelled;
    }
  }
  return kResultOK;
}

int32_t ErodedFractalTerrain(uint16_t* samples, int32_t& side, int32_t lo, int32_t hi) {
  if (samples == nullptr || side < 2) return kResultNotHandled;
  const int32_t target = side;
  const size_t capacity = size_t(target) * size_t(target);
  int32_t paths = 200;
  int32_t depth = 200;
  // Starting at a quarter gives three levels, 64, 128 and 256 for a side of 256, which are the
  // three progress steps below. Small sides start at 16.
  int32_t s = std::max(target / 4, 16);
  CGridBackup before;
  if (!before.Take(samples, capacity)) return kResultOutOfMemory;
  // Samples and side have to go back together, since the levels before the last use a smaller
  // side.
  auto cancelled = [&] {
    before.Restore(samples);
    side = target;
    return kResultCancelled;
  };
  int32_t result = GrowGridLevel(samples, capacity, side, s, target);
  if (result != kResultOK) return result;
  int32_t n = side;
  for (int32_t k = 0; k < n; ++k) {
    samples[k] = samples[size_t(n - 1) * size_t(n) + size_t(k)] = 0;
    samples[size_t(k) * size_t(n)] = samples[size_t(k) * size_t(n) + size_t(n - 1)] = 0;
  }
  SmoothHeights(samples, n, lo, hi);
  SmoothHeights(samples, n, lo, hi);
  CProgress progress(3);
  for (;;) {
    NormalizeHeights(samples, n);
    SmoothHeights(samples, n, lo, hi);
    result = ErodeTerrain(samples, n, nullptr, paths, depth, lo, hi);
    // ErodeTerrain has put back only the grid of its own level; the copy taken at entry brings
    // back the original terrain.
    if (result == kResultCancelled) return cancelled();
    if (result != kResultOK) return result;
    // The same mapping follows both erosions, so the second works on mapped heights and each level
    // ends after two mappings.
    MapHeights(samples, n, nullptr, 0, lo, hi);
    SmoothHeights(samples, n, lo, hi);
    result = ErodeTerrain(samples, n, nullptr, paths, depth, lo, hi);
    if (result == kResultCancelled) return cancelled();
    if (result != kResultOK) return result;
    MapHeights(samples, n, nullptr, 0, lo, hi);
    // Larger levels get more but shallower paths: 200 paths at depth 200, then 400 at 133, then
    // 800 at 88.
    depth = int32_t(depth * 2.0 / 3.0);
    paths *= 2;
    s *= 2;
    progress.Advance();
    if (CProgress::CancelRequested()) return cancelled();
    if (n >= target) break;
    result = GrowGridLevel(samples, capacity, side, s, target);
    if (result != kResultOK) return result;
    n = side;
  }
  SmoothHeights(samples, n, lo, hi);
  return kResultOK;
}
