/*
 * Turns a shape number, a count and three sizes into triangles and draws them. Build fills shared
 * vertices, indices and edge flags, Prepare unrolls them into flat arrays with three entries a
 * triangle, and Draw hands those arrays to a context. They must run in that order, and Prepare
 * again after a change to the vertices, or the old shape is drawn. Winding is settled in one place
 * from the vertex normals, so the shapes need not care about corner order.
 */
#include "ostrum/COptGeometry.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "ostrum/CContextBase.h"

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kPi = 3.14159265f;

enum Kind { kGrid, kBox, kPyramid, kEllipsoid, kCone, kCylinder, kDisc, kSquare, kTorus, kUnknown };

// Different numbers can mean the same kind: 4 and 18 both build a box. A number not listed makes
// Build fail.
Kind KindOf(int32_t shape) {
  switch (shape) {
    case 3:
      return kGrid;
    case 4:
    case 18:
      return kBox;
    case 5:
    case 19:
      return kPyramid;
    case 6:
    case 20:
      return kEllipsoid;
    case 8:
    case 22:
      return kCone;
    case 9:
    case 23:
      return kCylinder;
    case 15:
      return kDisc;
    case 16:
      return kSquare;
    case 25:
      return kTorus;
    default:
      return kUnknown;
  }
}

CVector Normalised(float x, float y, float z) {
  const float length = std::sqrt(x * x + y * y + z * z);
  if (length > 0) return {x / length, y / length, z / length};
  // A vector without length has no direction; up is returned rather than dividing by zero.
  return {0, 1, 0};
}

// Appends vertices and triangles. Triangles are wound so that their outward side is the front:
// counter-clockwise on screen, where camera space has x right, y up and z forward.
class ShapeBuilder {
 public:
  // Edge bits of a triangle (a, b, c): 1 a to b, 2 b to c, 4 c to a.
  static constexpr uint8_t kAllEdges = 7;

  ShapeBuilder(COptVertexArray& v, std::vector<uint32_t>& indices, std::vector<uint8_t>& edges)
      : v_(v), indices_(indices), edges_(edges) {}

  // Positions and normals grow together, so one index serves both. Triangle reads them, so
  // vertices must be added before the triangles that use them.
  uint32_t Add(const CPosition& p, const CVector& n) {
    v_.positions.push_back(p);
    v_.normals.push_back(n);
    return uint32_t(v_.positions.size() - 1);
  }

  // Compares the face's normal with the sum of its corners' normals and swaps two corners when
  // they agree. Those normals must therefore be final by now.
  void Triangle(uint32_t a, uint32_t b, uint32_t c, uint8_t shown = kAllEdges) {
    const CVector cross = CContextBase::FaceNormal(v_.positions[a], v_.positions[b], v_.positions[c]);
    const CVector &na = v_.normals[a], &nb = v_.normals[b], &nc = v_.normals[c];
    const float facing =
        cross.x * (na.x + nb.x + nc.x) + cross.y * (na.y + nb.y + nc.y) + cross.z * (na.z + nb.z + nc.z);
    // Turned round, a to c, c to b and b to a are the old c to a, b to c and a to b.
    if (facing > 0) {
      std::swap(b, c);
      // The first half of a quad shows edges 1 and 2, value 3. Swapped, it becomes 6: the hidden
      // diagonal is now the first edge, and the other two stay visible.
      shown = uint8_t((shown & 2) | (shown >> 2 & 1) | (shown << 2 & 4));
    }
    indices_.insert(indices_.end(), {a, b, c});
    // One flag for each corner, telling whether the edge that starts there is drawn.
    edges_.insert(edges_.end(), {uint8_t(shown & 1), uint8_t(shown >> 1 & 1), uint8_t(shown >> 2 & 1)});
  }

  // Two triangles without the diagonal a to c.
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, b, c, 1 | 2);
    Triangle(a, c, d, 2 | 4);
  }

  // A flat polygon of three or four corners with its own vertices, facing away from the origin.
  void FlatFace(std::initializer_list<CPosition> corners) {
    const CPosition* p = corners.begin();
    CVector n = CContextBase::FaceNormal(p[0], p[1], p[2]);
    float cx = 0, cy = 0, cz = 0;
    for (const CPosition& q : corners) {
      cx += q.x;
      cy += q.y;
      cz += q.z;
    }
    // The sum of the corners points from the origin towards the face, so a negative product means
    // the normal points inwards. If the face's plane passes through the origin the product is 0
    // and the normal stays as computed.
    if (n.x * cx + n.y * cy + n.z * cz < 0) n = {-n.x, -n.y, -n.z};
    uint32_t first = 0;
    int k = 0;
    for (const CPosition& q : corners) {
      const uint32_t at = Add(q, n);
      if (k++ == 0) first = at;
    }
    if (corners.size() == 4)
      Quad(first, first + 1, first + 2, first + 3);
    else
      Triangle(first, first + 1, first + 2);
  }

  // A disc in the plane y = at over the angle, facing up (+1) or down (-1).
  void Disc(float rx, float rz, float at, float angle, int32_t sides, float facing) {
    const uint32_t centre = Add({0, at, 0}, {0, facing, 0});
    for (int32_t j = 0; j <= sides; ++j) {
      const float a = angle * float(j) / float(sides);
      Add({rx * std::cos(a), at, rz * std::sin(a)}, {0, facing, 0});
    }
    // The rim only: the spokes lie inside the disc.
    for (int32_t j = 0; j < sides; ++j)
      Triangle(centre, centre + 1 + uint32_t(j), centre + 2 + uint32_t(j), 2);
  }

  // Quads between the rows of a (rows + 1) x (columns + 1) grid starting at vertex first.
  void GridQuads(uint32_t first, int32_t rows, int32_t columns) {
    const uint32_t stride = uint32_t(columns + 1);
    for (int32_t i = 0; i < rows; ++i)
      for (int32_t j = 0; j < columns; ++j) {
        const uint32_t a = first + uint32_t(i) * stride + uint32_t(j);
        // With 2 columns the stride is 3, so the quad in row 0, column 1 has the corners 1, 4, 5,
        // 2.
        Quad(a, a + stride, a + stride + 1, a + 1);
      }
  }

 private:
  COptVertexArray& v_;
  std::vector<uint32_t>& indices_;
  std::vector<uint8_t>& edges_;
};

}  // namespace

bool COptGeometry::IsKnownShape(int32_t shape) { return KindOf(shape) != kUnknown; }

COptGeometry::COptGeometry(int32_t shape, int32_t count, const float sizes[3])
    : shape_(shape), count_(count) {
  std::copy(sizes, sizes + 3, sizes_);
}

COptGeometry::~COptGeometry() = default;

// Appends to the vectors without emptying them, and some shapes count from vertex 0, so it must
// run once on empty geometry. After false, part of a shape may remain in them.
bool COptGeometry::Build() {
  try {
    ShapeBuilder b(vertices_, indices_, edges_);
    const float sx = sizes_[0], sy = sizes_[1], sz = sizes_[2];
    // Round shapes need at least 3 sides to enclose an area; the grid below makes do with 1.
    const int32_t round = std::clamp(count_, 3, kMaxCount);
    switch (KindOf(shape_)) {
      case kGrid: {
        const int32_t n = std::clamp(count_, 1, kMaxCount);
        // A count of 2 and a first size of 10 put the columns at x = -5, 0 and 5, in 9 vertices
        // altogether. The second size runs along z.
        for (int32_t i = 0; i <= n; ++i)
          for (int32_t j = 0; j <= n; ++j)
            b.Add({sx * (float(j) / float(n) - 0.5f), 0, sy * (float(i) / float(n) - 0.5f)}, {0, 1, 0});
        b.GridQuads(0, n, n);
        break;
      }
      case kBox: {
        // The sizes are whole lengths, halved to centre the box on the origin, which FlatFace
        // needs to tell outside from inside.
        const float x = sx / 2, y = sy / 2, z = sz / 2;
        b.FlatFace({{-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z}});
        b.FlatFace({{-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}});
        b.FlatFace({{-x, -y, -z}, {-x, y, -z}, {-x, y, z}, {-x, -y, z}});
        b.FlatFace({{x, -y, -z}, {x, y, -z}, {x, y, z}, {x, -y, z}});
        b.FlatFace({{-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}});
        b.FlatFace({{-x, y, -z}, {x, y, -z}, {x, y, z}, {-x, y, z}});
        break;
      }
      case kPyramid: {
        const float x = sx / 2, y = sy / 2, z = sz / 2;
        const CPosition apex{0, y, 0};
        const CPosition c[4] = {{-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}};
        for (int k = 0; k < 4; ++k) b.FlatFace({c[k], c[(k + 1) % 4], apex});
        b.FlatFace({c[0], c[1], c[2], c[3]});
        break;
      }
      case kEllipsoid: {
        // Twice as many steps round as from pole to pole gives equal angles both ways. Here the
        // sizes are radii, not whole lengths. A count of 8 makes 9 rows of 17 vertices, the last
        // in each row closing the seam.
        const int32_t sides = 2 * round;
        for (int32_t i = 0; i <= round; ++i) {
          const float t = kPi * float(i) / float(round);
          for (int32_t j = 0; j <= sides; ++j) {
            const float p = kTwoPi * float(j) / float(sides);
            const float ux = std::sin(t) * std::cos(p), uy = std::cos(t), uz = std::sin(t) * std::sin(p);
            // The normal divides by the radii where the position multiplies, since a stretched
            // sphere's normals lean towards its short axes. A radius of 0 leaves its part out.
            b.Add({sx * ux, sy * uy, sz * uz},
                  Normalised(sx != 0 ? ux / sx : 0, sy != 0 ? uy / sy : 0, sz != 0 ? uz / sz : 0));
          }
        }
        b.GridQuads(0, round, sides);
        break;
      }
      case kCone: {
        const float h = sy / 2;
        const uint32_t first = uint32_t(vertices_.positions.size());
        for (int32_t j = 0; j <= round; ++j) {
          const float a = kTwoPi * float(j) / float(round);
          // Tilts the normal by the slope of the side: radius 3 and height 4 give (0.8, 0.6, 0) at
          // angle 0, square to the line from rim to apex.
          const CVector n = Normalised(sy * std::cos(a), sx, sy * std::sin(a));
          b.Add({sx * std::cos(a), -h, sz * std::sin(a)}, n);
          // The apex is repeated for each step so that it can carry that step's normal.
          b.Add({0, h, 0}, n);
        }
        for (int32_t j = 0; j < round; ++j) {
          // Rim points are the even vertices and apex copies the odd ones, so base + 2 is the next
          // rim point.
          const uint32_t base = first + 2 * uint32_t(j);
          b.Triangle(base, base + 2, base + 1);
        }
        b.Disc(sx, sz, -h, kTwoPi, round, -1);
        break;
      }
      case kCylinder: {
        const float h = sy / 2;
        const uint32_t first = uint32_t(vertices_.positions.size());
        for (int32_t k = 0; k < 2; ++k)
          for (int32_t j = 0; j <= round; ++j) {
            const float a = kTwoPi * float(j) / float(round);
            b.Add({sx * std::cos(a), k == 0 ? -h : h, sz * std::sin(a)}, {std::cos(a), 0, std::sin(a)});
          }
        b.GridQuads(first, 1, round);
        // The caps add rim vertices of their own, because their normals point down and up instead
        // of sideways.
        b.Disc(sx, sz, -h, kTwoPi, round, -1);
        b.Disc(sx, sz, h, kTwoPi, round, 1);
        break;
      }
      case kDisc:
        // The second size is the angle in radians, so a disc may be only a sector.
        b.Disc(sx, sx, 0, sy, round, 1);
        break;
      case kSquare: {
        const float x = sx / 2, z = sy / 2;
        b.FlatFace({{-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}});
        break;
      }
      case kTorus: {
        vertices_.rings = round;
        vertices_.sides = round;
        const size_t n = size_t(round + 1) * size_t(round + 1);
        // GridQuads will read (round + 1) x (round + 1) vertices, 169 for a count of 12, so both
        // arrays get that size first.
        vertices_.positions.assign(n, CPosition{0, 0, 0});
        vertices_.normals.assign(n, CVector{0, 1, 0});
        constructTorusVertices(vertices_, sx, sy);
        b.GridQuads(0, round, round);
        break;
      }
      case kUnknown:
        return false;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void COptGeometry::Prepare() {
  // Stays false on each early return, so Draw shows nothing rather than half-filled arrays.
  prepared_ = false;
  try {
    drawPositions_.resize(indices_.size());
    drawNormals_.resize(indices_.size());
    drawEdges_.assign(edges_.begin(), edges_.end());
  } catch (const std::bad_alloc&) {
    return;
  }
  const size_t count = vertices_.positions.size();
  for (size_t k = 0; k < indices_.size(); ++k) {
    const uint32_t i = indices_[k];
    if (i >= count || i >= vertices_.normals.size()) return;  // a caller shrank the vertices
    drawPositions_[k] = vertices_.positions[i];
    drawNormals_[k] = vertices_.normals[i];
  }
  prepared_ = true;
}

void COptGeometry::Draw(CContextBase& context) {
  // A hook replaces the drawing altogether and is called even when nothing has been prepared.
  if (hook_) {
    hook_(hookReference_);
    return;
  }
  if (!prepared_ || drawPositions_.empty()) return;
  context.DrawTrianglesWithEdges(drawPositions_.data(), drawNormals_.data(), drawEdges_.data(),
                                 int(drawPositions_.size()));
}
