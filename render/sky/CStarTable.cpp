/*
 * Draws a repeatable set of stars and comets from a seed and files each one under every sky cell
 * its circle may touch. Build makes the entries first and then has FileEntries work out each one's
 * cell range and pack the lists into one array. Filing and lookup share the same polar mapping and
 * wrapping, so a change to one must be matched in the other.
 */
#include "render/sky/CStarTable.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "math/CMath.h"
#include "math/Random.h"
#include "quorl/QuorlResults.h"
#include "render/sky/SkyAngles.h"

namespace {

constexpr double kHaloWidening = 0.02617993877991;     // 1.5 degrees
constexpr double kCometOuterAngle = 0.12217304763958;  // 7 degrees

double StarDraw() { return double(QRand()) / double(QRAND_MAX); }

// Corrects by one turn only, so the index must lie from -count up to 2 * count - 1.
int32_t Wrap(int32_t i, int32_t count) {
  if (i >= count) return i - count;
  if (i < 0) return i + count;
  return i;
}

}  // namespace

// Gives p from 0 (straight down) to 1 (straight up) and a as a fraction of a turn about the y
// axis. At the poles a has no meaning and stays 0.
void CStarTable::PolarOf(const C3dVector& d, double& p, double& a) {
  p = a = 0.0;
  if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z)) return;  // no cell to speak of
  // Rounding can push a unit vector's component just past 1, where acos would return NaN.
  const double polar = std::acos(std::clamp(-d.y, -1.0, 1.0));
  p = polar / CMath::pi_;
  if (p == 0.0 || p == 1.0) return;
  const double s = std::sin(polar);
  const double f = std::acos(std::clamp(d.x / s, -1.0, 1.0)) / (2.0 * CMath::pi_);
  a = d.z > 0.0 ? f : 1.0 - f;
}

int32_t CStarTable::CellOf(const C3dVector& d) {
  double p, a;
  PolarOf(d, p, a);
  // A fraction of exactly 1 gives index 90, which wraps to 0. For (1, 0, 0), a is 1 and p is 0.5,
  // so column 0 and row 22 give cell 1980.
  const int32_t column = Wrap(int32_t(a * kColumns), kColumns);
  const int32_t row = Wrap(int32_t(p * kRows), kRows);
  return column + kColumns * row;
}

void CStarTable::GetBinRange(const C3dVector& d, double cosine, int32_t& firstColumn, int32_t& lastColumn,
                             int32_t& firstRow, int32_t& lastRow) {
  double p, a;
  PolarOf(d, p, a);
  if (cosine == 0.0) {
    firstColumn = lastColumn = int32_t(a * kColumns);
    firstRow = lastRow = int32_t(p * kRows);
    return;
  }
  const double rho = std::acos(std::clamp(cosine, -1.0, 1.0));
  firstRow = int32_t(std::max(p - rho / CMath::pi_, 0.0) * kRows);
  lastRow = int32_t(std::min(p + rho / CMath::pi_, 1.0) * kRows);
  // The circle's half width in turns grows towards the poles, where the columns crowd together,
  // and is capped at a quarter turn. For a 7 degree circle around (0, 0, 1) it is about 0.022,
  // giving columns 20 to 24 and rows 20 to 24.
  const double across = std::cos(std::asin(std::clamp(d.y, -1.0, 1.0))) - rho;
  const double hw =
      across <= 1e-7 ? 0.25 : std::min(0.25, std::atan(std::tan(rho) / across) / (2.0 * CMath::pi_));
  double a1 = a + hw;
  if (a1 > 1.0) a1 -= 1.0;
  double a0 = a - hw;
  if (a0 < 0.0) a0 += 1.0;
  lastColumn = int32_t(a1 * kColumns);
  firstColumn = int32_t(a0 * kColumns);
  // A range across the seam is made ascending so that a plain loop can walk it: 88 to 2 becomes -2
  // to 2, and Wrap restores 88 and 89.
  if (firstColumn > lastColumn) firstColumn -= kColumns;
}

int32_t CStarTable::Build(uint32_t seed, int32_t stars, int32_t comets) {
  entries_.clear();
  cellStart_.clear();
  indices_.clear();
  cosineScale_ = 1.0;
  const int32_t n = std::max(std::max(stars, comets), 0);
  try {
    // Rounds the capacity up to a multiple of 32: 2000 entries reserve 2016.
    entries_.reserve((uint32_t(n) + kEntryGrowth - 1) / kEntryGrowth * kEntryGrowth);
    QSrand(seed);
    int32_t cometsLeft = comets;
    while (int32_t(entries_.size()) < n) {
      CStarEntry e;
      e.kind = kStar;
      // Each pass takes eight draws, even for a comet or a dropped entry. Adding or removing one
      // changes every later entry for the same seed.
      C3dVector d(1.0 - 2.0 * StarDraw(), 1.0 - 2.0 * StarDraw(), 1.0 - 2.0 * StarDraw());
      e.direction = d * (1.0 / std::sqrt(Dot(d, d)));
      e.color.r = float(1.0 - 0.1 * StarDraw());
      e.color.g = float(1.0 - 0.1 * StarDraw());
      e.color.b = float(1.0 - 0.1 * StarDraw());
      e.brightness = 1.2 - 0.7 * StarDraw();
      const double x = 0.9999995 - 0.000001 * StarDraw();
      e.innerCosine = x;
      e.outerCosine = std::cos(std::acos(x) + kHaloWidening);
      if (cometsLeft > 0) {
        --cometsLeft;  // a comet that is dropped below still counts
        e.kind = kComet;
        e.color.r *= 0.8f;
        e.color.g *= 0.9f;
        e.brightness *= 0.32;
        e.outerCosine = std::cos(kCometOuterAngle);
        e.innerCosine = std::cos(kSkyDegree);
      }
      // Keeps an entry only if neither pole lies inside its circle. A dropped one is replaced by
      // another pass, so the table still reaches n entries.
      if (std::fabs(e.direction.y) < e.outerCosine) entries_.push_back(e);
    }
    FileEntries();
  } catch (const std::bad_alloc&) {
    entries_.clear();
    cellStart_.clear();
    indices_.clear();
    return kResultOutOfMemory;
  }
  return kResultOK;
}

void CStarTable::FileEntries() {
  constexpr int32_t kCells = kColumns * kRows;
  // Two walks over the same ranges: one counts each cell's entries, one fills them in order.
  std::vector<uint32_t> counts(kCells, 0);
  // Both walks must go through this one function: if they visited different cells, the second
  // would write outside the room counted by the first.
  auto visit = [this](const CStarEntry& e, auto&& take) {
    int32_t c0, c1, r0, r1;
    GetBinRange(e.direction, e.outerCosine * cosineScale_, c0, c1, r0, r1);
    for (int32_t row = r0; row <= r1; ++row)
      for (int32_t column = c0; column <= c1; ++column)
        take(Wrap(column, kColumns) + kColumns * Wrap(row, kRows));
  };
  for (const CStarEntry& e : entries_) visit(e, [&](int32_t cell) { ++counts[size_t(cell)]; });
  cellStart_.assign(kCells + 1, 0);
  // Running sums turn counts into starts: 2, 0, 3 become 0, 2, 2, 5. The extra last start gives
  // CellEnd a value for the last cell.
  for (int32_t c = 0; c < kCells; ++c) cellStart_[size_t(c) + 1] = cellStart_[size_t(c)] + counts[size_t(c)];
  indices_.assign(cellStart_[kCells], 0);
  std::vector<uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
  for (uint32_t i = 0; i < entries_.size(); ++i)
    visit(entries_[i], [&](int32_t cell) { indices_[fill[size_t(cell)]++] = int32_t(i); });
}
