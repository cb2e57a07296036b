#pragma once
// A vector inside a stored record: three doubles, x then y then z, in the record's byte order.
#include "math/C3dVector.h"
#include "quorl/ByteOrder.h"

inline C3dVector ReadVector(CByteReader& in) {
  const double x = in.F64(), y = in.F64(), z = in.F64();
  return C3dVector(x, y, z);
}

inline void WriteVector(CByteWriter& out, const C3dVector& v) {
  out.F64(v.x);
  out.F64(v.y);
  out.F64(v.z);
}
