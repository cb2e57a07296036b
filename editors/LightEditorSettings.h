#pragma once
// The light editor's settings: read from the first edited light, shown by its controls and written
// back into the lights. Intensity and softness are dial values 0..100, the colour a packed
// 0x00RRGGBB word, the fall-off and gel kinds menu command codes.
#include <cstdint>

#include "quorl/QuorlTypes.h"

class C3dBaseMaterial;
class C3dLight;

struct LightEditorSettings {
  static constexpr FourCC kLinearFalloff = MakeFourCC("linf");
  static constexpr FourCC kNoFalloff = MakeFourCC("nofa");
  static constexpr FourCC kSquareFalloff = MakeFourCC("sqrf");
  static constexpr FourCC kVolumeGel = MakeFourCC("voll");
  static constexpr FourCC kSurfaceGel = MakeFourCC("surl");
  static constexpr uint32_t kGelOn = 0x200;
  static constexpr uint32_t kGelVolumeFlags = 0x700;
  // Dial units per model unit.
  static constexpr double kIntensityScale = 5.0;
  static constexpr double kSoftnessScale = 20.0;

  // Which settings a write carries.
  enum Field : uint32_t {
    kIntensity = 0x1,
    kSoftness = 0x2,
    kColour = 0x4,
    kNoShadow = 0x8,
    kUnbounded = 0x10,
    kFalloff = 0x20,
    kGel = 0x40,
    kAll = 0x7F,
  };

  int32_t intensity = 0;
  int32_t softness = 0;
  uint32_t colour = 0;
  uint8_t noShadow = 0;
  uint8_t unbounded = 0;
  FourCC falloff = kLinearFalloff;
  FourCC gel = 0;

  // The fields on which the two disagree.
  uint32_t DifferenceFrom(const LightEditorSettings& other) const;
};

// The settings as the light holds them.
LightEditorSettings ReadLightSettings(const C3dLight& light);
// The kind's fall-off field (0 for a light without one).
double LightSoftness(const C3dLight& light);
// Writes the chosen fields into the light (nothing for an invalid one); a set gel kind shapes the
// light's material to it.
void WriteLightFields(C3dLight& light, const LightEditorSettings& settings, uint32_t fields);
// Shapes the material as a gel of the kind (0 changes nothing).
void ApplyGelMode(C3dBaseMaterial& material, FourCC gel);
