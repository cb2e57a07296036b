/*
 * Carries a light's settings to dial units and back. ReadLightSettings takes a snapshot,
 * DifferenceFrom turns two snapshots into a field mask, and WriteLightFields writes just the
 * masked fields. The mask matters because reading cuts fractions: a field left out of it keeps the
 * light's exact value. A gel lives in two places, a render flag on the light and flags on its
 * material, so both are read and written.
 */
#include "editors/LightEditorSettings.h"

#include "objects/C3dConeLight.h"
#include "objects/C3dCubeLight.h"
#include "objects/C3dCylLight.h"
#include "objects/C3dPyrLightType.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dLight.h"

namespace {
// Channels are clamped to 0..1 and cut, not rounded: 0.5 gives 127.
uint32_t PackColour(const CRGBColor& c) {
  auto byte = [](float v) { return uint32_t(v <= 0 ? 0 : v >= 1 ? 255 : int32_t(v * 255.0f)); };
  return (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

CRGBColor UnpackColour(uint32_t colour) {
  return CRGBColor(float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                   float(colour & 0xFF) / 255.0f);
}

void SetSoftness(C3dLight& light, double value) {
  if (auto* cone = dynamic_cast<C3dConeLight*>(&light)) cone->SetFalloff(value);
  if (auto* cylinder = dynamic_cast<C3dCylLight*>(&light)) cylinder->SetFalloff(value);
  if (auto* cube = dynamic_cast<C3dCubeLight*>(&light)) cube->SetFalloffs(float(value), float(value));
  if (auto* pyramid = dynamic_cast<C3dPyrLightType*>(&light))
    pyramid->SetFalloffs(float(value), float(value));
}
}  // namespace

// Compares dial and packed values, so lights that differ by less than one step can count as equal.
uint32_t LightEditorSettings::DifferenceFrom(const LightEditorSettings& o) const {
  uint32_t fields = 0;
  if (intensity != o.intensity) fields |= kIntensity;
  if (softness != o.softness) fields |= kSoftness;
  if (colour != o.colour) fields |= kColour;
  if (noShadow != o.noShadow) fields |= kNoShadow;
  if (unbounded != o.unbounded) fields |= kUnbounded;
  if (falloff != o.falloff) fields |= kFalloff;
  if (gel != o.gel) fields |= kGel;
  return fields;
}

// For a cube or pyramid only the x fall-off is read, while SetSoftness writes the one value to
// both axes, so writing softness evens out differing axes.
double LightSoftness(const C3dLight& light) {
  if (auto* cone = dynamic_cast<const C3dConeLight*>(&light)) return cone->Falloff();
  if (auto* cylinder = dynamic_cast<const C3dCylLight*>(&light)) return cylinder->Falloff();
  if (auto* cube = dynamic_cast<const C3dCubeLight*>(&light)) return cube->FalloffX();
  if (auto* pyramid = dynamic_cast<const C3dPyrLightType*>(&light)) return pyramid->FalloffX();
  return 0.0;
}

LightEditorSettings ReadLightSettings(const C3dLight& light) {
  LightEditorSettings s;
  // The cast drops the fraction: an intensity of 12.39 gives 61.95, shown as 61, and writing 61
  // back would make it 12.2.
  s.intensity = int32_t(light.Intensity() * LightEditorSettings::kIntensityScale);
  s.softness = int32_t(LightSoftness(light) * LightEditorSettings::kSoftnessScale);
  s.colour = PackColour(light.Color());
  const uint32_t flags = light.RenderFlags();
  s.noShadow = (flags & C3dLight::kRenderNoShadows) ? 1 : 0;
  s.unbounded = (flags & C3dLight::kRenderInfinite) ? 1 : 0;
  // The inverse square flag wins if both flags are set; linear is the absence of both.
  s.falloff = (flags & C3dLight::kRenderInverseSquare) ? LightEditorSettings::kSquareFalloff
              : (flags & C3dLight::kRenderNoFalloff)   ? LightEditorSettings::kNoFalloff
                                                       : LightEditorSettings::kLinearFalloff;
  s.gel = 0;
  if (flags & LightEditorSettings::kGelOn) {
    const C3dBaseMaterial* material = light.Material();
    // One bit of the mask is enough to make the gel a volume one; a gel without a material reads
    // as a surface gel.
    s.gel = material && (material->Flags() & LightEditorSettings::kGelVolumeFlags)
                ? LightEditorSettings::kVolumeGel
                : LightEditorSettings::kSurfaceGel;
  }
  return s;
}

void WriteLightFields(C3dLight& light, const LightEditorSettings& s, uint32_t fields) {
  if (!light.IsValid()) return;
  using S = LightEditorSettings;
  if (fields & S::kIntensity) light.SetIntensity(s.intensity / S::kIntensityScale);
  if (fields & S::kColour) light.SetColor(UnpackColour(s.colour));
  if (fields & S::kNoShadow) light.SetRenderFlags(C3dLight::kRenderNoShadows, s.noShadow != 0);
  if (fields & S::kUnbounded) light.SetRenderFlags(C3dLight::kRenderInfinite, s.unbounded != 0);
  if (fields & S::kFalloff) {
    // Both flags are written for each kind, so the former kind cannot linger and linear clears the
    // two.
    light.SetRenderFlags(C3dLight::kRenderInverseSquare, s.falloff == S::kSquareFalloff);
    light.SetRenderFlags(C3dLight::kRenderNoFalloff, s.falloff == S::kNoFalloff);
  }
  if (fields & S::kGel) {
    // Turning the gel off clears only the light's flag; the material keeps its gel shape.
    light.SetRenderFlags(S::kGelOn, s.gel != 0);
    if (s.gel && light.Material()) ApplyGelMode(*light.Material(), s.gel);
  }
  if (fields & S::kSoftness) SetSoftness(light, s.softness / S::kSoftnessScale);
}

void ApplyGelMode(C3dBaseMaterial& material, FourCC gel) {
  using S = LightEditorSettings;
  if (gel == S::kVolumeGel) {
    material.SetFlags(0x300, false);
    // 0x2400 includes 0x400, a bit of kGelVolumeFlags, so ReadLightSettings finds a volume gel
    // again.
    material.SetFlags(0x2400, true);
    material.ValueChannel(C3dBaseMaterial::kHtDensity - C3dBaseMaterial::kColorChannels).value = 0.847f;
    material.SetHtEdge(0.0f);
    material.SetHtSharp(1.0f);
    material.SetHtQuality(0.492f);
  } else if (gel == S::kSurfaceGel) {
    // All the volume bits must go, or the material would still read as a volume gel.
    material.SetFlags(S::kGelVolumeFlags, false);
    material.SetFlags(0x4, true);
    material.ValueChannel(C3dBaseMaterial::kTrans - C3dBaseMaterial::kColorChannels).value = 0.5f;
  } else {
    return;
  }
  // Runs once the flags and values are final; an unknown kind has returned before this.
  material.UpdateTexturedFlag();
  material.BuildTextureCache();
}
