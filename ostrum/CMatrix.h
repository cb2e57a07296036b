#pragma once
// A kernel matrix: 4 x 4 floats in row order, applied to row vectors (p' = p * M), so the
// translation is the fourth row. A scene matrix of 4 rows by 3 columns becomes one by adding the
// column (0, 0, 0, 1). In memory it is what OpenGL reads as a column-major matrix.
#include "ostrum/CPosition.h"
#include "ostrum/CVector.h"

class CMatrix {
 public:
  CMatrix();  // identity

  static CMatrix Identity() { return CMatrix(); }
  static CMatrix Translation(float x, float y, float z);
  static CMatrix Scale(float x, float y, float z);
  // Camera space (x right, y up, z forward) to clip space. The angle is the vertical field of view
  // in radians, aspect is width / height.
  static CMatrix Perspective(float verticalAngle, float aspect, float nearPlane, float farPlane);
  // Maps the box left..right, bottom..top, near..far (z forward) onto clip space.
  static CMatrix Orthographic(float left, float right, float bottom, float top, float nearPlane,
                              float farPlane);

  // first then second: (p * first) * second.
  static CMatrix Product(const CMatrix& first, const CMatrix& second);

  void SetScale(float x, float y, float z);  // replaces the diagonal's first three entries

  // Splits the matrix into scale * Rx(angles.x) * Ry(angles.y) * Rz(angles.z) then the position
  // (CTransform's order); the scales are the rows' lengths. A row of length 0 gives scale 0 and
  // the angles of what remains.
  void GetInfo(CVector& angles, CVector& scale, CPosition& position) const;

  // Transforms the point v in place; with translation = 1 the fourth row is added (and a
  // projective matrix divides by w), with 0 only the 3 x 3 part turns and scales it.
  void ApplyTo(float v[3], int translation) const;

  float m[4][4];

  bool operator==(const CMatrix&) const = default;
};
