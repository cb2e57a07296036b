/*
 * Works out how the medium around a ray dims, tints and clouds what it sees. Compute starts from
 * neutral effects; with no medium object only the sky's atmosphere can act, otherwise the holder's
 * material decides the attenuation, the filter and then the volume march for its volume flags. A
 * holder without a material leaves the neutral values.
 */
#include "render/CMediumShader.h"

#include <cmath>

#include "math/C3dBox.h"
#include "math/C3dMatrix.h"
#include "materials/CShadeRecord.h"
#include "math/CRay.h"
#include "render/CMediumEffects.h"
#include "render/CVolumeShader.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dObject.h"

namespace {

// Media whose refraction index counts as 1: no dimming.
constexpr uint32_t kNoDimming = C3dBaseMaterial::kThick | C3dBaseMaterial::kGlow |
                                C3dBaseMaterial::kFlatVolume | C3dBaseMaterial::kGradientVolume |
                                C3dBaseMaterial::kScatteringVolume;

// c + (1 - c) x g per channel: towards white by g.
void TowardsWhite(CRGBColor& c, double g) {
  c.r = float(c.r + (1.0 - c.r) * g);
  c.g = float(c.g + (1.0 - c.g) * g);
  c.b = float(c.b + (1.0 - c.b) * g);
}

}  // namespace

void CMediumShader::Compute(CRay& ray, uint32_t skyFlags, double airDensity, CVolumeHost& host,
                            CMediumEffects& out) {
  out = CMediumEffects();
  if (!ray.mediumObject) {
    if (skyFlags & CMediumShader::kSkyAtmosphere500) {
      CVolumeShader::ShadeVolumetricSky(ray, 500, airDensity, host, out.volumeColour, out.volumeAmount);
      out.additive = true;
    }
    if (skyFlags & CMediumShader::kSkyAtmosphere1000) {
      CVolumeShader::ShadeVolumetricSky(ray, 1000, airDensity, host, out.volumeColour, out.volumeAmount);
      out.additive = true;
    }
    return;
  }
  // The group member holding the point, where there is one, supplies the material; the height fade
  // below still uses the box of the whole object.
  C3dObject& holder = ray.mediumPart ? *ray.mediumPart : *ray.mediumObject;
  C3dBaseMaterial* material = holder.Material();
  if (!material) return;
  const uint32_t flags = material->Flags();
  // Shadow rays pass these materials with the neutral effects, skipping the volume march too.
  if (ray.shadow && (flags & (C3dBaseMaterial::kNoShadowCast | C3dBaseMaterial::kSeeThrough))) return;

  CRGBColor c(1.0f, 1.0f, 1.0f);
  if (!(flags & C3dBaseMaterial::kClear)) {
    const float* v = material->VolumeColor();
    c = CRGBColor(v[0], v[1], v[2]);
    if (flags & C3dBaseMaterial::kDeepening) {
      // No tint at the ray's start, the whole volume colour from about 5.77 units on.
      const double g = std::fmin(0.03 * ray.hitT * ray.hitT, 1.0);
      // At hitT = 2, g is 0.12, so a channel of 0.5 becomes 0.94.
      TowardsWhite(c, 1.0 - g);
    }
    if ((flags & C3dBaseMaterial::kByHeight) && ray.hitObject) {
      // The whole volume colour at the bottom of the medium's box, none at its top.
      const C3dBox& box = ray.mediumObject->GetLocalBounds();
      C3dVector p;
      // The box is local, so the hit is brought into the object's space; the clamp then keeps the
      // fraction within 0 to 1 for hits outside the box.
      ray.mediumObject->Transform().InverseWorldMatrix().TransformPoint(ray.hitPoint, p);
      const double py = std::fmin(std::fmax(p.y, box.min.y), box.max.y);
      const double height = box.max.y - box.min.y;
      // A box without height gives 0, the whole colour, instead of dividing by zero.
      TowardsWhite(c, height > 0.0 ? (py - box.min.y) / height : 0.0);
    }
  }
  CShadeRecord plain;
  material->InitShade(plain);
  const double n = (flags & kNoDimming) ? 1.0 : plain.refract;
  if (n > 1.0) {
    const double e = std::exp2((n - 1.0) * -2.8853900817779268);  // e^(-2 (n - 1))
    double a = 0.0;
    if (ray.hitObject) {
      // For n = 1.5, e is about 0.368: hitT = 10 gives about 0.874, and from hitT = 50 on the
      // floor e holds.
      a = 1.0 - (1.0 - e) * 0.02 * ray.hitT;
      if (a < 0.0) a = 0.0;
    }
    // A ray that hits nothing has a = 0 and so takes the floor e.
    out.attenuation = a > e ? a : e;
  }
  out.filter = c;

  const struct {
    uint32_t flag;
    CVolumeShader::Kind kind;
  } kinds[] = {{C3dBaseMaterial::kFlatVolume, CVolumeShader::kFlat},
               {C3dBaseMaterial::kGradientVolume, CVolumeShader::kGradient},
               {C3dBaseMaterial::kScatteringVolume, CVolumeShader::kScattering}};
  for (const auto& k : kinds) {
    if (!(flags & k.flag)) continue;
    CVolumeShader::ShadeVolume(ray, holder, *material, k.kind, host, out.volumeColour, out.volumeAmount);
    out.additive = (flags & C3dBaseMaterial::kSeeThrough) != 0;
  }
}
