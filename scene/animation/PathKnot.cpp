/*
 * Fills, blends and serialises path knots, with Write and Read walking the fields in one fixed
 * order that is the stored layout: 3 doubles, 6 floats, 6 doubles and a 32-bit word, or 24 + 24 +
 * 48 + 4 = 100 bytes.
 */
#include "scene/animation/PathKnot.h"

#include "quorl/ByteOrder.h"

// A field added to the struct must be named here too, or copies start with its default.
PathKnot::PathKnot(const PathKnot& other)
    : x(other.x),
      y(other.y),
      z(other.z),
      tension(other.tension),
      continuity(other.continuity),
      bias(other.bias),
      reservedFloat(other.reservedFloat),
      roll(other.roll),
      ribbonRoll(0.0f),
      flags(other.flags),
      unstored(0) {
  for (int i = 0; i < 6; ++i) reserved[i] = other.reserved[i];
}

void PathKnot::Init(const C3dVector& point) {
  SetPosition(point);
  tension = continuity = bias = reservedFloat = roll = ribbonRoll = 0.0f;
  flags |= kCurved;
}

namespace {
// u is not clamped, so values outside 0 to 1 extrapolate; u = 0.25 between 2 and 6 gives 3.
double Lerp(double u, double a, double b) { return a + (b - a) * u; }
float Lerp(double u, float a, float b) { return float(a + (b - a) * u); }
}  // namespace

// Each field is read from both sources before it is written, so this knot may itself be a or b.
void PathKnot::Blend(double u, const PathKnot& a, const PathKnot& b) {
  x = Lerp(u, a.x, b.x);
  y = Lerp(u, a.y, b.y);
  z = Lerp(u, a.z, b.z);
  tension = Lerp(u, a.tension, b.tension);
  continuity = Lerp(u, a.continuity, b.continuity);
  bias = Lerp(u, a.bias, b.bias);
  reservedFloat = Lerp(u, a.reservedFloat, b.reservedFloat);
  roll = Lerp(u, a.roll, b.roll);
  ribbonRoll = Lerp(u, a.ribbonRoll, b.ribbonRoll);
  for (int i = 0; i < 6; ++i) reserved[i] = Lerp(u, a.reserved[i], b.reserved[i]);
}

void PathKnot::Reset() {
  tension = continuity = bias = roll = ribbonRoll = 0.0f;
  reservedFloat = -1.0f;
  for (double& r : reserved) r = 0.0;
  flags |= kCurved;
}

void PathKnot::Write(CByteWriter& out) const {
  out.F64(x);
  out.F64(y);
  out.F64(z);
  out.F32(tension);
  out.F32(continuity);
  out.F32(bias);
  out.F32(reservedFloat);
  out.F32(roll);
  out.F32(ribbonRoll);
  for (double r : reserved) out.F64(r);
  out.I32(flags);
}

// The unstored word keeps whatever the record held before.
void PathKnot::Read(CByteReader& in) {
  x = in.F64();
  y = in.F64();
  z = in.F64();
  tension = in.F32();
  continuity = in.F32();
  bias = in.F32();
  reservedFloat = in.F32();
  roll = in.F32();
  ribbonRoll = in.F32();
  for (double& r : reserved) r = in.F64();
  flags = in.I32();
}
