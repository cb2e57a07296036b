#pragma once
// Three floats: the vector type of the plug-in interface. The system itself only exports its
// cross product.

class C3Vector {
 public:
  C3Vector() = default;
  C3Vector(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}

  // Each component is formed in extended precision and then stored as a float.
  static C3Vector Cross(const C3Vector& a, const C3Vector& b);

  float x, y, z;
};

static_assert(sizeof(C3Vector) == 12, "three floats");
