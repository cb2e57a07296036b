// Shadow rays: from a shaded point towards a light, through transparent and shadow-less
// surfaces, taking their colour and stopping at the first opaque one; the occluder cache of the
// ray tree; and the jitter that softens shadows and blurs reflected and transmitted rays.
#include <cmath>
#include <limits>

#include "materials/CShadeRecord.h"
#include "math/CRay.h"
#include "math/CRayTreeNode.h"
#include "math/Random.h"
#include "objects/C3dSunLight.h"
#include "render/CMediumEffects.h"
#include "render/CRayAccelerator.h"
#include "render/CRayTracer.h"
#include "render/CRenderContext.h"
#include "render/CRenderJob.h"
#include "render/CRenderSettings.h"
#include "render/CStdIllumModel.h"
#include "render/CVolumeShader.h"
#include "render/RenderColor.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dLight.h"

namespace {
// ValueChannel is indexed without the colour channels, so their count is taken off the
// transparency channel's number.
constexpr int32_t kShadowTransparency = C3dBaseMaterial::kTrans - C3dBaseMaterial::kColorChannels;
// A shadow ray at this depth that meets an attenuating surface ends there with the light it has
// gathered so far.
constexpr int32_t kShadowPassLimit = 100;
}  // namespace

// Builds a shadow ray that ends at the light and runs it through Trace, whose shadow branches
// multiply each surface and medium into shadowTransmission and shadowColour. Both are read back
// once the whole chain has returned.
void CRayTracer::TraceShadowRay(CRay& ray, C3dLight& light, uint32_t lightIndex, CRGBColor& colour,
                                double& amount) {
  C3dVector toLight;
  double reach;
  if (light.IsSunLight()) {
    toLight = static_cast<C3dSunLight&>(light).LightDirection();  // as the light loop lights it
    reach = kTracerInfinity;
  } else {
    C3dVector p;
    light.GetPosition(p);
    toLight = p - ray.hitPoint;
    reach = std::sqrt(Dot(toLight, toLight));
    // A light exactly at the hit point leaves a zero vector here instead of dividing by zero.
    if (reach > 0.0) toLight = toLight / reach;
  }
  C3dVector from = ray.hitPoint;
  double start = 0.0001;
  // On a surface the origin moves 0.0001 along the geometric normal to the light's side, so the
  // ray can start at 0 without meeting its own surface. With normal (0,1,0) and a light straight
  // below, it moves down. With no surface there is no normal, and the start distance does the
  // work.
  if (ray.hitObject) {
    const C3dVector towards = Dot(ray.normal, toLight) < 0.0 ? -ray.normal : ray.normal;
    from = ray.hitPoint + towards * 0.0001;
    start = 0.0;
  }
  CRay s(&ray, from, toLight, kTracerWhite, kTracerWhite, start, reach, ray.mediumObject, ray.mediumPart,
         ray.sampleIndex);
  s.lightDistance = reach;
  // Trace tests eyeRay before shadow when it counts rays, so eyeRay must be 0 for this one to
  // count as a shadow ray.
  s.eyeRay = 0;
  s.shadow = 1;
  s.pick = 0;
  // The pass limit counts from here, however deep the shaded ray lies.
  s.depth = 0;
  if (ray.sampleIndex >= 0 && std::isfinite(reach)) {
    const double radius = light.Radius();
    // Inside the light's sphere the visible disc is undefined: hard shadows there.
    if (radius > 0.0 && radius < reach) {
      // The disc seen from the point is bounded by the tangent cone, so it is smaller and nearer
      // than the light's middle section. With reach 10 and radius 6, sin a is 0.6 and cos a 0.8:
      // distance 6.4, radius 4.8.
      const double a = std::asin(radius / reach);
      JitterDirection(s, ray.sampleIndex, reach - radius * std::sin(a), radius * std::cos(a));
    }
  }
  const uint32_t options = ray.job && ray.job->settings ? ray.job->settings->options : 0;
  CRayTreeEntry* cached = nullptr;
  if (ray.treeNode && lightIndex < ray.treeNode->EntryCount()) cached = &ray.treeNode->Entry(lightIndex);
  // What blocked this light last time at this tree node is tried first; a hit saves the whole
  // trace.
  if (cached && *cached && (options & CRenderSettings::kOccluderCache)) {
    if (CRayAccelerator::TestObject(*static_cast<C3dObject*>(*cached), s)) {
      colour = kTracerBlack;
      amount = 0.0;
      return;
    }
  }
  Trace(s);
  amount = s.shadowTransmission;
  colour = s.shadowColour;
  // A ray that reaches the light leaves the old entry in place for the next try.
  if (cached && s.occluder) *cached = s.occluder;
}

void CRayTracer::ShadeOccluder(CRay& ray, CShadeRecord& k, C3dBaseMaterial& material,
                               const CMediumEffects& medium) {
  const uint32_t options = ray.job && ray.job->settings ? ray.job->settings->options : 0;
  if (!(k.flags & C3dBaseMaterial::kNoShadowCast)) {
    CRGBColor t;
    double m;
    CStdIllumModel::Shared().CStdIllumModel::GetTransmission(ray, k, t, m);
    // The more a clear surface lets through, the less it tints: a filter of 0.2 at amount 0.5
    // becomes 0.6.
    if (k.flags & C3dBaseMaterial::kClear) t = t + (kTracerWhite - t) * m;
    bool passes = false;
    // A see-through surface lets light by untouched, except where IsSolid holds for the first
    // shadow ray, whose parent is the shaded ray.
    if ((k.flags & C3dBaseMaterial::kSeeThrough) &&
        (!ray.hitObject->IsSolid(ray) || (ray.parent && ray.parent->shadow)))
      passes = true;
    if (!passes) {
      // A thick surface takes nothing by itself; the loss is charged once, for the distance
      // travelled inside.
      if (k.flags & C3dBaseMaterial::kThick) {
        m = 1.0;
        t = kTracerWhite;
        C3dObject* shader = ray.hitPart ? ray.shadingObject : ray.hitObject;
        if (ray.hitObject->IsSolid(ray) || !shader->HasVolume()) {
          const double tv = k.trans;
          k.trans = 0.0;
          // The ray that started at the entry point: below the first shadow parent that hit
          // this object.
          CRay* entry = &ray;
          // If A enters the object, B starts there and meets something inside, and C goes on to
          // the exit, the walk from C stops at B, whose origin is the entry point. With no such
          // parent the distance runs from this ray's own origin.
          for (CRay* r = &ray; r->parent && r->parent->shadow; r = r->parent) {
            if (r->parent->hitObject == ray.hitObject) {
              entry = r;
              break;
            }
          }
          const double q = shader->HasVolume()
                               ? CVolumeShader::ThicknessOpacity(entry->origin, ray.hitPoint, *shader, tv)
                               : 1.0 - tv;
          // Transparency 0.5 and thickness opacity 0.8 let 0.6 through; opacity 0 lets everything
          // through.
          m = 1.0 - (1.0 - material.ValueChannel(kShadowTransparency).value) * q;
        }
      }
      m *= medium.attenuation;
      t *= medium.filter;
      if (m == 0.0) {
        // Only a surface that blocks everywhere and always may stand in the occluder cache.
        ray.shadowTransmission = 0.0;
        ray.shadowColour = kTracerBlack;
        const CValueChannel& trans = material.ValueChannel(kShadowTransparency);
        // The medium's attenuation alone can bring m to 0, so the material itself is asked whether
        // it is opaque.
        if (trans.value == 0.0f && trans.driver == 0 &&
            !(material.Flags() & (C3dBaseMaterial::kThick | C3dBaseMaterial::kSeeThrough)))
          ray.occluder = ray.hitObject;
        return;
      }
      if (!(options & CRenderSettings::kTransmission)) {  // opaque shadows
        ray.shadowTransmission = 0.0;
        ray.shadowColour = kTracerBlack;
        ray.occluder = ray.hitObject;
        return;
      }
      ray.shadowTransmission *= m;
      ray.shadowColour *= t;
      if (ray.depth >= kShadowPassLimit) {
        EndShadowRay(ray, medium);
        return;
      }
    }
  }
  // Pass through: the rest of the way to the light, across the surface.
  const double rest = ray.lightDistance - ray.hitT;
  C3dObject* beyond = nullptr;
  C3dObject* beyondPart = nullptr;
  MediumBeyond(ray, beyond, beyondPart);
  CRay x(&ray, ray.hitPoint, ray.direction, kTracerWhite, kTracerWhite, 0.0001, rest, beyond, beyondPart,
         ray.sampleIndex);
  x.pathLength = ray.pathLength;
  x.eyePoint = ray.eyePoint;
  x.lightDistance = rest;
  TraceAcrossSurface(ray, x);
  ray.shadowTransmission *= x.shadowTransmission;
  // An opaque object found farther on is handed up, so TraceShadowRay can cache it even behind
  // transparent surfaces.
  ray.occluder = x.occluder;
  ray.shadowColour *= x.shadowColour;
  EndShadowRay(ray, medium);
}

// Picks a point on a disc at the given distance, square to the ray, and aims at it. The direction
// must have unit length, or the frame built below is not orthonormal.
void CRayTracer::JitterDirection(CRay& ray, int32_t sample, double distance, double radius) {
  if (sample < 0 || distance == 0.0 || radius == 0.0 || !ray.job) return;
  const int32_t n = ray.job->Sampling().n > 0 ? ray.job->Sampling().n : 1;
  // The random part shrinks as the samples grow: 0.175 of the radius for n = 1, 0.035 for n = 5.
  const double spread = 0.175 / n;
  QRandStream& random = WorkerContext(ray)->jitterRandom;
  const double angle = double(random.Next()) / 32767.0 * 360.0 * 0.01745329251994;
  const double rho = double(random.Next()) / 32767.0 * spread;
  double px, py;
  ray.job->RingPosition(sample, px, py);
  const double ox = (rho * std::cos(angle) + px) * radius;
  const double oy = (rho * std::sin(angle) + py) * radius;
  const double length = std::sqrt(ox * ox + oy * oy + distance * distance);
  const double lx = ox / length, ly = oy / length, lz = distance / length;
  const C3dVector& d = ray.direction;
  C3dVector u, w;
  const double h = std::sqrt(d.y * d.y + d.z * d.z);
  if (h > 1e-12) {
    // Both vectors are of unit length and square to d: d = (0,0,1) gives u = (1,0,0) and w =
    // (0,1,0).
    u = C3dVector(h, -d.x * d.y / h, -d.x * d.z / h);
    w = C3dVector(0.0, d.z / h, -d.y / h);
  } else {
    // Along the x axis the frame above is undefined: take y and z as the pair.
    u = C3dVector(0.0, 1.0, 0.0);
    w = C3dVector(0.0, 0.0, d.x >= 0.0 ? 1.0 : -1.0);
  }
  ray.direction = u * lx + w * ly + d * lz;
}
