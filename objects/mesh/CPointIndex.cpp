#include "objects/mesh/CPointIndex.h"

#include <cmath>
#include <new>

namespace {

// Bucket side: far above the tolerance, so that a query looks at one bucket per axis unless it
// lies within the tolerance of a bucket border.
constexpr double kBucket = 1.0 / 1048576.0;
constexpr uint32_t kNone = UINT32_MAX;
// Beyond this many buckets from the origin, points share the outermost bucket; the exact
// comparison still decides.
constexpr double kOuterCell = 4.0e18;

bool Near(const C3dVector& a, const C3dVector& b) {
  return std::fabs(a.x - b.x) < CPointIndex::kTolerance && std::fabs(a.y - b.y) < CPointIndex::kTolerance &&
         std::fabs(a.z - b.z) < CPointIndex::kTolerance;
}

}  // namespace

size_t CPointIndex::KeyHash::operator()(const Key& k) const {
  uint64_t h = uint64_t(k.x) * 0x9E3779B97F4A7C15ull;
  h ^= uint64_t(k.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
  h ^= uint64_t(k.z) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
  return size_t(h);
}

int64_t CPointIndex::Cell(double c) {
  const double q = std::floor(c / kBucket);
  if (!(q > -kOuterCell)) return q < 0 ? int64_t(-kOuterCell) : 0;  // NaN shares bucket 0: it never matches
  if (q > kOuterCell) return int64_t(kOuterCell);
  return int64_t(q);
}

void CPointIndex::Clear() {
  std::unordered_map<Key, uint32_t, KeyHash>().swap(heads_);
  std::vector<uint32_t>().swap(next_);
}

bool CPointIndex::CatchUp(const C3dVector* points, uint32_t count) {
  if (count <= Count()) return true;
  try {
    next_.reserve(count);
    for (uint32_t i = Count(); i < count; ++i) {
      const C3dVector& p = points[i];
      auto [it, added] = heads_.try_emplace(Key{Cell(p.x), Cell(p.y), Cell(p.z)}, i);
      next_.push_back(added ? kNone : it->second);
      it->second = i;
    }
  } catch (const std::bad_alloc&) {
    Clear();
    return false;
  }
  return true;
}

int64_t CPointIndex::Find(const C3dVector& p, const C3dVector* points) const {
  if (heads_.empty()) return -1;
  // The buckets that can hold a point within the tolerance: one or two per axis.
  const int64_t lo[3] = {Cell(p.x - kTolerance), Cell(p.y - kTolerance), Cell(p.z - kTolerance)};
  const int64_t hi[3] = {Cell(p.x + kTolerance), Cell(p.y + kTolerance), Cell(p.z + kTolerance)};
  int64_t best = -1;
  for (int64_t x = lo[0]; x <= hi[0]; ++x) {
    for (int64_t y = lo[1]; y <= hi[1]; ++y) {
      for (int64_t z = lo[2]; z <= hi[2]; ++z) {
        const auto it = heads_.find(Key{x, y, z});
        if (it == heads_.end()) continue;
        for (uint32_t i = it->second; i != kNone; i = next_[i]) {
          if ((best < 0 || int64_t(i) < best) && Near(points[i], p)) best = i;
        }
      }
    }
  }
  return best;
}
