/*
 * Computes a torus's positions and normals ring by ring from two angles, one about the y axis and
 * one around the tube.
 */
#include "ostrum/COptVertexArray.h"

#include <cmath>

void constructTorusVertices(COptVertexArray& v, float major, float minor) {
  if (v.rings < 1 || v.sides < 1) return;
  // The last row and column repeat the first at a full turn to close the seams: 8 rings and 6
  // sides need 9 x 7 = 63 entries.
  const size_t needed = size_t(v.rings + 1) * size_t(v.sides + 1);
  if (v.positions.size() < needed || v.normals.size() < needed) return;
  const float step = 6.2831853f;
  size_t k = 0;
  for (int32_t i = 0; i <= v.rings; ++i) {
    const float a = step * float(i) / float(v.rings);
    const float ca = std::cos(a), sa = std::sin(a);
    for (int32_t j = 0; j <= v.sides; ++j, ++k) {
      const float b = step * float(j) / float(v.sides);
      const float cb = std::cos(b), sb = std::sin(b);
      const float ring = major + minor * cb;
      v.positions[k] = {ring * ca, minor * sb, ring * sa};
      v.normals[k] = {cb * ca, sb, cb * sa};
    }
  }
}
