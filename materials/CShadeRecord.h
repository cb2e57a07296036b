#pragma once
// The surface values of one shaded hit: the material's plain values copied by InitShade, then
// overwritten channel by channel by the textured evaluation at the hit. The renderer reads
// nothing else of the material while it lights the hit. Fields stay in this order: the
// renderer's volume and refraction code reads them by name, but the order is the record's.
#include <cstdint>

struct CShadeRecord {
  // Positions in refractTerms.
  enum RefractTerm : int32_t {
    kMetallicExponent = 0,  // never set by the material: stays 0
    kRefractK1 = 1,
    kRefractE1 = 2,
    kRefractK2 = 3,
    kRefractE2 = 4,
    kRefractTermCount = 5,
  };

  uint32_t flags = 0;  // the material's flags word
  float diffuseColor[3] = {0.0f, 0.0f, 0.0f};
  double diffuse = 0.0;
  float ambientColor[3] = {0.0f, 0.0f, 0.0f};
  double ambient = 0.0;
  float specularColor[3] = {0.0f, 0.0f, 0.0f};
  double specular = 0.0;
  float specExpColor[3] = {0.0f, 0.0f, 0.0f};
  float transColor[3] = {0.0f, 0.0f, 0.0f};
  double trans = 0.0;
  float volumeColor[3] = {0.0f, 0.0f, 0.0f};
  double reflect = 0.0;
  double bump = 0.0;
  double refract = 0.0;    // refraction index
  double htDensity = 0.0;  // height-texture (volume) density
  double htEdge = 0.0;
  double htSharp = 0.0;
  double htQuality = 0.0;
  double metallic = 0.0;
  double refractTerms[kRefractTermCount] = {0.0, 0.0, 0.0, 0.0, 0.0};
};
