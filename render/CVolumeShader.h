#pragma once
// The volume marches of the tracer. A ray that travels inside an object with a volume material
// marches through it in small steps, sums a colour and an opacity from the density field, and
// hands both to the tracer: a flat volume shows the material's colour, a gradient volume lights
// every sample like a surface whose normal follows the density gradient, and a scattering volume
// glows with the light reaching each sample. The volumetric atmosphere fills the open air with
// lit haze along the first 64 units of the path from the eye. Thick transparent surfaces get an
// opacity from the length of the path through their object.
#include <cstdint>

#include "math/C3dVector.h"
#include "math/CRGBColor.h"

class C3dBaseMaterial;
class C3dObject;
class CRay;
class CVolumeHost;

class CVolumeShader {
 public:
  enum Kind : int32_t { kFlat = 0, kGradient = 1, kScattering = 2 };

  // The march step in object-space units for a material quality q: 0.001 + 0.999 q^8 (q = 1 gives
  // 1, q = 0 gives 0.001), times the ray's depth beyond the first reflection or transmission.
  static double MarchStep(double quality, int32_t depth);

  // The opacity (0 to 1) of the path from p1 to p2 through the object, whose box is scaled to 2
  // units on every axis; t is the surface's transparency value at the hit (textures applied).
  static double ThicknessOpacity(const C3dVector& p1, const C3dVector& p2, C3dObject& object, double t);

  // Marches the ray's segment (tMin to its hit, or to tMax, or a million units) through the
  // object's space, at most 200 object units, with the object's material. A shadow ray gets white
  // and the amount from the flat and gradient kinds, and nothing from the scattering kind.
  static void ShadeVolume(CRay& ray, C3dObject& object, C3dBaseMaterial& material, Kind kind,
                          CVolumeHost& host, CRGBColor& colour, double& amount);

  // The open-air atmosphere in `steps` steps with the sky's air density. The amount is always 1
  // for the tracer adds the colour (0 where no light reaches); shadow rays get white and 0.
  static void ShadeVolumetricSky(CRay& ray, uint32_t steps, double density, CVolumeHost& host,
                                 CRGBColor& colour, double& amount);
};
