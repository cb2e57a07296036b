#pragma once
// The surface and volume description that every scene object and light carries: thirteen
// channels of shading values (five colours, eight values), each of which up to three textures
// can drive, six plain values and a flags word; all parameters but the flags are animatable.
// Materials are shared by use counts: the holder that lowers the count to 0 deletes the material.
//
// The object base holds, creates, writes and counts its material through the scene's interface
// (scene/CSceneMaterial.h). The code lives in one file per topic: the model, the channel tracks
// and key blending, the stored record, copying, the texture cache, shading.
#include <cstdint>
#include <memory>

#include "quorl/QuorlTypes.h"
#include "scene/CSceneMaterial.h"

class C3dBaseTexture;
class C3dBox;
class C3dObject;
class C3dVector;
class CMemBlock;
class CRGBColor;
class CShadingScratch;
class CTextureCache;
struct CMaterialHit;
struct CMaterialKeyBlend;
struct CShadeRecord;
struct CTextureQuery;
struct CTextureRefTable;

// The head of every channel: three texture slots and the driver word (one tray bit of 28-31, or
// 2 / 4 for the blended modes, or 0). Each non-empty slot holds one use of its texture, so a
// channel copies like a value: a copy shares the textures with one more use each, assignment takes
// the new uses before it gives up the old ones, and destruction gives its uses up (a texture whose
// last use goes is deleted). Never copy channels as raw bytes.
struct CMatChannel {
  static constexpr uint32_t kTrayBits = 0xF0000000u;
  static constexpr uint32_t kTrayA = 0x10000000u;  // the channel is driven by its slot A
  static constexpr uint32_t kBlendByAltitude = 2;
  static constexpr uint32_t kBlendBySlotC = 4;

  C3dBaseTexture* slot[3] = {nullptr, nullptr, nullptr};
  uint32_t driver = 0;

  CMatChannel() = default;
  CMatChannel(const CMatChannel& other);
  CMatChannel(CMatChannel&& other) noexcept;
  CMatChannel& operator=(const CMatChannel& other);
  CMatChannel& operator=(CMatChannel&& other) noexcept;
  ~CMatChannel();

  // Puts the texture (or null) into slot 0-2: the new texture gains its use before the old one
  // loses its own, so storing the texture a slot already holds never deletes it. The new texture.
  C3dBaseTexture* SetTexture(C3dBaseTexture* texture, int32_t index);
  // Replaces the tray bits (28-31) of the driver word by those of the mode; the low bits stay.
  void SetMode(uint32_t mode) { driver = (driver & ~kTrayBits) | (mode & kTrayBits); }
  // Empties the three slots and clears the tray bits.
  void ReleaseTextures();
  bool HoldsTexture() const { return slot[0] || slot[1] || slot[2]; }
  // The channel counts as textured for shading: a driver word, or a texture in slot A.
  bool IsTextured() const { return driver != 0 || slot[0]; }
  // Same driver word and the same texture objects in every slot.
  bool SameHead(const CMatChannel& other) const {
    return driver == other.driver && slot[0] == other.slot[0] && slot[1] == other.slot[1] &&
           slot[2] == other.slot[2];
  }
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

class C3dBaseMaterial final : public CSceneMaterial {
 public:
  static constexpr FourCC kFamily = MakeFourCC("matr");
  static constexpr FourCC kKind = MakeFourCC("base");
  static constexpr FourCC kModelCode = MakeFourCC("phex");
  static constexpr int32_t kParamCount = 19;
  static constexpr int32_t kColorChannels = 5;
  static constexpr int32_t kValueChannels = 8;
  static constexpr int32_t kChannelCount = kColorChannels + kValueChannels;
  static constexpr uint32_t kMaterialPartSize = 712;
  // WriteRecord's answer outside a whole write (no texture-reference table).
  static constexpr int32_t kNoReferenceTable = 15;

  // Channels 0-12 and the plain parameters 13-18, by parameter number.
  enum Param : int32_t {
    kDiffuseColor = 0,
    kAmbientColor = 1,
    kSpecularColor = 2,
    kSpecExpColor = 3,
    kTransColor = 4,
    kDiffuse = 5,
    kAmbient = 6,
    kSpecular = 7,
    kTrans = 8,
    kReflect = 9,
    kBump = 10,
    kMetallic = 11,
    kHtDensity = 12,
    kParamFlags = 13,
    kParamVolumeColor = 14,
    kParamRefract = 15,
    kParamHtEdge = 16,
    kParamHtSharp = 17,
    kParamHtQuality = 18,
  };

  // The material's flags word: every bit's one name. The renderer reads them as they are copied
  // into the shade record.
  enum FlagBits : uint32_t {
    kThick = 0x2,  // transparency grows with the path through the closed object
    kGlow = 0x4,   // the shade record is replaced by the glow; refraction index counts as 1
    kClear = 0x8,  // transparency is a straight see-through mix, no bending, white medium
    kBumpFades = 0x10,
    kNoShadowReceive = 0x20,
    kTextured = 0x40,
    kNoShadowCast = 0x80,  // shadow rays pass the surface unchanged
    kFlatVolume = 0x100,
    kGradientVolume = 0x200,
    kScatteringVolume = 0x400,
    kVolumeBits = 0x700,
    // On a surface the ray also goes straight through and what it sees is the behind colour;
    // with a volume kind the volume colour is added instead of mixed.
    kSeeThrough = 0x2000,
    kDeepening = 0x4000,  // medium colour by depth
    kByHeight = 0x8000,   // medium colour by height
    kCurrentFormat = 0x10000,
  };

  // A new material with its defaults; null when it cannot be made or is not valid.
  static C3dBaseMaterial* Create();

  C3dBaseMaterial();
  ~C3dBaseMaterial() override;

  // ---- The element (materials/C3dBaseMaterial.cpp) ----
  FourCC GetFamily() const override { return kFamily; }
  FourCC GetKind() const override { return kKind; }
  bool IsFamily(FourCC code) const override { return code == kFamily; }
  const char* GetClassName() const override { return "C3dBaseMaterial"; }
  // Deletes every track, empties every slot and gives every channel and value its default
  // (second values and blend factors 0); no texture cache afterwards.
  void SetDefaults() override;
  int32_t GetParamCount() const override { return kParamCount; }
  // Parameters 0-18 but 13 have a name; 13 and anything outside give 6 (outside: empty text).
  int32_t GetParamName(int32_t parameter, CMemBlock& text) const override;

  uint32_t Flags() const { return flags_; }
  uint32_t SetFlags(uint32_t mask, bool on);
  bool IsTextured() const override { return (flags_ & kTextured) != 0; }
  FourCC ModelCode() const { return modelCode_; }

  // Channel 0-12 by number: 0-4 colour channels, 5-12 value channels. Whoever changes slots
  // directly rebuilds the texture cache afterwards (BuildTextureCache).
  CMatChannel& Channel(int32_t channel);
  const CMatChannel& Channel(int32_t channel) const;
  CColorChannel& ColorChannel(int32_t i) { return colors_[i]; }
  const CColorChannel& ColorChannel(int32_t i) const { return colors_[i]; }
  CValueChannel& ValueChannel(int32_t i) { return values_[i]; }
  const CValueChannel& ValueChannel(int32_t i) const { return values_[i]; }
  const float* DiffuseColor() const override { return colors_[0].value; }
  float* VolumeColor() { return volumeColor_; }
  const float* VolumeColor() const { return volumeColor_; }
  float Refract() const { return refract_; }
  void SetRefract(float v) { refract_ = v; }
  float HtEdge() const { return htEdge_; }
  void SetHtEdge(float v) { htEdge_ = v; }
  float HtSharp() const { return htSharp_; }
  void SetHtSharp(float v) { htSharp_ = v; }
  float HtQuality() const { return htQuality_; }
  void SetHtQuality(float v) { htQuality_ = v; }
  const double* RefractTerms() const { return refractTerms_; }

  // The texture in slot 0-2 of channel 0-12; null when empty or out of range.
  C3dBaseTexture* GetChannelTexture(int32_t channel, int32_t slot) const;
  // Puts the texture (or null, which also clears the channel's tray bits) into the slot, then
  // recomputes the textured flag and rebuilds the texture cache (textures are not prepared).
  void SetChannelTexture(C3dBaseTexture* texture, int32_t channel, int32_t slot);
  // Replaces the texture that came from tray 0-3 (A-D) in every channel and every channel key.
  // The textured flag does not follow; an existing cache is rebuilt when a channel changed (it
  // must not name a texture that went). 0.
  int32_t ReplaceTrayTexture(C3dBaseTexture* texture, int32_t tray);
  // Random shading values for the material editor; textures, drivers and flags stay.
  void Randomize();
  // Flag 0x40: set while a key-blend record exists or some driven channel holds a texture; a
  // driven channel without any texture loses its driver word.
  void UpdateTexturedFlag();

  // ---- Tracks and key blending (materials/MaterialTracks.cpp) ----
  int32_t CreateTrack(int32_t parameter) override;
  void BindTracks() override;
  // Every parameter at the time, then the key-blend record, the textured flag, the cache and the
  // textures (evaluated at the time and prepared). The key blend's result.
  int32_t Evaluate(double time, bool& changed, int32_t parameter) override;
  using C3dAnimElement::Evaluate;
  void GetNextKeyTime(double& result, double time, int32_t reserved, bool recurse) override;
  void GetPrevKeyTime(double& result, double time, bool recurse) override;
  int32_t DeleteKeysAt(double time) override;
  // Deletes every track of the material and of its textures.
  virtual int32_t ClearAnimation();
  // Rebuilds the key-blend record for the time: 0, or 9 when it cannot be made.
  int32_t BuildKeyBlend(double time);
  const CMaterialKeyBlend* KeyBlend() const { return keyBlend_.get(); }

  // ---- Stored record (materials/MaterialRecord.cpp) ----
  void DiscardReadState() override;
  uint32_t GetRecordSize() const override { return C3dAnimElement::GetRecordSize() + kMaterialPartSize; }
  int32_t ReadRecord(CSpoolMem* buffer, uint32_t& offset) override;
  // 15 without a texture-reference table (WriteElement makes one).
  int32_t WriteRecord(CSpoolMem* buffer, uint32_t& offset) override;
  int32_t ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) override;
  int32_t WriteElement(CResourceEnv* environment, CSubscriber* buffer) override;
  // Removes the material's entry, the entries of its textures and those of its tracks.
  int32_t DeleteFromFile(CSubscriber* buffer, int32_t id) override;
  // Adds every texture of every channel key to the reference table (giving each an id first
  // when asked); 0 or 9.
  int32_t CollectKeyTextures(bool assignIds);

  // ---- Copying (materials/MaterialCopy.cpp) ----
  // Makes this material an independent copy of the source: values, tracks and one clone of each
  // distinct texture of its channels and channel keys, shared where the source shared it. 0 or
  // an error.
  int32_t CopyFrom(const CSceneMaterial& source) override;
  // Takes the source's current look as a key at the time, keeping this material's tracks.
  int32_t CopyFromAsKey(const C3dBaseMaterial& source, double time);

  // ---- Texture cache (materials/MaterialTextureCache.cpp) ----
  // Rebuilds the cache from the channels and the key-blend record: one entry per distinct texture.
  // 0, or 9 when the cache cannot be made (the material then shades as untextured).
  int32_t BuildTextureCache();
  // Readies the cached procedural textures (those of the bump channel for bump use).
  void PrepareTextures();
  void DeleteTextureCache();
  CTextureCache* TextureCache() const { return textureCache_.get(); }

  // ---- Shading at a hit (materials/MaterialShading.cpp, materials/TextureCoordinates.cpp,
  // materials/GelShading.cpp) ----
  // Fills every field of the shade record with the material's plain values.
  void InitShade(CShadeRecord& shade) const;
  // Overwrites the textured channels of the shade record with their values at the hit and bumps
  // the hit's normal; sceneBox is the world box of the rendered objects. Without a texture cache
  // nothing happens. Allocates nothing; each cached texture is evaluated once. The textures'
  // answers, their working state and the hit's height ratio go into the worker's scratch: the
  // material and its textures are only read, so workers shade with one material side by side.
  void Evaluate(CMaterialHit& hit, CShadeRecord& shade, const C3dBox& sceneBox,
                CShadingScratch& scratch) const;
  // The refraction terms that every later InitShade copies.
  void PrepareRefraction();
  // What a render does once per material before its first hit: the texture cache, the textures
  // and the refraction terms. 0, or 9 when the cache cannot be made.
  int32_t PrepareShading();
  // The texture-space point and surface directions of the hit for one texture.
  static void ComputeTextureCoords(const CMaterialHit& hit, CTextureQuery& query,
                                   const C3dBaseTexture& texture);
  // Folds u and v into 0..0.99, mirroring every other tile.
  static void WrapMirrored(CTextureQuery& query);
  // The diffuse colour of this material, a light's gel, evaluated where the light leaves through
  // its far face: the gel point in the light's object space and its u, v there.
  // The scratch is the render worker's; null (a light asked outside a render) shades through one
  // of the call's own.
  void GelColor(C3dObject& light, const C3dVector& gelPoint, double u, double v, const C3dBox& sceneBox,
                CShadingScratch* scratch, float colour[3]) const override;

 private:
  int32_t AddChannelToCache(int32_t cacheChannel, const CMatChannel& channel);
  int32_t ReadChannelTrack(int32_t parameter, CSpoolSys* system, CSubscriber* buffer, uint32_t id);
  int32_t WriteChannelTrack(int32_t parameter, CResourceEnv* environment, CSubscriber* buffer);
  int32_t ResolveTextures(CMatChannel& channel, const uint32_t refs[6], CSpoolSys* system);
  // The values and channels (sharing the source's textures), not the tracks.
  int32_t CopyChannelsFrom(const C3dBaseMaterial& source);
  void FreeKeyBlend();
  float* PlainField(int32_t parameter);
  CRGBColor* VolumeColorField();
  void FreeRefTable();

  FourCC modelCode_ = kModelCode;
  CColorChannel colors_[kColorChannels];  // diffuse, ambient, specular, specular exponent, transparency
  CValueChannel values_[kValueChannels];  // diffuse, ambient, specular, transparency, reflection,
                                          // bump, metallic, height-texture density
  uint32_t flags_ = 0;
  float volumeColor_[3] = {0.0f, 0.0f, 0.0f};
  float refract_ = 0.0f;
  float htEdge_ = 0.0f;
  float htSharp_ = 0.0f;
  float htQuality_ = 0.0f;
  double refractTerms_[5] = {0.0, 0.0, 0.0, 0.0, 0.0};  // set by PrepareRefraction
  std::unique_ptr<CTextureRefTable> refTable_;          // only while read or written
  std::unique_ptr<CMaterialKeyBlend> keyBlend_;         // only between keys whose textures differ
  std::unique_ptr<CTextureCache> textureCache_;         // null without textures
};
