#pragma once
// The sky and atmosphere of a scene: the colour of every ray that leaves the scene (a gradient
// driven by the sun, sun and moon with glows and halo rings, stars and comets, two cloud layers),
// haze and height fog along rays, a rainbow, cloud shadows, and the ambient and sky light of the
// illumination model. It is an animatable element of 43 parameters with a flags word, two cloud
// textures and a star seed. Before each render PrepareRender turns the parameters and the scene's
// sun into a prepared state that the per-ray evaluators read; those allocate nothing.
//
// For the tracer: a ray that leaves the scene takes GetSkyColor (fog and haze included), a ray
// that hits a surface takes ApplyFogAndHaze over its path, a shadow ray that leaves the scene
// takes GetCloudDensity. All three read a CSkyRay.
#include <cstdint>
#include <memory>

#include "math/C3dVector.h"
#include "math/CRGBColor.h"
#include "quorl/QuorlTypes.h"
#include "render/sky/CSkyFogHost.h"
#include "render/sky/CSkyParams.h"
#include "render/sky/CSkyPrepared.h"
#include "render/sky/CSkyRay.h"
#include "scene/C3dAnimElement.h"

class C3dMatrix;
class C3dTexture;
struct CTxtContext;
class CImage;
class CObjectTable;
class CStarTable;
class CSkySettings;
struct SkyReadState;

class C3dBaseSky : public C3dAnimElement, public CSkyFogHost {
 public:
  static constexpr FourCC kFamily = MakeFourCC("sky0");
  static constexpr FourCC kKind = MakeFourCC("base");
  static constexpr const char* kClassName = "C3dBaseSky";
  static constexpr uint32_t kOwnRecordSize = 1080;       // version 2
  static constexpr uint32_t kVersion1RecordSize = 1064;  // only its first 244 bytes are read
  static constexpr uint32_t kDefaultFlags = 0x3E000283;
  static constexpr double kCloudLayerGap = 24.4140625;  // the high clouds lie this far above the low

  enum Flags : uint32_t {
    kComputedSky = 0x1,
    kSoftMode = 0x2,
    kDarkMode = 0x4,
    kCustomMode = 0x8,
    kClouds = 0x10,
    kHighClouds = 0x20,
    kLowClouds = 0x40,
    kAtmosphere = 0x80,
    kSkyLight = 0x100,
    kSunFromCamera = 0x200,
    kOrthographicView = 0x400,
    kSkyOff = 0x800,
    kCloudShadows = 0x1000,
    kHazeTakesLight = 0x2000,
    kRainbow = 0x4000,
    kStars = 0x8000,
    kRings = 0x10000,
    kMoonPicture = 0x20000,
    kMoonPhase = 0x40000,
    kCloudsFollowCamera = 0x80000,
    kGrowAtHorizon = 0x100000,
    kFogTakesLight = 0x200000,
    kFixedCloudDepth = 0x400000,
    kVisibleAir500 = 0x800000,
    kVisibleAir1000 = 0x1000000,
    kOuterRings = 0x2000000,
    kBowTakesLight = 0x4000000,
    kSecondaryBow = 0x8000000,
    kBowGroundCut = 0x10000000,
    kBowCloudCut = 0x20000000,
  };

  // Sets the star seed from the clock; no parameters: every creator calls SetDefaults next.
  C3dBaseSky();
  ~C3dBaseSky() override;

  // A new sky with its defaults; null when it cannot be made or is not valid.
  static C3dBaseSky* Create();

  FourCC GetFamily() const override { return kFamily; }
  FourCC GetKind() const override { return kKind; }
  bool IsFamily(FourCC code) const override { return code == kFamily; }
  const char* GetClassName() const override { return kClassName; }
  // Deletes every track; flags and parameters to their defaults. The star fields and the cloud
  // textures stay.
  void SetDefaults() override;
  // The default flags and parameters; the tracks (the user's keys) stay.
  void SetDefaultValues();
  void DiscardReadState() override;
  uint32_t GetRecordSize() const override { return C3dAnimElement::GetRecordSize() + kOwnRecordSize; }
  // Version 2 or 1, in either byte order. A record shorter than its version needs, or of another
  // version, gives 2 and leaves the sky as it was.
  int32_t ReadRecord(CSpoolMem* buffer, uint32_t& offset) override;
  int32_t WriteRecord(CSpoolMem* buffer, uint32_t& offset) override;
  // The record, then the cloud textures and the keyed tracks it names.
  int32_t ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) override;
  // Cloud textures that no table holds, the tracks with keys, then the sky's own entry.
  int32_t WriteElement(CResourceEnv* environment, CSubscriber* buffer) override;
  int32_t CreateTrack(int32_t parameter) override;
  void BindTracks() override;
  int32_t GetParamCount() const override { return kSkyParamCount; }
  int32_t GetParamName(int32_t parameter, CMemBlock& text) const override;
  // Always the whole sky (the parameter is ignored): the tracks, the wind's cloud drift and
  // turbulence phase, the turbulence in use and the cloud textures.
  int32_t Evaluate(double time, bool& changed, int32_t parameter) override;
  // After settings were copied or written in: the cloud drift, turbulence phase and turbulence in
  // use that the sky's wind gives at `time`, as the next evaluation or a reopened document has
  // them, leaving every parameter as it stands. 0 or a track's failure.
  int32_t SettleWind(double time);

  // The name of a parameter's track entries ("Sky_eSkyLevel" ...); null outside 0..42.
  static const char* ParamEntryName(int32_t parameter);

  // Index 0 is the high layer, 1 the low layer. The slot's texture loses its use (deleted with
  // its last); the new texture, if any, gains one.
  void SetCloudTexture(int32_t index, C3dTexture* texture);
  C3dTexture* CloudTexture(int32_t index) const {
    return (index == 0 || index == 1) ? clouds_[index] : nullptr;
  }
  // Whether the sky draws cloud layer `index` (0 high, 1 low): clouds on and the layer's own bit.
  bool DrawsCloudLayer(int32_t index) const {
    const uint32_t layer = index == 0 ? uint32_t(kHighClouds) : index == 1 ? uint32_t(kLowClouds) : 0u;
    return layer != 0 && (flags_ & kClouds) && (flags_ & layer);
  }
  // Takes over another sky's settings: its cloud textures' procedural data (into this sky's own
  // textures), the flags, the parameters and the prepared state; not the star fields, tracks,
  // texture identities or the name.
  int32_t CopyFrom(const C3dBaseSky& other);
  // Star seed = the clock's calendar time.
  void ReseedStars();

  // Prepares the sky for a render from the scene's lights (the first sun) and the render's camera
  // matrix (camera to world; null for none), and sets the sun's light. 0; 9 when the star table
  // cannot be made. Without a sun nothing changes.
  int32_t PrepareRender(const CObjectTable& lights, const C3dMatrix* camera);
  // The colour a ray sees when it leaves the scene, fog and haze included. This and the cloud
  // density only read the sky: the cloud textures answer in the ray's cloud contexts.
  CRGBColor GetSkyColor(const CSkyRay& ray) const;
  // Fogs, hazes and draws the rainbow over the colour of the ray's segment of length t.
  void ApplyFogAndHaze(const CSkyRay& ray, double t, CRGBColor& result) const;
  // Multiplies a shadow ray's transmission by that of the cloud layers it crosses.
  void GetCloudDensity(const CSkyRay& ray, double& transmission) const;

  // Sky & fog undo runs on the sky through these.
  std::unique_ptr<CSkySnapshot> CaptureSettings() override;
  void StoreSettings(const CSkySnapshot& settings) override;
  // Writes the stored settings into the sky; 1 when none were stored.
  int32_t WriteSky() override;

  uint32_t Flags() const { return flags_; }
  void SetFlags(uint32_t flags) { flags_ = flags; }
  CSkyParams& Params() { return params_; }
  const CSkyParams& Params() const { return params_; }
  const CSkyPrepared& Prepared() const { return prepared_; }
  uint32_t StarSeed() const { return starSeed_; }
  void SetStarSeed(uint32_t seed) { starSeed_ = seed; }
  int32_t StarCount() const { return starCount_; }
  int32_t CometCount() const { return cometCount_; }
  void SetStarCounts(int32_t stars, int32_t comets) {
    starCount_ = stars;
    cometCount_ = comets;
  }
  const CStarTable* StarTable() const { return stars_.get(); }
  // The palette drops the table when it switches stars or comets; the next preparation rebuilds it.
  void DeleteStarTable();
  // The picture drawn on the moon's disc with flag 0x20000 (not owned; null for none).
  void SetMoonPicture(const CImage* picture) { moonPicture_ = picture; }

 private:
  // Evaluate's wind step: the drift and turbulence from the wind tracks' samples up to `time`.
  int32_t EvaluateWind(double time, bool& changed);
  // The density of a cloud layer (0 high, 1 low) where the ray meets its plane; x and z are the
  // scaled plane coordinates. Only for rays that point upwards.
  double LayerDensity(int32_t layer, const C3dVector& origin, const C3dVector& direction, double& x,
                      double& z, CTxtContext& context) const;
  // The ray's two cloud contexts, or new ones that own then holds; null when memory runs out.
  static CTxtContext* CloudContexts(const CSkyRay& ray, std::unique_ptr<CTxtContext[]>& own);
  void AddStars(const C3dVector& d, double w, CRGBColor& col) const;
  void DrawMoonDisc(const C3dVector& d, double moonSize, double& w, CRGBColor& col) const;
  void DrawLowClouds(double d, double x, double z, double a, double& w, bool starsOn, CRGBColor& col,
                     CTxtContext& context) const;
  void ApplyRainbow(const CSkyRay& ray, CRGBColor& result) const;
  CRGBColor LightTakenColor(const CRGBColor& base, const C3dVector& d) const;
  void ApplySettings(const CSkySettings& settings);
  void SetReadState(SkyReadState* state);

  uint32_t flags_ = kDefaultFlags;
  SkyReadState* readState_ = nullptr;
  CSkyParams params_{};
  uint32_t starSeed_ = 0;
  int32_t starCount_ = 0;
  int32_t cometCount_ = 0;
  CSkyPrepared prepared_;
  C3dTexture* clouds_[2] = {nullptr, nullptr};
  std::unique_ptr<CStarTable> stars_;
  const CImage* moonPicture_ = nullptr;
  std::unique_ptr<CSkySettings> pending_;
};
