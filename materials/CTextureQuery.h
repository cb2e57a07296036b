#pragma once
// What a material asks of a texture at one point, and what the texture answers. The material
// fills the point and the two surface directions from its mapping step; the texture fills the
// colour and value, and the gradient when a bump is asked for.
#include <cstdint>

struct CTextureQuery {
  static constexpr uint8_t kBumpQuery = 1;

  uint8_t mode = 0;                // kBumpQuery: a gradient is wanted; anything else: colour and value only
  uint8_t mirror = 0;              // 1: procedural textures evaluate at the absolute values of the point
  double point[3] = {0, 0, 0};     // u, v, w in texture space
  double tangentU[3] = {0, 0, 0};  // the surface direction in which u grows
  double tangentV[3] = {0, 0, 0};  // the surface direction in which v grows
  float color[3] = {0, 0, 0};      // out: red, green, blue in 0..1
  double value = 0;                // out: 0..1
  double gradient[3] = {0, 0, 0};  // out: bump queries only
};
