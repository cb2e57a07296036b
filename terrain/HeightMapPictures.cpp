// Pictures of height maps: import of a grey picture, the sampled 8-bit grid and the grid drawn
// into a 32-bit picture.
#include "terrain/HeightMapPictures.h"

#include <algorithm>
#include <cmath>

#include "quorl/CImVector.h"
#include "quorl/CImage.h"
#include "quorl/CSgNavigator.h"
#include "quorl/CSpoolGrid.h"
#include "terrain/C3dHeightField.h"

namespace {

constexpr int32_t kGridPictureSide = 256;

// Nearest-sample lookup of a square map by coordinates in 0..1 (wrapped), the map's grey level.
class CHeightSampler {
 public:
  // Keeps only the pointer, so the samples must stay held for as long as the sampler is used.
  CHeightSampler(const uint16_t* samples, int32_t side)
      : samples_(samples), side_(side), sideF_(float(side)), inverseSide_(1.0f / float(side)) {}

  float InverseSide() const { return inverseSide_; }

  // The pixel of the sample at (u, v): 0 for 0 up to 255 for 65535.
  uint8_t Sample(float u, float v) const {
    const int32_t column = Index(u);
    const int32_t row = Index(v);
    // Unsigned arithmetic has room for 65535 * 255; a sample of 32768 gives 127.
    return uint8_t(samples_[size_t(column) + size_t(row) * size_t(side_)] * 255u / 65535u);
  }

 private:
  int32_t Index(float u) const {
    // Subtracting the floor wraps both ways: 1.25 becomes 0.25 and -0.25 becomes 0.75, which is
    // column 192 of a 256-wide map.
    const float f = u - std::floor(u);
    return std::min(int32_t(f * sideF_), side_ - 1);  // a fraction a hair below 1 may round up
  }

  const uint16_t* samples_;
  int32_t side_;
  float sideF_;
  float inverseSide_;
};

// The grey levels of the grid's active area, scaled to fill the picture (nearest cell).
void DrawGridGrey(const CNavigator& grid, const CiRect& area, CImage& picture) {
  CiRect a = area;
  // Clamping keeps the cell pointers below inside the grid. An area wholly outside it collapses to
  // nothing and then counts as empty.
  a.left = std::clamp(a.left, 0, grid.Width());
  a.right = std::clamp(a.right, 0, grid.Width());
  a.top = std::clamp(a.top, 0, grid.Height());
  a.bottom = std::clamp(a.bottom, 0, grid.Height());
  if (a.right <= a.left || a.bottom <= a.top) a = CiRect{0, 0, grid.Height(), grid.Width()};
  const int64_t w = a.right - a.left, h = a.bottom - a.top;
  const int32_t pw = picture.Width(), ph = picture.Height();
  for (int32_t y = 0; y < ph; ++y) {
    // The quotient stays below h for every y below ph: with 100 grid rows and 256 picture rows,
    // the last row reads 255 * 100 / 256 = 99. The 64-bit product cannot overflow.
    const uint8_t* cells = grid.Row(int32_t(a.top + int64_t(y) * h / ph)) + a.left;
    uint32_t* out = picture.Pixels() + size_t(y) * size_t(pw);
    for (int32_t x = 0; x < pw; ++x) {
      const uint8_t v = cells[int64_t(x) * w / pw];
      out[x] = CImVector(v, v, v).v;
    }
  }
}

}  // namespace

// Replaces the terrain by a square picture's grey levels. The samples are written and released
// first, and only then are the box, the scale and the grid derived from them.
int32_t C3dHeightField::ImportImage(const CImage& picture) {
  if (!picture.IsValid()) return kResultOutOfRange;
  const int32_t w = picture.Width();
  // Rows beyond the width would land past the map.
  if (picture.Height() != w) return kResultBadFormat;
  // Read before NewHeightMap can replace the map, because AdjustScale needs the side the terrain
  // had until now.
  const int32_t old = Side();
  const CSpoolMem* block = heightMap_.Block();
  // The block is reused only when the side is unchanged and no other holder shares it; otherwise
  // the import would resize or alter terrain that others still use.
  if (w != old || !block || heightMap_.ShareCount() > 1) {
    const int32_t made = NewHeightMap(w);
    if (made != kResultOK) return made;
  }
  int32_t error = kResultOK;
  uint16_t* out = HoldRows(w, w, error);
  if (!out) return error;
  for (int32_t k = 0; k < w; ++k) {
    const uint32_t* pixels = picture.Pixels() + size_t(k) * size_t(w);
    // Picture rows run from the top and map rows from the bottom, so picture row 0 lands in map
    // row w - 1.
    uint16_t* row = out + size_t(w - 1 - k) * size_t(w);
    for (int32_t x = 0; x < w; ++x) {
      const CImVector p(pixels[x]);
      const int32_t grey = (p.Red() + p.Green() + p.Blue()) / 3;
      // A grey of 128 becomes 32767 and a white of 255 becomes 65279; the fraction is cut off.
      row[x] = uint16_t(grey * (1.0 / 256.0) * 65535.0);
    }
  }
  ReleaseSamples(true);
  ResetBox();
  AdjustScale(old);
  return BuildGrid();
}

// Fills an 8-bit grid of any size with the nearest samples. Map row 0 goes to grid row 0, unlike
// DrawPreview, which turns the map upside down. Each early return after the hold has to release
// the grid again.
int32_t C3dHeightField::DrawToGrid(CSpoolGrid& grid) {
  if (grid.BytesPerCell() != 1) return kResultOutOfRange;
  if (!grid.Hold()) return HoldErrorOf(&grid);
  const CSgNavigator cells(&grid);
  if (!cells.IsValid()) {
    grid.Release(false, false);
    return kResultOutOfRange;
  }
  const int32_t n = Side();
  int32_t error = kResultOK;
  // An empty map has side 0, which HoldRows refuses, so the sampler never divides by zero.
  const uint16_t* samples = HoldRows(n, n, error);
  if (!samples) {
    grid.Release(false, false);
    return error;
  }
  const CHeightSampler sampler(samples, n);
  const int32_t w = cells.Width(), h = cells.Height();
  // Each cell advances by its share of the unit square: a 256-wide grid over a 512-wide map reads
  // columns 0, 2, 4 and so on.
  const float du = 1.0f / float(w), dv = 1.0f / float(h);
  float v = 0.0f;
  for (int32_t i = 0; i < h; ++i, v += dv) {
    uint8_t* row = cells.Row(i);
    float u = 0.0f;
    for (int32_t j = 0; j < w; ++j, u += du) row[j] = sampler.Sample(u, v);
  }
  ReleaseSamples(false);
  grid.Release(true, false);
  return kResultOK;
}

// Draws the map with its last row at the top, picking samples when the map is at least as wide as
// the grid and blending them when it is narrower. Both holds are given back on the way out, the
// grid's marked as written and the map's as only read.
bool C3dHeightField::DrawPreview(CSpoolGrid& grid) {
  const int32_t n = Side();
  if (n < 1 || !grid.IsValid() || grid.BytesPerCell() != 1 || grid.Width() == 0 || grid.Height() == 0) {
    return false;
  }
  int32_t error = kResultOK;
  const uint16_t* samples = HoldRows(n, n, error);
  if (!samples) return false;
  if (!grid.Hold()) {
    ReleaseSamples(false);
    return false;
  }
  const int32_t w = int32_t(grid.Width()), h = int32_t(grid.Height());
  const size_t width = size_t(n);
  auto row = [&](int32_t r) { return samples + size_t(r) * width; };
  if (n >= w) {
    // Reduce: every step-th sample, no blending.
    const int32_t columnStep = w > 1 ? (n - 1) / (w - 1) : 0;
    // The whole-number step can stop short of the far border: 512 samples into 128 cells gives 511
    // / 127 = 4, so the last cell reads sample 508. A single cell takes step 0 instead of dividing
    // by zero.
    const int32_t rowStep = h > 1 ? (n - 1) / (h - 1) : 0;
    for (int32_t k = 0; k < h; ++k) {
      const uint16_t* p = row(std::max(n - 1 - k * rowStep, 0));
      uint8_t* out = grid.Row(uint32_t(k));
      for (int32_t j = 0; j < w; ++j) out[j] = uint8_t(p[std::min(j * columnStep, n - 1)] >> 8);
    }
  } else {
    // Enlarge: bilinear in 8.8 fixed point between neighbouring samples.
    const int32_t columnStep = ((n << 8) - 256) / (w - 1);
    // Steps are in 1/256 of a sample: 64 samples over 128 cells gives 16128 / 127 = 126, a little
    // under half a sample. The column step needs no test for one cell, since w exceeds n here and
    // so is at least 2.
    const int32_t rowStep = h > 1 ? ((n << 8) - 256) / (h - 1) : 0;
    auto along = [](const uint16_t* p, int32_t cx, int32_t fx, bool last) {
      // The last column has no right neighbour to blend with, so its sample is taken as it is.
      return last ? int32_t(p[cx]) : p[cx] + (((int32_t(p[cx + 1]) - int32_t(p[cx])) * fx) >> 8);
    };
    for (int32_t k = 0; k < h; ++k) {
      // Splits the position into a sample and a fraction: with a step of 126, row 3 is at 378,
      // which is sample 1 and 122/256.
      const int32_t cy = (k * rowStep) >> 8, fy = (k * rowStep) & 255;
      const uint16_t* p = row(n - 1 - cy);
      // At the map's row 0 there is no further row; using p twice makes the vertical blend add
      // nothing.
      const uint16_t* q = cy < n - 1 ? row(n - 2 - cy) : p;
      uint8_t* out = grid.Row(uint32_t(k));
      for (int32_t j = 0; j < w; ++j) {
        const int32_t cx = (j * columnStep) >> 8, fx = (j * columnStep) & 255;
        const bool last = cx >= n - 1;
        const int32_t top = along(p, cx, fx, last);
        const int32_t value = top + (((along(q, cx, fx, last) - top) * fy) >> 8);
        out[j] = uint8_t(value >> 8);
      }
    }
  }
  grid.Release(true, false);
  ReleaseSamples(false);
  return true;
}

int32_t CopyGridToImage(CSpoolGrid& grid, CImage& picture) {
  if (!picture.IsValid()) return kResultOutOfRange;
  if (!grid.Hold()) return 0;
  const CSgNavigator cells(&grid);
  if (!cells.IsValid()) {
    grid.Release(false, false);
    return 0;
  }
  CImage drawn;
  if (drawn.Create(kGridPictureSide, kGridPictureSide) != kResultOK) {
    grid.Release(false, false);
    return kResultNotValid;
  }
  DrawGridGrey(cells, grid.ActiveArea(), drawn);
  // The grid is no longer needed once its cells are drawn, so it is released before the resampling
  // that may still fail.
  grid.Release(false, false);
  // Resampling the temporary to the target's size makes the copy below fit exactly. The target is
  // not written before this point, so a failure leaves it as it was.
  if (drawn.Resample(picture.Width(), picture.Height()) != kResultOK) return kResultOutOfMemory;
  std::copy(drawn.Pixels(), drawn.Pixels() + size_t(drawn.Width()) * size_t(drawn.Height()),
            picture.Pixels());
  return 1;
}
