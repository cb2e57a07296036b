#pragma once
// What the sky works out before each render from its parameters and the scene's sun, and what its
// evaluators read for every ray. It lives until the next preparation; nothing clears it.
#include "math/C3dVector.h"
#include "math/CRGBColor.h"

struct CSkyPrepared {
  CRGBColor zenith{0.0f, 0.0f, 0.0f};
  CRGBColor horizon{0.0f, 0.0f, 0.0f};
  CRGBColor skyLight{0.0f, 0.0f, 0.0f};
  C3dVector sunDirection{0.0, 1.0, 0.0};
  CRGBColor sunDisc{1.0f, 1.0f, 1.0f};
  CRGBColor sunGlow{1.0f, 1.0f, 1.0f};
  double sunGlowExponent = 3.0;
  double sunIntensity = 1.0;
  C3dVector lightDirection{0.0, 1.0, 0.0};
  CRGBColor lightColor{1.0f, 1.0f, 1.0f};
  double lightIntensity = 1.0;
  C3dVector moonDirection{0.0, -1.0, 0.0};
  // The moon disc's axes across the view: right and up as a viewer facing the moon sees them.
  C3dVector moonRight{1.0, 0.0, 0.0};
  C3dVector moonUp{0.0, 0.0, 1.0};
  CRGBColor moonDisc{0.0f, 0.0f, 0.0f};
  CRGBColor moonGlow{0.0f, 0.0f, 0.0f};
  double moonGlowExponent = 3.0;
  double moonIntensity = 0.0;
  double moonPhaseAngle = 0.0;
  double moonEarthshine = 0.0;
  double moonTilt = 0.0;
  double moonHardness = 1.0;
  double copied[15] = {};  // parameters 24 (Sky_eBaseIllScl) to 38 (Sky_eRBowCldPos)
  C3dVector cloudLightDirection{0.0, 1.0, 0.0};
  CRGBColor cloudLight{1.0f, 1.0f, 1.0f};
  CRGBColor cloudGlow{1.0f, 1.0f, 1.0f};
  double horizonFactor = 0.0;
  double lowCloudHeight = 0.0;
  double highCloudHeight = 0.0;
  double lowCloudDepth = 0.0;
  double highCloudDepth = 0.0;
  double lowCloudOffset[2] = {0.0, 0.0};
  double highCloudOffset[2] = {0.0, 0.0};
  double cloudScale = 0.0;
  double turbulence = 0.0;
  double turbulencePhase = 0.0;
  CRGBColor lowCloud{1.0f, 1.0f, 1.0f};
  CRGBColor cloudShade{1.0f, 1.0f, 1.0f};
  CRGBColor highCloud{1.0f, 1.0f, 1.0f};
  CRGBColor ambient{1.0f, 1.0f, 1.0f};
  double ambientIntensity = 1.0;
  double hazeStart = 4.8828125;
  double hazeScale = 390.625;
  CRGBColor haze{1.0f, 1.0f, 1.0f};
  CRGBColor hazeExtinction{0.0f, 0.0f, 0.0f};
  double fogStart = 0.390625;
  double fogBlend = 19.53125;
  CRGBColor fog{1.0f, 1.0f, 1.0f};

  // A copied parameter (24 to 38) by its id.
  double Copied(int id) const { return copied[id - 24]; }
};
