#include "render/SkyAccess.h"

#include "math/CRay.h"

void SkyColour(C3dBaseSky* sky, CRay&) {
  if (!sky) return;
}

void SkyCloudDensity(C3dBaseSky* sky, CRay&) {
  if (!sky) return;
}

void SkyFogAndHaze(C3dBaseSky* sky, CRay&, double) {
  if (!sky) return;
}

bool SkyLightFromAbove(const C3dBaseSky* sky, CRGBColor&) { return sky != nullptr && false; }

void SkyAtmosphere(const C3dBaseSky*, uint32_t& flags, double& airDensity) {
  flags = 0;
  airDensity = 0.0;
}
