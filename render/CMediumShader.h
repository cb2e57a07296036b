#pragma once
// What the medium a ray travels through does to it, worked out at the start of each trace: an
// attenuation from the medium's refraction index and the distance travelled, a colour filter
// (the volume colour, deepening with distance or fading with height when the material asks), and
// the colour and amount of a volume material or, in the open air, of the sky's volumetric
// atmosphere.
#include <cstdint>

class CRay;
class CVolumeHost;
struct CMediumEffects;

class CMediumShader {
 public:
  // Sky flags that fill the open air with the volumetric atmosphere, of 500 and 1000 steps.
  static constexpr uint32_t kSkyAtmosphere500 = 0x800000;
  static constexpr uint32_t kSkyAtmosphere1000 = 0x1000000;

  // The effects of the ray's medium once its nearest hit is known (or none). skyFlags and
  // airDensity come from the job's sky and matter only in the open air; the host serves the
  // volume marches.
  static void Compute(CRay& ray, uint32_t skyFlags, double airDensity, CVolumeHost& host,
                      CMediumEffects& out);
};
