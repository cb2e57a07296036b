#pragma once
// The base of every texture a material channel can hold: the procedural texture and the picture
// texture. It carries how the texture is laid onto an object (a mapping kind with option bits, a
// scale, an offset and a rotation, all four animatable), the family 'txtr', their stored part and
// track entries, copying and comparison. The material's mapping step reads these fields and hands
// the texture a texture-space point through Evaluate.
#include <cstdint>

#include "materials/CMappingTrack.h"
#include "math/C3dQuaternion.h"
#include "math/C3dVector.h"
#include "quorl/QuorlTypes.h"
#include "scene/C3dAnimElement.h"

class CMemBlock;
class CResourceEnv;
struct CTextureQuery;
struct CTxtContext;
struct CTrackReadRecord;
struct CTrackWriteRecord;

class C3dBaseTexture : public C3dAnimElement {
 public:
  static constexpr FourCC kFamily = MakeFourCC("txtr");
  static constexpr FourCC kProceduralKind = MakeFourCC("tntx");
  static constexpr FourCC kPictureKind = MakeFourCC("pctx");
  static constexpr uint32_t kMappingPartSize = 236;
  static constexpr uint32_t kMappingKeyRecord = 52;

  enum Params : int32_t {
    kParamMapping = 0,
    kParamScale = 1,
    kParamOffset = 2,
    kParamRotation = 3,
    kBaseParamCount = 4
  };

  ~C3dBaseTexture() override;

  // The picture textures' shared picture list, made at the classes' start-up (0, or 9 when it
  // cannot be made) and deleted at their shut-down.
  static int32_t CreatePictureList();
  static void DeletePictureList();
  // Reads the stored texture of the kind ('tntx' or 'pctx'; 6 for any other) whose entry has the
  // name, or the id (-1: one of the file's textures of the kind at random); out is null on failure.
  static int32_t LoadTextureByName(FourCC kind, const char* name, CResourceEnv* environment,
                                   C3dBaseTexture*& out);
  static int32_t LoadTextureById(FourCC kind, int32_t id, CResourceEnv* environment, C3dBaseTexture*& out);

  FourCC GetFamily() const override { return kFamily; }
  bool IsFamily(FourCC code) const override { return code == kFamily; }
  // Name and mapping fields; tracks are copied by the track copying.
  int32_t CopyTo(C3dElement* destination) const override;
  // Deletes every track and sets the mapping defaults.
  void SetDefaults() override;
  void DiscardReadState() override;
  uint32_t GetRecordSize() const override { return C3dAnimElement::GetRecordSize() + kMappingPartSize; }
  int32_t ReadRecord(CSpoolMem* buffer, uint32_t& offset) override;
  int32_t WriteRecord(CSpoolMem* buffer, uint32_t& offset) override;
  int32_t ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) override;
  int32_t WriteElement(CResourceEnv* environment, CSubscriber* buffer) override;
  int32_t CreateTrack(int32_t parameter) override;
  void BindTracks() override;
  int32_t GetParamCount() const override { return kBaseParamCount; }
  int32_t GetParamName(int32_t parameter, CMemBlock& text) const override;

  // Colour, value and (for bump queries) gradient at the query's texture-space point; `hit` is
  // the three values the material passes with the hit (used by procedural textures only). What
  // the evaluation writes goes into the query and the caller's context (the texture's own in the
  // caller's render worker), never into the texture: workers evaluate one texture side by side.
  virtual int32_t Evaluate(CTextureQuery& query, const double hit[3], CTxtContext& context) const = 0;
  using C3dAnimElement::Evaluate;
  // A new texture of the same kind with the same settings (no tracks); 9 when it cannot be made.
  virtual int32_t Clone(C3dBaseTexture*& out) const = 0;
  // Whether the material may evaluate this texture once for a channel that holds the other.
  virtual bool IsSameAs(const C3dBaseTexture& other) const;

  // How the texture places the hit in its space: its mapping mode.
  enum MappingKind : int32_t {
    kMapObjectBox = 0,
    kMapWorld = 1,
    kMapSurface = 2,  // the surface's u and v
    kMapSurfaceWorldScaled = 3,
    kMapWorldFlat = 4,
    kMapSpherical = 5,
    kMapCylindrical = 6,
    kMapNormalSpherical = 7,
    kMapNoise = 8,
    kMapFromAbove = 9,
    kMapAlongZ = 10,
  };
  int32_t MappingMode() const { return mapping_.mode; }
  uint32_t MappingFlags() const { return mapping_.flags; }
  void SetMapping(int32_t mode, uint32_t flags) { mapping_ = CMappingValue{mode, flags}; }
  const C3dVector& Scale() const { return scale_; }
  void SetScale(const C3dVector& scale) { scale_ = scale; }
  const C3dVector& Offset() const { return offset_; }
  void SetOffset(const C3dVector& offset) { offset_ = offset; }
  const C3dQuaternion& Rotation() const { return rotation_; }
  void SetRotation(const C3dQuaternion& rotation) { rotation_ = rotation; }
  float Spare() const { return spare_; }
  void SetSpare(float spare) { spare_ = spare; }

  // The dense index the render job gave this texture when it prepared its materials: where each
  // worker keeps the texture's evaluation context. kNoRenderIndex until then.
  static constexpr uint32_t kNoRenderIndex = 0xFFFFFFFFu;
  uint32_t RenderIndex() const { return renderIndex_; }
  void SetRenderIndex(uint32_t index) { renderIndex_ = index; }

  // The stored ids of the four mapping tracks while an entry is being read; null otherwise.
  const uint32_t* PendingTrackIds() const { return readState_ ? readState_->trackIds : nullptr; }

 protected:
  C3dBaseTexture();

 private:
  struct TextureReadState {
    uint32_t trackIds[kBaseParamCount] = {0, 0, 0, 0};
  };

  CMappingValue mapping_;
  C3dVector scale_;
  C3dVector offset_;
  C3dQuaternion rotation_;
  float spare_ = 0.0f;
  uint32_t renderIndex_ = kNoRenderIndex;
  TextureReadState* readState_ = nullptr;
};

// The "Btx_eMapping" track entries: 52-byte keys holding the mode and the option bits.
int32_t ReadMappingTrackEntry(CTrackReadRecord& record);
int32_t WriteMappingTrackEntry(CTrackWriteRecord& record);
