/*
 * Follows a line through a uniform grid with running sums instead of a fresh intersection for each
 * cell. Init sets the grid and must come first; Start turns a point and a direction into a start
 * cell, a driving axis and the sums for the two passive axes; Next then advances those sums and
 * hands out one cell per call. The object holds a single walk, so another Start drops the one
 * under way.
 */
#include "objects/mesh/CVoxelWalk.h"

#include <cmath>

#include "math/CMath.h"
#include "objects/mesh/MeshRecords.h"

namespace {
constexpr double kSlopeEpsilon = 1e-10;
constexpr double kFaceEpsilon = 1e-10;
}  // namespace

int32_t CVoxelWalk::CellOf(double c, double lo, double hi, int32_t n) {
  const double f = std::trunc((c - lo) / (hi - lo) * n);
  // Clamped while still a double, since converting an out-of-range value to int32_t is undefined.
  // With 5 cells from 0 to 10, c = 10 gives 5 and is pulled back to 4.
  if (!(f >= 0)) return 0;
  if (f >= n) return n > 0 ? n - 1 : 0;
  return int32_t(f);
}

void CVoxelWalk::Init(const C3dVector& min, const C3dVector& max, int32_t nx, int32_t ny, int32_t nz) {
  const int32_t n[3] = {nx, ny, nz};
  for (int32_t a = 0; a < 3; ++a) {
    min_[a] = MeshAxis(min, a);
    max_[a] = MeshAxis(max, a);
    n_[a] = n[a];
    size_[a] = n[a] > 0 ? (max_[a] - min_[a]) / n[a] : 0.0;
    cell_[a] = 0;
  }
  steps_ = 0;
}

void CVoxelWalk::Start(const C3dVector& p, const C3dVector& d) {
  const double pos[3] = {p.x, p.y, p.z};
  const double dir[3] = {d.x, d.y, d.z};
  for (int32_t a = 0; a < 3; ++a) {
    cell_[a] = CellOf(pos[a], min_[a], max_[a], n_[a]);
    sign_[a] = dir[a] >= 0 ? 1 : -1;
  }
  drive_ = 0;
  if (std::fabs(dir[1]) > std::fabs(dir[0])) drive_ = 1;
  if (std::fabs(dir[2]) > std::fabs(dir[drive_])) drive_ = 2;
  passive_[0] = drive_ == 0 ? 1 : 0;
  passive_[1] = drive_ == 2 ? 1 : 2;

  const int32_t m = drive_;
  const double sm = size_[m];
  const double w = pos[m] - (cell_[m] * sm + min_[m]);
  for (int32_t i = 0; i < 2; ++i) {
    const int32_t q = passive_[i];
    // Only ratios of d count, so its length is free, but it must not be zero.
    const double k = dir[q] / dir[m];
    const double sq = size_[q];
    inc_[i] = std::fabs(k * sm);
    const double o = (pos[q] - (cell_[q] * sq + min_[q])) - k * w;
    double e;
    if (std::fabs(k) >= kSlopeEpsilon) {
      period_[i] = std::fabs(sq / k);
      e = -o / k;
    } else {
      period_[i] = 0.0;
      e = LREAL_INF;
    }
    if (sign_[m] > 0) {
      if (sign_[q] < 0) {
        acc_[i] = (sq - o) + inc_[i];
        next_[i] = e;
      } else {
        acc_[i] = o + inc_[i];
        next_[i] = e + period_[i];
      }
    } else {
      if (sign_[q] < 0) {
        acc_[i] = sq - o;
        next_[i] = sm - e;
      } else {
        acc_[i] = o;
        next_[i] = (sm - e) + period_[i];
      }
      // Without this, sm minus infinity would make an axis that is never crossed look like the
      // nearest crossing.
      if (e == LREAL_INF) next_[i] = LREAL_INF;
    }
  }
  steps_ = 0;
}

bool CVoxelWalk::Next(int32_t& x, int32_t& y, int32_t& z) {
  if (steps_ < 0) return false;
  if (steps_ > 0) {
    const int32_t m = drive_, p1 = passive_[0], p2 = passive_[1];
    // The driving axis steps only if both passive positions stay inside their cells up to its exit
    // face. With unit cells, a start at (0.5, 0.5, 0.5) and direction (2, 1, 0), acc_[0] is 0.75,
    // so x steps; it grows to 1.25, so y steps next.
    if (acc_[0] - size_[p1] <= -kFaceEpsilon && acc_[1] - size_[p2] <= -kFaceEpsilon) {
      cell_[m] += sign_[m];
      acc_[0] += inc_[0];
      acc_[1] += inc_[1];
      next_[0] -= size_[m];
      next_[1] -= size_[m];
    } else if (next_[0] < next_[1]) {
      cell_[p1] += sign_[p1];
      acc_[0] -= size_[p1];
      next_[0] += period_[0];
    } else {
      cell_[p2] += sign_[p2];
      acc_[1] -= size_[p2];
      next_[1] += period_[1];
    }
    for (int32_t a = 0; a < 3; ++a) {
      if (cell_[a] < 0 || cell_[a] >= n_[a]) {
        steps_ = -1;
        return false;
      }
    }
  }
  ++steps_;
  x = cell_[0];
  y = cell_[1];
  z = cell_[2];
  return true;
}
