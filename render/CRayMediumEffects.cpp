// The medium's effects on a ray, worked out by the medium shader with the ray's job answering the
// volume marches.
#include "math/CRay.h"
#include "render/CJobVolumeHost.h"
#include "render/CMediumEffects.h"
#include "render/CMediumShader.h"
#include "render/CRayTracer.h"
#include "render/CRenderJob.h"
#include "render/CRenderSettings.h"
#include "render/SkyAccess.h"

void CRayTracer::GetMediumEffects(CRay& ray, CMediumEffects& effects) {
  // In the open air under no sky there is nothing to work out: most rays of most scenes.
  if (!ray.mediumObject && !(ray.job && ray.job->settings && ray.job->settings->sky)) {
    effects = CMediumEffects();
    return;
  }
  CJobVolumeHost host(ray.job, CRayTracer::WorkerContext(ray));
  uint32_t skyFlags = 0;
  double airDensity = 0.0;
  SkyAtmosphere(ray.job && ray.job->settings ? ray.job->settings->sky : nullptr, skyFlags, airDensity);
  CMediumShader::Compute(ray, skyFlags, airDensity, host, effects);
}
