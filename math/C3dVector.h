#pragma once
// The double-precision 3D vector of the whole model: positions, directions, angle triples,
// scales, box corners. 24 bytes, x then y then z, the same bytes as inside stored records.
#include <cstdint>

class C3dVector {
 public:
  // Plain value type: default construction sets nothing; callers assign before they read.
  C3dVector() = default;
  C3dVector(const double& vx, const double& vy, const double& vz) : x(vx), y(vy), z(vz) {}
  // (v, v, v): starts box extents at plus or minus infinity.
  explicit C3dVector(const double& v) : x(v), y(v), z(v) {}

  C3dVector& Fill(const double& v) {
    x = y = z = v;
    return *this;
  }
  C3dVector& CopyTo(C3dVector& out) const {
    out = *this;
    return out;
  }

  C3dVector operator*(const double& s) const { return C3dVector(x * s, y * s, z * s); }
  // Three divisions, not a multiplication by 1/s: the results differ in the last bit.
  C3dVector operator/(const double& s) const { return C3dVector(x / s, y / s, z / s); }
  C3dVector operator-() const { return C3dVector(-x, -y, -z); }

  // Sum and difference, for the arithmetic that callers write in place.
  C3dVector operator+(const C3dVector& o) const { return C3dVector(x + o.x, y + o.y, z + o.z); }
  C3dVector operator-(const C3dVector& o) const { return C3dVector(x - o.x, y - o.y, z - o.z); }

  // Component i: 0 x, 1 y, 2 z, for code that loops over the axes.
  double& operator[](int i) { return (&x)[i]; }
  double operator[](int i) const { return (&x)[i]; }

  // Squared length, summed in extended precision before it is rounded to a double.
  double LengthSq() const;

  // Reverses the eight bytes of each component: for records written in the other byte order.
  void ByteFlip();

  double x, y, z;
};

inline double Dot(const C3dVector& a, const C3dVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline C3dVector Cross(const C3dVector& a, const C3dVector& b) {
  return C3dVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

static_assert(sizeof(C3dVector) == 24, "a vector is three doubles, as stored");
