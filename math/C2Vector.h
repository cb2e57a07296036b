#pragma once
// The framework's 2D vector: two floats.

class C2Vector {
 public:
  C2Vector() = default;
  C2Vector(float vx, float vy) : x(vx), y(vy) {}

  float x, y;
};
