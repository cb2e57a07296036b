// The material's tracks: the channel tracks and their blends, the tracks of the plain values,
// evaluation at a time with the key-blend record, and the time-line operations that reach into
// the textures.
#include <cmath>
#include <type_traits>

#include "materials/C3dBaseTexture.h"
#include "materials/CChannelTracks.h"
#include "materials/CMaterialKeyBlend.h"
#include "materials/CTextureCache.h"
#include "math/CRGBColor.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/animation/CLinearLerps.h"

namespace {

// Two slots match when both are empty, or both are filled and IsSameAs accepts the pair, so
// separate texture objects can still count as the same. The emptiness test must come first: it
// ensures that tb is set wherever it is dereferenced.
bool SameSlots(const CMatChannel& a, const CMatChannel& b) {
  for (int32_t k = 0; k < 3; ++k) {
    const C3dBaseTexture* ta = a.slot[k];
    const C3dBaseTexture* tb = b.slot[k];
    if (!ta != !tb) return false;
    if (ta && !ta->IsSameAs(*tb)) return false;
  }
  return true;
}

// Declared without a body on purpose of overload choice: only the two specializations below exist,
// so another channel type needs its own before it can be compared.
template <class Channel>
bool SameFloats(const Channel& a, const Channel& b);

// The comparison is exact, with no tolerance. The smallest change in a float counts as a
// difference, and a channel holding a NaN is not even equal to itself.
template <>
bool SameFloats(const CColorChannel& a, const CColorChannel& b) {
  for (int32_t i = 0; i < 3; ++i)
    if (a.value[i] != b.value[i] || a.secondValue[i] != b.secondValue[i]) return false;
  return a.blend == b.blend;
}

template <>
bool SameFloats(const CValueChannel& a, const CValueChannel& b) {
  return a.value == b.value && a.secondValue == b.secondValue && a.blend == b.blend;
}

// Position a = 0 keeps x and a = 1 reaches the target; x = 2, target = 6 and a = 0.25 give 3.
// Nothing is clamped, so a position outside 0..1 extrapolates.
float Toward(float x, float target, double a) { return float(x + a * (target - x)); }

// Fraction of the way from k0 to k1: keys at 10 and 30 with time 15 give 0.25. Two keys at the
// same time give 0, which avoids the division and keeps the earlier value. Both keys are
// dereferenced, so callers must rule out a null k1 first.
double BlendPosition(const CInterpArgs& args) {
  const double span = args.k1->time - args.k0->time;
  return span != 0.0 ? (args.time - args.k0->time) / span : 0.0;
}

// The parameters 14-18 that are plain values, and the field of each.
bool IsPlainFloat(int32_t parameter) {
  return parameter >= C3dBaseMaterial::kParamRefract && parameter <= C3dBaseMaterial::kParamHtQuality;
}

}  // namespace

// The driver counts only when at least one side holds a texture. Two untextured channels with
// different drivers therefore do not differ here.
bool ChannelTexturesDiffer(const CMatChannel& a, const CMatChannel& b) {
  if (!a.HoldsTexture() && !b.HoldsTexture()) return false;
  return a.driver != b.driver || !SameSlots(a, b);
}

bool CColorChannelTrack::ValuesEqual(const CColorChannel& a, const CColorChannel& b) {
  return a.SameHead(b) && SameFloats(a, b);
}

bool CValueChannelTrack::ValuesEqual(const CValueChannel& a, const CValueChannel& b) {
  return a.SameHead(b) && SameFloats(a, b);
}

// One static instance serves all the colour channel tracks created in this file, so it must hold
// no state of a single track and no track may delete it.
CColorChannelLerp* CColorChannelLerp::Shared() {
  static CColorChannelLerp shared;
  return &shared;
}

// Works in place: `out` is both the start value and the result, so it must hold the earlier key's
// channel on entry. Calling it twice on the same channel would blend twice. Only the floats move;
// the rest of the channel, its texture slots included, stays as the earlier key set it, and the
// later key's textures come in through BuildKeyBlend.
int32_t CColorChannelLerp::Interpolate(void* out, const CInterpArgs& args) {
  if (!out || !args.k0) return kResultNotHandled;
  if (!args.k1) return kResultOK;  // the track has set the earlier key's channel already
  auto& channel = *static_cast<CColorChannel*>(out);
  const CColorChannel& to = static_cast<const CColorChannelKey*>(args.k1)->value;
  const double a = BlendPosition(args);
  for (int32_t i = 0; i < 3; ++i) {
    channel.value[i] = Toward(channel.value[i], to.value[i], a);
    channel.secondValue[i] = Toward(channel.secondValue[i], to.secondValue[i], a);
  }
  channel.blend = Toward(channel.blend, to.blend, a);
  return kResultOK;
}

CValueChannelLerp* CValueChannelLerp::Shared() {
  static CValueChannelLerp shared;
  return &shared;
}

int32_t CValueChannelLerp::Interpolate(void* out, const CInterpArgs& args) {
  if (!out || !args.k0) return kResultNotHandled;
  if (!args.k1) return kResultOK;
  auto& channel = *static_cast<CValueChannel*>(out);
  const CValueChannel& to = static_cast<const CValueChannelKey*>(args.k1)->value;
  const double a = BlendPosition(args);
  channel.value = Toward(channel.value, to.value, a);
  channel.secondValue = Toward(channel.secondValue, to.secondValue, a);
  channel.blend = Toward(channel.blend, to.blend, a);
  return kResultOK;
}

// The colour track writes three floats in a row, which is what the volume colour is.
static_assert(sizeof(CRGBColor) == 3 * sizeof(float) && std::is_standard_layout_v<CRGBColor>);

CRGBColor* C3dBaseMaterial::VolumeColorField() { return reinterpret_cast<CRGBColor*>(volumeColor_); }

namespace {

// The track is set up completely before it is offered to the table. Until SetTrack succeeds it
// still belongs to this function, which deletes it on failure; afterwards it must not be deleted
// here. An invalid track and a refused one are both reported as out of memory.
template <class Track, class Channel>
int32_t NewChannelTrack(CTrackTable& tracks, int32_t parameter, Channel* field, CInterpolator* lerp) {
  auto* track = new Track;
  if (!track) return kResultOutOfMemory;
  track->SetParameter(parameter);
  track->SetInterpolator(lerp, false);
  track->BindLiveValue(field);
  if (!track->IsValid() || tracks.SetTrack(track) != kResultOK) {
    delete track;
    return kResultOutOfMemory;
  }
  return kResultOK;
}

}  // namespace

// The base class goes first, and a track it has already made is kept. The tests then run from the
// lowest parameters upward, each relying on the one before: colour channels, value channels, the
// volume colour and finally the plain floats.
int32_t C3dBaseMaterial::CreateTrack(int32_t parameter) {
  const int32_t result = C3dAnimElement::CreateTrack(parameter);
  if (result != kResultOK) return result;
  // The flags parameter and numbers outside the range are not errors: whatever the base class did
  // with them stands.
  if (parameter < 0 || parameter >= kParamCount || parameter == kParamFlags) return kResultOK;
  if (Tracks().GetTrack(parameter)) return kResultOK;
  if (parameter < kColorChannels)
    return NewChannelTrack<CColorChannelTrack>(Tracks(), parameter, &colors_[parameter],
                                               CColorChannelLerp::Shared());
  // Value channels are numbered after the colour channels but have their own array from 0, so
  // parameter kColorChannels maps to values_[0].
  if (parameter < kChannelCount)
    return NewChannelTrack<CValueChannelTrack>(Tracks(), parameter, &values_[parameter - kColorChannels],
                                               CValueChannelLerp::Shared());
  if (parameter == kParamVolumeColor)
    return Tracks().NewColorTrack(parameter, VolumeColorField(), CFloat3Lerp::Shared());
  return Tracks().NewFloatTrack(parameter, PlainField(parameter), CFloatLerp::Shared());
}

// The array must list the fields in the order of their parameters, because the offset from
// kParamRefract is the index: kParamRefract + 1 gives htEdge_. A parameter outside the plain range
// gives null.
float* C3dBaseMaterial::PlainField(int32_t parameter) {
  float* const plain[4] = {&refract_, &htEdge_, &htSharp_, &htQuality_};
  return IsPlainFloat(parameter) ? plain[parameter - kParamRefract] : nullptr;
}

// Points the existing tracks at the fields of this very object, using the same parameter-to-field
// mapping as CreateTrack plus the flags. A new animated field has to be added in both places. A
// parameter with no field here binds null.
void C3dBaseMaterial::BindTracks() {
  for (int32_t p = 0; p < kParamCount && p < Tracks().Size(); ++p) {
    CAnimTrack* track = Tracks().GetTrack(p);
    if (!track) continue;
    void* field = nullptr;
    if (p < kChannelCount)
      field = &Channel(p);
    else if (p == kParamFlags)
      field = &flags_;
    else if (p == kParamVolumeColor)
      field = VolumeColorField();
    else if (IsPlainFloat(p))
      field = PlainField(p);
    track->SetLiveValue(field);
  }
  C3dAnimElement::BindTracks();
}

// The order matters. The base evaluation writes the channels, the key blend then adds the later
// keys' channels, and the cache is built from both. Only then can the textures be evaluated
// through the cache, and they are prepared last so that preparation sees their values at this
// time.
int32_t C3dBaseMaterial::Evaluate(double time, bool& changed, int32_t parameter) {
  if (!HasTracks()) return kResultOK;
  const int32_t evaluated = C3dAnimElement::Evaluate(time, changed, parameter);
  if (evaluated != kResultOK) {
    // Channels may have let textures go: the cache must not keep pointing at them.
    BuildTextureCache();
    return evaluated;
  }
  // A failure here is held back until the end, so the cache and the textures are still brought up
  // to date; it then takes precedence over a cache failure.
  const int32_t blended = BuildKeyBlend(time);
  UpdateTexturedFlag();
  const int32_t cached = BuildTextureCache();
  if (textureCache_) {
    for (uint32_t i = 0; i < textureCache_->Count(); ++i) {
      C3dBaseTexture* texture = textureCache_->At(i).texture;
      if (!texture->HasTracks()) continue;
      bool textureChanged = false;
      // The material's own parameter number means nothing to a texture, so -1 is passed instead.
      const int32_t result = texture->Evaluate(time, textureChanged, -1);
      if (result != kResultOK) return result;
      if (textureChanged) changed = true;
    }
  }
  PrepareTextures();
  return blended != kResultOK ? blended : cached;
}

// Records, for channels lying between two keys, the later key's channel and its weight. The old
// record is dropped first and a new one is made only when a channel needs it, so a null keyBlend_
// means that no channel is blending.
int32_t C3dBaseMaterial::BuildKeyBlend(double time) {
  FreeKeyBlend();
  for (int32_t a = 0; a < kChannelCount && a < Tracks().Size(); ++a) {
    if (Tracks().Changed(a) >= 0) continue;
    CAnimTrack* track = Tracks().GetTrack(a);
    if (!track) continue;
    // The weight is taken where the track itself evaluated: at its repeat-mapped, eased time.
    int32_t before = 0;
    double weight = 0.0;
    const bool between = a < kColorChannels
                             ? static_cast<CColorChannelTrack*>(track)->Between(time, before, weight)
                             : static_cast<CValueChannelTrack*>(track)->Between(time, before, weight);
    if (!between) continue;
    if (!keyBlend_) {
      keyBlend_.reset(new CMaterialKeyBlend);
      if (!keyBlend_) return kResultOutOfMemory;
    }
    keyBlend_->weights[a] = weight;
    // Between must return true only when a key follows `before`, since that key is used at once.
    const CAnimKey& later = *track->Key(before + 1);
    if (a < kColorChannels)
      keyBlend_->colors[a] = static_cast<const CColorChannelKey&>(later).value;
    else
      keyBlend_->values[a - kColorChannels] = static_cast<const CValueChannelKey&>(later).value;
  }
  return kResultOK;
}

int32_t C3dBaseMaterial::DeleteKeysAt(double time) {
  const int32_t result = C3dAnimElement::DeleteKeysAt(time);
  if (result != kResultOK) return result;
  // Removing keys can change which textures the channels hold, so the cache is rebuilt before it
  // is used to reach them.
  BuildTextureCache();
  if (textureCache_)
    for (uint32_t i = 0; i < textureCache_->Count(); ++i) textureCache_->At(i).texture->DeleteKeysAt(time);
  return kResultOK;
}

// The material's own tracks go first, then the cache is rebuilt, so the textures cleared are those
// the channels hold without animation.
int32_t C3dBaseMaterial::ClearAnimation() {
  const int32_t result = DeleteAllTracks(false);
  if (result != kResultOK) return result;
  BuildTextureCache();
  if (textureCache_)
    for (uint32_t i = 0; i < textureCache_->Count(); ++i)
      textureCache_->At(i).texture->DeleteAllTracks(false);
  return kResultOK;
}

// The same `result` passes through the base class and then each animated texture, so every call
// continues from what the earlier ones found. The cache is used as last built.
void C3dBaseMaterial::GetNextKeyTime(double& result, double time, int32_t reserved, bool recurse) {
  C3dAnimElement::GetNextKeyTime(result, time, reserved, recurse);
  if (!textureCache_) return;
  for (uint32_t i = 0; i < textureCache_->Count(); ++i) {
    C3dBaseTexture* texture = textureCache_->At(i).texture;
    if (texture->HasTracks()) texture->GetNextKeyTime(result, time, reserved, recurse);
  }
}

// Backward counterpart of GetNextKeyTime, with `result` handed along in the same way.
void C3dBaseMaterial::GetPrevKeyTime(double& result, double time, bool recurse) {
  C3dAnimElement::GetPrevKeyTime(result, time, recurse);
  if (!textureCache_) return;
  for (uint32_t i = 0; i < textureCache_->Count(); ++i) {
    C3dBaseTexture* texture = textureCache_->At(i).texture;
    if (texture->HasTracks()) texture->GetPrevKeyTime(result, time, recurse);
  }
}
