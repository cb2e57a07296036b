#pragma once
// A lookup of the points of an array by position: the first point (lowest index) whose three
// coordinates each differ from a query by less than a tolerance. It answers what a scan of the
// array from index 0 would, in about constant time, so that building a mesh of hundreds of
// thousands of corners from separate triangles stays linear.
//
// The index covers the points [0, Count()) that were added to it in order. It never holds a
// pointer into the array: the caller passes the array with every question, and each answer is
// checked against the array's values, so a point changed after it was indexed can only be missed,
// never answered wrongly.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "math/C3dVector.h"

class CPointIndex {
 public:
  static constexpr double kTolerance = 1e-10;

  uint32_t Count() const { return uint32_t(next_.size()); }
  // Forgets every point (and the memory they took).
  void Clear();
  // Indexes points[Count()] .. points[count - 1]. False, with the index cleared, when memory runs
  // out.
  bool CatchUp(const C3dVector* points, uint32_t count);
  // The lowest indexed point within the tolerance of p on every axis, or -1.
  int64_t Find(const C3dVector& p, const C3dVector* points) const;

 private:
  struct Key {
    int64_t x, y, z;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  static int64_t Cell(double c);

  // Per bucket the newest point; per point the next older point of its bucket.
  std::unordered_map<Key, uint32_t, KeyHash> heads_;
  std::vector<uint32_t> next_;
};
