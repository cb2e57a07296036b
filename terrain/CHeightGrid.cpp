/*
 * Finds where rays meet a terrain of N x N samples, and whether a point lies under it. Build makes
 * a pyramid of lowest and highest heights from the samples, so it must run again when they change.
 * Trace moves the ray into sample space, cuts it to the height slab and lets WalkTop pick the
 * starting level. WalkRange then steps through the cells front to back, going down a level where
 * the heights can meet, until HitCell tests the triangles. The CHeightGridWalk carries the ray and
 * its results through these calls. Point tests read the samples and need no pyramid.
 */
#include "terrain/CHeightGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "quorl/QuorlTypes.h"
#include "scene/CHitArray.h"
#include "scene/CHitRecord.h"

namespace {

// Stands for a border the ray never crosses, so it loses the comparison with a finite distance.
constexpr double kNever = std::numeric_limits<double>::infinity();

// The vector must not be zero; the callers here pass a y part that is not zero.
inline C3dVector Unit(double x, double y, double z) {
  const double s = 1.0 / std::sqrt(x * x + y * y + z * z);
  return C3dVector(x * s, y * s, z * s);
}

// A cell index from a coordinate, kept inside [lo, hi] (also for points a hair outside); lo is
// never negative, so truncation is the floor.
inline int32_t CellOf(double v, double inverseSize, int32_t lo, int32_t hi) {
  // Clamped without branches (whether a ray enters at the edge of a range is hard to foresee);
  // NaN takes lo.
  const double c = std::min(double(hi), std::max(double(lo), v * inverseSize));
  return int32_t(c);
}

}  // namespace

CHeightGrid::~CHeightGrid() { Clear(); }

// Trace still works without levels: it then walks the map by unit cells.
void CHeightGrid::Clear() {
  levels_.clear();
  levelCount_ = 0;
}

int32_t CHeightGrid::Build(int32_t n) {
  Clear();
  // The slab is reset to the full sample range with a small margin, so clip heights have to be set
  // after Build.
  slabMin_ = -0.01;
  slabMax_ = 65535.01;
  n_ = n;
  if (n < 2 || !samples_) return kResultOK;
  // n samples make n - 1 unit cells, rounded up to whole cells: with a cell size of 8, n = 18
  // gives (17 + 7) / 8 = 3, the last covering one unit cell. A map that fits a single cell gets no
  // levels.
  int32_t cells = (n - 1 + kFinestCellSize - 1) / kFinestCellSize;
  if (cells < 2) return kResultOK;
  int32_t size = kFinestCellSize;
  for (uint32_t k = 0;; ++k) {
    CHeightGridLevel level;
    level.index = int32_t(k);
    level.cellSize = size;
    level.inverseCellSize = 1.0 / size;
    level.cells = cells;
    const uint32_t entries = uint32_t(cells) * uint32_t(cells);
    level.table.reset(new (std::nothrow)
                          CDynArray<CHeightGridRange>(CDynParms(entries, 1), CMemPool::Data()));
    if (!level.table || !level.table->IsValid() || !level.table->Append(nullptr, entries))
      return kResultOutOfMemory;
    levels_.push_back(std::move(level));
    const int32_t built = BuildLevel(k);
    if (built != kResultOK) return built;
    // Counted only once filled, so if memory runs out later, a walk can use the levels finished so
    // far.
    ++levelCount_;
    if (cells == 1) break;
    cells = (cells + kLevelRatio - 1) / kLevelRatio;
    size *= kLevelRatio;
  }
  return kResultOK;
}

int32_t CHeightGrid::BuildLevel(uint32_t k) {
  CHeightGridLevel& level = levels_[k];
  CHeightGridRange* out = level.table->Items();
  const int32_t m = level.cells;
  if (k > 0) {
    const CHeightGridLevel& finer = levels_[k - 1];
    const CHeightGridRange* in = finer.table->Items();
    for (int32_t j = 0; j < m; ++j) {
      for (int32_t i = 0; i < m; ++i) {
        // The inverted range gives way to the first values merged into it. The bounds below stop
        // at the finer level's edge, because the last cell of a row or column may have fewer
        // children.
        CHeightGridRange r{65535, 0};
        const int32_t x1 = std::min((i + 1) * kLevelRatio, finer.cells);
        const int32_t z1 = std::min((j + 1) * kLevelRatio, finer.cells);
        for (int32_t z = j * kLevelRatio; z < z1; ++z) {
          for (int32_t x = i * kLevelRatio; x < x1; ++x) {
            const CHeightGridRange& f = in[x + z * finer.cells];
            r.min = std::min(r.min, f.min);
            r.max = std::max(r.max, f.max);
          }
        }
        out[i + j * m] = r;
      }
    }
    return kResultOK;
  }
  // The finest level straight from the samples: cell i covers samples i*s ... i*s + s (the
  // corners of its unit cells), so a row on a cell border counts for both cells beside it.
  const int32_t n = n_;
  const int32_t s = level.cellSize;
  for (int32_t i = 0; i < m * m; ++i) out[i] = CHeightGridRange{65535, 0};
  for (int32_t z = 0; z < n; ++z) {
    const uint16_t* row = samples_ + size_t(z) * size_t(n);
    const int32_t j = z / s;
    // A border row belongs to two cell rows. With s = 8 and n = 17, m is 2: row 8 counts for cell
    // rows 1 and 0, while row 16 gives j = 2, which does not exist, and counts for cell row 1
    // alone.
    const bool shared = (z % s) == 0 && j > 0;
    for (int32_t i = 0; i < m; ++i) {
      const int32_t x0 = i * s;
      const int32_t x1 = std::min(x0 + s, n - 1);
      uint16_t lo = row[x0], hi = row[x0];
      for (int32_t x = x0 + 1; x <= x1; ++x) {
        lo = std::min(lo, row[x]);
        hi = std::max(hi, row[x]);
      }
      if (j < m) {
        CHeightGridRange& r = out[i + j * m];
        r.min = std::min(r.min, lo);
        r.max = std::max(r.max, hi);
      }
      if (shared) {
        CHeightGridRange& r = out[i + (j - 1) * m];
        r.min = std::min(r.min, lo);
        r.max = std::max(r.max, hi);
      }
    }
  }
  return kResultOK;
}

int32_t CHeightGrid::SampleAtClamped(int32_t x, int32_t z) const {
  x = std::clamp(x, 0, n_ - 1);
  z = std::clamp(z, 0, n_ - 1);
  return samples_[x + size_t(z) * size_t(n_)];
}

// The origin is only shifted and the direction kept, so distances mean the same in object space
// and sample space. A walk for every crossing answers false whatever it finds; its results are in
// the list.
bool CHeightGrid::Trace(const C3dVector& origin, const C3dVector& direction, double near, double far,
                        CHeightGridWalk& w, bool hierarchical) const {
  if (n_ < 2 || !samples_) return false;
  const double h = double(n_ / 2);
  const double offset = HeightOffset();
  w.o = C3dVector(origin.x + h, origin.y + offset, origin.z + h);
  w.d = direction;
  // The slab cuts the interval to where the ray's height lies between its bottom and top.
  const double top = slabMax_, bottom = SlabBottom();
  if (w.d.y != 0.0) {
    // From height 100, falling 2 per unit of distance, a slab from 0 to 80 is entered at (80 -
    // 100) / -2 = 10 and left at (0 - 100) / -2 = 50.
    const double tTop = (top - w.o.y) / w.d.y;
    const double tBottom = (bottom - w.o.y) / w.d.y;
    const double enter = w.d.y > 0.0 ? tBottom : tTop;
    const double leave = w.d.y > 0.0 ? tTop : tBottom;
    if (enter > far || leave < near) return false;
    near = std::max(near, enter);
    far = std::min(far, leave);
  } else if (w.o.y > top || w.o.y < bottom) {
    return false;  // a level ray outside the slab never enters it
  }
  // The negated test also refuses NaN. The walk needs a finite end, so a level ray, which the slab
  // does not shorten, must come with a finite far.
  if (!(near <= far) || !std::isfinite(near) || !std::isfinite(far)) return false;
  w.near = near;
  w.far = far;
  w.best = far;
  w.stepX = w.d.x > 0.0 ? 1 : w.d.x < 0.0 ? -1 : 0;
  w.stepZ = w.d.z > 0.0 ? 1 : w.d.z < 0.0 ? -1 : 0;
  w.inverseDx = w.d.x != 0.0 ? 1.0 / w.d.x : 0.0;
  w.inverseDz = w.d.z != 0.0 ? 1.0 / w.d.z : 0.0;

  const bool levels = hierarchical && levelCount_ > 0;
  const bool hit = symmetric_ ? WalkTop<true>(w, levels) : WalkTop<false>(w, levels);

  if (w.everyCrossing) {
    if (w.list) {
      // Each entry is shifted, so the list must hold nothing but this walk's crossings by now.
      for (uint32_t i = 0; i < w.list->Count(); ++i) {
        C3dVector& p = (*w.list)[i].localPoint;
        p = C3dVector(p.x - h, p.y - offset, p.z - h);
      }
    }
    return false;
  }
  if (hit) w.point = C3dVector(w.point.x - h, w.point.y - offset, w.point.z - h);
  return hit;
}

// Chooses where the walk starts: unit cells without levels, the coarsest level if it has several
// cells, else the level below it once the ray meets the single top cell's height range. Build
// never makes a one-cell level first, so that lower level exists.
template <bool kSym>
bool CHeightGrid::WalkTop(CHeightGridWalk& w, bool levels) const {
  const double near = w.near, far = w.far;
  if (!levels) return WalkRange<kSym, true>(w, -1, near, far, 0, n_ - 2, 0, n_ - 2, -kNever, kNever);
  const int32_t top = int32_t(levelCount_) - 1;
  const CHeightGridLevel& lv = levels_[uint32_t(top)];
  if (lv.cells > 1 || top == 0)
    return WalkRange<kSym, false>(w, top, near, far, 0, lv.cells - 1, 0, lv.cells - 1, -kNever, kNever);
  // One cell covers the map: the one step that its walk would take, without the walk.
  const C3dVector& o = w.o;
  const C3dVector& d = w.d;
  const double s = double(lv.cellSize);
  const double tx = w.stepX != 0 ? ((w.stepX > 0 ? s : 0.0) - o.x) * w.inverseDx : kNever;
  const double tz = w.stepZ != 0 ? ((w.stepZ > 0 ? s : 0.0) - o.z) * w.inverseDz : kNever;
  const double tNext = tx < tz ? tx : tz;
  const double tEnd = tNext < far ? tNext : far;
  const double yEnter = o.y + near * d.y, yEnd = o.y + tEnd * d.y;
  const double yLow = yEnter < yEnd ? yEnter : yEnd;
  const double yHigh = yEnter < yEnd ? yEnd : yEnter;
  const CHeightGridRange& r = (*lv.table)[0];
  // The mirror image of height y lies at 2c - y, with c the lower slab height: for c = 0 and a
  // highest sample of 500 the test spans -500 to 500. A gap between the two halves is left to the
  // triangle tests.
  const double mirror = 2.0 * slabMin_;
  const bool meets = kSym ? (yHigh >= mirror - r.max && yLow <= r.max) : (yHigh >= r.min && yLow <= r.max);
  if (!meets) return false;
  const int32_t last = std::min(kLevelRatio - 1, levels_[uint32_t(top - 1)].cells - 1);
  return WalkRange<kSym, false>(w, top - 1, near, tEnd, 0, last, 0, last, kSym ? mirror - r.max : r.min,
                                r.max);
}

// Steps the ray through the cells of one level between two distances and calls itself for the
// level below, handing down the cell's stretch of the ray and its height range as floor and
// ceiling. Cells come in the order the ray meets them, so the first one with a hit holds the
// nearest and the search can stop there.
template <bool kSym, bool kUnit>
bool CHeightGrid::WalkRange(CHeightGridWalk& w, int32_t level, double tEnter, double tExit, int32_t minX,
                            int32_t maxX, int32_t minZ, int32_t maxZ, double floor, double ceiling) const {
  const C3dVector& o = w.o;
  const C3dVector& d = w.d;
  const CHeightGridLevel* lv = kUnit ? nullptr : &levels_[uint32_t(level)];
  const double s = kUnit ? 1.0 : double(lv->cellSize);
  const double inverse = kUnit ? 1.0 : lv->inverseCellSize;
  const CHeightGridRange* table = kUnit ? nullptr : lv->table->Items();
  const int32_t cells = kUnit ? 0 : lv->cells;
  const int32_t ratio = level == 0 ? kFinestCellSize : kLevelRatio;
  const int32_t finerLast = level == 0 ? n_ - 2 : level > 0 ? levels_[uint32_t(level - 1)].cells - 1 : 0;
  const double mirror = 2.0 * slabMin_;
  // The far side of a cell in x is s * x + nextX (exact: cell sizes are powers of two).
  const double nextX = w.stepX > 0 ? s : 0.0;
  const double nextZ = w.stepZ > 0 ? s : 0.0;

  // Rounding can put a point on a cell border into the neighbour; the clamp keeps the walk within
  // the parent's cells.
  int32_t x = CellOf(o.x + tEnter * d.x, inverse, minX, maxX);
  int32_t z = CellOf(o.z + tEnter * d.z, inverse, minZ, maxZ);
  const int32_t ex = CellOf(o.x + tExit * d.x, inverse, minX, maxX);
  const int32_t ez = CellOf(o.z + tExit * d.z, inverse, minZ, maxZ);
  // The small relative margin prevents a step into a sliver of a cell that only rounding leaves at
  // the end.
  const double stopAt = tExit - 1e-7 * std::fabs(tExit);
  const bool rising = d.y > 0.0;
  double t = tEnter;
  double yEnter = o.y + t * d.y;
  // The distances to the next boundaries; each is worked out again only after a step across it.
  double tx = w.stepX != 0 ? (s * x + nextX - o.x) * w.inverseDx : kNever;
  double tz = w.stepZ != 0 ? (s * z + nextZ - o.z) * w.inverseDz : kNever;
  bool hit = false;
  for (;;) {
    // Past the covering cell's height range the ray meets none of its cells any more.
    if (rising ? yEnter > ceiling : yEnter < floor) break;
    const bool alongX = tx < tz;  // a tie steps in z
    // For a vertical ray both distances are infinite: its one cell is tested up to tExit and the
    // loop ends.
    const double tNext = alongX ? tx : tz;
    const double tEnd = tNext < tExit ? tNext : tExit;
    const double yEnd = o.y + tEnd * d.y;
    const double yLow = yEnter < yEnd ? yEnter : yEnd;
    const double yHigh = yEnter < yEnd ? yEnd : yEnter;
    if constexpr (!kUnit) {
      const CHeightGridRange& r = table[x + z * cells];
      const bool meets =
          kSym ? (yHigh >= mirror - r.max && yLow <= r.max) : (yHigh >= r.min && yLow <= r.max);
      if (meets) {
        const int32_t x0 = x * ratio, z0 = z * ratio;
        const int32_t x1 = std::min(x0 + ratio - 1, finerLast), z1 = std::min(z0 + ratio - 1, finerLast);
        const double low = kSym ? mirror - r.max : r.min, high = r.max;
        const bool found = level == 0
                               ? WalkRange<kSym, true>(w, -1, t, tEnd, x0, x1, z0, z1, low, high)
                               : WalkRange<kSym, false>(w, level - 1, t, tEnd, x0, x1, z0, z1, low, high);
        if (found) {
          hit = true;
          if (!w.everyCrossing) return true;
        }
      }
    } else if (HitCell<kSym>(w, x, z, yLow, yHigh)) {
      hit = true;
      if (!w.everyCrossing) return true;
    }
    if (tNext >= stopAt || (x == ex && z == ez)) break;
    if (alongX) {
      x += w.stepX;
      if (x < minX || x > maxX) break;
      // Worked out from the cell index, not by adding a step, so rounding errors do not build up
      // along the walk.
      tx = (s * x + nextX - o.x) * w.inverseDx;
    } else {
      z += w.stepZ;
      if (z < minZ || z > maxZ || w.stepZ == 0) break;
      tz = (s * z + nextZ - o.z) * w.inverseDz;
    }
    // Going on means tNext < tExit, so the cell's exit height is the next one's entry height.
    t = tNext;
    yEnter = yEnd;
  }
  return hit;
}

// Tests the two triangles of a unit cell, split along the diagonal from (x + 1, z) to (x, z + 1),
// and their mirror images. For the nearest hit it lowers w.best and answers true; for every
// crossing it hands each one to Accept and answers false.
template <bool kSym>
bool CHeightGrid::HitCell(CHeightGridWalk& w, int32_t x, int32_t z, double yLow, double yHigh) const {
  const size_t n = size_t(n_);
  const uint16_t* row = samples_ + size_t(z) * n + size_t(x);
  // The corners' range in integers, where it takes no branches that the heights would steer.
  const int32_t s00 = row[0], s10 = row[1], s01 = row[n], s11 = row[n + 1];
  const double lo = double(std::min(std::min(s00, s10), std::min(s01, s11)));
  const double hi = double(std::max(std::max(s00, s10), std::max(s01, s11)));
  const double h00 = s00, h10 = s10, h01 = s01, h11 = s11;
  const double c = slabMin_;
  if (kSym) {
    if (hi < yLow || yHigh < 2.0 * c - hi) return false;
  } else if (lo > yHigh || hi < yLow) {
    return false;
  }
  const C3dVector& o = w.o;
  const C3dVector& d = w.d;
  const double fx = double(x), fz = double(z), diagonal = fx + fz + 1.0;
  int accepted = -1;
  // Kinds 0 and 1: the two triangles of the surface; 2 and 3 the same of the mirror image.
  for (int kind = 0; kind < (kSym ? 4 : 2); ++kind) {
    const bool mirrored = kind >= 2;
    const bool second = (kind & 1) != 0;
    // The plane of the triangle: normal (a, ny, b) through (px, py, pz).
    double a, b, px, py;
    if (!second) {
      // The edge slopes give the normal: corners h00 = 10, h10 = 14, h01 = 10 make a = -4 and b =
      // 0, and the plane -4 (x - fx) + (y - 10) = 0 reaches 14 one column on.
      a = h00 - h10;
      b = h00 - h01;
      px = fx;
      py = h00;
    } else {
      a = h01 - h11;
      b = h10 - h11;
      px = fx + 1.0;
      py = h10;
    }
    double ny = 1.0;
    if (mirrored) {  // heights 2c - h: the same plane, the normal turned down
      py = 2.0 * c - py;
      ny = -1.0;
    }
    const double denominator = a * d.x + ny * d.y + b * d.z;
    if (denominator == 0.0) continue;
    const double t = (a * (px - o.x) + ny * (py - o.y) + b * (fz - o.z)) / denominator;
    // A hit exactly at near does not count. Collecting applies no distance limit, so a crossing
    // found in a visited cell may lie outside near to far.
    if (!w.everyCrossing && !(t > w.near && t <= w.best)) continue;
    const C3dVector p(o.x + t * d.x, o.y + t * d.y, o.z + t * d.z);
    const double sum = p.x + p.z;
    const bool inside = second ? (p.x <= fx + 1.0 && p.z <= fz + 1.0 && sum >= diagonal)
                               : (p.x >= fx && p.z >= fz && sum <= diagonal);
    if (!inside) continue;
    if (kSym) {
      // Each half exists only on its own side of the plane c. With c = 100, a sample of 60 lies
      // below the plane and its image, 140, above it, so both are dropped.
      if (mirrored ? (p.y < 2.0 * c - slabMax_ || p.y > c) : (p.y < c || p.y > slabMax_)) continue;
    }
    const C3dVector facet = mirrored ? Unit(a, -1.0, b) : Unit(a, 1.0, b);
    if (w.everyCrossing) {
      Accept(w, x, z, t, p, facet, kind);
    } else {
      w.best = t;
      w.point = p;
      w.normal = facet;
      accepted = kind;
    }
  }
  if (w.everyCrossing || accepted < 0) return false;
  // Done once, for the triangle that won, since it needs up to 16 samples and five normalisations.
  SmoothNormal(x, z, w.point, accepted, w.shadingNormal);
  return true;
}

// Fills the walk's record and appends it; fields not set here stay as they were. The point is
// still in sample space, which u and v rely on: with n = 128 the last column gives 127 / 128.
// Trace shifts the points afterwards.
void CHeightGrid::Accept(CHeightGridWalk& w, int32_t x, int32_t z, double t, const C3dVector& p,
                         const C3dVector& facet, int kind) const {
  if (!w.list || !w.record) return;
  CHitRecord& r = *w.record;
  r.distance = t;
  r.localPoint = p;
  r.localNormal = facet;
  SmoothNormal(x, z, p, kind, r.localShadingNormal);
  r.u = p.x / n_;
  r.v = p.z / n_;
  r.uDirection = C3dVector(1.0, 0.0, 0.0);
  r.vDirection = C3dVector(0.0, 0.0, 1.0);
  r.realSurface = 1;
  w.list->Append(&r, 1);
}

// Blends the normals of the cell's four corners by the position in the cell. Neighbouring cells
// share two corners, so the shading runs on across their border.
void CHeightGrid::SmoothNormal(int32_t x, int32_t z, const C3dVector& p, int kind, C3dVector& out) const {
  const double flip = kind >= 2 ? -1.0 : 1.0;
  // The samples one column and row around the cell, v[row][column] from (x - 1, z - 1); away from
  // the map's edges none needs clamping.
  int32_t v[4][4];
  if (x >= 1 && z >= 1 && x + 2 < n_ && z + 2 < n_) {
    const uint16_t* row = samples_ + size_t(z - 1) * size_t(n_) + size_t(x - 1);
    for (int j = 0; j < 4; ++j, row += n_)
      for (int i = 0; i < 4; ++i) v[j][i] = row[i];
  } else {
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) v[j][i] = SampleAtClamped(x - 1 + i, z - 1 + j);
  }
  C3dVector corner[4];
  for (int k = 0; k < 4; ++k) {
    const int i = 1 + (k & 1), j = 1 + (k >> 1);
    // The slope is half the difference of the two neighbours, and the whole vector is scaled by 4
    // to avoid the division: neighbours 10 and 14 give gx = -8 beside y = 4, a slope of 2.
    const double gx = -2.0 * (v[j][i + 1] - v[j][i - 1]);
    const double gz = -2.0 * (v[j + 1][i] - v[j - 1][i]);
    corner[k] = Unit(gx, 4.0 * flip, gz);
  }
  const double fx = p.x - x, fz = p.z - z;
  const C3dVector a = corner[0] + (corner[1] - corner[0]) * fx;
  const C3dVector b = corner[2] + (corner[3] - corner[2]) * fx;
  const C3dVector n = a + (b - a) * fz;
  out = Unit(n.x, n.y, n.z);
}

// Takes the point in sample space, not object space. A point exactly on the surface counts as
// below it.
bool CHeightGrid::IsBelowSurface(double x, double y, double z, bool testSlab) const {
  if (n_ < 2 || !samples_) return false;
  // The tolerance lets points on the slab's top or bottom count as inside despite rounding.
  if (testSlab && (y - slabMax_ > 1e-10 || y - SlabBottom() < -1e-10)) return false;
  const double last = double(n_ - 1);
  // Written as a negation so that NaN is refused before the conversion to an index.
  if (!(x >= 0.0 && x <= last && z >= 0.0 && z <= last)) return false;
  // A point on the last column, x = n - 1, falls in cell n - 2 with fx = 1, so reading the next
  // sample stays inside the map.
  const int32_t cx = std::min(int32_t(x), n_ - 2);
  const int32_t cz = std::min(int32_t(z), n_ - 2);
  const size_t n = size_t(n_);
  const uint16_t* row = samples_ + size_t(cz) * n + size_t(cx);
  const double h00 = row[0], h10 = row[1], h01 = row[n], h11 = row[n + 1];
  const double lo = std::min(std::min(h00, h10), std::min(h01, h11));
  const double hi = std::max(std::max(h00, h10), std::max(h01, h11));
  const double mirror = 2.0 * slabMin_;
  // The corner range settles clear cases first. With a mirror plane at 0 and corners from 100 to
  // 200, y = 250 is out and y = 50 is in; y = 150 needs the triangle's height.
  if (y > hi) return false;
  if (symmetric_ && y < mirror - hi) return false;
  if (y < lo && (!symmetric_ || y > mirror - lo)) return true;
  const double fx = x - cx, fz = z - cz;
  // The split follows the same diagonal as HitCell, so point tests and rays see the same surface;
  // at fx = 0, fz = 1 the second formula gives h11 + (h01 - h11) = h01.
  const double height = fx + fz < 1.0 ? h00 + fx * (h10 - h00) + fz * (h01 - h00)
                                      : h10 + fz * (h11 - h10) + (1.0 - fx) * (h01 - h11);
  if (y > height) return false;
  return !symmetric_ || y >= mirror - height;
}
