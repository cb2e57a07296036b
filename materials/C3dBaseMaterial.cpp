// The material's model: construction, defaults, parameter names and the channel operations.
#include "materials/C3dBaseMaterial.h"

#include <algorithm>

#include "materials/C3dBaseTexture.h"
#include "materials/CChannelTracks.h"
#include "materials/CMaterialKeyBlend.h"
#include "materials/CTextureRefTable.h"
#include "materials/CTextureCache.h"
#include "math/CMath.h"
#include "math/Random.h"
#include "quorl/CMemBlock.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/TimeLineDescriptions.h"

namespace {

void SetColor(CColorChannel& channel, float r, float g, float b) {
  channel.value[0] = r;
  channel.value[1] = g;
  channel.value[2] = b;
}

void ClearBlendValues(CColorChannel& channel) {
  for (float& v : channel.secondValue) v = 0.0f;
  channel.blend = 0.0f;
}

void ClearBlendValues(CValueChannel& channel) {
  channel.secondValue = 0.0f;
  channel.blend = 0.0f;
}

// The slot of a channel whose texture came from tray 0-3, or -1.
int32_t TraySlot(uint32_t driver, int32_t tray) {
  switch (driver) {
    case CMatChannel::kBlendByAltitude:
      return tray == 0 ? 0 : (tray == 1 ? 1 : -1);
    case CMatChannel::kBlendBySlotC:
      return tray >= 0 && tray <= 2 ? tray : -1;
    case 0x10000000u:
      return tray == 0 ? 0 : -1;
    case 0x20000000u:
      return tray == 1 ? 0 : -1;
    case 0x40000000u:
      return tray == 2 ? 0 : -1;
    case 0x80000000u:
      return tray == 3 ? 0 : -1;
    default:
      return -1;
  }
}

// True when the slot changed.
bool ReplaceTray(CMatChannel& channel, C3dBaseTexture* texture, int32_t tray) {
  const int32_t k = TraySlot(channel.driver, tray);
  if (k < 0 || channel.slot[k] == texture) return false;
  channel.SetTexture(texture, k);
  return true;
}

// r: the shared 15-bit generator scaled to 0..1; u and s: the framework's seed as unsigned and
// as signed, scaled by the random scale.
float DrawR() { return float(QRand()) / float(QRAND_MAX); }
float DrawU() { return float(uint32_t(CMath::random_(CMath::gs()))) * CMath::rscale(); }
float DrawS() { return float(CMath::random_(CMath::gs())) * CMath::rscale(); }

void SetGrey(float* rgb, float v) { rgb[0] = rgb[1] = rgb[2] = v; }

}  // namespace

C3dBaseMaterial* C3dBaseMaterial::Create() { return NewElementWithDefaults<C3dBaseMaterial>(); }

CSceneMaterial* CSceneMaterial::Create() { return C3dBaseMaterial::Create(); }

C3dBaseMaterial::C3dBaseMaterial() { SetName("Material"); }

C3dBaseMaterial::~C3dBaseMaterial() {
  FreeRefTable();
  FreeKeyBlend();
  DeleteTextureCache();
  for (int32_t c = 0; c < kChannelCount; ++c) Channel(c).ReleaseTextures();
  // The tracks (and the textures their keys hold) go with the animated element.
}

CMatChannel& C3dBaseMaterial::Channel(int32_t channel) {
  return channel < kColorChannels ? static_cast<CMatChannel&>(colors_[channel])
                                  : values_[channel - kColorChannels];
}

const CMatChannel& C3dBaseMaterial::Channel(int32_t channel) const {
  return channel < kColorChannels ? static_cast<const CMatChannel&>(colors_[channel])
                                  : values_[channel - kColorChannels];
}

void C3dBaseMaterial::SetDefaults() {
  C3dAnimElement::SetDefaults();
  modelCode_ = kModelCode;
  flags_ = kCurrentFormat;
  for (int32_t c = 0; c < kChannelCount; ++c) Channel(c).ReleaseTextures();
  SetColor(colors_[0], 0.499f, 0.499f, 0.499f);
  SetColor(colors_[1], 1.0f, 1.0f, 1.0f);
  SetColor(colors_[2], 1.0f, 1.0f, 1.0f);
  SetColor(colors_[3], 0.8f, 0.8f, 0.8f);
  SetColor(colors_[4], 1.0f, 1.0f, 1.0f);
  static constexpr float kValues[kValueChannels] = {1.0f, 0.1965f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  for (int32_t i = 0; i < kValueChannels; ++i) values_[i].value = kValues[i];
  // New materials start with no second values and blend factors, as stored files show them.
  for (CColorChannel& channel : colors_) ClearBlendValues(channel);
  for (CValueChannel& channel : values_) ClearBlendValues(channel);
  SetGrey(volumeColor_, 1.0f);
  refract_ = 1.0f;
  htEdge_ = 0.0f;
  htSharp_ = 1.0f;
  htQuality_ = 0.75f;
  for (double& term : refractTerms_) term = 0.0;
  flags_ &= ~kTextured;
  SetName("Material");
  DeleteTextureCache();
}

int32_t C3dBaseMaterial::GetParamName(int32_t parameter, CMemBlock& text) const {
  if (parameter == kParamFlags) return kResultNotFound;
  if (parameter < 0 || parameter >= kParamCount) {
    text.Resize(0, false);
    return kResultNotFound;
  }
  return GetParamDescription(kParamsMaterial, parameter, text);
}

uint32_t C3dBaseMaterial::SetFlags(uint32_t mask, bool on) {
  flags_ = on ? (flags_ | mask) : (flags_ & ~mask);
  return flags_;
}

C3dBaseTexture* C3dBaseMaterial::GetChannelTexture(int32_t channel, int32_t slot) const {
  if (channel < 0 || channel >= kChannelCount || slot < 0 || slot > 2) return nullptr;
  return Channel(channel).slot[slot];
}

void C3dBaseMaterial::SetChannelTexture(C3dBaseTexture* texture, int32_t channel, int32_t slot) {
  if (channel < 0 || channel >= kChannelCount || slot < 0 || slot > 2) return;
  CMatChannel& target = Channel(channel);
  target.SetTexture(texture, slot);
  if (!texture) target.SetMode(0);
  UpdateTexturedFlag();
  BuildTextureCache();
}

void C3dBaseMaterial::UpdateTexturedFlag() {
  flags_ &= ~kTextured;
  if (keyBlend_) {
    flags_ |= kTextured;
    return;
  }
  for (int32_t c = 0; c < kChannelCount; ++c) {
    CMatChannel& channel = Channel(c);
    if (channel.driver == 0) continue;
    if (channel.HoldsTexture()) {
      flags_ |= kTextured;
      return;
    }
    channel.driver = 0;
  }
}

int32_t C3dBaseMaterial::ReplaceTrayTexture(C3dBaseTexture* texture, int32_t tray) {
  bool channelsChanged = false;
  for (int32_t c = 0; c < kChannelCount; ++c) {
    channelsChanged = ReplaceTray(Channel(c), texture, tray) || channelsChanged;
    CAnimTrack* track = HasTracks() ? Tracks().GetTrack(c) : nullptr;
    if (!track) continue;
    for (int32_t i = 0; i < track->KeyCount(); ++i)
      ReplaceTray(ChannelOfKey(*track->Key(i), c), texture, tray);
  }
  // The old texture may be gone: a cache that still names it would shade a deleted texture.
  if (channelsChanged && textureCache_) BuildTextureCache();
  return kResultOK;
}

void C3dBaseMaterial::Randomize() {
  SetGrey(colors_[kDiffuseColor].value, DrawR());
  values_[kDiffuse - kColorChannels].value = DrawU();
  SetGrey(colors_[kAmbientColor].value, DrawR());
  values_[kAmbient - kColorChannels].value = DrawU();
  SetGrey(colors_[kSpecularColor].value, DrawR());
  values_[kSpecular - kColorChannels].value = DrawU();
  if (DrawU() < 0.3f) SetGrey(colors_[kSpecExpColor].value, DrawR());
  SetGrey(volumeColor_, DrawR());
  // A signed draw may be negative: transparency and reflection are held at 0 then, as the
  // editor's sliders hold them (a negative one shades brighter than lit or subtracts reflections).
  if (const float s = DrawS(); s < 0.2f) values_[kTrans - kColorChannels].value = std::max(s, 0.0f);
  if (DrawS() < 0.2f) values_[kBump - kColorChannels].value = 2.0f * DrawU() - 1.0f;
  if (const float s = DrawS(); s < 0.2f) values_[kReflect - kColorChannels].value = std::max(s, 0.0f);
}

void C3dBaseMaterial::FreeKeyBlend() {
  keyBlend_.reset();  // its channels give up their textures' uses
}

void C3dBaseMaterial::FreeRefTable() { refTable_.reset(); }
