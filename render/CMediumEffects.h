#pragma once
// What the medium a ray travels through does to it, worked out at the start of its trace: an
// attenuation, a colour filter, and a volume colour with its amount that is mixed over (or, when
// additive, added to) what the ray sees.
#include "math/CRGBColor.h"

struct CMediumEffects {
  double attenuation = 1.0;
  CRGBColor filter{1.0f, 1.0f, 1.0f};
  CRGBColor volumeColour{0.0f, 0.0f, 0.0f};
  double volumeAmount = 0.0;
  bool additive = false;
};
