#pragma once
// The ray grid of a height field: coarse levels of (minimum, maximum) sample pairs over the N x N
// samples, walked in ray order from the coarsest level down, so that a ray reads samples only in
// the unit cells whose height range its own height range meets. Each unit cell holds two
// triangles split along the diagonal from (x + 1, z) to (x, z + 1).
//
// The grid works in sample space: column x and row z of the samples at x and z, the height of a
// sample at its value (plain) or at the value with the mirror image below the mirror height c
// (symmetric). The height field moves rays and points into this space before it asks.
//
// Level 0 has cells of 4 x 4 unit cells, so that a ray reads the samples of few unit cells; each
// coarser level groups 8 x 8 cells of the one below, up to a level of one cell. A side whose unit
// cells fit in one cell of level 0 has no levels and is walked cell by cell.
#include <cstdint>
#include <memory>
#include <vector>

#include "math/C3dVector.h"
#include "math/CDynArray.h"

class CHitArray;
class CHitRecord;

struct CHeightGridRange {
  uint16_t min;
  uint16_t max;
};

struct CHeightGridLevel {
  int32_t index = 0;     // 0 = finest
  int32_t cellSize = 0;  // in unit cells
  double inverseCellSize = 0.0;
  int32_t cells = 0;  // per side
  std::unique_ptr<CDynArray<CHeightGridRange>> table;
};

// What one ray's walk carries: the ray in sample space, its interval, and the best hit so far.
// It lives on the caller's stack; the walk allocates nothing.
struct CHeightGridWalk {
  // The interval of the ray inside the box and the slab (written by Trace).
  double near = 0.0;
  double far = 0.0;
  double best = 0.0;  // the nearest accepted distance; starts at far
  // The hit: sample-space point while walking, object space after Trace; normals unit length.
  C3dVector point;
  C3dVector normal;         // the triangle's facet normal
  C3dVector shadingNormal;  // interpolated across the cell (the facet normal when not smoothed)
  // Every-crossing mode: each crossing of the surface is appended to the list, whose records
  // are left in object space; the walk then never stops early.
  bool everyCrossing = false;
  CHitArray* list = nullptr;
  CHitRecord* record = nullptr;  // scratch record filled for each crossing (caller's storage)
  // The ray in sample space and its stepping values, set by Trace.
  C3dVector o;
  C3dVector d;
  double inverseDx = 0.0;
  double inverseDz = 0.0;
  int32_t stepX = 0;
  int32_t stepZ = 0;
};

class CHeightGrid {
 public:
  static constexpr int32_t kFinestCellSize = 4;
  static constexpr int32_t kLevelRatio = 8;

  CHeightGrid() = default;
  ~CHeightGrid();
  CHeightGrid(const CHeightGrid&) = delete;
  CHeightGrid& operator=(const CHeightGrid&) = delete;

  // Rebuilds the levels for a side of n from the current samples (sample pointer set). 0, or 9
  // when a level cannot be made; the levels completed before stay usable.
  int32_t Build(int32_t n);
  // Drops every level; the grid then walks cell by cell.
  void Clear();
  // No levels, for a side of n: what a grid that no longer matches its samples falls back to.
  void Reset(int32_t n) {
    Clear();
    n_ = n;
  }

  int32_t Side() const { return n_; }
  uint32_t LevelCount() const { return levelCount_; }
  const CHeightGridLevel& Level(uint32_t i) const { return levels_[i]; }

  // Set before every use: the held samples, the variant, and the height slab in sample units
  // (the clip heights; for the symmetric variant the mirror height c is the slab minimum).
  void SetSamples(const uint16_t* samples) { samples_ = samples; }
  const uint16_t* Samples() const { return samples_; }
  void SetSymmetric(bool on) { symmetric_ = on; }
  bool IsSymmetric() const { return symmetric_; }
  void SetSlab(double lo, double hi) {
    slabMin_ = lo;
    slabMax_ = hi;
  }
  double SlabMin() const { return slabMin_; }
  double SlabMax() const { return slabMax_; }
  // The lowest height of the tested slab: lo, or 2lo - hi for the symmetric variant.
  double SlabBottom() const { return symmetric_ ? 2.0 * slabMin_ - slabMax_ : slabMin_; }
  // The amount object y lies below sample-space y: 32767.5 plain, 0 symmetric.
  double HeightOffset() const { return symmetric_ ? 0.0 : 32767.5; }

  // Walks the ray (object-space origin and direction) over [near, far], the ray's interval inside
  // the height field's box. Hierarchical walks the levels; otherwise every unit cell along the
  // ray. The caller sets the walk's every-crossing mode, list and record. True when the nearest
  // hit was found (its values in the walk, object space); always false in every-crossing mode.
  bool Trace(const C3dVector& origin, const C3dVector& direction, double near, double far,
             CHeightGridWalk& walk, bool hierarchical) const;

  // Whether the sample-space point lies in the body under the surface (and, symmetric, above its
  // mirror image); with the slab test also between the slab's bottom and top.
  bool IsBelowSurface(double x, double y, double z, bool testSlab) const;

  int32_t SampleAtClamped(int32_t x, int32_t z) const;
  // The sample at column x and row z, both clamped to the grid, as a real.
  double Sample(int32_t x, int32_t z) const { return double(SampleAtClamped(x, z)); }
  // The object-space point of the sample (x - h, sample - 32767.5, z - h), h = N / 2 halved in
  // integers; only the lookup clamps x and z, the point keeps them as given.
  void SamplePoint(int32_t x, int32_t z, C3dVector& out) const {
    const int32_t h = n_ / 2;
    out = C3dVector(double(x - h), Sample(x, z) - 32767.5, double(z - h));
  }

 private:
  // The walk from the coarsest level (or the unit cells without levels) over the walk's interval.
  template <bool kSym>
  bool WalkTop(CHeightGridWalk& w, bool levels) const;
  // Walks the cells of a level (-1 and kUnit: unit cells) in [minX, maxX] x [minZ, maxZ] over
  // [tEnter, tExit]; floor and ceiling bound the heights of the cell that covers them (infinite at
  // the top).
  template <bool kSym, bool kUnit>
  bool WalkRange(CHeightGridWalk& w, int32_t level, double tEnter, double tExit, int32_t minX, int32_t maxX,
                 int32_t minZ, int32_t maxZ, double floor, double ceiling) const;
  template <bool kSym>
  bool HitCell(CHeightGridWalk& w, int32_t x, int32_t z, double yLow, double yHigh) const;
  // Accepts a triangle's crossing at t: the hit, or one record more in every-crossing mode.
  void Accept(CHeightGridWalk& w, int32_t x, int32_t z, double t, const C3dVector& p, const C3dVector& facet,
              int kind) const;
  void SmoothNormal(int32_t x, int32_t z, const C3dVector& p, int kind, C3dVector& out) const;
  int32_t BuildLevel(uint32_t k);

  int32_t n_ = 0;
  std::vector<CHeightGridLevel> levels_;
  const uint16_t* samples_ = nullptr;
  bool symmetric_ = false;
  double slabMin_ = -0.01;
  double slabMax_ = 65535.01;
  uint32_t levelCount_ = 0;
};
