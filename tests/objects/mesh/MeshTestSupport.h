#pragma once
// Helpers of the mesh tests: meshes built from seeded random triangles and a reference crossing
// of a line with every face, computed by the edge-function (Moller-Trumbore) method rather than
// the projected test the mesh uses, so that the two only agree when the mesh is right.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "math/C3dVector.h"
#include "objects/mesh/C3dTriMeshType2.h"

namespace meshtest {

// A crossing of the reference: distance and the barycentric margin (the smallest of the three
// weights), so that tests can set aside crossings too close to an edge to call.
struct Crossing {
  double t;
  double margin;
  uint32_t face;
};

// Every face the line o + t d crosses, whatever the sign of t.
inline std::vector<Crossing> BruteCrossings(C3dTriMeshType2& mesh, const C3dVector& o, const C3dVector& d) {
  std::vector<Crossing> out;
  C3dTriMeshType2::GeometryHold hold(mesh, false);
  const C3dVector* v = mesh.Vertices();
  const CMeshFace* faces = mesh.Faces();
  for (uint32_t f = 0; f < mesh.FaceCount(); ++f) {
    const C3dVector& a = v[faces[f].vertex[0]];
    const C3dVector e1 = v[faces[f].vertex[1]] - a, e2 = v[faces[f].vertex[2]] - a;
    const C3dVector p = Cross(d, e2);
    const double det = Dot(e1, p);
    if (std::fabs(det) < 1e-14 * std::sqrt(e1.LengthSq() * e2.LengthSq() * d.LengthSq())) continue;
    const C3dVector s = o - a;
    const double b1 = Dot(s, p) / det;
    const C3dVector qv = Cross(s, e1);
    const double b2 = Dot(d, qv) / det;
    const double t = Dot(e2, qv) / det;
    const double margin = std::min({b1, b2, 1.0 - b1 - b2});
    if (margin < -1e-6) continue;
    out.push_back({t, margin, f});
  }
  return out;
}

class Rng {
 public:
  explicit Rng(uint32_t seed) : engine_(seed) {}
  double In(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine_); }
  C3dVector Point(double extent) {
    return C3dVector(In(-extent, extent), In(-extent, extent), In(-extent, extent));
  }
  C3dVector Direction() {
    for (;;) {
      const C3dVector d = Point(1.0);
      if (d.LengthSq() > 0.01 && d.LengthSq() <= 1.0) return d;
    }
  }
  uint32_t Below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(engine_); }

 private:
  std::mt19937 engine_;
};

// A soup of triangles of assorted sizes in the cube of the extent, finished as an importer
// finishes a mesh and prepared for rays.
inline void BuildSoup(C3dTriMeshType2& mesh, Rng& rng, uint32_t triangles, double extent) {
  for (uint32_t i = 0; i < triangles; ++i) {
    const C3dVector c = rng.Point(extent);
    const double size = rng.In(0.02, 0.4) * extent;
    ASSERT_EQ(mesh.AddTriangle(c + rng.Point(size), c + rng.Point(size), c + rng.Point(size)), 0);
  }
  ASSERT_EQ(mesh.ComputeFaceNormals(), 0);
  mesh.ComputeBounds();
  mesh.ClearExtraVector();
  ASSERT_EQ(mesh.PrepareRayData(), 0);
}

}  // namespace meshtest
