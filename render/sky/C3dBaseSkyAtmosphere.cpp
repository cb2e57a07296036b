// What the sky does along a ray: the density of the two cloud layers where the ray crosses them
// (cloud colour and cloud shadows), and the fog, haze and rainbow over a ray's segment.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "materials/C3dTexture.h"
#include "materials/texture/TxtEvaluate.h"
#include "materials/texture/TxtPatterns.h"
#include "math/CMath.h"
#include "render/sky/C3dBaseSky.h"
#include "render/sky/SkyColorOps.h"

namespace {

// How the two layers differ: index 0 the high layer, 1 the low layer.
constexpr double kAmplitudeFactor[2] = {0.5, 1.0};
// These multiply the plane coordinates before the turbulence noise, so the pattern of the high
// layer is twice as fine as that of the low one.
constexpr double kTurbulenceScale[2] = {40.0, 20.0};
constexpr double kTurbulencePhase[2] = {0.008, 0.005};
// This moves only the low layer's texture lookup, away from the part of the pattern the high layer
// reads. The x and z handed back to the caller stay unshifted.
constexpr double kLowLayerShift = 360.3;

constexpr double kPrimaryBowRadius = 0.900404044297;    // tan 42 degrees
constexpr double kSecondaryBowRadius = 1.234897156535;  // tan 51 degrees

}  // namespace

// The caller must keep own alive as long as it uses the returned pointer, because own holds the
// pair whenever the ray brings none.
CTxtContext* C3dBaseSky::CloudContexts(const CSkyRay& ray, std::unique_ptr<CTxtContext[]>& own) {
  if (ray.cloudContexts) return ray.cloudContexts;
  own.reset(new (std::nothrow) CTxtContext[2]);
  return own.get();
}

// The result is not clamped: it can fall below 0 or rise above 1, and callers limit it as they
// need. With cover 0.5, amplitude 0.4 and a texture value of 0.75, the low layer gives 0.5 + 0.4 *
// 0.5 = 0.7 and the high layer, at half amplitude, 0.6.
double C3dBaseSky::LayerDensity(int32_t layer, const C3dVector& origin, const C3dVector& direction, double& x,
                                double& z, CTxtContext& context) const {
  const CSkyPrepared& p = prepared_;
  const bool high = layer == 0;
  const double height = high ? p.highCloudHeight : p.lowCloudHeight;
  const double* offset = high ? p.highCloudOffset : p.lowCloudOffset;
  const double depth = high ? p.highCloudDepth : p.lowCloudDepth;
  // The division needs a direction with y above 0; both callers check that first.
  const double t = (height - origin.y) / direction.y;
  x = (origin.x + t * direction.x + offset[0]) * p.cloudScale;
  z = (origin.z + t * direction.z + offset[1]) * p.cloudScale;
  const C3dTexture* texture = clouds_[layer];
  if (!texture) return 0.0;  // a layer without its texture has no clouds
  const CTxtData& data = texture->TextureData();
  if (high)
    EvaluateTxtData(x + 0.5 * z, z, depth, data, context);
  else
    EvaluateTxtData(x + kLowLayerShift, z + kLowLayerShift, depth, data, context);
  double d = params_.cover + kAmplitudeFactor[layer] * params_.amplitude * (2.0 * context.result.value - 1.0);
  if (p.turbulence != 0.0) {
    const double f = kTurbulenceScale[layer];
    const double phase = kTurbulencePhase[layer] * p.turbulencePhase;
    double sum = 0.0;
    double k = 1.0;
    // Ten octaves are summed, k running from 1 to 1/512, each with half the weight and twice the
    // frequency of the one before.
    do {
      sum += k * ValueNoise(f * x / k, phase / k, f * z / k, kTxtThreeDimensions);
      k /= 2.0;
    } while (k > 0.001);
    const double n = Clamp01(0.8 * sum);
    // Turbulence can only thin the layer: where n is 1 the density stays, and where n is 0 a
    // turbulence of 0.5 halves it.
    d *= 1.0 - (1.0 - n) * p.turbulence;
  }
  return d;
}

void C3dBaseSky::GetCloudDensity(const CSkyRay& ray, double& transmission) const {
  const uint32_t needed = kComputedSky | kClouds | kCloudShadows;
  if ((flags_ & needed) != needed || (flags_ & kSkyOff) || ray.direction.y <= 0.0) return;
  std::unique_ptr<CTxtContext[]> own;
  CTxtContext* contexts = CloudContexts(ray, own);
  if (!contexts) return;
  double x, z;
  for (int32_t layer = 0; layer < 2; ++layer) {
    if (!(flags_ & (layer == 0 ? kHighClouds : kLowClouds))) continue;
    const double d = Clamp01(LayerDensity(layer, ray.origin, ray.direction, x, z, contexts[layer]));
    // A ray with direction y 0.5 through a density of 0.2 keeps 0.8 * 0.5 = 0.4 of its
    // transmission. The clamp above keeps the factor from going negative.
    transmission *= (1.0 - d) * ray.direction.y;
  }
}

// The first link value sets how far the target colour moves from the base to the disc colour, the
// second how strongly the result follows that target. The moon is prepared opposite the sun, so at
// most one of the two pulls acts on a given direction.
CRGBColor C3dBaseSky::LightTakenColor(const CRGBColor& base, const C3dVector& d) const {
  const CSkyPrepared& p = prepared_;
  const double l1 = p.Copied(Sky_eLinkColBl), l2 = p.Copied(Sky_eLinkValBl);
  CRGBColor c = base;
  const double cs = std::max(0.0, Dot(d, p.sunDirection));
  LerpColor(c, Lerped(c, p.sunDisc, l1), cs * l2);
  const double cm = std::max(0.0, Dot(d, p.moonDirection));
  CRGBColor moon = p.moonDisc;
  // By day the prepared moon disc is black; this addition keeps the moon's target colour from
  // being black too.
  AddColors(moon, CRGBColor(0.374f, 0.374f, 0.438f));
  LerpColor(c, Lerped(c, moon, l1), cm * l2 * 0.85);
  return c;
}

void C3dBaseSky::ApplyFogAndHaze(const CSkyRay& ray, double t, CRGBColor& result) const {
  const CSkyPrepared& p = prepared_;
  const C3dVector& d = ray.direction;
  const bool atmosphere = (flags_ & kAtmosphere) && !(flags_ & (kOrthographicView | kSkyOff));
  if (atmosphere && params_.fogThick > 0.0 && params_.fogAmount > 0.0 && t > p.fogStart) {
    // Fog is densest at height 0 and thins linearly to nothing at the fog thickness.
    const double t0 = p.fogStart;
    const double h0 = std::max(0.0, 1.0 - (ray.eyePoint.y + t0 * d.y) / params_.fogThick);
    // A horizontal sky ray arrives with an infinite t, and infinity times 0 is NaN. With 0.0 as
    // its first argument std::max then returns 0, so the order of the arguments matters.
    const double h1 = std::max(0.0, 1.0 - (ray.eyePoint.y + t * d.y) / params_.fogThick);
    // Mean density times path length: densities of 1 and 0.5 over a length of 10 give 7.5.
    double q = (h0 + h1) / 2.0 * (t - t0);
    // Below an amount of 0.1 the fog tapers off, so that it fades in from nothing; at 0.05 half of
    // q remains.
    if (params_.fogAmount < 0.1) q *= 10.0 * params_.fogAmount;
    if (q > 0.0) {
      // The divisor is the q at which fog hides everything. It falls from fogBlend at an amount
      // near 0 to 1 at an amount of 1, so more fog closes sooner.
      const double fog = std::min(1.0, q / ((1.0 - p.fogBlend) * params_.fogAmount + p.fogBlend));
      const CRGBColor colour = (flags_ & kFogTakesLight) ? LightTakenColor(p.fog, d) : p.fog;
      LerpColor(result, colour, fog);
    }
  }
  if (atmosphere && params_.hazeAmount > 0.0) {
    double th = t;
    // Upward rays gather haze only until they have climbed half the low cloud height.
    if (d.y > 0.0) th = std::min(th, std::fabs(p.lowCloudHeight / (2.0 * d.y)));
    double r = th - p.hazeStart;
    if (r > 0.0) {
      // The limit keeps the infinite distance of a horizontal sky ray finite before the
      // exponentials.
      r = std::min(r, 1e9) / p.hazeScale;
      const CRGBColor colour = (flags_ & kHazeTakesLight) ? LightTakenColor(p.haze, d) : p.haze;
      result.r = float(result.r + (colour.r - result.r) * (1.0 - std::exp(-p.hazeExtinction.r * r)));
      result.g = float(result.g + (colour.g - result.g) * (1.0 - std::exp(-p.hazeExtinction.g * r)));
      result.b = float(result.b + (colour.b - result.b) * (1.0 - std::exp(-p.hazeExtinction.b * r)));
    }
  }
  // The bow comes last, over fog and haze, and does not depend on the atmosphere flag.
  if ((flags_ & kRainbow) && p.sunDirection.y >= 0.0) ApplyRainbow(ray, result);
}

void C3dBaseSky::ApplyRainbow(const CSkyRay& ray, CRGBColor& result) const {
  const CSkyPrepared& p = prepared_;
  const C3dVector& o = ray.origin;
  const C3dVector& d = ray.direction;
  // The bow lies in the plane at the rainbow distance, facing away from the sun.
  const double distance = p.Copied(Sky_eRBowDist);
  const C3dVector away = -p.sunDirection;
  const C3dVector centre = o - p.sunDirection * distance;
  const double r1 = distance * kPrimaryBowRadius, r2 = distance * kSecondaryBowRadius;
  const double w1 = p.Copied(Sky_eRBowPriWid) * distance, w2 = p.Copied(Sky_eRBowSecWid) * distance;

  const double ground = p.Copied(Sky_eRBowGndPos);
  double cloud = p.Copied(Sky_eRBowCldPos);
  bool cloudCut = false;
  if (flags_ & kBowCloudCut) {
    if (flags_ & kHighClouds) cloud = p.highCloudHeight;
    // With both layers on, the low one sets the limit because it is assigned last.
    if (flags_ & kLowClouds) cloud = p.lowCloudHeight;
    cloudCut = (flags_ & (kHighClouds | kLowClouds)) != 0;
  }
  const bool groundCut = (flags_ & kBowGroundCut) != 0;
  const double hd = std::fabs(cloud - ground) / 2.0;

  const double den = Dot(d, away);
  if (std::fabs(den) <= 1e-7) return;
  const double th = Dot(centre - o, away) / den;
  // The bow shows only where its plane lies within the ray's range, so a nearer surface hides it.
  if (!(ray.tMin < th && th < ray.tMax)) return;
  const C3dVector hit = o + d * th;
  if ((groundCut && hit.y < ground) || (cloudCut && hit.y > cloud)) return;
  const C3dVector fromCentre = hit - centre;
  const double dist = std::sqrt(Dot(fromCentre, fromCentre));

  double s, g;
  const double visibility = p.Copied(Sky_eRBowVisi);
  if (std::fabs(dist - r1) < w1 / 2.0) {
    // The hue value runs from 0.7 at the inner edge to 0 at the outer one. Squaring below 0.5
    // widens the low end without a jump, since 2 * 0.5 * 0.5 is again 0.5.
    s = 0.7 * (1.0 - (dist - (r1 - w1 / 2.0)) / w1);
    if (s < 0.5) s = 2.0 * s * s;
    g = s < 0.35 ? 1.0 - std::exp(-8.0 * s / 0.35) : 1.0 - (s - 0.35) / 0.35;
    g *= visibility;
  } else if ((flags_ & kSecondaryBow) && std::fabs(dist - r2) < w2 / 2.0) {
    s = 0.7 * (dist - (r2 - w2 / 2.0)) / w2;  // the colours run the other way
    g = visibility / 3.0 * (1.0 - std::fabs(s - 0.35) / 0.35);
  } else {
    return;
  }
  CRGBColor colour = HLSColor(s, 0.7, 0.8);
  if (flags_ & kBowTakesLight) {
    CRGBColor light = p.lightColor;
    MultiplyColors(colour, ScaleColor(light, p.lightIntensity));
  }
  const double groundFade = p.Copied(Sky_eRBowGndFad);
  if (groundFade > 1e-7) g *= std::min(1.0, std::fabs(hit.y - ground) / groundFade);
  // The bow fades out towards the cloud height even without a cut. With ground at 0 and cloud at
  // 100, hd is 50 and a point at height 75 keeps half its strength.
  if (hd > 1e-7) g *= std::min(1.0, std::fabs(hit.y - cloud) / hd);
  LerpColor(result, colour, g);
}
