// The material's part in shading a hit: the plain values, the textured channels combined by
// their driver words, the post-processing of transparency, reflection and density, the bump and
// the refraction terms.
#include <algorithm>
#include <bit>
#include <cmath>

#include "materials/C3dBaseTexture.h"
#include "materials/CMaterialHit.h"
#include "materials/CMaterialKeyBlend.h"
#include "materials/CShadeRecord.h"
#include "materials/CShadingScratch.h"
#include "materials/CTextureCache.h"
#include "materials/CTextureQuery.h"
#include "math/C3dBox.h"
#include "math/CMath.h"
#include "materials/C3dBaseMaterial.h"

namespace {

void CopyColor(float out[3], const float in[3]) {
  out[0] = in[0];
  out[1] = in[1];
  out[2] = in[2];
}

// Anything below 0 (a non-number too) gives 0, anything above 1 gives 1.

// Everything one combination reads: the cache, the answers of its entries at the hit, the hit's
// height ratio, and which cache channel of the material (0-12) or of the key-blend record
// (13-25) the channel record sits in.
struct Combiner {
  const CTextureCache& cache;
  const CTextureQuery* answers;
  double altitude;

  // The answer of slot k of cache channel c, or null.
  const CTextureQuery* Slot(int32_t c, int32_t k) const {
    const int32_t i = cache.SlotIndex(c, k);
    return i < 0 ? nullptr : &answers[i];
  }

  // The blend weight of a blended driver word; the colour channels take their own blend factor
  // as it stands (so 1.5 extrapolates), the value channels limit it.
  double Weight(const CMatChannel& channel, int32_t c, float blend, bool limitBlend) const {
    if (channel.driver & CMatChannel::kBlendByAltitude) return Limit01(altitude * altitude);
    if (const CTextureQuery* e = Slot(c, 2)) return Limit01(e->value);
    return limitBlend ? Limit01(blend) : double(blend);
  }

  void Color(const CColorChannel& channel, int32_t c, float out[3]) const {
    const CTextureQuery* a = Slot(c, 0);
    const float* p = a ? a->color : channel.value;
    if (!(channel.driver & (CMatChannel::kBlendByAltitude | CMatChannel::kBlendBySlotC))) {
      for (int i = 0; i < 3; ++i) out[i] = p[i];
      return;
    }
    const CTextureQuery* b = Slot(c, 1);
    const float* q = b ? b->color : channel.secondValue;
    const float w = float(Weight(channel, c, channel.blend, false));
    for (int i = 0; i < 3; ++i) out[i] = p[i] + w * (q[i] - p[i]);
  }

  double Value(const CValueChannel& channel, int32_t c) const {
    const CTextureQuery* a = Slot(c, 0);
    const double p = a ? a->value : double(channel.value);
    if (!(channel.driver & (CMatChannel::kBlendByAltitude | CMatChannel::kBlendBySlotC))) return p;
    const CTextureQuery* b = Slot(c, 1);
    const double q = b ? b->value : double(channel.secondValue);
    return p + Weight(channel, c, channel.blend, true) * (q - p);
  }

  // Bumps the hit's normal by the gradient of the channel's slot A texture (blended toward slot
  // B's by the driver word), scaled by the channel's own value.
  void Bump(CMaterialHit& hit, const CValueChannel& channel, int32_t c, uint32_t flags) const {
    const float d = channel.value;
    if ((d > -0.000001f && d < 0.000001f) || !channel.slot[0]) return;
    const CTextureQuery* a = Slot(c, 0);
    if (!a) return;
    double g[3] = {a->gradient[0], a->gradient[1], a->gradient[2]};
    if (channel.driver & (CMatChannel::kBlendByAltitude | CMatChannel::kBlendBySlotC)) {
      const CTextureQuery* b = Slot(c, 1);
      double w = 0.0;
      if (channel.driver & CMatChannel::kBlendByAltitude) {
        w = Limit01(altitude * altitude);
      } else if (const CTextureQuery* e = Slot(c, 2)) {
        w = Limit01(e->value);
      }
      for (int i = 0; i < 3; ++i) g[i] += w * ((b ? b->gradient[i] : 0.0) - g[i]);
    }
    double strength = 20.0 * double(d);
    if (flags & C3dBaseMaterial::kBumpFades) {
      const C3dBaseTexture& texture = *channel.slot[0];
      const double rate = texture.GetKind() == C3dBaseTexture::kProceduralKind ? 0.00016 : 0.0004;
      const double k = texture.Scale().x * hit.distance * rate;
      if (k > 0.0) strength *= std::exp2(-k * 1.4426950408889634);
    }
    if (strength > -1e-10 && strength < 1e-10) return;
    const C3dVector bumped(hit.normal.x - strength * g[0], hit.normal.y - strength * g[1],
                           hit.normal.z - strength * g[2]);
    hit.bumpedNormal = bumped * CMath::sqrtinv_(bumped.LengthSq());
  }
};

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
  for (int32_t i = 0; i < CShadeRecord::kRefractTermCount; ++i) shade.refractTerms[i] = refractTerms_[i];
}

void C3dBaseMaterial::PrepareRefraction() {
  if (values_[kTrans - kColorChannels].value != 0.0f && refract_ > 1.0f) {
    // e^(-10 (n - 1)), written as a power of two.
    const double e = std::exp2((double(refract_) - 1.0) * -14.426950408889635);
    refractTerms_[CShadeRecord::kRefractK1] = 1.0 - e;
    refractTerms_[CShadeRecord::kRefractK2] = 1.0 - e;
    refractTerms_[CShadeRecord::kRefractE1] = double(0.8f);
    refractTerms_[CShadeRecord::kRefractE2] = 4.0;
  } else {
    for (int32_t i = CShadeRecord::kRefractK1; i <= CShadeRecord::kRefractE2; ++i) refractTerms_[i] = 0.0;
  }
}

int32_t C3dBaseMaterial::PrepareShading() {
  const int32_t result = BuildTextureCache();
  PrepareTextures();
  PrepareRefraction();
  return result;
}

void C3dBaseMaterial::Evaluate(CMaterialHit& hit, CShadeRecord& shade, const C3dBox& sceneBox,
                               CShadingScratch& scratch) const {
  if (!textureCache_) return;
  const CTextureCache& cache = *textureCache_;
  // A scene with nothing above the ground has a top of 0: every hit off that plane lies
  // infinitely high or low, which the blend weights then limit, rather than a division by zero.
  const double top = sceneBox.max.y;
  const double y = hit.worldPoint.y;
  scratch.altitude = top != 0.0 ? y / top : (y == 0.0 ? 0.0 : std::copysign(HUGE_VAL, y));

  // Each texture answers in its entry's own query of the scratch, which the channels read below:
  // no query to clear per hit and no copy of the answer.
  const double normal[3] = {hit.normal.x, hit.normal.y, hit.normal.z};
  for (uint32_t i = 0; i < cache.Count(); ++i) {
    const C3dBaseTexture& texture = *cache.At(i).texture;
    CTextureQuery& query = scratch.Query(i);
    query.mode = CTextureQuery::kBumpQuery;
    ComputeTextureCoords(hit, query, texture);
    // A texture that cannot answer leaves zeros, never the previous hit's results.
    query.color[0] = query.color[1] = query.color[2] = 0.0f;
    query.value = 0.0;
    query.gradient[0] = query.gradient[1] = query.gradient[2] = 0.0;
    texture.Evaluate(query, normal, scratch.TextureContext(texture.RenderIndex()));
  }

  const Combiner combine{cache, scratch.Queries(), scratch.altitude};
  float* const colorFields[kColorChannels] = {shade.diffuseColor, shade.ambientColor, shade.specularColor,
                                              shade.specExpColor, shade.transColor};
  const CMaterialKeyBlend* blend = keyBlend_.get();
  // Without a key-blend record only the textured channels change anything: a mask of them,
  // formed without a branch per channel, leaves the loop only those (in ascending order, as
  // reflection reads the diffuse and specular results before it).
  uint32_t visit = (1u << kChannelCount) - 1;
  if (!blend) {
    visit = 0;
    auto textured = [](const CMatChannel& channel) {
      return uint32_t(channel.driver != 0) | uint32_t(channel.slot[0] != nullptr);
    };
    for (int32_t c = 0; c < kColorChannels; ++c) visit |= textured(colors_[c]) << c;
    for (int32_t c = kColorChannels; c < kChannelCount; ++c)
      visit |= textured(values_[c - kColorChannels]) << c;
  }
  for (; visit != 0; visit &= visit - 1) {
    const int32_t c = std::countr_zero(visit);
    const CMatChannel& own =
        c < kColorChannels ? static_cast<const CMatChannel&>(colors_[c]) : values_[c - kColorChannels];
    const CMatChannel* other = blend ? &blend->Channel(c) : nullptr;
    // A blended channel mixes the two keys' results by the key weight (taken in single
    // precision); an unblended one is combined only when it is textured.
    const double w = blend ? double(float(blend->weights[c])) : 0.0;
    const bool mixed = w != 0.0;
    if (c == kBump) {
      if (mixed) {
        const C3dVector saved = hit.bumpedNormal;
        combine.Bump(hit, values_[c - kColorChannels], c, flags_);
        const C3dVector first = hit.bumpedNormal;
        hit.bumpedNormal = saved;
        combine.Bump(hit, blend->values[c - kColorChannels], kChannelCount + c, flags_);
        hit.bumpedNormal = first + (hit.bumpedNormal - first) * w;
      } else if (own.IsTextured()) {
        combine.Bump(hit, values_[c - kColorChannels], c, flags_);
      }
      continue;
    }
    // Transparency and reflection always take their post-processing once either key is textured.
    const bool postProcessed = c == kTrans || c == kReflect;
    if (!mixed && !own.IsTextured() && !(postProcessed && other && other->IsTextured())) continue;
    const int32_t blendChannel = kChannelCount + c;
    if (c < kColorChannels) {
      float* out = colorFields[c];
      combine.Color(colors_[c], c, out);
      if (mixed) {
        float b[3];
        combine.Color(blend->colors[c], blendChannel, b);
        const float wf = float(w);
        for (int i = 0; i < 3; ++i) out[i] += wf * (b[i] - out[i]);
      }
      continue;
    }
    const CValueChannel& channel = values_[c - kColorChannels];
    double v = combine.Value(channel, c);
    if (mixed) v += w * (combine.Value(blend->values[c - kColorChannels], blendChannel) - v);
    const double ownValue = channel.value;
    switch (c) {
      case kDiffuse:
        shade.diffuse = v;
        break;
      case kAmbient:
        shade.ambient = v;
        break;
      case kSpecular:
        shade.specular = v;
        break;
      case kTrans:
        shade.trans = std::min(1.0 - v + ownValue, 1.0);
        break;
      case kReflect:
        // Reflection takes its share from the diffuse light and adds it to the specular.
        shade.reflect = ownValue > 0.0 ? v * ownValue : 0.0;
        shade.specular = std::min(shade.specular + v, 1.0);
        shade.diffuse = std::max(shade.diffuse - v, 0.0);
        break;
      case kMetallic:
        shade.metallic = v;
        break;
      default:  // kHtDensity
        shade.htDensity = std::min(ownValue + 1.0 - v, 1.0);
        break;
    }
  }
}
