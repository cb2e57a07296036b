#include "render/CVolumeShader.h"

#include <cmath>
#include <limits>

#include "materials/CMaterialHit.h"
#include "materials/CShadeRecord.h"
#include "math/C3dBox.h"
#include "math/C3dMatrix.h"
#include "math/CRay.h"
#include "render/CVolumeHost.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dLight.h"
#include "scene/C3dObject.h"

namespace {

// The march covers at most this many object-space units; density fades over its second half.
constexpr double kMarchReach = 200.0;
constexpr double kFadeStart = 100.0;
constexpr double kFadePerUnit = 0.01;
// Far end of a ray with neither a hit nor a finite interval.
constexpr double kFarEnd = 1000000.0;
constexpr double kGradientOffset = 0.001;
constexpr double kFull = 0.999;
constexpr double kPowerFactor[] = {20.0, 40.0, 10.0};
constexpr double kSunScatter = 0.02, kLightScatter = 0.09;
constexpr double kNoLight = 0.0001;
constexpr double kAtmosphereReach = 64.0;
constexpr double kAtmosphereDensity = 1.2, kLampBoost = 2.4;
constexpr FourCC kSunKind = MakeFourCC("sunl");
// Channel of the material's transparency value.
constexpr int32_t kVolumeTransparency = C3dBaseMaterial::kTrans - C3dBaseMaterial::kColorChannels;

void Clamp1(CRGBColor& c) {
  c.r = std::fmin(c.r, 1.0f);
  c.g = std::fmin(c.g, 1.0f);
  c.b = std::fmin(c.b, 1.0f);
}

// What a march reads per sample.
struct March {
  CRay& ray;
  C3dObject& object;
  C3dBaseMaterial& material;
  CVolumeHost& host;
  bool textures;
  double sharpness;
};

// The density of the sample at object point p (world point w) after w units of march, and its
// shade record.
double SampleDensity(March& m, const C3dVector& p, const C3dVector& world, double along,
                     CShadeRecord& shade) {
  m.material.InitShade(shade);
  if (m.textures) {
    CMaterialHit hit;
    hit.worldPoint = world;
    hit.objectPoint = p;
    hit.normal = -m.ray.direction;
    hit.bumpedNormal = hit.normal;
    hit.distance = along;
    hit.object = &m.object;
    m.host.EvaluateTextures(m.material, hit, shade);
  }
  const double base = 1.0 - shade.htDensity;
  if (base <= 0.0) return 0.0;
  const double d = m.object.GetDensity(world);
  const double x = std::exp(6.0 * (1.0 - shade.htEdge));
  double rho = base * (1.0 - std::exp(-(x + 5.0) * d));
  if (rho > 0.0) {
    if (along >= kFadeStart) rho *= 1.0 - (along - kFadeStart) * kFadePerUnit;
    if (m.sharpness != 1.0 && rho > 0.0) rho = std::pow(rho, m.sharpness);
    if (rho > 1.0) rho = 1.0;
  }
  return rho > 0.0 ? rho : 0.0;
}

// The light that a light sends to a world point after fall-off and shadows; false when none.
bool LightReaching(CRay& ray, CVolumeHost& host, uint32_t index, const C3dVector& point, CRGBColor& colour,
                   double& intensity) {
  C3dLight* light = host.Light(index);
  if (!light || !(light->RenderFlags() & C3dLight::kRenderIsLight)) return false;
  colour = CRGBColor(0.0f, 0.0f, 0.0f);
  intensity = 0.0;
  host.LightAt(*light, point, colour, intensity);
  if (std::fabs(intensity) < kNoLight) return false;
  const uint32_t flags = light->RenderFlags();
  if (!(flags & C3dLight::kRenderNoFalloff)) {
    C3dVector at;
    light->GetPosition(at);
    const double d = std::sqrt((at - point).LengthSq()) + 1.0;
    intensity /= (flags & C3dLight::kRenderInverseSquare) ? d * d : d;
  }
  if (!(flags & C3dLight::kRenderNoShadows)) {
    // The shadow ray starts at the sample: the ray's hit is moved there for the call.
    const C3dVector keepPoint = ray.hitPoint;
    C3dObject* keepObject = ray.hitObject;
    ray.hitPoint = point;
    ray.hitObject = nullptr;
    CRGBColor filter(1.0f, 1.0f, 1.0f);
    double amount = 1.0;
    host.ShadowRay(ray, *light, index, filter, amount);
    ray.hitPoint = keepPoint;
    ray.hitObject = keepObject;
    colour = CRGBColor(colour.r * filter.r, colour.g * filter.g, colour.b * filter.b);
    intensity *= amount;
  }
  return true;
}

// The gradient kind's colour of a sample: lit like a surface whose normal points towards thinner
// density. A density that does not change over the offset has no gradient: the sample then faces
// the viewer.
CRGBColor LitSample(March& m, const C3dVector& p, double along, double rho, CShadeRecord& shade) {
  const C3dMatrix& world = m.object.Transform().WorldMatrix();
  double neighbour[3];
  for (int i = 0; i < 3; ++i) {
    C3dVector q = p;
    (&q.x)[i] -= kGradientOffset;
    C3dVector qWorld;
    world.TransformPoint(q, qWorld);
    CShadeRecord scratch;
    neighbour[i] = SampleDensity(m, q, qWorld, along, scratch);
  }
  const C3dVector g(neighbour[0] - rho, neighbour[1] - rho, neighbour[2] - rho);
  C3dVector n = -m.ray.direction;
  if (g.LengthSq() > 0.0) {
    C3dVector t;
    m.object.Transform().InverseWorldMatrix().TransformNormal(t, g);
    const double len2 = t.LengthSq();
    if (len2 > 0.0 && std::isfinite(len2)) n = t * (1.0 / std::sqrt(len2));
  }
  CRay& ray = m.ray;
  const C3dVector keepPoint = ray.hitPoint, keepNormal = ray.normal, keepShading = ray.shadingNormal;
  C3dVector at;
  world.TransformPoint(p, at);
  ray.hitPoint = at;
  ray.normal = n;
  ray.shadingNormal = n;
  shade.trans = 0.0;
  shade.reflect = 0.0;
  shade.bump = 0.0;
  shade.refract = 1.0;
  const CRGBColor c = m.host.Illuminate(ray, m.material, shade);
  ray.hitPoint = keepPoint;
  ray.normal = keepNormal;
  ray.shadingNormal = keepShading;
  return c;
}

}  // namespace

double CVolumeShader::MarchStep(double quality, int32_t depth) {
  const double e = (-1e-10 < quality && quality < 1e-10) ? -10.0 : std::log10(quality);
  double step = 0.001 + 0.999 * std::exp2(e * 11.541560327111707);  // e^(8 e) = 2^(8 e / ln 2)
  if (depth > 1) step *= depth;
  return step;
}

void CVolumeShader::ShadeVolume(CRay& ray, C3dObject& object, C3dBaseMaterial& material, Kind kind,
                                CVolumeHost& host, CRGBColor& colour, double& amount) {
  colour = CRGBColor(0.0f, 0.0f, 0.0f);
  amount = 0.0;
  if (ray.shadow && kind == kScattering) {  // a glow casts no shadow
    colour = CRGBColor(1.0f, 1.0f, 1.0f);
    return;
  }
  // A shadow ray only needs the amount: the gradient kind is not lit for it.
  if (ray.shadow) kind = kFlat;
  CShadeRecord plain;
  material.InitShade(plain);  // quality and sharpness are the plain values, never textured
  March m{ray,
          object,
          material,
          host,
          host.TexturesOn() && (material.Flags() & C3dBaseMaterial::kTextured) != 0,
          plain.htSharp};
  double step = MarchStep(plain.htQuality, ray.depth);
  const double k = kPowerFactor[kind];
  double power = step * k;

  C3dVector end;
  if (ray.hitObject)
    end = ray.hitPoint;
  else
    end = ray.origin +
          ray.direction *
              (std::isfinite(ray.tMax) && ray.tMax < std::numeric_limits<double>::max() ? ray.tMax : kFarEnd);
  const C3dVector start = ray.origin + ray.direction * ray.tMin;
  const C3dMatrix& inverse = object.Transform().InverseWorldMatrix();
  const C3dMatrix& world = object.Transform().WorldMatrix();
  C3dVector s, e;
  inverse.TransformPoint(start, s);
  inverse.TransformPoint(end, e);
  const double length = std::sqrt((e - s).LengthSq());
  if (length > 0.0) {
    const C3dVector u = (e - s) * (1.0 / length);
    double w = 0.0;
    double a = 0.0;
    while (w < kMarchReach) {
      const C3dVector p = s + u * w;
      C3dVector at;
      world.TransformPoint(p, at);
      CShadeRecord shade;
      const double rho = SampleDensity(m, p, at, w, shade);
      CRGBColor c(shade.diffuseColor[0], shade.diffuseColor[1], shade.diffuseColor[2]);
      double opacity = rho;
      if (kind == kGradient) {
        c = LitSample(m, p, w, rho, shade);
      } else if (kind == kScattering) {
        opacity = 0.0;
        if (rho > 0.0) {
          for (uint32_t i = 0; i < host.LightCount(); ++i) {
            CRGBColor lc;
            double intensity = 0.0;
            if (!LightReaching(ray, host, i, at, lc, intensity)) continue;
            const double kf = host.Light(i)->GetKind() == kSunKind ? kSunScatter : kLightScatter;
            c = CRGBColor(c.r * lc.r, c.g * lc.g, c.b * lc.b);
            opacity = std::fmin(opacity + kf * intensity * rho, 1.0);
          }
        }
      }
      const double f0 = 1.0 - std::pow(1.0 - opacity, power);
      if (f0 > 0.0) {
        const double f = f0 * (1.0 - a);
        colour = CRGBColor(float(colour.r + f * c.r), float(colour.g + f * c.g), float(colour.b + f * c.b));
        a += f;
        if (a > kFull) {
          a = 1.0;
          break;
        }
      }
      if (w + step > length) {
        step = length - w;
        if (step == 0.0) break;
        power = step * k;
      }
      w += step;
      if (!(w <= length)) break;
    }
    amount = std::fmin(a, 1.0);
    Clamp1(colour);
  }
  if (ray.shadow) colour = CRGBColor(1.0f, 1.0f, 1.0f);
}

void CVolumeShader::ShadeVolumetricSky(CRay& ray, uint32_t steps, double density, CVolumeHost& host,
                                       CRGBColor& colour, double& amount) {
  colour = CRGBColor(0.0f, 0.0f, 0.0f);
  amount = 0.0;
  if (ray.shadow) {
    colour = CRGBColor(1.0f, 1.0f, 1.0f);
    return;
  }
  amount = 1.0;
  if (steps == 0) return;
  const double b2 = 2.0 * density;
  double step = kAtmosphereReach / steps;
  if (ray.depth > 1) step *= ray.depth;
  double q[3] = {0.0, 0.0, 0.0};
  for (double s = ray.pathLength;; s += step) {
    if ((ray.hitObject && s > ray.pathLength + ray.hitT) || s > kAtmosphereReach) break;
    const C3dVector p = ray.eyePoint + ray.direction * s;
    for (uint32_t i = 0; i < host.LightCount(); ++i) {
      CRGBColor lc;
      double intensity = 0.0;
      if (!LightReaching(ray, host, i, p, lc, intensity)) continue;
      if (host.Light(i)->GetKind() != kSunKind) intensity *= kLampBoost;
      const double weight = (1.0 - s / kAtmosphereReach) * b2 * kAtmosphereDensity;
      q[0] += lc.r * intensity * weight;
      q[1] += lc.g * intensity * weight;
      q[2] += lc.b * intensity * weight;
    }
  }
  const double n2 = 2.0 * steps;
  colour = CRGBColor(float(std::fmin(1.0, q[0] / n2)), float(std::fmin(1.0, q[1] / n2)),
                     float(std::fmin(1.0, q[2] / n2)));
}

// The object's box is scaled to 2 units on every axis. For an untextured material (t equal to
// the material's own transparency) the opacity is min(1, (L / k)^2): thin walls are clear, thick
// ones opaque, and a more transparent material needs a longer path.
double CVolumeShader::ThicknessOpacity(const C3dVector& p1, const C3dVector& p2, C3dObject& object,
                                       double t) {
  const C3dBox& box = object.GetLocalBounds();
  double sigma[3];
  for (int i = 0; i < 3; ++i) {
    const double extent = box.max[i] - box.min[i];
    sigma[i] = extent != 0.0 ? 2.0 / extent : 1.0;
  }
  const C3dMatrix& inverse = object.Transform().InverseWorldMatrix();
  C3dVector a, b;
  inverse.TransformPoint(p1, a);
  inverse.TransformPoint(p2, b);
  const C3dVector d((b.x - a.x) * sigma[0], (b.y - a.y) * sigma[1], (b.z - a.z) * sigma[2]);
  const double length = std::sqrt(d.LengthSq());
  C3dBaseMaterial* material = object.Material();
  const double tm = material ? material->ValueChannel(kVolumeTransparency).value : 0.0;
  double k = 2.0 - (0.5 - tm) * 1.8;
  k = k < 1.0 ? 1.0 : (k > 3.0 ? 3.0 : k);
  double x = (length / k) * (length / k);
  if (x > 2.0) x = 2.0;
  double y = t == 0.0 ? 1.0 - x : (t - tm) * (tm + 1.0) + 1.0 - x;
  y = y < 0.0 ? 0.0 : (y > 1.0 ? 1.0 : y);
  return 1.0 - y;
}
