#include "scene/C3dBaseMaterial.h"

namespace {

void SetColor(CColorChannel& channel, float r, float g, float b) {
  channel.value[0] = r;
  channel.value[1] = g;
  channel.value[2] = b;
}

}  // namespace

C3dBaseMaterial* C3dBaseMaterial::Create() { return NewElementWithDefaults<C3dBaseMaterial>(); }

void C3dBaseMaterial::SetDefaults() {
  C3dAnimElement::SetDefaults();
  modelCode_ = MakeFourCC("phex");
  flags_ = kCurrentFormat;
  SetColor(colors_[0], 0.499f, 0.499f, 0.499f);
  SetColor(colors_[1], 1.0f, 1.0f, 1.0f);
  SetColor(colors_[2], 1.0f, 1.0f, 1.0f);
  SetColor(colors_[3], 0.8f, 0.8f, 0.8f);
  SetColor(colors_[4], 1.0f, 1.0f, 1.0f);
  static constexpr float kValues[kValueChannels] = {1.0f, 0.1965f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  for (int32_t i = 0; i < kValueChannels; ++i) values_[i].value = kValues[i];
  volumeColor_[0] = volumeColor_[1] = volumeColor_[2] = 1.0f;
  refract_ = 1.0f;
  htEdge_ = 0.0f;
  htSharp_ = 1.0f;
  htQuality_ = 0.75f;
}

uint32_t C3dBaseMaterial::SetFlags(uint32_t mask, bool on) {
  flags_ = on ? (flags_ | mask) : (flags_ & ~mask);
  return flags_;
}
