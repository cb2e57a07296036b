// Height-map operations that size, copy, swap and resample whole maps: the terrain editor's
// working copies and undo, its resolution control and crop, and the older format's map.
#include <algorithm>
#include <cstring>
#include <utility>

#include "math/C3dMatrix.h"
#include "quorl/CSpoolMem.h"
#include "terrain/C3dHeightField.h"
#include "terrain/TerrainGridOps.h"

namespace {

// Fixed point of the region copy: 8 fraction bits.
constexpr int32_t kFractionBits = 8;
// The low 8 bits, 255: a position of 640 is sample 2 (640 >> 8) with fraction 128, halfway to the
// next.
constexpr int32_t kFractionMask = (1 << kFractionBits) - 1;

// The sample at fraction f (0..255) of the way from p[0] to p[1]; only p[0] at the last column.
inline int32_t Between(const uint16_t* p, bool last, int32_t f) {
  // At the last column p[1] would belong to the next row or lie past the map, so it is not read.
  // Between 100 and 200 with f = 128 the result is 100 + (12800 >> 8) = 150.
  return last ? p[0] : p[0] + (((int32_t(p[1]) - int32_t(p[0])) * f) >> kFractionBits);
}

}  // namespace

// Asking for the present side keeps the samples as they are; any other side goes to NewHeightMap.
int32_t C3dHeightField::SetResolution(int32_t n) {
  if (n == Side() && !heightMap_.IsEmpty()) return kResultOK;
  return NewHeightMap(n);
}

// On success the caller gets the new terrain in out; on any failure out is null and a half-made
// terrain is deleted.
int32_t C3dHeightField::Create(C3dHeightField*& out, int32_t n) {
  out = nullptr;
  C3dHeightField* made = nullptr;
  const int32_t created = NewInTable(made, nullptr);
  if (created != kResultOK) return created;
  const int32_t sized = made->SetResolution(n);
  if (sized != kResultOK) {
    delete made;
    return sized;
  }
  out = made;
  return kResultOK;
}

int32_t C3dHeightField::CopyFrom(const C3dHeightField& source, int32_t rebuildGrid) {
  if (&source != this) {
    if (source.heightMap_.IsEmpty()) {
      heightMap_.Release();
    } else {
      // The copy is completed on the side, so if it fails this terrain still has its own map and
      // settings.
      CSharedSpool copy;
      const int32_t copied = copy.CopyFrom(source.heightMap_.Block());
      if (copied != kResultOK) return copied;
      copy.SetCompanion(source.heightMap_.Companion());
      heightMap_ = std::move(copy);
    }
    Transform().SetOriginMatrix(source.Transform().OriginMatrix());
    Transform().SetLocalMatrix(source.Transform().LocalMatrix());
    box_ = source.box_;
    spare_ = source.spare_;
    clipMin_ = source.clipMin_;
    clipMax_ = source.clipMax_;
    solidSides_ = source.solidSides_;
    booleanFaces_ = source.booleanFaces_;
    smoothNormals_ = source.smoothNormals_;
    symmetric_ = source.symmetric_;
  }
  // Only the value 1 builds the grid at once. Otherwise it is marked stale, because the map may
  // have changed under it.
  if (rebuildGrid == 1) return BuildGrid();
  MarkGridStale();
  return kResultOK;
}

// Exchanges the contents of two terrains and then treats each grid as its flag asks. Swapping a
// terrain with itself exchanges nothing and looks only at rebuildThis.
int32_t C3dHeightField::SwapWith(C3dHeightField& other, int32_t rebuildThis, int32_t rebuildOther) {
  if (&other != this) {
    std::swap(heightMap_, other.heightMap_);
    std::swap(gradient_, other.gradient_);
    // The transforms are reached through getters and setters, so this side's matrices are copied
    // before they are overwritten.
    const C3dMatrix origin = Transform().OriginMatrix();
    const C3dMatrix local = Transform().LocalMatrix();
    Transform().SetOriginMatrix(other.Transform().OriginMatrix());
    Transform().SetLocalMatrix(other.Transform().LocalMatrix());
    other.Transform().SetOriginMatrix(origin);
    other.Transform().SetLocalMatrix(local);
    std::swap(box_, other.box_);
    std::swap(spare_, other.spare_);
    std::swap(clipMin_, other.clipMin_);
    std::swap(clipMax_, other.clipMax_);
    std::swap(solidSides_, other.solidSides_);
    std::swap(booleanFaces_, other.booleanFaces_);
    std::swap(smoothNormals_, other.smoothNormals_);
  }
  // A grid left unbuilt no longer matches its map: it walks cell by cell until rebuilt.
  const int32_t mine = rebuildThis == 1 ? RebuildGrid(1, clipMin_, clipMax_) : (MarkGridStale(), kResultOK);
  if (&other == this) return mine;
  const int32_t theirs = rebuildOther == 1 ? other.RebuildGrid(1, other.clipMin_, other.clipMax_)
                                           : (other.MarkGridStale(), kResultOK);
  // Both grids are dealt with even if the first fails; the first error is the one returned.
  return mine != kResultOK ? mine : theirs;
}

int32_t C3dHeightField::RebuildGrid(int32_t flag, double clipMin, double clipMax) {
  if (flag != 1) return kResultOK;
  const int32_t built = BuildGrid();
  if (built != kResultOK) return built;
  // The slab is set only on a freshly built grid, in raw sample units: a clip height of 0.25
  // becomes 16383.75.
  grid_.SetSlab(clipMin * 65535.0, clipMax * 65535.0);
  return kResultOK;
}

// Resamples into a temporary terrain of the new side and takes over its map at the end, so a
// failure before that leaves this map unchanged. The present side is a quick success.
int32_t C3dHeightField::Resample(int32_t n) {
  if (heightMap_.IsEmpty()) return kResultNotFound;
  const int32_t old = Side();
  if (n == old) return kResultOK;
  int32_t error = kResultOK;
  const uint16_t* source = HoldRows(old, old, error);
  if (!source) return error;
  C3dHeightField* made = nullptr;
  error = Create(made, n);
  if (error != kResultOK) {
    ReleaseSamples(false);
    return error;
  }
  uint16_t* destination = made->HoldSamples();
  if (!destination) {
    error = made->HoldError();
    ReleaseSamples(false);
    delete made;
    return error;
  }
  ResampleHeights(source, destination, old, n);
  made->ReleaseSamples(true);
  // The old samples must be released while heightMap_ still refers to their block, before the next
  // line replaces it.
  ReleaseSamples(false);
  heightMap_.ShareFrom(made->heightMap_);
  // The map is shared by now, so deleting the temporary terrain does not take the samples with it.
  delete made;
  ResetBox();
  AdjustScale(old);
  return BuildGrid();
}

// Copies a square region, or the whole map for null, scaled to the destination's own side. The
// region's width sets both dimensions, and it must lie wholly inside the map. Copying onto itself
// is refused.
bool C3dHeightField::CopyRegionTo(C3dHeightField& destination, const TerrainRegion* region) {
  if (&destination == this) return false;
  const int32_t n = Side();
  TerrainRegion r;
  if (region) {
    r = *region;
  } else {
    r.right = r.bottom = n;
  }
  const int64_t s = int64_t(r.right) - r.left;
  if (s < 1 || r.left < 0 || r.top < 0 || r.left + s > n || r.top + s > n) return false;
  const int32_t d = destination.Side();
  // A side of at least 2 is needed because the step below divides by d - 1. The destination must
  // own its map before it is written, since maps can be shared between terrains.
  if (d < 2 || destination.OwnHeightMap() != kResultOK) return false;
  int32_t error = kResultOK;
  const uint16_t* source = HoldRows(n, n, error);
  if (!source) return false;
  uint16_t* out = destination.HoldRows(d, d, error);
  if (!out) {
    ReleaseSamples(false);
    return false;
  }
  const size_t width = size_t(n);
  if (s == d) {
    for (int32_t y = 0; y < d; ++y) {
      std::memcpy(out + size_t(y) * size_t(d), source + size_t(r.top + y) * width + size_t(r.left),
                  size_t(d) * sizeof(uint16_t));
    }
  } else {
    // Spreads d points from the first sample to the last. For s = 5 and d = 9 the step is 1024 / 8
    // = 128, half a sample, and the ninth point lands on sample 4. Rounding down means that the
    // last point can fall slightly short but never past the edge.
    const int64_t step = ((s << kFractionBits) - (1 << kFractionBits)) / (d - 1);
    int64_t py = 0;
    for (int32_t y = 0; y < d; ++y, py += step) {
      const int64_t ry = py >> kFractionBits;
      const int32_t fy = int32_t(py & kFractionMask);
      const uint16_t* p = source + size_t(r.top + ry) * width + size_t(r.left);
      // On the last row q repeats p, so no row beyond the region is read.
      const uint16_t* q = ry < s - 1 ? p + width : p;
      uint16_t* row = out + size_t(y) * size_t(d);
      int64_t px = 0;
      for (int32_t x = 0; x < d; ++x, px += step) {
        const int64_t rx = px >> kFractionBits;
        const int32_t fx = int32_t(px & kFractionMask);
        const bool last = rx >= s - 1;
        const int32_t top = Between(p + rx, last, fx);
        const int32_t bottom = Between(q + rx, last, fx);
        // The two rows are blended across first, then the results are blended down by fy.
        row[x] = ClampHeight(top + (((bottom - top) * fy) >> kFractionBits));
      }
    }
  }
  destination.ReleaseSamples(true);
  ReleaseSamples(false);
  destination.BuildGrid();
  return true;
}

// Reads big-endian 16-bit words: the side in word 0, low in word 1, high in word 3 and the samples
// from word 4. They are decoded into a temporary terrain, so bad input or lack of memory leaves
// this one untouched.
int32_t C3dHeightField::ReadLegacyHeights(const uint8_t* bytes, size_t length) {
  constexpr size_t kHeader = 8;
  if (!bytes || length < kHeader) return kResultBadFormat;
  auto word = [bytes](size_t i) { return uint16_t((bytes[2 * i] << 8) | bytes[2 * i + 1]); };
  const int32_t n = word(0);
  const int32_t low = int16_t(word(1));
  const int32_t high = int16_t(word(3));
  const uint64_t count = uint64_t(n) * uint64_t(n);
  if (n < 2 || count > kMaxSamples || length - kHeader < 2 * count) return kResultBadFormat;
  C3dHeightField* made = nullptr;
  const int32_t created = Create(made, n);
  if (created != kResultOK) return created;
  uint16_t* out = made->HoldSamples();
  if (!out) {
    const int32_t error = made->HoldError();
    delete made;
    return error;
  }
  const double g = (high - low) / 2048.0;
  for (uint64_t k = 0; k < count; ++k) {
    const int32_t s = int16_t(word(kHeader / 2 + k));
    if (!symmetric_) {
      // Maps -1024 to 0, 0 to 32768 and 1023 to 65504. A value of 1024 would give 65536, one too
      // many for 16 bits, so it is set to 65535.
      out[k] = s >= 1024 ? 65535 : ClampHeight(int64_t(s + 1024) * 32);
    } else {
      // The stored scale stretches the samples between low and high about the mirror height.
      const int32_t t = int16_t(int32_t((s - 1024) * g) + 1024);
      out[k] = t >= 1024 ? 65535 : t < 0 ? 0 : uint16_t(t * 64);
    }
  }
  made->ReleaseSamples(true);
  heightMap_.ShareFrom(made->heightMap_);
  delete made;
  // Turns -1024..1024 into 0..1 and widens both ends by 0.0001, so samples exactly at low or high
  // stay within the clip range: low = 0 gives 0.4999.
  clipMax_ = (high + 1024) / 2048.0 + 0.0001;
  clipMin_ = (low + 1024) / 2048.0 - 0.0001;
  CObjectTransform& transform = Transform();
  // The parameters are brought up to date before the scale is changed, and the matrix is updated
  // afterwards so that it takes in the new scale.
  transform.UpdateParams();
  transform.ObjectParams().scale = transform.ObjectParams().scale * double(n);
  transform.UpdateMatrix();
  ResetBox();
  AdjustScale(0);
  return BuildGrid();
}
