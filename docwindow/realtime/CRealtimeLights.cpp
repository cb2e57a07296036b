/*
 * Fills the renderer's light slots from the document's placed lights and from the sky and sun.
 * SetupLights switches the slots off before handing them out, so no light of an earlier frame
 * stays lit. It enables the sun's slot but gives it no colour or direction; those come from
 * SetupAmbientAndSun, which in turn does not enable it, so a lit frame needs both calls.
 * SetPlacedLight only fills a slot in, and its caller sends it on with Apply.
 */
#include "docwindow/realtime/CRealtimeLights.h"

#include <algorithm>
#include <cmath>

#include "objects/C3dConeLight.h"
#include "objects/C3dCubeLight.h"
#include "objects/C3dCylLight.h"
#include "objects/C3dPyrLightType.h"
#include "objects/C3dSphereLight.h"
#include "objects/C3dSunLight.h"
#include "ostrum/COptLight.h"
#include "ostrum/CRender.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/CObjectTable.h"
#include "scene/CObjectTransform.h"

namespace {

// Colour x intensity, with the intensity as alpha.
CRGBAColor Scaled(const CRGBColor& c, double intensity) {
  const float i = float(intensity);
  return CRGBAColor(c.r * i, c.g * i, c.b * i, i);
}

}  // namespace

bool CRealtimeLights::SetPlacedLight(C3dLight& light, COptLight& out) {
  const FourCC kind = light.GetKind();
  float exponent = 0.0f;
  bool spot = true;
  if (kind == C3dConeLight::kKind)
    exponent = float(static_cast<C3dConeLight&>(light).Falloff());
  else if (kind == C3dCubeLight::kKind) {
    // A kernel light has one exponent, so the two fall-offs are averaged: 1 and 3 give 2, which
    // kExponentScale later turns into 51.2.
    auto& cube = static_cast<C3dCubeLight&>(light);
    exponent = (cube.FalloffX() + cube.FalloffY()) / 2.0f;
  } else if (kind == C3dCylLight::kKind)
    exponent = float(static_cast<C3dCylLight&>(light).Falloff());
  else if (kind == C3dPyrLightType::kKind) {
    auto& pyramid = static_cast<C3dPyrLightType&>(light);
    exponent = (pyramid.FalloffX() + pyramid.FalloffZ()) / 2.0f;
  } else if (kind == C3dSphereLight::kKind)
    spot = false;
  else
    return false;

  // The light shines from its top down its own -y axis.
  const C3dMatrix& w = light.Transform().WorldMatrix();
  // Row 1 of the world matrix is the light's own y axis in world space, and its length is the y
  // scale. It is therefore normalised below, and a light scaled to zero height gets a zero
  // direction instead of a division by zero.
  const C3dVector down(-w.m[1][0], -w.m[1][1], -w.m[1][2]);
  const double length = std::sqrt(down.x * down.x + down.y * down.y + down.z * down.z);
  const double inv = length > 0.0 ? 1.0 / length : 0.0;
  out.Enable(true);
  out.SetDiffuse(Scaled(light.Color(), light.Intensity()));
  // Translation plus y axis is the local point (0, 1, 0), the top of the shape: an origin at (0,
  // 5, 0) with a y scale of 2 puts the light at (0, 7, 0).
  out.SetPosition(
      CPosition{float(w.m[3][0] + w.m[1][0]), float(w.m[3][1] + w.m[1][1]), float(w.m[3][2] + w.m[1][2])});
  out.SetPositional(true);
  out.SetAttenuation(1.0f, 1.0f, 0.0f);
  if (!spot) {
    out.SetDirection(CVector{0.0f, 0.0f, 1.0f});
    out.SetCutoff(kAllRoundCutoff);
    return true;
  }
  out.SetDirection(CVector{float(down.x * inv), float(down.y * inv), float(down.z * inv)});
  out.SetExponent(exponent * kExponentScale);
  if (kind == C3dConeLight::kKind) {
    // The cone's half-angle: its base radius (half the wider of x and z) over its height.
    CTransformParams params;
    params.Reset();
    DecomposeMatrix(w, params);
    // Absolute values keep a mirrored light's angle positive. With x scale 2 and y scale 1 the
    // result is atan2(1, 1), a quarter of pi; atan2 also copes with a height of zero.
    const double across = std::max(std::fabs(params.scale.x), std::fabs(params.scale.z));
    out.SetCutoff(float(std::atan2(0.5 * across, std::fabs(params.scale.y))));
  } else {
    out.SetCutoff(kSquareSpotCutoff);
  }
  return true;
}

int32_t CRealtimeLights::SetupLights(CRender& render, const CObjectTable& lights, bool lineMode) {
  if (!lights.IsValid()) return kResultOutOfMemory;
  for (int32_t i = 0; i < kLightCount; ++i) {
    if (COptLight* light = render.GetLight(i)) {
      light->Enable(false);
      light->Apply();
    }
  }
  if (lineMode) return kResultOK;  // outlines are drawn unlit
  if (COptLight* sun = render.GetLight(kSunLight)) {
    sun->Enable(true);
    sun->Apply();
  }
  int32_t next = kFirstPlacedLight;
  for (uint32_t i = 0; i < lights.Count() && next < kLightCount; ++i) {
    auto* light = dynamic_cast<C3dLight*>(lights.At(i));
    COptLight* kernel = render.GetLight(next);
    // The slot number moves on only after a light was set, so a table entry that takes no slot,
    // such as the sun, leaves no gap between the placed lights.
    if (!light || !kernel || !SetPlacedLight(*light, *kernel)) continue;
    kernel->Apply();
    ++next;
  }
  return kResultOK;
}

int32_t CRealtimeLights::SetupAmbientAndSun(CRender& render, bool visible, const CObjectTable& objects,
                                            const CObjectTable& lights, C3dBaseSky* sky, C3dSunLight* sun,
                                            const C3dMatrix* camera) {
  if (!visible) return kResultOK;
  if (!objects.IsValid()) return kResultOutOfMemory;
  if (sky) {
    sky->PrepareRender(lights, camera);
    const CSkyParams& p = sky->Params();
    render.SetAmbientLight(Scaled(p.ambient, std::clamp(p.ambientInt, 0.0, 1.0)));
  }
  if (sun) {
    // Clamped, so an intensity of 1.5 counts as 1. Placed lights go through Scaled without this
    // limit.
    const CRGBAColor colour = Scaled(sun->LightColor(), std::clamp(sun->LightIntensity(), 0.0, 1.0));
    const C3dVector& d = sun->LightDirection();
    if (COptLight* light = render.GetLight(kSunLight)) {
      light->SetDirection(CVector{float(-d.x), float(-d.y), float(-d.z)});
      light->SetDiffuse(colour);
      light->SetSpecular(colour);
      light->Apply();
    }
  }
  return kResultOK;
}
