#pragma once
// The cells of a uniform grid that a line passes, in order from its start point: a digital
// differential analyser that steps along the direction's largest axis (the driving axis) and
// steps a passive axis whenever the line crosses one of its cell faces first. Every step moves
// one index by one, so a walk ends after at most nx + ny + nz steps. It allocates nothing.
#include <cstdint>

#include "math/C3dVector.h"

class CVoxelWalk {
 public:
  // The cell of coordinate c on an axis of n cells between lo and hi, clamped into 0..n-1 (a
  // coordinate that is not a number, or an axis of no extent, gives 0).
  static int32_t CellOf(double c, double lo, double hi, int32_t n);

  void Init(const C3dVector& min, const C3dVector& max, int32_t nx, int32_t ny, int32_t nz);
  // Starts at point p (normally inside the grid) along direction d.
  void Start(const C3dVector& p, const C3dVector& d);
  // The next cell, the start cell first; false once the walk has left the grid.
  bool Next(int32_t& x, int32_t& y, int32_t& z);

 private:
  double min_[3] = {0, 0, 0};
  double max_[3] = {0, 0, 0};
  double size_[3] = {0, 0, 0};
  int32_t n_[3] = {0, 0, 0};
  int32_t cell_[3] = {0, 0, 0};
  int32_t sign_[3] = {1, 1, 1};
  int32_t drive_ = 0;
  int32_t passive_[2] = {1, 2};
  // Per passive axis: the crossing step per driving cell, the passive position at the driving
  // cell's exit face (measured along the walk from the passive cell's entry face), the driving
  // distance to its next cell face, and the driving distance between two of its faces.
  double inc_[2] = {0, 0};
  double acc_[2] = {0, 0};
  double next_[2] = {0, 0};
  double period_[2] = {0, 0};
  int32_t steps_ = 0;
};
