// What the medium a ray travels through does to it: the refraction dimming, the colour filter of
// the medium's volume colour (deepening with distance, or graded by height), and the volume of a
// volume material. The open air does nothing here.
#include <algorithm>
#include <cmath>

#include "materials/CShadeRecord.h"
#include "math/C3dMatrix.h"
#include "math/CRay.h"
#include "render/CMediumEffects.h"
#include "scene/C3dBaseMaterial.h"
#include "scene/C3dObject.h"

namespace {
constexpr uint32_t kThick = 0x2;
constexpr uint32_t kGlow = 0x4;
constexpr uint32_t kClear = 0x8;
constexpr uint32_t kNoShadowCast = 0x80;
constexpr uint32_t kVolumeKinds = 0x100 | 0x200 | 0x400;
constexpr uint32_t kSeeThrough = 0x2000;
constexpr uint32_t kDeepening = 0x4000;
constexpr uint32_t kByHeight = 0x8000;
}  // namespace

void CRay::GetMediumEffects(CMediumEffects& effects) {
  effects = CMediumEffects();
  if (!mediumObject) return;
  C3dObject* holder = mediumPart ? mediumPart : mediumObject;
  C3dBaseMaterial* material = holder->Material();
  if (!material) return;
  const uint32_t flags = material->Flags();
  if (shadow && (flags & (kNoShadowCast | kSeeThrough))) return;

  CRGBColor c(1.0f, 1.0f, 1.0f);
  if (!(flags & kClear)) {
    const float* volume = material->VolumeColor();
    c = CRGBColor(volume[0], volume[1], volume[2]);
    if (flags & kDeepening) {
      // No tint where the ray starts, the full colour from about 5.77 units on.
      const double g = std::min(1.0, 0.03 * hitT * hitT);
      c = CRGBColor(float(c.r + (1.0 - c.r) * (1.0 - g)), float(c.g + (1.0 - c.g) * (1.0 - g)),
                    float(c.b + (1.0 - c.b) * (1.0 - g)));
    }
    if ((flags & kByHeight) && hitObject) {
      // Graded over the medium's own box: the full colour at its bottom, none at its top. A ray
      // that hits nothing keeps the colour as it is.
      const C3dBox& box = mediumObject->GetLocalBounds();
      C3dVector p;
      mediumObject->Transform().InverseWorldMatrix().TransformPoint(hitPoint, p);
      const double extent = box.max.y - box.min.y;
      if (extent > 0.0) {
        const double g = (std::clamp(p.y, box.min.y, box.max.y) - box.min.y) / extent;
        c = CRGBColor(float(c.r + (1.0 - c.r) * g), float(c.g + (1.0 - c.g) * g),
                      float(c.b + (1.0 - c.b) * g));
      }
    }
  }
  if (!(flags & (kThick | kGlow | kVolumeKinds))) {
    CShadeRecord shade;
    material->InitShade(shade);
    const double n = shade.refract;
    if (n > 1.0) {
      const double e = std::exp2((n - 1.0) * -2.8853900817779268);
      double a = hitObject ? 1.0 - (1.0 - e) * 0.02 * hitT : 0.0;
      if (a < 0.0) a = 0.0;
      effects.attenuation = std::max(a, e);
    }
  }
  effects.filter = c;
}
