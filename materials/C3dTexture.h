#pragma once
// The procedural (3-D pattern) texture: a texture of the mapping base whose whole content is one
// texture record, evaluated by the texture engine at the texture-space point the material hands
// it. Besides the four mapping parameters, the record itself is animatable as parameter 4: a key
// holds a whole record and keys are blended record by record.
#include <cstdint>

#include "materials/C3dBaseTexture.h"
#include "materials/texture/CTxtContext.h"
#include "materials/texture/CTxtData.h"
#include "materials/texture/TxtPrepare.h"

class CImNavigator;

class C3dTexture : public C3dBaseTexture {
 public:
  static constexpr uint32_t kTexturePartSize = 1088;
  enum : int32_t { kParamTxtData = 4, kParamCount = 5 };

  // A new texture with its defaults; null when it cannot be made or is not valid.
  static C3dTexture* Create();

  // The colours of every colour map and of the result start at 0.
  C3dTexture() = default;
  ~C3dTexture() override;

  FourCC GetKind() const override { return kProceduralKind; }
  const char* GetClassName() const override { return "C3dTexture"; }
  // The mapping, then the whole record, which the destination then prepares for plain use.
  int32_t CopyTo(C3dElement* destination) const override;
  // The base's defaults, then the record is prepared; its authored fields are kept.
  void SetDefaults() override;
  void DiscardReadState() override;
  uint32_t GetRecordSize() const override { return C3dBaseTexture::GetRecordSize() + kTexturePartSize; }
  int32_t ReadRecord(CSpoolMem* buffer, uint32_t& offset) override;
  int32_t WriteRecord(CSpoolMem* buffer, uint32_t& offset) override;
  int32_t ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) override;
  int32_t WriteElement(CResourceEnv* environment, CSubscriber* buffer) override;
  int32_t CreateTrack(int32_t parameter) override;
  void BindTracks() override;
  int32_t GetParamCount() const override { return kParamCount; }
  int32_t GetParamName(int32_t parameter, CMemBlock& text) const override;
  // As every animated element, but only when the texture has a track table at all.
  int32_t Evaluate(double time, bool& changed, int32_t parameter) override;
  int32_t EvaluateRange(double time, bool& changed, int32_t first, int32_t last) override;

  // `hit` is the shading normal in world space: it gives the slope, height and lateral values
  // that some value curves, colour maps and blends read.
  int32_t Evaluate(CTextureQuery& query, const double hit[3], CTxtContext& context) const override;
  // Component n (2 or 3; anything else means 1) alone at (x, y, z), with the caller's slope,
  // height and lateral (the last ones set), into the context's result and the record's: for the
  // editors' component previews, never while a render reads the texture.
  void EvaluateComponent(double x, double y, double z, int32_t n, CTxtContext& context);
  int32_t Clone(C3dBaseTexture*& out) const override;
  // The base comparison, then the two records byte for byte, derived fields included.
  bool IsSameAs(const C3dBaseTexture& other) const override;

  // Previews, one row at a time. RenderPreview draws component which + 1 alone (which 0-2) or
  // the whole texture (3) on a flat square (shape 0), a cube corner (1) or a disc (2); a step of
  // 2 or more draws 4 x 4 blocks. The whole-texture preview changes the record's output flags
  // (UpdatePreviewOutputs). RenderPreviewRow draws the material editor's colour, value and bump
  // pictures of the flat square and leaves the colour output on.
  void RenderPreview(const CImNavigator& image, int32_t row, int32_t step, int32_t which, int32_t shape);
  void RenderPreviewRow(const CImNavigator& colourImage, const CImNavigator& valueImage,
                        const CImNavigator& bumpImage, int32_t row, int32_t step);
  // What a preview of component which + 1 (or of the whole texture, 3) shows. For the whole
  // texture it also recomputes the gradient flags from the components in use and sets the
  // record's output flags to match: the texture editors rely on that.
  void UpdatePreviewOutputs(int32_t which, bool& colour, bool& value, bool& bump);

  // Rebuilds the record's derived fields; forBump keeps the components' gradients.
  uint32_t Prepare(bool forBump) { return PrepareTxtData(textureData_, forBump); }
  CTxtData& TextureData() { return textureData_; }
  const CTxtData& TextureData() const { return textureData_; }
  // The stored id of the record track while an entry is being read; 0 otherwise.
  uint32_t PendingTxtDataTrackId() const { return hasReadState_ ? readTrackId_ : 0; }

 private:
  CTxtData textureData_;
  bool hasReadState_ = false;
  uint32_t readTrackId_ = 0;
};
