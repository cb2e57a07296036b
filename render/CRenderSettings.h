#pragma once
// What a render is asked to do: the option flags and the sky, with the sky's ambient light
// copied in by the job's owner after it prepared the sky. Owned by whoever owns the job.
#include <cstdint>

#include "math/CRGBColor.h"

class C3dBaseSky;

struct CRenderSettings {
  // Bits of the option flags.
  enum Options : uint32_t {
    kReflections = 0x1,
    kTransmission = 0x2,  // also: shadow rays pass transparent occluders
    kRefraction = 0x4,
    kShadows = 0x8,
    kReflectGeometricNormal = 0x10,
    kTransmitGeometricNormal = 0x20,
    kBlur = 0x40,
    kOwnBspTree = 0x80,
    kOccluderCache = 0x100,
    kTextures = 0x200,
    kSelectionMask = 0x400,
    kDistancePicture = 0x800,
    kHeightPicture = 0x1000,
    kAntialiasPass = 0x2000,
    kAdaptivePass = 0x4000,
    kAccumulate = 0x8000,
  };
  // The options the document window, the preview renderer and the preview scene start with.
  static constexpr uint32_t kDefaultOptions = 0x3BF;

  explicit CRenderSettings(uint32_t flags) : options(flags) {}

  uint32_t options;
  C3dBaseSky* sky = nullptr;
  CRGBColor skyLightColour{0.0f, 0.0f, 0.0f};  // the sky's ambient colour
  double skyValue1 = 0.0;                      // the sky's ambient intensity
  double skyValue2 = 0.0;                      // the sky's shadow intensity (1: no shadows)
};
