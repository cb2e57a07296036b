#pragma once
// One knot of a motion path. Its first 48 bytes have the layout of a CSplinePoint (position,
// tension, continuity, bias, a reserved float, then the roll in the twist's place and the ribbon
// roll in the roll carry's place), so a knot can stand where a spline point is read. All but the
// last word are stored (100 bytes); the record is 104 bytes in memory.
//
// A copied knot keeps what the user set, roll included; the ribbon roll and the unstored word
// start again at 0, as a spline point's roll carry does.
#include <cstdint>

#include "math/C3dVector.h"

class CByteReader;
class CByteWriter;

struct PathKnot {
  static constexpr uint32_t kStoredSize = 100;
  static constexpr int32_t kCurved = 0x1;  // the segment that starts here is a curve

  PathKnot() = default;
  PathKnot(const PathKnot& other);
  PathKnot& operator=(const PathKnot&) = default;

  // A new curved knot at the point with every setting 0; the reserved doubles are left alone, so
  // callers start from a zeroed record.
  void Init(const C3dVector& point);
  // Every carried value (position, the six floats, the reserved doubles) becomes a + (b - a) u;
  // the flags and the unstored word stay.
  void Blend(double u, const PathKnot& a, const PathKnot& b);
  // Tension, continuity, bias, roll, ribbon roll and the reserved doubles 0, the reserved float
  // -1, curved set; the position stays.
  void Reset();

  C3dVector Position() const { return C3dVector(x, y, z); }
  void SetPosition(const C3dVector& p) {
    x = p.x;
    y = p.y;
    z = p.z;
  }
  bool IsCurved() const { return (flags & kCurved) != 0; }

  // The 100 stored bytes in the writer's or reader's byte order.
  void Write(CByteWriter& out) const;
  void Read(CByteReader& in);

  double x = 0.0, y = 0.0, z = 0.0;
  float tension = 0.0f;
  float continuity = 0.0f;
  float bias = 0.0f;
  float reservedFloat = 0.0f;  // carried, stored and blended; read by nothing
  float roll = 0.0f;           // about the path's direction at this knot, radians
  float ribbonRoll = 0.0f;     // extra starting roll of the drawn ribbon at the first knot
  double reserved[6] = {};     // carried, stored and blended; read by nothing
  int32_t flags = 0;
  int32_t unstored = 0;  // never stored, never copied
};

static_assert(sizeof(PathKnot) == 104, "a knot is 104 bytes in memory");
