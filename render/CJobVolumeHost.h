#pragma once
// What the volume marches of a ray's medium ask, answered from the ray's render job: its texture
// option, its lights, the light they send, shadow rays and the standard illumination model.
// Textures and gels shade through the scratch of the worker that traces the ray.
#include "render/CVolumeHost.h"

class CRenderContext;
class CRenderJob;

class CJobVolumeHost final : public CVolumeHost {
 public:
  // Both null, or both set.
  CJobVolumeHost(CRenderJob* job, CRenderContext* context) : job_(job), context_(context) {}

  bool TexturesOn() const override;
  void EvaluateTextures(C3dBaseMaterial& material, CMaterialHit& hit, CShadeRecord& shade) override;
  uint32_t LightCount() const override;
  C3dLight* Light(uint32_t index) const override;
  void LightAt(C3dLight& light, const C3dVector& point, CRGBColor& colour, double& intensity) override;
  void ShadowRay(CRay& ray, C3dLight& light, uint32_t index, CRGBColor& colour, double& amount) override;
  CRGBColor Illuminate(CRay& ray, C3dBaseMaterial& material, CShadeRecord& shade) override;

 private:
  CRenderJob* job_;
  CRenderContext* context_;
};
