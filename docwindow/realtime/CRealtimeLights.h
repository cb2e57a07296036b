#pragma once
// The kernel lights of the real-time view, set from scratch before every frame: light 0 is the
// sun (with the sky's ambient light), lights 1 to 7 the document's first seven placed lights.
//
// For the view: InitScene calls SetupAmbientAndSun; every frame calls SetupLights and then
// SetupAmbientAndSun, on the render of its kernel camera.
#include <cstdint>

#include "math/C3dMatrix.h"

class C3dBaseSky;
class C3dLight;
class C3dSunLight;
class CObjectTable;
class COptLight;
class CRender;

class CRealtimeLights {
 public:
  static constexpr int32_t kSunLight = 0;
  static constexpr int32_t kFirstPlacedLight = 1;
  static constexpr int32_t kLightCount = 8;
  // Fall-offs (0 to 5) become the kernel's spot exponents by this factor.
  static constexpr float kExponentScale = 25.6f;
  static constexpr float kSquareSpotCutoff = 0.5235988f;  // pi / 6
  static constexpr float kAllRoundCutoff = 3.1415927f;

  // Every kernel light off; outside line mode the sun on and the placed lights of the table in
  // order, while kernel lights remain. 0, or 9 when the table cannot be held (nothing changed).
  static int32_t SetupLights(CRender& render, const CObjectTable& lights, bool lineMode);
  // The sky's ambient light and the sun as light 0, from the sky prepared for rendering with the
  // document's lights and camera matrix (camera to world; null for none). Nothing when the view
  // is not visible. 0, or 9 when the object table cannot be held.
  static int32_t SetupAmbientAndSun(CRender& render, bool visible, const CObjectTable& objects,
                                    const CObjectTable& lights, C3dBaseSky* sky, C3dSunLight* sun,
                                    const C3dMatrix* camera);
  // Sets a kernel light (enabled) from a placed light: false, the light untouched, for a kind
  // that takes none (the sun's).
  static bool SetPlacedLight(C3dLight& light, COptLight& out);
};
