#pragma once
// Helpers of the height-map operation tests: height fields made from sample vectors and their
// samples read back.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "quorl/CHolder.h"
#include "quorl/CSpoolMem.h"
#include "terrain/C3dHeightField.h"

namespace terraintest {

inline std::unique_ptr<C3dHeightField> MakeField(bool symmetric = false) {
  return std::unique_ptr<C3dHeightField>(static_cast<C3dHeightField*>(
      symmetric ? C3dHeightField::CreateSymmetric() : C3dHeightField::CreatePlain()));
}

// The field takes the samples as its map of side n (grid, box and scale follow).
inline void GiveMap(C3dHeightField& field, int32_t n, const std::vector<uint16_t>& samples) {
  const int32_t old = field.Side();
  field.HeightMap().SetBytes(samples.data(), uint32_t(samples.size() * 2));
  field.HeightMap().SetGridSize(n);
  field.HeightMapChanged(old);
}

// The first count samples of the map (side x side when count is 0); empty without a map.
inline std::vector<uint16_t> MapSamples(const C3dHeightField& field, size_t count = 0) {
  CSpoolMem* block = field.HeightMap().Block();
  if (!block) return {};
  if (count == 0) count = size_t(field.Side()) * size_t(field.Side());
  CHolder hold(block);
  if (!hold.IsHeld() || 2 * count > block->Length()) return {};
  std::vector<uint16_t> out(count);
  std::memcpy(out.data(), block->Data(), 2 * count);
  return out;
}

// A map whose sample at column x, row z is f(x, z).
template <typename F>
std::vector<uint16_t> MapOf(int32_t n, F f) {
  std::vector<uint16_t> s(size_t(n) * size_t(n));
  for (int32_t z = 0; z < n; ++z)
    for (int32_t x = 0; x < n; ++x) s[size_t(x) + size_t(z) * size_t(n)] = uint16_t(f(x, z));
  return s;
}

}  // namespace terraintest
