#pragma once
// The surface colours the kernel shades with. Shininess runs from 0 (dull) to 1 (a tight highlight).
#include "ostrum/CRGBAColor.h"

struct COstrumMaterial {
  CRGBAColor ambient = blackC;
  CRGBAColor diffuse = blackC;
  CRGBAColor specular = blackC;
  CRGBAColor emission = blackC;
  float shininess = 0;

  bool operator==(const COstrumMaterial&) const = default;
};
