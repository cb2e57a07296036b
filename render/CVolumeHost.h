#pragma once
// What a volume march asks of the render job and the tracer: the textures of a material at a
// sample, the job's lights, the light that reaches a point past the shadows, and the illumination
// model's colour at a lit sample. The tracer answers for its job; tests answer with fixed values.
#include <cstdint>

#include "math/CRGBColor.h"

class C3dBaseMaterial;
class C3dLight;
class C3dVector;
class CRay;
struct CMaterialHit;
struct CShadeRecord;

class CVolumeHost {
 public:
  virtual ~CVolumeHost() = default;
  // Render option 0x200: textured materials are evaluated per sample.
  virtual bool TexturesOn() const = 0;
  // Writes the material's textured channels at the sample into the shade record.
  virtual void EvaluateTextures(C3dBaseMaterial& material, CMaterialHit& hit, CShadeRecord& shade) = 0;
  virtual uint32_t LightCount() const = 0;
  virtual C3dLight* Light(uint32_t index) const = 0;
  // The colour and intensity that the light sends towards the point.
  virtual void LightAt(C3dLight& light, const C3dVector& point, CRGBColor& colour, double& intensity) = 0;
  // The light of light `index` that reaches the ray's hit point: colour filter and amount.
  virtual void ShadowRay(CRay& ray, C3dLight& light, uint32_t index, CRGBColor& colour, double& amount) = 0;
  // The colour that the material's illumination model gives the ray's hit point with the shade
  // record.
  virtual CRGBColor Illuminate(CRay& ray, C3dBaseMaterial& material, CShadeRecord& shade) = 0;
};
