#pragma once
// The affine transform of the model: four rows of three doubles applied to row vectors.
// Rows 0-2 are the linear part L (row i is the image of axis i), row 3 the translation t;
// a point p maps to p·L + t. Products read left to right: a·b applies a first, then b.
#include <cstdint>

#include "math/C3dVector.h"

class C3dQuaternion;

class C3dMatrix {
 public:
  C3dMatrix() = default;

  C3dMatrix& SetIdentity();
  C3dMatrix& LoadIdentity() { return SetIdentity(); }

  // out = a·b; out must be neither a nor b.
  static void Multiply(const C3dMatrix& a, const C3dMatrix& b, C3dMatrix& out);
  C3dMatrix& operator*=(const C3dMatrix& b);
  C3dMatrix& Concat(const C3dMatrix& b) { return *this *= b; }

  C3dVector& TransformPoint(const C3dVector& p, C3dVector& out) const;
  C3dVector& TransformVector(const C3dVector& v, C3dVector& out) const;
  // The same two, inline where a ray test takes its ray into object space: always, since the
  // compiler's own choice there follows the size of unrelated code built with it.
  [[gnu::always_inline]] C3dVector& TransformPointInline(const C3dVector& p, C3dVector& out) const {
    const double x = p.x, y = p.y, z = p.z;  // p may be out
    out.x = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
    out.y = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
    out.z = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
    return out;
  }
  [[gnu::always_inline]] C3dVector& TransformVectorInline(const C3dVector& v, C3dVector& out) const {
    const double x = v.x, y = v.y, z = v.z;
    out.x = x * m[0][0] + y * m[1][0] + z * m[2][0];
    out.y = x * m[0][1] + y * m[1][1] + z * m[2][1];
    out.z = x * m[0][2] + y * m[1][2] + z * m[2][2];
    return out;
  }
  // v·L + t when isPoint is not 0, else v·L.
  C3dVector& Apply(C3dVector& out, const C3dVector& v, uint8_t isPoint) const;
  // out = L·v (v as a column): the transpose. With an inverse matrix it maps normals; with a
  // rotation it takes a world direction back into the rotated frame.
  C3dVector& TransformNormal(C3dVector& out, const C3dVector& v) const;

  // Row i of the linear part (the image of axis i), and the translation row.
  C3dVector Row(int i) const { return C3dVector(m[i][0], m[i][1], m[i][2]); }
  C3dVector Translation() const { return C3dVector(m[3][0], m[3][1], m[3][2]); }

  double Determinant() const;
  C3dMatrix& Adjoint(C3dMatrix& out) const;
  // out = the inverse. A linear part without an inverse (determinant 0, or so small that its
  // reciprocal overflows) leaves out as the inverse of the translation alone, so that no
  // infinity or NaN spreads into the caller's arithmetic; *invertible, when given, tells which.
  C3dMatrix& Inverse(C3dMatrix& out, bool* invertible = nullptr) const;

  C3dMatrix& Scale(double sx, double sy, double sz);
  C3dMatrix& Translate(double dx, double dy, double dz);
  // this = this·AxisRotation(y, θ), translation row included.
  C3dMatrix& RotateY(double angle);
  // this = this·AxisRotation(x, −θ), translation row included.
  C3dMatrix& RotateX(double angle);

  // Rotation by +θ about the unit axis n (right-handed, row vectors); t = 0. n is not normalised.
  static void AxisRotation(const C3dVector& n, double angle, C3dMatrix& out);
  // Scales distances from the plane through p perpendicular to the unit n by s.
  static void DirectionalScale(const C3dVector& p, const C3dVector& n, double s, C3dMatrix& out);
  static void OuterProduct(const C3dVector& a, const C3dVector& b, C3dMatrix& out);

  C3dMatrix& SetRotation(const C3dQuaternion& q);
  void GetRotation(C3dQuaternion& out) const;
  // Angles in the camera's order: the inverse of AxisRotation(z)·AxisRotation(x)·AxisRotation(y).
  void GetEuler(C3dVector& out) const;

  double m[4][3];
};

C3dMatrix operator*(const C3dMatrix& a, const C3dMatrix& b);
C3dVector operator*(const C3dVector& p, const C3dMatrix& M);

static_assert(sizeof(C3dMatrix) == 96, "twelve doubles, row after row");
