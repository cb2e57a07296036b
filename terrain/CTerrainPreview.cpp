/*
 * Draws a height grid into a 32-bit pixel buffer as a square plate seen in perspective, its
 * heights raised as shaded columns. Draw stores the picture, grid and height limits in the object,
 * then paints two darkening copies of the plate and the relief over them. Each pass goes from
 * DrawPlate, which projects the corners, through SpanFillPolygon, which scans the outline from the
 * bottom up, to FillSpan, which picks the span routine. Heights are handled as depths, 0 being the
 * highest, and the relief hides what lies behind through per-column arrays that SpanFillPolygon
 * resets.
 */
#include "terrain/CTerrainPreview.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "math/C3dMatrix.h"
#include "math/C3dVector.h"
#include "math/CMath.h"

namespace {

constexpr int32_t kShadowStrength = 50;  // out of 256
constexpr int32_t kShadeShift = 4;
// Applied to the grid steps across a relief span so that the last pixel stays inside the grid.
constexpr double kReliefStepShrink = 0.999999995904;

uint32_t Grey(int32_t g) { return uint32_t(g) | uint32_t(g) << 8 | uint32_t(g) << 16; }

// One channel brightened or darkened by a factor out of 256, limited to 255.
int32_t ShadeChannel(int32_t c, int32_t factor) {
  const int32_t t = (c * factor) >> 8;
  return t <= 255 ? (t * 255) >> 8 : 255;
}

uint32_t ShadeColour(uint32_t colour, int32_t factor) {
  const int32_t b = ShadeChannel(int32_t(colour & 255), factor);
  const int32_t g = ShadeChannel(int32_t(colour >> 8 & 255), factor);
  const int32_t r = ShadeChannel(int32_t(colour >> 16 & 255), factor);
  return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16;
}

// Cast-shadow darkening by how far a column to the left rises above the light ray.
int32_t ShadowFactor(int32_t rise) {
  static constexpr int32_t kFactors[8] = {180, 165, 160, 155, 150, 145, 140, 135};
  return rise <= 8 ? kFactors[rise - 1] : 125;
}

// Grid coordinates wrap into 0..n - 1 (a mask for the power-of-two sides the editor uses).
int32_t Wrap(double c, int32_t n) {
  const int32_t i = int32_t(c) % n;
  return i < 0 ? i + n : i;
}

}  // namespace

CTerrainPreview::CTerrainPreview() {
  for (int32_t k = 0; k < 256; ++k) colourTable_[k] = Grey(255 - k);
}

CTerrainPreview::~CTerrainPreview() = default;

void CTerrainPreview::SetColor(int32_t index, uint32_t colour) {
  if (index < 0 || index > 255) return;
  colourTable_[index] = colour;
  colourMap_.reset();
  colourMapSide_ = 0;
  colourState_ = true;
}

bool CTerrainPreview::SetColorMap(const uint32_t* pixels, int32_t side) {
  colourMap_.reset();
  colourMapSide_ = 0;
  colourState_ = true;
  if (pixels == nullptr || side < 1) return true;
  const size_t count = size_t(side) * size_t(side);
  colourMap_.reset(new (std::nothrow) uint32_t[count]);
  if (!colourMap_) return false;
  std::memcpy(colourMap_.get(), pixels, count * sizeof(uint32_t));
  colourMapSide_ = side;
  return true;
}

bool CTerrainPreview::EnsureColumns(int32_t width) {
  // One entry more than the width: slot 0 stands for column -1, the left neighbour that ReliefSpan
  // reads at x = 0.
  const size_t need = size_t(width) + 1;
  if (need <= columnCapacity_) return true;
  std::unique_ptr<int32_t[]> top(new (std::nothrow) int32_t[need]);
  std::unique_ptr<int32_t[]> height(new (std::nothrow) int32_t[need]);
  if (!top || !height) return false;
  // Both arrays are replaced together, after both allocations worked, so columnCapacity_ holds for
  // both. The old contents need no copy, since SpanFillPolygon refills them.
  columnTop_ = std::move(top);
  columnHeight_ = std::move(height);
  columnCapacity_ = need;
  return true;
}

bool CTerrainPreview::Draw(uint32_t* pixels, int32_t rowPitch, int32_t top, int32_t left, int32_t bottom,
                           int32_t right, const uint16_t* grid, int32_t n, int32_t lowHeight,
                           int32_t highHeight, bool castShadows) {
  const int32_t W = right - left, H = bottom - top;
  // rowPitch counts pixels, not bytes; below the width, rows would overlap.
  if (pixels == nullptr || grid == nullptr || n < 1 || W <= 0 || H <= 0 || rowPitch < W) return false;
  if (!EnsureColumns(W)) return false;
  pixels_ = pixels;
  pitch_ = rowPitch;
  width_ = W;
  height_ = H;

  C3dMatrix view;
  view.SetIdentity();
  view.RotateY(-yaw);
  view.RotateX(-pitch);
  view.Translate(0.0, 0.0, 4.0 * W);
  const double L = W * scale;
  const C3dVector plate[4] = {C3dVector(-L, 0, -L), C3dVector(L, 0, -L), C3dVector(L, 0, L),
                              C3dVector(-L, 0, L)};
  double corners[4][3];
  for (int k = 0; k < 4; ++k) {
    C3dVector p;
    view.TransformPoint(plate[k], p);
    corners[k][0] = p.x;
    corners[k][1] = p.y;
    corners[k][2] = p.z;
  }

  // The relief grows with how steeply the plate is seen.
  const C3dVector e1(corners[1][0] - corners[0][0], corners[1][1] - corners[0][1],
                     corners[1][2] - corners[0][2]);
  const C3dVector e3(corners[3][0] - corners[0][0], corners[3][1] - corners[0][1],
                     corners[3][2] - corners[0][2]);
  C3dVector normal(e1.y * e3.z - e1.z * e3.y, e1.z * e3.x - e1.x * e3.z, e1.x * e3.y - e1.y * e3.x);
  const double inv = CMath::sqrtinv_(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
  const double a = normal.x * inv, b = normal.y * inv;
  // The length of the unit normal's x and y part is 0 when the plate is seen face on and 1 edge
  // on. ReliefSpan lifts a pixel by slope_ * height >> 17, so a slope of 65536 and height 255 give
  // 127 rows.
  const double slope = std::sqrt(a * a + b * b) * light * scale * 65536.0;
  // A slope that is NaN or infinite becomes 0, which selects the flat drawing, and the cap keeps
  // the cast within 32 bits.
  slope_ = std::isfinite(slope) && slope > 0.0 ? int32_t(std::min(slope, 2147483647.0)) : 0;

  grid_ = grid;
  side_ = n;
  // The limits as depths: a lowHeight of 16384 gives 192, so depths of 193 and more are not drawn;
  // highCap_ levels off whatever is higher than itself.
  lowLevel_ = 256 - (lowHeight >> 8);
  highCap_ = 256 - (highHeight >> 8);

  // The shadows have to come before the relief, which covers them. Where the two overlap, a
  // channel darkens twice: 200 becomes 160, then 128.
  DrawPlate(corners, L, W / 2, H / 2 + 15, kDropShadow);
  DrawPlate(corners, L, W / 2 + 5, H / 2 + 10, kDropShadow);
  DrawPlate(corners, L, W / 2, H / 2, castShadows ? kReliefShadowed : kRelief);
  return true;
}

void CTerrainPreview::DrawPlate(const double corners[4][3], double L, double cx, double cy, int32_t mode) {
  // Keeps the largest grid coordinate at side_ - 1 once SpanFillPolygon multiplies by side_.
  const double far = 1.0 - 1.0 / side_;
  const double gridU[4] = {0.005, far, far, 0.005};
  const double gridV[4] = {0.005, 0.005, far, far};
  const double f = 5.0 * L;
  PreviewVertex v[4];
  for (int k = 0; k < 4; ++k) {
    const double s = corners[k][2] != 0.0 ? f / corners[k][2] : 0.0;
    v[k].x = int32_t((s * corners[k][0] + cx) * 65536.0);
    v[k].y = int32_t((s * corners[k][1] + cy) * 65536.0);
    v[k].u = gridU[k];
    v[k].v = gridV[k];
    v[k].w = 1.0;
  }
  SpanFillPolygon(v, 4, mode);
}

bool CTerrainPreview::SpanFillPolygon(const PreviewVertex* vertices, int32_t count, int32_t mode) {
  if (count < 3) return false;
  const int64_t lift = (int64_t(slope_) * 255) >> 17;
  bottomLimit_ = int32_t(std::min<int64_t>(int64_t(height_) + lift, 1 << 30));
  baseLift_ = int32_t((int64_t(255 - lowLevel_) * slope_) >> 17);
  // Each pass must start with empty columns, or the relief would be hidden by an earlier drawing;
  // x = -1 gets height 0.
  for (int32_t x = -1; x < width_; ++x) {
    columnTop_[size_t(x + 1)] = kEmptyColumn;
    columnHeight_[size_t(x + 1)] = 0;
  }

  int64_t minY = vertices[0].y, maxY = vertices[0].y;
  for (int32_t k = 1; k < count; ++k) {
    minY = std::min<int64_t>(minY, vertices[k].y);
    maxY = std::max<int64_t>(maxY, vertices[k].y);
  }
  // Enough scan rows that every grid row of a small picture is met: a short polygon is scanned
  // in fractions of a row.
  int64_t step = 65536;
  // Shadow spans keep whole-row steps, since a second scan of the same row would darken it again.
  // For an unshadowed relief 48 rows tall on a side of 64, t is 96 and step 32768, so two scans
  // fall on a row.
  if (mode != kDropShadow) {
    const double t = mode == kRelief ? std::min(1.5 * side_, 192.0) : 1.75 * side_;
    const double rows = double(maxY - minY) / 65536.0;
    if (rows < t) step = std::max<int64_t>(1, int64_t((rows < 1.0 ? 1.0 / t : rows / t) * 65536.0));
  }
  // Relief rows reach below the picture by the greatest lift, since their columns rise into it.
  const int32_t lastRow = mode == kDropShadow || slope_ == 0 ? height_ - 1 : bottomLimit_;
  // Bottom to top is required: ReliefSpan treats rows scanned earlier as nearer and lets them hide
  // later ones.
  for (int64_t y = std::min<int64_t>(maxY, int64_t(lastRow) << 16); y >= minY; y -= step) {
    if ((y + 0x8000) >> 16 < 0) break;  // every later row lies above the picture
    bool found = false;
    SpanEnd left{}, right{};
    for (int32_t k = 0; k < count; ++k) {
      const PreviewVertex& a = vertices[k];
      const PreviewVertex& b = vertices[(k + 1) % count];
      // Horizontal edges are skipped to avoid dividing by zero; their end points are met through
      // the neighbouring edges. Only the outermost crossings are kept, so the outline is filled as
      // a convex one.
      if (a.y == b.y || y < std::min(a.y, b.y) || y > std::max(a.y, b.y)) continue;
      const double t = double(y - a.y) / double(b.y - a.y);
      const SpanEnd e{int32_t(a.x + t * double(b.x - a.x)), (a.u + t * (b.u - a.u)) * side_,
                      (a.v + t * (b.v - a.v)) * side_};
      if (!found) {
        left = right = e;
        found = true;
      } else if (e.x < left.x) {
        left = e;
      } else if (e.x > right.x) {
        right = e;
      }
    }
    if (found) FillSpan(left, right, y, mode);
  }
  return true;
}

void CTerrainPreview::FillSpan(const SpanEnd& left, const SpanEnd& right, int64_t y, int32_t mode) {
  const int32_t row = int32_t((y + 0x8000) >> 16);
  const bool relief = mode != kDropShadow && slope_ != 0;
  if (row < 0 || row > (relief ? bottomLimit_ : height_ - 1)) return;
  const int32_t x0 = left.x / 65536;
  // The right edge is rounded up, then one is taken off: 10.5 and 11.0 both end at pixel 10.
  const int32_t x1 = std::min((right.x >> 16) + ((right.x & 0xFFFF) != 0), width_ - 1) - 1;
  const double span = double(right.x - left.x) / 65536.0;
  double du = span > 0.0 ? (right.u - left.u) / span : 0.0;
  double dv = span > 0.0 ? (right.v - left.v) / span : 0.0;
  if (relief) {
    du *= kReliefStepShrink;
    dv *= kReliefStepShrink;
  }
  if (mode == kDropShadow) {
    ShadowSpan(row, x0, x1, left.u, left.v, du, dv);
  } else if (slope_ == 0) {
    FlatSpan(row, x0, x1, left.u, left.v, du, dv);
  } else {
    ReliefSpan(row, x0, x1, left.u, left.v, du, dv, mode == kReliefShadowed);
  }
}

void CTerrainPreview::ShadowSpan(int32_t row, int32_t x0, int32_t x1, double u, double v, double du,
                                 double dv) {
  uint32_t* line = pixels_ + size_t(row) * size_t(pitch_);
  for (int32_t x = x0; x <= x1; ++x, u += du, v += dv) {
    // Pixels left of the picture are stepped through rather than cut off beforehand, so that u and
    // v are right when x reaches 0.
    if (x < 0) continue;
    const int32_t h = grid_[size_t(Wrap(u, side_)) + size_t(Wrap(v, side_)) * size_t(side_)];
    if (lowLevel_ < (65535 - h) >> 8) continue;
    uint32_t p = line[x];
    uint32_t out = p & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      const int32_t c = int32_t(p >> shift & 255);
      out |= uint32_t(c + ((-kShadowStrength * c) >> 8)) << shift;
    }
    line[x] = out;
  }
}

void CTerrainPreview::FlatSpan(int32_t row, int32_t x0, int32_t x1, double u, double v, double du,
                               double dv) {
  uint32_t* line = pixels_ + size_t(row) * size_t(pitch_);
  for (int32_t x = x0; x <= x1; ++x, u += du, v += dv) {
    if (x < 0) continue;
    const int32_t k = 255 - (grid_[size_t(Wrap(u, side_)) + size_t(Wrap(v, side_)) * size_t(side_)] >> 8);
    if (lowLevel_ >= k) line[x] = colourTable_[255 - std::max(k, highCap_)];
  }
}

int32_t CTerrainPreview::DepthAt(double u, double v) const {
  const int32_t n = side_;
  const int32_t cu = std::clamp(int32_t(u), 0, n - 1), cv = std::clamp(int32_t(v), 0, n - 1);
  const int64_t fu = int64_t((u - std::floor(u)) * 65536.0) & 0xFFFF;
  const int64_t fv = int64_t((v - std::floor(v)) * 65536.0) & 0xFFFF;
  const int32_t nu = std::min(cu + 1, n - 1), nv = std::min(cv + 1, n - 1);
  const uint16_t* r0 = grid_ + size_t(cv) * size_t(n);
  const uint16_t* r1 = grid_ + size_t(nv) * size_t(n);
  // Samples are cut to depth bytes before blending: halfway between depths 100 and 104 the result
  // is 102. In the last row or column the neighbour is the sample itself.
  auto k = [](uint16_t h) { return int64_t((65535 - h) >> 8); };
  const int64_t k0 = k(r0[cu]) + (((k(r0[nu]) - k(r0[cu])) * fu) >> 16);
  const int64_t k1 = k(r1[cu]) + (((k(r1[nu]) - k(r1[cu])) * fu) >> 16);
  return int32_t(k0 + (((k1 - k0) * fv) >> 16));
}

uint32_t CTerrainPreview::ReliefColour(double u, double v, int32_t M, int32_t brightness,
                                       bool castShadows) const {
  if (!colourState_) return Grey(std::min(255, (brightness * M) >> 8));
  uint32_t c = colourTable_[M];
  if (colourMap_) {
    const int32_t s = colourMapSide_;
    const int32_t cu = std::clamp(int32_t(u), 0, s - 1);
    // The map's rows run opposite to the grid's, and its pixels pair with samples one to one;
    // coordinates beyond its side repeat the edge.
    const int32_t cv = std::clamp(s - 1 - std::clamp(int32_t(v), 0, s - 1), 0, s - 1);
    c = colourMap_[size_t(cu) + size_t(cv) * size_t(s)];
  }
  if (!castShadows) return ShadeColour(c, brightness);
  // Shadowed: a channel saturates once c x brightness reaches 66048 rather than t reaching 256.
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int32_t ch = int32_t(c >> shift & 255);
    // Just under the limit the first shift gives 257, and 257 * 255 >> 8 is 255, so no channel
    // spills into the next.
    const int32_t t = ch * brightness < 66048 ? (((ch * brightness) >> 8) * 255) >> 8 : 255;
    out |= uint32_t(t) << shift;
  }
  return out;
}

void CTerrainPreview::ReliefSpan(int32_t row, int32_t x0, int32_t x1, double u, double v, double du,
                                 double dv, bool castShadows) {
  int32_t* tops = columnTop_.get() + 1;
  int32_t* heights = columnHeight_.get() + 1;
  const int32_t first = std::max(x0, 0);
  for (int32_t x = x0; x <= x1; ++x, u += du, v += dv) {
    if (x < 0) continue;
    int32_t n = tops[x];
    if (n <= 0) continue;  // the column already reaches the top of the picture
    const int32_t K = std::max(DepthAt(u, v), highCap_);
    const int32_t M = 255 - K;
    const int32_t T = std::max(0, row - int32_t((int64_t(slope_) * M) >> 17));
    const int32_t base = std::min(row - baseLift_, height_ - 1);
    if (K > lowLevel_) {
      // Below the low height: nothing drawn, but the column's plate still hides what lies behind.
      if (n != kEmptyColumn && base < n) tops[x] = base;
      continue;
    }
    // The first row met in a column also draws its front wall, from the foot up.
    if (n == kEmptyColumn) n = base;
    if (T < n) {
      // Light falls from the left: a left neighbour 5 higher gives O = 80 and brightness 175,
      // while ground rising to the right brightens up to 319.
      const int32_t O = std::clamp((heights[x - 1] - M) * (1 << kShadeShift), -64, 192);
      int32_t brightness = 255 - O;
      if (castShadows) {
        // Walks left along a ray that climbs one height step per column and stops at the nearest
        // column above it. Heights end at 255, so no rise is possible from d = K on. With M = 100
        // and a height of 115 ten columns away, the rise is 5, the factor 150, and a brightness of
        // 255 becomes 149.
        for (int32_t d = 5; d <= K && x - d >= first; ++d) {
          const int32_t rise = heights[x - d] - M - d;
          if (rise > 0) {
            brightness = (brightness * ShadowFactor(rise)) >> 8;
            break;
          }
        }
      }
      const uint32_t colour = ReliefColour(u, v, M, brightness, castShadows);
      uint32_t* p = pixels_ + size_t(T) * size_t(pitch_) + size_t(x);
      // T is at least 0 and n at most height_ - 1, so the column stays inside the picture.
      for (int32_t r = T; r <= n; ++r, p += pitch_) *p = colour;
      n = T;
    }
    tops[x] = n;
    heights[x] = M;
  }
}
