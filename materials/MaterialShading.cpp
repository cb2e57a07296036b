// The material's part in shading a hit: the plain values, the textured channels combined by
// their driver words, the post-processing of transparency, reflection and density, the bump and
// the refraction terms.
#include <algorithm>
#include <cmath>

#include "materials/CMaterialHit.h"
#include "materials/CShadeRecord.h"
#include "scene/C3dBaseMaterial.h"

namespace {

void CopyColor(float out[3], const float in[3]) {
  out[0] = in[0];
  out[1] = in[1];
  out[2] = in[2];
}

}  // namespace

void C3dBaseMaterial::InitShade(CShadeRecord& shade) const {
  shade.flags = flags_;
  CopyColor(shade.diffuseColor, colors_[0].value);
  shade.diffuse = values_[0].value;
  CopyColor(shade.ambientColor, colors_[1].value);
  shade.ambient = values_[1].value;
  CopyColor(shade.specularColor, colors_[2].value);
  shade.specular = values_[2].value;
  CopyColor(shade.specExpColor, colors_[3].value);
  CopyColor(shade.transColor, colors_[4].value);
  shade.trans = values_[3].value;
  CopyColor(shade.volumeColor, volumeColor_);
  shade.reflect = values_[4].value;
  shade.bump = values_[5].value;
  shade.refract = refract_;
  shade.htDensity = values_[7].value;
  shade.htEdge = htEdge_;
  shade.htSharp = htSharp_;
  shade.htQuality = htQuality_;
  shade.metallic = values_[6].value;
  for (double& term : shade.refractTerms) term = 0.0;
}
