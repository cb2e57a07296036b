#pragma once
// The surface and volume description that every scene object and light carries: thirteen
// channels of shading values (five colours, eight values), each of which up to three textures
// can drive, six plain values and a flags word; all nineteen parameters are animatable.
// Materials are shared by use counts: the holder that lowers the count to 0 deletes the material.
#include <cstdint>

#include "quorl/QuorlTypes.h"
#include "scene/C3dAnimElement.h"

class C3dBaseTexture;
struct CShadeRecord;

// The head of every channel: three texture slots and the driver word (the tray bits 28-31, or
// 2 / 4 for the blended modes, or 0).
struct CMatChannel {
  C3dBaseTexture* slot[3] = {nullptr, nullptr, nullptr};
  uint32_t driver = 0;
};

struct CColorChannel : CMatChannel {
  float value[3] = {0.0f, 0.0f, 0.0f};
  float secondValue[3] = {0.0f, 0.0f, 0.0f};
  float blend = 0.0f;
};

struct CValueChannel : CMatChannel {
  float value = 0.0f;
  float secondValue = 0.0f;
  float blend = 0.0f;
};

class C3dBaseMaterial : public C3dAnimElement {
 public:
  static constexpr FourCC kFamily = MakeFourCC("matr");
  static constexpr FourCC kKind = MakeFourCC("base");
  static constexpr int32_t kParamCount = 19;
  static constexpr int32_t kColorChannels = 5;
  static constexpr int32_t kValueChannels = 8;

  enum Flags : uint32_t {
    kCurrentFormat = 0x10000,
    kTextured = 0x40,
    kBumpFades = 0x10,
  };

  // A new material with its defaults; null when it cannot be made or is not valid.
  static C3dBaseMaterial* Create();

  C3dBaseMaterial() = default;

  FourCC GetFamily() const override { return kFamily; }
  FourCC GetKind() const override { return kKind; }
  bool IsFamily(FourCC code) const override { return code == kFamily; }
  const char* GetClassName() const override { return "C3dBaseMaterial"; }
  // Deletes every track and gives every channel and value its default.
  void SetDefaults() override;
  int32_t GetParamCount() const override { return kParamCount; }

  uint32_t Flags() const { return flags_; }
  uint32_t SetFlags(uint32_t mask, bool on);

  // Channel and texture editing, copying and shading; these belong to the material's own code
  // (channels, key blending, the stored record, the shading of a hit) and are declared here so
  // that the scene model and the material share one class.
  C3dBaseTexture* GetChannelTexture(int32_t channel, int32_t slot) const;
  void SetChannelTexture(C3dBaseTexture* texture, int32_t channel, int32_t slot);
  int32_t ReplaceTrayTexture(C3dBaseTexture* texture, int32_t tray);
  void Randomize();
  void UpdateTexturedFlag();
  int32_t CopyFrom(const C3dBaseMaterial& source);
  void InitShade(CShadeRecord& shade) const;
  const float* DiffuseColor() const { return colors_[0].value; }
  float* VolumeColor() { return volumeColor_; }
  CColorChannel& ColorChannel(int32_t i) { return colors_[i]; }
  CValueChannel& ValueChannel(int32_t i) { return values_[i]; }

 private:
  FourCC modelCode_ = 0;
  CColorChannel colors_[kColorChannels];  // diffuse, ambient, specular, specular exponent, transparency
  CValueChannel values_[kValueChannels];  // diffuse, ambient, specular, transparency, reflection,
                                          // bump, metallic, density
  uint32_t flags_ = 0;
  float volumeColor_[3] = {0.0f, 0.0f, 0.0f};
  float refract_ = 0.0f;
  float htEdge_ = 0.0f;
  float htSharp_ = 0.0f;
  float htQuality_ = 0.0f;
};
