// Preparation before a render: the sun and moon, the automatic colours that follow the sun's
// elevation, the cloud colours and planes, the haze and fog constants, the sky light, the star
// table, and the light the sun object gives the scene.
#include <algorithm>
#include <cmath>
#include <new>

#include "materials/C3dTexture.h"
#include "math/C3dMatrix.h"
#include "objects/C3dSunLight.h"
#include "render/sky/C3dBaseSky.h"
#include "render/sky/CStarTable.h"
#include "render/sky/SkyColorOps.h"
#include "scene/CObjectTable.h"

namespace {

C3dSunLight* FindSun(const CObjectTable& lights) {
  for (uint32_t i = 0; i < lights.Count(); ++i) {
    C3dObject* light = lights.At(i);
    if (light && light->GetKind() == C3dSunLight::kKind) return dynamic_cast<C3dSunLight*>(light);
  }
  return nullptr;
}

// The glow the soft mode gives for the sun's elevation e.
CRGBColor SoftGlow(double e) {
  if (e >= 0.0) return HLSColor((160.0 + 60.0 * (1.0 - e)) / 255.0, 200.0 / 255.0, 1.0);
  return HLSColor(220.0 / 255.0, (200.0 + 128.0 * e) / 255.0, 1.0 + e);
}

CRGBColor DarkGlow(double e) {
  if (e >= 0.0) return HLSColor((140.0 + 115.0 * (1.0 - e)) / 255.0, (200.0 - 60.0 * (1.0 - e)) / 255.0, 1.0);
  return HLSColor(1.0, (140.0 + 128.0 * e) / 255.0, 1.0 + e);
}

CRGBColor ZenithFor(double e) {
  if (e >= 0.0) return HLSColor((145.0 + 55.0 * (1.0 - e)) / 255.0, 64.0 * (1.0 + e) / 255.0, 240.0 / 255.0);
  const double l = 64.0 * (1.0 + 2.0 * e);
  if (l <= 0.0) return CRGBColor(0.0f, 0.0f, 0.0f);
  return HLSColor((200.0 + 55.0 * e) / 255.0, l / 255.0, 240.0 / 255.0);
}

CRGBColor HorizonFor(double e) {
  if (e > 0.5) return CRGBColor(1.0f, 1.0f, float((128.0 + 127.0 * (2.0 * e - 1.0)) / 255.0));
  if (e >= 0.0) return CRGBColor(1.0f, float(512.0 * e / 255.0), float(256.0 * e / 255.0));
  return CRGBColor(float(1.0 + e), 0.0f, 0.0f);
}

// The sun that follows the camera turns with the camera's heading alone: its height above the
// horizon stays its own, so a camera tilted or rolled sees the sun rise and set with the horizon
// instead of staying on one spot of the picture. The sun's z axis is the heading (the camera's
// forward, or its up when it looks straight up or down), x the right hand of that heading.
C3dVector SunAlongHeading(const C3dVector& sun, const C3dMatrix& camera) {
  const C3dVector forward = camera.Row(2), up = camera.Row(1);
  C3dVector heading(forward.x, 0.0, forward.z);
  if (Dot(heading, heading) < 1e-12) {
    heading = C3dVector(up.x, 0.0, up.z);
    if (forward.y > 0.0) heading = -heading;
  }
  const double length = std::sqrt(Dot(heading, heading));
  if (!(length > 1e-12)) return sun;
  heading = heading * (1.0 / length);
  const C3dVector right(heading.z, 0.0, -heading.x);
  return right * sun.x + C3dVector(0.0, sun.y, 0.0) + heading * sun.z;
}

// The moon disc's axes: up is the world's up as seen on the disc, right = up x moon (the view's
// right hand), so that the phase and the picture keep their sides whichever way the moon stands.
// Straight overhead or underfoot the world's up gives no direction across the disc; x serves.
void MoonDiscAxes(const C3dVector& moon, C3dVector& right, C3dVector& up) {
  up = C3dVector(-moon.y * moon.x, 1.0 - moon.y * moon.y, -moon.y * moon.z);
  const double length = std::sqrt(Dot(up, up));
  if (length > 1e-7) {
    up = up * (1.0 / length);
    right = Cross(up, moon);
  } else {
    right = C3dVector(1.0, 0.0, 0.0);
    up = C3dVector(0.0, 0.0, moon.y > 0.0 ? -1.0 : 1.0);
  }
}

}  // namespace

int32_t C3dBaseSky::PrepareRender(const CObjectTable& lights, const C3dMatrix* camera) {
  C3dSunLight* sun = FindSun(lights);
  if (!sun) return kResultOK;
  CSkyPrepared& p = prepared_;
  const CSkyParams& q = params_;

  const double intensity = sun->Intensity();
  C3dVector s = sun->SunVector();
  if ((flags_ & kSunFromCamera) && camera) s = SunAlongHeading(s, *camera);
  p.sunDirection = s;
  p.sunDisc = sun->DiscColor();
  p.sunGlow = sun->HaloColor();
  p.sunIntensity = 1.0;

  const double h = (flags_ & kAtmosphere) && !(flags_ & kOrthographicView)
                       ? std::clamp(0.2 * q.hazeAmount, 0.0, 1.0)
                       : 0.0;

  if (flags_ & kCustomMode) {
    p.zenith = q.base;
    p.horizon = q.horizon;
    p.sunGlowExponent = p.moonGlowExponent = 6.0;
  } else {
    const double e = std::clamp(s.y, -1.0, 1.0);
    p.zenith = ZenithFor(e);
    if (flags_ & kSoftMode) {
      p.sunGlow = SoftGlow(e);
      p.sunGlowExponent = p.moonGlowExponent = 3.0 - h;
    }
    if (flags_ & kDarkMode) {
      p.sunGlow = DarkGlow(e);
      p.sunGlowExponent = p.moonGlowExponent = 4.0 + 6.0 * (1.0 - e) - 2.0 * h;
    }
    LerpColor(p.sunGlow, p.sunDisc, 0.5);
    p.horizon = HorizonFor(e);
  }

  // The moon stands opposite the sun. Its glow is light, never negative: by day it is black.
  p.moonDirection = -s;
  MoonDiscAxes(p.moonDirection, p.moonRight, p.moonUp);
  const double m = -s.y;
  const double moonUp = std::max(m, 0.0);
  p.moonGlow = CRGBColor(float(0.5 * moonUp), float(0.5 * moonUp), float(0.625 * moonUp));
  p.moonIntensity = std::exp(-10.0 * std::max({p.zenith.r, p.zenith.g, p.zenith.b}));
  p.moonDisc = CRGBColor(std::min(p.moonGlow.r, 0.374f), std::min(p.moonGlow.g, 0.374f),
                         std::min(p.moonGlow.b, 0.438f));
  p.moonPhaseAngle = q.P(Sky_eMoonPhAng);
  p.moonEarthshine = q.P(Sky_eMoonPhES);
  p.moonTilt = q.P(Sky_eMoonPhTA);
  p.moonHardness = q.P(Sky_eMoonPhHard);
  if (flags_ & kMoonPhase) {
    double a = q.P(Sky_eMoonPhAng);
    if (a > 180.0) a = 360.0 - a;
    p.moonIntensity =
        std::max(std::exp(-4.0 * a / 180.0) * p.moonIntensity, q.P(Sky_eMoonPhES) * p.moonIntensity);
  }
  for (int id = Sky_eBaseIllScl; id <= Sky_eRBowCldPos; ++id) p.copied[id - Sky_eBaseIllScl] = q.P(id);

  // Cloud colours: tinted towards sunrise and sunset, darkened by night.
  p.lowCloud = q.cumulus;
  p.cloudShade = q.ambient;
  const double tintStep = std::isfinite(s.y) ? std::trunc(255.0 + 150.0 * std::clamp(s.y, -1.0, 1.0)) : 255.0;
  const CRGBColor tint = HLSColor(std::fmod(tintStep, 255.0) / 255.0, 130.0 / 255.0, 1.0);
  const double f = std::exp(-10.0 * std::fabs(s.y));
  LerpColor(p.lowCloud, tint, f);
  LerpColor(p.cloudShade, tint, 0.75 * f);
  ScaleColor(p.lowCloud, m >= 0.125 ? 0.625 : 1.0 - 3.0 * m);
  if (m >= 0.25)
    p.highCloud = p.moonDisc;
  else if (m <= 0.0)
    p.highCloud = p.sunDisc;
  else
    p.highCloud = Lerped(p.sunDisc, p.moonDisc, 4.0 * m);

  if (s.y < 0.0) {
    p.cloudLightDirection = p.moonDirection;
    p.cloudLight = p.moonDisc;
    p.cloudGlow = p.moonGlow;
  } else {
    p.cloudLightDirection = s;
    p.cloudLight = p.sunDisc;
    p.cloudGlow = p.sunGlow;
  }

  for (C3dTexture* texture : clouds_) {
    if (!texture) continue;
    CTxtResult& result = texture->TextureData().result;
    result.gradient[0] = result.gradient[1] = result.gradient[2] = 0.0;
    texture->Prepare(true);
  }

  p.horizonFactor = 0.5 * h;
  p.lowCloudHeight = q.skyLevel;
  p.highCloudHeight = q.skyLevel + kCloudLayerGap;
  if (flags_ & kFixedCloudDepth) {
    p.lowCloudDepth = 9.765625;
    p.highCloudDepth = 34.1796875;
  } else {
    p.lowCloudDepth = p.lowCloudHeight;
    p.highCloudDepth = p.highCloudHeight;
  }
  if (!(flags_ & kCloudsFollowCamera)) {
    p.lowCloudOffset[0] = q.cloudX;
    p.lowCloudOffset[1] = q.cloudZ;
    p.highCloudOffset[0] = 0.5 * q.cloudX;
    p.highCloudOffset[1] = 0.5 * q.cloudZ;
  } else if (camera) {
    const double* position = camera->m[3];
    p.lowCloudOffset[0] = q.cloudX - position[0];
    p.lowCloudOffset[1] = q.cloudZ - position[2];
    p.highCloudOffset[0] = 0.5 * q.cloudX - position[0];
    p.highCloudOffset[1] = 0.5 * q.cloudZ - position[2];
  }
  p.cloudScale = q.frequency * 0.00256;
  p.turbulence = q.turbulenceInUse;
  p.turbulencePhase = q.turbulencePhase;

  if (!(flags_ & kSkyLight)) {
    p.skyLight = CRGBColor(0.0f, 0.0f, 0.0f);
  } else if (flags_ & kCustomMode) {
    p.skyLight = q.dome;
  } else {
    CRGBColor light = p.zenith;
    ScaleColor(light, 2.0);
    AddColors(AddColors(AddColors(light, p.sunGlow), p.lowCloud), p.cloudLight);
    AddColors(ScaleColor(light, 0.2), q.dome);
    p.skyLight = ScaleColor(light, 0.5);
  }

  p.lightDirection = p.cloudLightDirection;
  p.lightColor = p.cloudLight;
  p.lightIntensity = intensity * 1.1255;
  sun->SetDerivedLight(p.lightDirection, p.lightColor, p.lightIntensity);

  p.ambient = q.ambient;
  p.ambientIntensity = q.ambientInt;
  p.fog = q.fog;
  p.haze = q.haze;

  const double g = 0.333333 * (double(q.haze.r) + q.haze.g + q.haze.b);
  const double ly = p.cloudLightDirection.y;
  const double a = std::max(2.0 - 4.0 * ly, 0.5);
  const double b = std::max(4.0 * ly, 0.5);
  const double amount = 1.0 - std::exp(-2.4 * q.hazeAmount);
  p.hazeExtinction =
      CRGBColor(float((1.0 + (a - 1.0) * g) * amount), float(amount), float((1.0 + (b - 1.0) * g) * amount));
  p.hazeStart = 4.8828125;
  p.hazeScale = 390.625 - 76.171875 * q.hazeAmount;
  p.fogStart = 0.390625;
  p.fogBlend = 19.53125;

  if ((flags_ & kStars) && !stars_ && (starCount_ != 0 || cometCount_ != 0)) {
    stars_.reset(new (std::nothrow) CStarTable);
    if (!stars_) return kResultOutOfMemory;
    const int32_t built = stars_->Build(starSeed_, starCount_, cometCount_);
    if (built != kResultOK) {
      stars_.reset();
      return built;
    }
  }
  return kResultOK;
}
