#pragma once
// What the tracer asks of the render's sky, in one place: the colour a ray sees when it leaves
// the scene, the clouds' shadow on shadow rays, fog and haze over a hit's colour, and the sky
// light from above. A render without a sky leaves the colour black, casts no cloud shadows, adds
// no fog and no sky light.
#include <cstdint>

#include "math/CRGBColor.h"

class C3dBaseSky;
class CRay;
class CRenderJob;

// Adds the sky colour for the ray's direction (fog and haze included) to its result.
void SkyColour(C3dBaseSky* sky, CRay& ray);
// Multiplies a shadow ray's transmission by the clouds it crosses.
void SkyCloudDensity(C3dBaseSky* sky, CRay& ray);
// Fogs and hazes the ray's result over the given path length.
void SkyFogAndHaze(C3dBaseSky* sky, CRay& ray, double pathLength);
// The sky's flags and its air density for the volumetric atmosphere (0 and 0 without a sky).
void SkyAtmosphere(const C3dBaseSky* sky, uint32_t& flags, double& airDensity);
// The sky light colour when the sky lights from above; false otherwise.
bool SkyLightFromAbove(const C3dBaseSky* sky, CRGBColor& colour);
// The owner's step before a render, once the job's camera matrix and light table are set:
// prepares the settings' sky (nothing without one) and copies its ambient colour, ambient
// intensity and shadow intensity into the settings. 0, or the sky's preparation error.
int32_t PrepareJobSky(CRenderJob& job);
