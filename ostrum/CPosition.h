#pragma once
// A kernel point: three floats, the end of a line or a point marker.

struct CPosition {
  float x, y, z;
  void Set(float px, float py, float pz) {
    x = px;
    y = py;
    z = pz;
  }
  bool operator==(const CPosition&) const = default;
};
