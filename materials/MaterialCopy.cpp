// Copying materials: a deep, independent copy (CopyFrom) and taking another material's look as
// a key (CopyFromAsKey). Each distinct texture of the source's channels and channel keys gets one
// clone, which every channel and key that used the texture then shares.
#include "materials/C3dBaseTexture.h"
#include "materials/CChannelTracks.h"
#include "math/CDynArray.h"
#include "materials/C3dBaseMaterial.h"

namespace {

struct ClonePair {
  C3dBaseTexture* source;
  C3dBaseTexture* clone;
};

// The pairs of one copy. It holds no uses: a clone that no slot took is deleted with the table.
class ClonePairs {
 public:
  static constexpr uint32_t kGrowth = 32;
  ClonePairs() : pairs_(CDynParms(0, kGrowth)) {}
  ~ClonePairs() {
    for (uint32_t i = 0; i < pairs_.Count(); ++i)
      if (pairs_[i].clone->UseCount() <= 0) delete pairs_[i].clone;
  }
  ClonePairs(const ClonePairs&) = delete;
  ClonePairs& operator=(const ClonePairs&) = delete;

  C3dBaseTexture* CloneOf(const C3dBaseTexture* source) const {
    for (uint32_t i = 0; i < pairs_.Count(); ++i)
      if (pairs_[i].source == source) return pairs_[i].clone;
    return nullptr;
  }

  // A clone of the texture with copies of its tracks; 0 or an error, the table unchanged then.
  int32_t Add(C3dBaseTexture* source) {
    if (CloneOf(source)) return kResultOK;
    C3dBaseTexture* clone = nullptr;
    const int32_t result = source->Clone(clone);
    if (result != kResultOK) return result;
    if (!clone) return kResultOutOfMemory;
    const ClonePair pair{source, clone};
    if (source->CopyTracksTo(clone) != kResultOK || !pairs_.Append(&pair, 1)) {
      delete clone;
      return kResultOutOfMemory;
    }
    return kResultOK;
  }

 private:
  CDynArray<ClonePair> pairs_;
};

}  // namespace

int32_t C3dBaseMaterial::CopyChannelsFrom(const C3dBaseMaterial& source) {
  flags_ = source.flags_;
  modelCode_ = source.modelCode_;
  for (int32_t i = 0; i < 3; ++i) volumeColor_[i] = source.volumeColor_[i];
  refract_ = source.refract_;
  htEdge_ = source.htEdge_;
  htSharp_ = source.htSharp_;
  htQuality_ = source.htQuality_;
  for (int32_t c = 0; c < kColorChannels; ++c) colors_[c] = source.colors_[c];
  for (int32_t v = 0; v < kValueChannels; ++v) values_[v] = source.values_[v];
  return kResultOK;
}

namespace {

// Clones every distinct texture of the channels into the table. On failure the channels give up
// every texture they still share with the source: a copy never holds the source's textures.
int32_t CloneChannelTextures(C3dBaseMaterial& copy, ClonePairs& pairs) {
  int32_t result = kResultOK;
  for (int32_t c = 0; c < C3dBaseMaterial::kChannelCount && result == kResultOK; ++c)
    for (C3dBaseTexture* texture : copy.Channel(c).slot)
      if (texture && result == kResultOK) result = pairs.Add(texture);
  if (result != kResultOK)
    for (int32_t c = 0; c < C3dBaseMaterial::kChannelCount; ++c)
      for (int32_t k = 0; k < 3; ++k) copy.Channel(c).SetTexture(nullptr, k);
  return result;
}

// The channel records held by the keys of channel c's track (none without a track).
template <class Visit>
void ForEachKeyChannel(C3dBaseMaterial& material, int32_t c, Visit visit) {
  CAnimTrack* track = material.HasTracks() ? material.Tracks().GetTrack(c) : nullptr;
  if (!track) return;
  for (int32_t i = 0; i < track->KeyCount(); ++i) visit(ChannelOfKey(*track->Key(i), c));
}

// The copied keys still hold the source's textures, which a channel takes when the clock reaches
// the key: shared, an edit of the copy would change the source. Each gets its clone too.
int32_t CloneKeyTextures(C3dBaseMaterial& copy, ClonePairs& pairs) {
  int32_t result = kResultOK;
  for (int32_t c = 0; c < C3dBaseMaterial::kChannelCount && result == kResultOK; ++c)
    ForEachKeyChannel(copy, c, [&](const CMatChannel& channel) {
      for (C3dBaseTexture* texture : channel.slot)
        if (texture && result == kResultOK) result = pairs.Add(texture);
    });
  return result;
}

void PointAtClones(CMatChannel& channel, const ClonePairs& pairs) {
  for (int32_t k = 0; k < 3; ++k)
    if (C3dBaseTexture* clone = channel.slot[k] ? pairs.CloneOf(channel.slot[k]) : nullptr)
      channel.SetTexture(clone, k);
}

void PointAtClones(C3dBaseMaterial& copy, const ClonePairs& pairs) {
  for (int32_t c = 0; c < C3dBaseMaterial::kChannelCount; ++c) {
    PointAtClones(copy.Channel(c), pairs);
    ForEachKeyChannel(copy, c, [&pairs](CMatChannel& key) { PointAtClones(key, pairs); });
  }
}

// The copy takes its clones and is readied for shading; the cache's result.
int32_t AdoptClones(C3dBaseMaterial& copy, const ClonePairs& pairs) {
  PointAtClones(copy, pairs);
  copy.UpdateTexturedFlag();
  const int32_t cached = copy.BuildTextureCache();
  copy.PrepareTextures();
  return cached;
}

}  // namespace

int32_t C3dBaseMaterial::CopyFrom(const CSceneMaterial& scene) {
  if (&scene == this) return kResultOK;
  // The scene interface has this one kind (its constructor is this class's alone).
  const auto& source = static_cast<const C3dBaseMaterial&>(scene);
  SetDefaults();
  CopyChannelsFrom(source);
  ClonePairs pairs;
  const int32_t cloned = CloneChannelTextures(*this, pairs);
  if (cloned != kResultOK) {
    UpdateTexturedFlag();
    return cloned;
  }
  int32_t copied = source.CopyTracksTo(this);
  if (copied == kResultOK) copied = CloneKeyTextures(*this, pairs);
  if (copied != kResultOK) {
    SetDefaults();
    return copied;
  }
  return AdoptClones(*this, pairs);
}

int32_t C3dBaseMaterial::CopyFromAsKey(const C3dBaseMaterial& source, double time) {
  if (&source == this) return kResultOK;
  CopyChannelsFrom(source);
  ClonePairs pairs;
  const int32_t cloned = CloneChannelTextures(*this, pairs);
  if (cloned != kResultOK) {
    UpdateTexturedFlag();
    return cloned;
  }
  const int32_t cached = AdoptClones(*this, pairs);
  if (cached != kResultOK) return cached;
  bool changed = false;
  return SetKey(time, changed, -1);
}
