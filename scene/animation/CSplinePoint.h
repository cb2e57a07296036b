#pragma once
// A point of a spline path: the position of a position key (or the first fields of a path knot)
// with the settings that shape the curve through it. 48 bytes, the same bytes as stored.
//
// A plain record: assignment copies all 48 bytes (a stored point is read whole). A copy of a key's
// point (CopyFrom) keeps everything the user set, twist included; only the roll carry starts
// again at 0, because it is derived while a ribbon frame walks the segments.
#include "math/C3dVector.h"

class CSplinePoint {
 public:
  void CopyFrom(const CSplinePoint& other) {
    *this = other;
    rollCarry = 0.0f;
  }

  // Tension, continuity, bias, twist and the roll carry 0, the fourth value -1; the position stays.
  void ClearSpline() {
    tension = continuity = bias = twist = rollCarry = 0.0f;
    fourth = -1.0f;
  }
  // Takes another point's position and clears the settings.
  void SetPoint(const CSplinePoint& other) {
    x = other.x;
    y = other.y;
    z = other.z;
    ClearSpline();
  }
  C3dVector Position() const { return C3dVector(x, y, z); }
  void SetPosition(const C3dVector& p) {
    x = p.x;
    y = p.y;
    z = p.z;
  }
  bool SamePosition(const CSplinePoint& other) const { return x == other.x && y == other.y && z == other.z; }

  double x = 0.0, y = 0.0, z = 0.0;
  float tension = 0.0f;
  float continuity = 0.0f;
  float bias = 0.0f;
  float fourth = -1.0f;  // carried and stored; read by nothing
  float twist = 0.0f;    // roll about the path at this point, as the user set it
  float rollCarry = 0.0f;
};

static_assert(sizeof(CSplinePoint) == 48, "a spline point is 48 bytes, as stored");
