#pragma once
// The tracer's operations on a ray record: trace and shade, shadow rays, the medium a ray travels
// through, and the steps of a trace. The record lives in math/ so that every object's
// intersection can fill it; what tracing does with it lives here.
#include <cstdint>

class C3dBaseMaterial;
class C3dLight;
class C3dObject;
class CRay;
class CRenderContext;
class CRenderJob;
struct CMediumEffects;
class CRGBColor;
struct CShadeRecord;

class CRayTracer {
 public:
  // Traces and shades the ray: result for eye rays, the shadow fields for shadow rays, the hit
  // fields alone for pick rays. The caller multiplies result by weight.
  static void Trace(CRay& ray);
  // How much of a light reaches the ray's hit point: colour filter and amount.
  static void TraceShadowRay(CRay& ray, C3dLight& light, uint32_t lightIndex, CRGBColor& colour,
                             double& amount);
  // Turns the direction by a random amount inside the cone of half-angle atan(radius / distance)
  // about it, spread over the job's ring position of the sample.
  static void JitterDirection(CRay& ray, int32_t sample, double distance, double radius);
  // The scratch of the worker tracing the ray: its own context, else its job's first (a ray a
  // caller made by hand); null for a ray without a job.
  static CRenderContext* WorkerContext(CRay& ray);

  // --- media ------------------------------------------------------------------------------------
  // Sets a camera ray's medium from the objects that enclose the eye, as its context keeps them;
  // false without a context or when the list cannot be copied.
  static bool SetEnclosingObjects(CRenderJob& job, CRay& ray);
  // The medium on the far side of the hit surface, and whether the ray enters or leaves the hit
  // object.
  static void FindMediumBeyond(CRay& ray, bool& enters, bool& leaves, C3dObject*& object, C3dObject*& part);
  // What the medium the ray travels through does to it: attenuation, filter, volume colour.
  static void GetMediumEffects(CRay& ray, CMediumEffects& effects);
  // Traces a child that continues through the hit surface, with the hit object's inside count
  // and the inside list changed for the child's trace and restored after it.
  static void TraceAcrossSurface(CRay& ray, CRay& child);
  // FindMediumBeyond, with the ray's own medium beyond a surface without volume.
  static void MediumBeyond(CRay& ray, C3dObject*& object, C3dObject*& part);

  // --- steps of the trace -----------------------------------------------------------------------
  static void ShadeSpecialPicture(CRay& ray, uint32_t options);
  static void ShadeVolumeSurface(CRay& ray, const CMediumEffects& medium);
  // A shadow ray's hit: how much light the surface lets through, and passing on beyond it.
  static void ShadeOccluder(CRay& ray, CShadeRecord& shade, C3dBaseMaterial& material,
                            const CMediumEffects& medium);
  static void SpawnChildren(CRay& ray, CShadeRecord& shade, uint32_t options);
  // Hands the child its node of the ray tree; false (and the job told) when it cannot be made.
  static bool ChildNode(CRay& ray, bool reflected, CRay& child);
  static void ApplyVolume(CRay& ray, const CMediumEffects& medium);
  static void EndShadowRay(CRay& ray, const CMediumEffects& medium);
};
