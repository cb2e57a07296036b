#pragma once
// One of the kernel's eight lights, in world space. The direction is the way the light travels.
#include "ostrum/CPosition.h"
#include "ostrum/CRGBAColor.h"
#include "ostrum/CVector.h"

struct COstrumLight {
  bool enabled = false;
  CRGBAColor diffuse = blackC;
  CRGBAColor specular = blackC;
  CPosition position{0, 0, 0};
  CVector direction{0, 0, 1};
  bool positional = false;     // a point or spot light at position; otherwise parallel rays along direction
  float exponent = 0;          // spot fall-off, 0 to 128
  float cutoff = 3.14159265f;  // spot half-angle in radians; pi (or more than pi/2) lights all round
  float attenuation[3] = {1, 0, 0};  // constant, linear, quadratic

  bool operator==(const COstrumLight&) const = default;
};
