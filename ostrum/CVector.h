#pragma once
// A kernel direction of three floats (surface normals, light directions).

struct CVector {
  float x, y, z;
  void Set(float vx, float vy, float vz) {
    x = vx;
    y = vy;
    z = vz;
  }
  bool operator==(const CVector&) const = default;
};
