/*
 * Turns a surface's shade record into the light leaving a hit point and into the weights for the
 * rays that go on from it. Illuminate starts from the ray's behindColour, adds each lamp that
 * survives the cutoffs and the shadow ray, then ambient and sky light. The other methods don't
 * need its result: they derive a colour and an amount from the shade record and the viewing angle
 * alone. Transmission, reflection and refraction share one grazing-angle formula, so what the
 * surface stops letting through reappears as reflection.
 */
#include "render/CStdIllumModel.h"

#include <cmath>
#include <limits>

#include "materials/CShadeRecord.h"
#include "math/CRay.h"
#include "objects/C3dSunLight.h"
#include "render/CRayTracer.h"
#include "render/CRenderContext.h"
#include "render/CRenderJob.h"
#include "render/CRenderSettings.h"
#include "render/RenderColor.h"
#include "render/SkyAccess.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dLight.h"

namespace {
constexpr double kTiny = 0.0001;

// Powers with 0 ^ 0 = 1.
double Power(double base, double exponent) { return exponent == 0.0 ? 1.0 : std::pow(base, exponent); }

bool NoColour(const CRGBColor& c) {
  return std::fabs(c.r) <= kTiny && std::fabs(c.g) <= kTiny && std::fabs(c.b) <= kTiny;
}

// V . N with V towards the viewer.
double ViewCosine(const CRay& ray) { return -Dot(ray.direction, ray.shadingNormal); }

// The transparency that stays at the angle of view (the rest is reflected).
double GrazingTransparency(const CShadeRecord& s, double c) {
  const double k1 = s.refractTerms[CShadeRecord::kRefractK1];
  // With trans 0.8, k1 0.5 and exponent 2, an edge-on view (c = 0) leaves 0.8 * (1 - 0.5) = 0.4,
  // while a head-on view leaves about 0.784, because the factor 0.98 keeps the power just below 1.
  if (s.trans > 0.0 && k1 > 0.0)
    return s.trans *
           (1.0 + k1 * (Power(0.98 * std::fabs(c), s.refractTerms[CShadeRecord::kRefractE1]) - 1.0));
  return s.trans;
}

// Applies the shadow ray's answer with the shadow value h; false when the light is then gone.
bool ApplyShadow(double h, const CRGBColor& sc, double s, CRGBColor& lc, double& intensity) {
  // h is the share of the light that shadow can't remove. With h 0.25, s 0 and intensity 2, the
  // result is 0 + 2 * 0.25 = 0.5. At h = 0 the ray's answer applies in full.
  if (h > 0.0) {
    if (intensity != s * intensity) {
      intensity = s * intensity + (intensity - s * intensity) * h;
      if (std::fabs(intensity) < kTiny) return false;
    }
    const CRGBColor shadowed = sc * lc;
    if (shadowed.r != lc.r || shadowed.g != lc.g || shadowed.b != lc.b) {
      lc = shadowed + (lc - shadowed) * h;
      if (NoColour(lc)) return false;
    }
    return true;
  }
  if (std::fabs(s) < kTiny) return false;
  intensity *= s;
  if (NoColour(sc)) return false;
  lc *= sc;
  return true;
}
}  // namespace

CStdIllumModel& CStdIllumModel::Shared() {
  static CStdIllumModel model;
  return model;
}

void CStdIllumModel::Illuminate(CRay& ray, const CShadeRecord& s, CRGBColor& out) {
  const C3dVector view = -ray.direction;
  // The geometric normal decides the side, but the shading normal is turned, so that n faces the
  // viewer's side. The turn stays in the ray while ray.normal is unchanged, so a second call on
  // the same ray would turn it back.
  if (Dot(ray.normal, view) < 0.0) ray.shadingNormal = -ray.shadingNormal;
  const C3dVector& n = ray.shadingNormal;
  const bool diffuseOn = s.diffuse > 0.0, specularOn = s.specular > 0.0;
  CRGBColor sum = ray.behindColour;
  CRenderJob* job = ray.job;
  const CRenderSettings* settings = job ? job->settings : nullptr;
  if (job && (diffuseOn || specularOn)) {
    const double shadowValue = settings ? settings->skyValue2 : 0.0;
    // At a shadow value of 1 ApplyShadow would hand the light back unchanged, so the shadow rays
    // are saved.
    const bool shadowsOn = settings && shadowValue != 1.0 &&
                           (settings->options & CRenderSettings::kShadows) &&
                           !(s.flags & C3dBaseMaterial::kNoShadowReceive);
    const uint32_t count = job->LightCount();
    // The lights' gels shade through this worker's scratch.
    CShadingContext shading(job->shading.sceneBox, &CRayTracer::WorkerContext(ray)->shading);
    for (uint32_t i = 0; i < count; ++i) {
      auto* light = static_cast<C3dLight*>(job->Light(i));
      const uint32_t flags = light->RenderFlags();
      if (!(flags & C3dLight::kRenderIsLight)) continue;
      CRGBColor lc(0.0f, 0.0f, 0.0f);
      double intensity = 0.0;
      light->Illuminate(&shading, ray.hitPoint, lc, intensity);
      if (std::fabs(intensity) < kTiny || NoColour(lc)) continue;
      C3dVector toLight;
      double d;
      const bool sun = light->IsSunLight();
      if (sun) {
        // The direction the sky derived for this render (the moon's by night, turned with the
        // camera when the sun follows it): the one it draws the sun or moon in.
        toLight = static_cast<C3dSunLight*>(light)->LightDirection();
        // An infinite distance makes both falloff factors 0, so a sun adds light only through the
        // branch without falloff.
        d = std::numeric_limits<double>::infinity();
      } else {
        C3dVector p;
        light->GetPosition(p);
        toLight = p - ray.hitPoint;
        const double length = std::sqrt(Dot(toLight, toLight));
        if (length > 0.0) toLight = toLight / length;
        // The added 1 keeps the divisor at 1 or more, even for a lamp on the hit point: length 3
        // gives a factor of 1/4, or 1/16 with inverse square.
        d = length + 1.0;
      }
      double nl = Dot(toLight, n);
      bool backlit = false;
      if (nl < 0.0) {
        // A lamp behind the surface counts only if the material lets light through; its cosine is
        // then made positive and its intensity scaled by the transparency.
        if (!(s.trans > 0.0)) continue;
        backlit = true;
        nl = -nl;
        intensity *= s.trans;
      }
      if (shadowsOn && !(flags & C3dLight::kRenderNoShadows)) {
        CRGBColor sc;
        double amount;
        CRayTracer::TraceShadowRay(ray, *light, i, sc, amount);
        if (!ApplyShadow(shadowValue, sc, amount, lc, intensity)) continue;
      }
      // Stored after transparency and shadow are applied. A sun skipped earlier leaves the old
      // value, and with several suns the last one to get here wins.
      if (sun) ray.sunIntensity = intensity;
      CRGBColor diffuseTerm(0.0f, 0.0f, 0.0f), specularTerm(0.0f, 0.0f, 0.0f);
      if (diffuseOn) diffuseTerm = ColorOf(s.diffuseColor) * (nl * s.diffuse);
      if (specularOn) {
        // From the front this is the light direction mirrored about n. From behind, the light goes
        // straight on, so the highlight peaks when the viewer looks through the surface at the
        // lamp.
        const C3dVector reflected = backlit ? -toLight : n * (2.0 * nl) - toLight;
        const double rv = Dot(reflected, view);
        const double f =
            s.metallic != 0.0
                ? Power(std::fabs(Dot(view, n)), s.refractTerms[CShadeRecord::kMetallicExponent]) * s.metallic
                : 0.0;
        float* st = &specularTerm.r;
        const float* lcc = &lc.r;
        // The three exponents are usually one: each power is taken once.
        double exponent = 0.0, sk = 0.0;
        for (int k = 0; k < 3; ++k) {
          // A higher stored value means a wider highlight: 0.8 gives exponent 51, and 1 gives 0,
          // where Power returns 1 for every positive rv.
          const double e = 255.0 - 255.0 * s.specExpColor[k];
          if (k == 0 || e != exponent) {
            exponent = e;
            sk = rv > 0.0 ? Power(rv, e) : 0.0;
          }
          const double q =
              s.metallic != 0.0 ? (1.0 - f * (1.0 - s.diffuseColor[k])) * s.specular : s.specular;
          st[k] = float(s.specularColor[k] * q * sk * lcc[k]);
        }
      }
      const CRGBColor terms = specularTerm + diffuseTerm;
      if (flags & C3dLight::kRenderNoFalloff) {
        sum += terms * lc * intensity;
      } else {
        const double g = (flags & C3dLight::kRenderInverseSquare) ? 1.0 / (d * d) : 1.0 / d;
        sum += lc * (intensity * g) * terms;
      }
    }
  }
  if (settings) {
    sum += settings->skyLightColour * settings->skyValue1 * ColorOf(s.ambientColor) * s.ambient;
    CRGBColor skyLight;
    // n already faces the viewer, so an underside seen from below gets no sky light. With n.y 0.6,
    // diffuse 0.7 and ambient 0.3 the weight is 0.3.
    if (n.y > 0.0 && SkyLightFromAbove(settings->sky, skyLight)) {
      const double m = n.y * (s.diffuse + s.ambient) * 0.5;
      sum += skyLight * m * ColorOf(s.diffuseColor);
    }
  }
  out = sum;
}

void CStdIllumModel::GetTransmission(CRay& ray, const CShadeRecord& s, CRGBColor& colour, double& amount) {
  const double c = ViewCosine(ray);
  colour = ColorOf(s.transColor);
  amount = GrazingTransparency(s, c);
  const double k2 = s.refractTerms[CShadeRecord::kRefractK2];
  // This gain is largest head-on and isn't clamped: amount 0.5 with k2 0.2 becomes 0.6 at c = 1.
  if (amount > 0.0 && k2 > 0.0)
    amount *= 1.0 + k2 * Power(std::fabs(c), s.refractTerms[CShadeRecord::kRefractE2]);
}

void CStdIllumModel::GetReflection(CRay& ray, const CShadeRecord& s, CRGBColor& tint, double& amount) {
  const double c = ViewCosine(ray);
  tint = CRGBColor(1.0f, 1.0f, 1.0f);
  if (s.metallic > 0.0) {
    const double f = Power(std::fabs(c), s.refractTerms[CShadeRecord::kMetallicExponent]) * s.metallic;
    tint = CRGBColor(float(1.0 - f * (1.0 - s.diffuseColor[0])), float(1.0 - f * (1.0 - s.diffuseColor[1])),
                     float(1.0 - f * (1.0 - s.diffuseColor[2])));
  }
  amount = s.reflect;
  // Transparency lost to the angle is added to the reflection: trans 0.8 reduced to 0.4 with
  // reflect 0.1 gives 0.5. The k2 gain of GetTransmission plays no part here.
  if (s.trans > 0.0 && s.refractTerms[CShadeRecord::kRefractK1] > 0.0)
    amount = s.trans - GrazingTransparency(s, c) + s.reflect;
}

void CStdIllumModel::GetRefractionFilter(CRay& ray, const CShadeRecord& s, CRGBColor& filter,
                                         double& amount) {
  // Grows from 0 at an index of 1 or less towards 1, mixing more of the diffuse colour into the
  // filter. An index of 1.5 gives about 0.78, so a diffuse component of 0.5 scales the transmitted
  // one by about 0.61.
  const double e = 1.0 - std::exp2(-4.32808512266689 * std::max(0.0, s.refract - 1.0));
  filter = CRGBColor(float(s.transColor[0] * (1.0 + (s.diffuseColor[0] - 1.0) * e)),
                     float(s.transColor[1] * (1.0 + (s.diffuseColor[1] - 1.0) * e)),
                     float(s.transColor[2] * (1.0 + (s.diffuseColor[2] - 1.0) * e)));
  amount = GrazingTransparency(s, ViewCosine(ray));
}

void CStdIllumModel::GetFurtherTerm(CRay& ray, const CShadeRecord& shade, CRGBColor& colour, double& amount) {
  CIllumModel::GetFurtherTerm(ray, shade, colour, amount);
}
