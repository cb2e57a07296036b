// Random stones: a closed base shape (a latitude-longitude sphere or a subdivided cube) whose
// quads are split at random, every vertex pushed in or out along its direction by a smooth
// noise, the whole flattened vertically, then finished with smooth normals as a solid.
#include <algorithm>
#include <cmath>

#include "materials/texture/TxtPatterns.h"
#include "math/CMath.h"
#include "math/Random.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "quorl/CSubscriber.h"
#include "quorl/QuorlError.h"

namespace {

constexpr double kHalfPi = 1.5707963268;
constexpr double kStoneSmoothing = 85.0;

double Draw() { return double(QRand()); }

}  // namespace

// Every draw moves one of two generators on, so adding, dropping or reordering a draw, here or in
// the methods called, gives other stones from the same seeds.
int32_t C3dTriMeshType2::MakeStone() {
  GeometryHold hold(*this);
  if (!hold) return QuorlError_(geometry_ ? geometry_->Error() : kResultOutOfMemory);
  // The base shape numbers its vertices from 0.
  if (vertexCount_ != 0 || faceCount_ != 0) return kResultNotHandled;
  CRndSeed& seed = CMath::gs();
  const bool sphere = (CMath::randomu_(seed) & 1) != 0;
  // The scaling takes a draw as 0 to 32767: a then reaches 32768, d runs from 0.66 to 1, c from
  // 250 to 400 and b from 0.6 to 2.
  const int32_t a = int32_t(Draw() * 32768.0 / 32767.0);
  const double d = 0.66 + 0.34 * Draw() / 32767.0;
  const int32_t c = int32_t(250.0 + 150.0 * Draw() / 32767.0 + 0.5);
  const double b = 0.6 + 1.4 * Draw() / 32767.0;
  // Later tests override earlier ones: 16 wins over 24, 24 over 32, and 12 stays only when all
  // three fail.
  int32_t n = 12;
  if (int32_t(CMath::randomu_(seed)) > 0) n = 32;
  if (int32_t(CMath::randomu_(seed)) > 0) n = 24;
  if (int32_t(CMath::randomu_(seed)) > 0) n = 16;

  int32_t result = sphere ? BuildStoneSphere(n) : BuildStoneCube(n);
  if (result != kResultOK) return result;
  DeformStone(a, b, c, d);
  ComputeBounds();
  ClearExtraVector();
  InvalidateRayData();  // the shape is new, whatever was prepared before
  result = ComputeFaceNormals();
  if (result == kResultOK) result = PrepareRayData();
  if (result != kResultOK) return result;
  result = SmoothNormals(kStoneSmoothing);
  if (result != kResultOK) return result;
  result = SetSmoothing(1);
  if (result != kResultOK) return result;
  SetRenderFlags(kRenderSolid, true);
  return kResultOK;
}

// Vertex 0 is the bottom pole, then come rings - 1 rings of n vertices, then the top pole. With n
// = 12 the 5 rings take 1 to 60 and the top pole is 61. They are all added before the first face,
// because AddStoneQuad may append midpoints, which would upset this numbering.
int32_t C3dTriMeshType2::BuildStoneSphere(int32_t n) {
  n = std::clamp(n, 3, 32);
  const int32_t rings = n / 2;
  const auto add = [this](double phi, double theta) {
    const C3dVector p(std::cos(phi) * std::cos(theta), std::sin(phi), std::cos(phi) * std::sin(theta));
    return AddVertex(&p);
  };
  if (!add(-kHalfPi, 0.0)) return kResultOutOfMemory;
  for (int32_t k = 1; k < rings; ++k) {
    const double phi = k * CMath::pi_ / rings - kHalfPi;
    for (int32_t j = 0; j < n; ++j)
      if (!add(phi, j * CMath::_2pi_ / n)) return kResultOutOfMemory;
  }
  if (!add(kHalfPi, 0.0)) return kResultOutOfMemory;

  // The modulo closes the ring: with n = 12, ring(2, 12) is vertex 13 again and not 25, which
  // starts the next ring.
  const auto ring = [n](int32_t k, int32_t j) { return 1 + (k - 1) * n + (j % n); };
  int32_t result;
  for (int32_t i = 1; i < n; ++i)
    if ((result = AddFaceByIndices(i, 0, i + 1)) != kResultOK) return result;
  if ((result = AddFaceByIndices(n, 0, 1)) != kResultOK) return result;
  for (int32_t k = 1; k <= rings - 2; ++k) {
    for (int32_t j = 0; j < n; ++j) {
      result = AddStoneQuad(ring(k, j), ring(k, j + 1), ring(k + 1, j + 1), ring(k + 1, j));
      if (result != kResultOK) return result;
    }
  }
  const int32_t s = ring(rings - 1, 0), pole = 1 + (rings - 1) * n;
  for (int32_t j = 0; j < n - 1; ++j)
    if ((result = AddFaceByIndices(s + j, s + j + 1, pole)) != kResultOK) return result;
  return AddFaceByIndices(s + n - 1, s, pole);
}

int32_t C3dTriMeshType2::BuildStoneCube(int32_t n) {
  // Both n = 12 and n = 16 give 4 points along an edge, 24 gives 6 and 32 gives 8. With 4 points,
  // the sides take 4 levels of 12 vertices and each cap adds 4 inner ones, 56 in all.
  const int32_t m = std::clamp(n / 4, 4, 16);
  const int32_t steps = m - 1;
  const int32_t around = 4 * steps;
  const auto coordinate = [steps](int32_t i) { return 2.0 * i / steps - 1.0; };
  // Side rings, one per level from the bottom: along z = -1, x = 1, z = 1 and x = -1.
  for (int32_t level = 0; level <= steps; ++level) {
    const double y = coordinate(level);
    for (int32_t j = 0; j < around; ++j) {
      C3dVector p;
      // Each side starts one step past the corner that ended the side before, so no corner is
      // doubled: with steps = 3, j = 3 is the corner x = 1, z = -1, and j = 4 has z = -1/3.
      if (j <= steps)
        p = C3dVector(coordinate(j), y, -1.0);
      else if (j <= 2 * steps)
        p = C3dVector(1.0, y, coordinate(j - steps));
      else if (j <= 3 * steps)
        p = C3dVector(coordinate(3 * steps - j), y, 1.0);
      else
        p = C3dVector(-1.0, y, coordinate(4 * steps - j));
      if (!AddVertex(&p)) return kResultOutOfMemory;
    }
  }
  // The cap grids (row along z, column along x): borders from the lowest and highest rings,
  // inner points new, bottom grid first.
  int32_t grids[2][16][16];
  for (int32_t g = 0; g < 2; ++g) {
    const int32_t ringStart = g == 0 ? 0 : steps * around;
    // The same walk as for the side rings, turned into row and column. Caps and sides thus share
    // their border vertices, and the displacement cannot open a gap between them.
    for (int32_t j = 0; j < around; ++j) {
      const int32_t v = ringStart + j;
      if (j <= steps)
        grids[g][0][j] = v;
      else if (j <= 2 * steps)
        grids[g][j - steps][steps] = v;
      else if (j <= 3 * steps)
        grids[g][steps][steps - (j - 2 * steps)] = v;
      else
        grids[g][steps - (j - 3 * steps)][0] = v;
    }
    for (int32_t row = 1; row < steps; ++row) {
      for (int32_t col = 1; col < steps; ++col) {
        const C3dVector p(coordinate(col), g == 0 ? -1.0 : 1.0, coordinate(row));
        if (!AddVertex(&p)) return kResultOutOfMemory;
        grids[g][row][col] = int32_t(vertexCount_) - 1;
      }
    }
  }
  int32_t result;
  for (int32_t level = 0; level < steps; ++level) {
    for (int32_t j = 0; j < around; ++j) {
      const int32_t v = level * around + j;
      const int32_t next = level * around + (j + 1) % around;
      if ((result = AddStoneQuad(v, next, next + around, v + around)) != kResultOK) return result;
    }
  }
  const auto& bottom = grids[0];
  const auto& top = grids[1];
  // The bottom quads run along z first, the top quads along x first. Seen from outside, both then
  // turn the same way as the sides; one order for both would reverse the face normals of one cap.
  for (int32_t i = 0; i < steps; ++i) {
    for (int32_t j = 0; j < steps; ++j) {
      result = AddStoneQuad(bottom[i][j], bottom[i + 1][j], bottom[i + 1][j + 1], bottom[i][j + 1]);
      if (result != kResultOK) return result;
    }
  }
  for (int32_t i = 0; i < steps; ++i) {
    for (int32_t j = 0; j < steps; ++j) {
      result = AddStoneQuad(top[i][j], top[i][j + 1], top[i + 1][j + 1], top[i + 1][j]);
      if (result != kResultOK) return result;
    }
  }
  return kResultOK;
}

int32_t C3dTriMeshType2::AddStoneQuad(int32_t q0, int32_t q1, int32_t q2, int32_t q3) {
  GeometryHold hold(*this);
  if (!hold) return kResultOutOfMemory;
  for (int32_t i : {q0, q1, q2, q3})
    if (i < 0 || uint32_t(i) >= vertexCount_) return kResultOutOfRange;
  // Up to 10000 the quad becomes four triangles around a new midpoint, up to 20000 it is cut from
  // q0 to q2, and above that from q1 to q3. All the triangles keep the quad's turning direction.
  const int32_t q = int32_t(Draw() * 32768.0 / 32767.0 + 0.5);
  int32_t result;
  if (q <= 10000) {
    const C3dVector mid = (vertices_[q0] + vertices_[q1] + vertices_[q2] + vertices_[q3]) * 0.25;
    if (!AddVertex(&mid)) return kResultOutOfMemory;
    const int32_t m = int32_t(vertexCount_) - 1;
    const int32_t triangles[4][3] = {{q0, q1, m}, {m, q1, q2}, {q2, q3, m}, {m, q3, q0}};
    for (const auto& tri : triangles)
      if ((result = AddFaceByIndices(tri[0], tri[1], tri[2])) != kResultOK) return result;
    return kResultOK;
  }
  if (q <= 20000) {
    if ((result = AddFaceByIndices(q0, q1, q2)) != kResultOK) return result;
    return AddFaceByIndices(q2, q3, q0);
  }
  if ((result = AddFaceByIndices(q3, q0, q1)) != kResultOK) return result;
  return AddFaceByIndices(q1, q2, q3);
}

// Samples the noise at three scales, halving the coordinates each time so that features double in
// width, with weights 1, 2 and 2. The value a picks the region sampled: 2048 moves x by 2 and y by
// -2.
int32_t C3dTriMeshType2::StoneDisplacement(const C3dVector& e, int32_t a, double b, int32_t c) {
  double x = e.x * b + a / 1024.0, y = e.y * b - a / 1024.0, z = e.z * b;
  const double s1 = SmoothValueNoise(x, y, z, 2);
  x *= 0.5;
  y *= 0.5;
  z *= 0.5;
  const double s2 = SmoothValueNoise(x, y, z, 2);
  x *= 0.5;
  y *= 0.5;
  z *= 0.5;
  const double s3 = SmoothValueNoise(x, y, z, 2);
  int32_t h = int32_t((s1 + 2.0 * s2 + 2.0 * s3) * c);
  // Folds the height back at 900: 1200 becomes 600 and 1900 becomes -100. As h never exceeds 900,
  // the factor in DeformStone stays at 124 / 1024 or more, and no vertex is pushed through the
  // centre.
  if (h > 900) h = 1800 - h;
  return h;
}

int32_t C3dTriMeshType2::DeformStone(int32_t a, double b, int32_t c, double d) {
  GeometryHold hold(*this);
  if (!hold) return kResultOK;
  const double flatness = 0.3 + 0.7 * Draw() / 32767.0;
  for (uint32_t i = 0; i < vertexCount_; ++i) {
    const C3dVector p = vertices_[i];
    const C3dVector e = p * CMath::sqrtinv_(Dot(p, p));
    const int32_t h = StoneDisplacement(e, a, b, c);
    C3dVector g = e * ((1024.0 - h) / 1024.0);
    // A d below 1 keeps part of the base shape: a cube corner at distance 1.732 with h = 512 heads
    // for 0.5, and with d = 0.66 stops at about 0.919.
    if (d < 1.0) g = p + (g - p) * d;
    vertices_[i] = C3dVector(g.x, g.y * flatness, g.z);
  }
  ForgetPointIndexes();
  return kResultOK;
}
