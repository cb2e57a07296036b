#pragma once
// Orientation as a quaternion (x, y, z vector part, w scalar part) plus the extra half turns an
// orientation key asks for when the time line interpolates towards it. The matrix of a⊗b is
// Matrix(a)·Matrix(b), and SetAxisAngle(n, θ) has the matrix AxisRotation(n, −θ).
#include "math/C3dVector.h"

class C3dMatrix;

class C3dQuaternion {
 public:
  C3dQuaternion() = default;
  C3dQuaternion(double qx, double qy, double qz, double qw, float qspins = 0.0f)
      : x(qx), y(qy), z(qz), w(qw), spins(qspins) {}

  void SetIdentity();
  // Axis 0 x, 1 y, 2 z.
  void SetAxisRotation(int axis, const double& angle);
  // False (vector part left equal to the axis) when the axis is shorter than 1e-10.
  bool SetAxisAngle(const C3dVector& axis, const double& angle);
  void Normalize();
  // False, unchanged, when the squared norm is below 1e-10.
  bool Invert();
  void SetProduct(const C3dQuaternion& a, const C3dQuaternion& b);
  C3dQuaternion& operator*=(const C3dQuaternion& b);
  static void DotXYZ(const C3dQuaternion& a, const C3dQuaternion& b, double& out);
  // A random rotation drawn from the framework's global seed.
  void SetRandom();
  // From a (t = 0) to b (t = 1), the shorter arc plus `turns` extra half turns of the quaternion.
  void Slerp(const double& t, const C3dQuaternion& a, const C3dQuaternion& b, float turns);

  // Turns about the fixed x axis first, then y, then z.
  static void FromEuler(const C3dVector& angles, C3dQuaternion& out);
  static void GetEuler(const C3dQuaternion& q, C3dVector& out);
  void GetMatrix(C3dMatrix& out) const;

  double x, y, z, w;
  float spins;
};
