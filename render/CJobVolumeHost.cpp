/*
 * Answers a volume march's questions by handing each to the job, the material, the light, the
 * tracer or the standard model. Without a job there are no lights and no textures; LightAt still
 * asks the light, but with no shading context.
 */
#include "render/CJobVolumeHost.h"

#include "math/CRay.h"
#include "render/CRayTracer.h"
#include "render/CRenderContext.h"
#include "render/CRenderJob.h"
#include "render/CRenderSettings.h"
#include "render/CStdIllumModel.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dLight.h"

bool CJobVolumeHost::TexturesOn() const {
  return job_ && job_->settings && (job_->settings->options & CRenderSettings::kTextures);
}

void CJobVolumeHost::EvaluateTextures(C3dBaseMaterial& material, CMaterialHit& hit, CShadeRecord& shade) {
  if (job_ && context_) material.Evaluate(hit, shade, job_->worldBox, context_->shading);
}

uint32_t CJobVolumeHost::LightCount() const { return job_ ? job_->LightCount() : 0; }

C3dLight* CJobVolumeHost::Light(uint32_t index) const {
  return job_ ? static_cast<C3dLight*>(job_->Light(index)) : nullptr;
}

void CJobVolumeHost::LightAt(C3dLight& light, const C3dVector& point, CRGBColor& colour, double& intensity) {
  if (!job_ || !context_) {
    light.Illuminate(nullptr, point, colour, intensity);
    return;
  }
  // This context lives on the stack, so its address is good only during the Illuminate call.
  CShadingContext shading(job_->shading.sceneBox, &context_->shading);
  light.Illuminate(&shading, point, colour, intensity);
}

void CJobVolumeHost::ShadowRay(CRay& ray, C3dLight& light, uint32_t index, CRGBColor& colour,
                               double& amount) {
  CRayTracer::TraceShadowRay(ray, light, index, colour, amount);
}

CRGBColor CJobVolumeHost::Illuminate(CRay& ray, C3dBaseMaterial&, CShadeRecord& shade) {
  CRGBColor colour;
  // The qualified name runs the standard model's own code without virtual dispatch; the material
  // argument plays no part.
  CStdIllumModel::Shared().CStdIllumModel::Illuminate(ray, shade, colour);
  return colour;
}
