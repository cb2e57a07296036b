/*
 * Passes the tracer's questions to the sky by copying the needed parts of a ray into a CSkyRay,
 * then writes the answer back into the tracer's own ray or output arguments. The functions that
 * take a sky accept null and then leave the ray alone or report nothing. PrepareJobSky fills the
 * settings from the sky's parameters, after its preparation has succeeded.
 */
#include "render/SkyAccess.h"

#include "math/CRay.h"
#include "render/CRayTracer.h"
#include "render/CRenderContext.h"
#include "render/CRenderJob.h"
#include "render/CRenderSettings.h"
#include "render/sky/C3dBaseSky.h"
#include "render/sky/CSkyParams.h"
#include "render/sky/CSkyRay.h"
#include "scene/CObjectTable.h"

namespace {
CSkyRay SkyRayOf(CRay& ray) {
  CSkyRay sky;
  // A ray without a worker context leaves cloudContexts at its default.
  if (CRenderContext* context = CRayTracer::WorkerContext(ray)) sky.cloudContexts = context->skyClouds;
  sky.origin = ray.origin;
  sky.direction = ray.direction;
  sky.eyePoint = ray.eyePoint;
  sky.tMin = ray.tMin;
  sky.tMax = ray.tMax;
  return sky;
}
}  // namespace

void SkyColour(C3dBaseSky* sky, CRay& ray) {
  if (!sky) return;
  const CRGBColor c = sky->GetSkyColor(SkyRayOf(ray));
  // Added, not assigned, so light already gathered in the result is kept.
  ray.result = CRGBColor(ray.result.r + c.r, ray.result.g + c.g, ray.result.b + c.b);
}

void SkyCloudDensity(C3dBaseSky* sky, CRay& ray) {
  if (sky) sky->GetCloudDensity(SkyRayOf(ray), ray.shadowTransmission);
}

void SkyFogAndHaze(C3dBaseSky* sky, CRay& ray, double pathLength) {
  if (sky) sky->ApplyFogAndHaze(SkyRayOf(ray), pathLength, ray.result);
}

bool SkyLightFromAbove(const C3dBaseSky* sky, CRGBColor& colour) {
  // On false the caller's colour is left untouched.
  if (!sky || !(sky->Flags() & C3dBaseSky::kSkyLight)) return false;
  colour = sky->Prepared().skyLight;
  return true;
}

void SkyAtmosphere(const C3dBaseSky* sky, uint32_t& flags, double& airDensity) {
  flags = sky ? sky->Flags() : 0;
  // The lookup can give null as well, which also ends as density 0.
  const double* density = sky ? sky->Params().Double(Sky_eVisiAirDen) : nullptr;
  airDensity = density ? *density : 0.0;
}

int32_t PrepareJobSky(CRenderJob& job) {
  CRenderSettings* settings = job.settings;
  if (!settings || !settings->sky) return 0;
  CObjectTable none;
  const int32_t result = settings->sky->PrepareRender(job.lights ? *job.lights : none, &job.cameraMatrix);
  // On an error the settings keep their earlier ambient and shadow values.
  if (result != 0) return result;
  settings->skyLightColour = settings->sky->Params().ambient;
  settings->skyValue1 = settings->sky->Params().ambientInt;
  settings->skyValue2 = settings->sky->Params().shadowInt;
  return 0;
}
