#pragma once
// The scene's sun: a light without a body that belongs to the sky. Its own parameters are the
// colour of the sun's disc, the colour of its halo and the sun vector (unit length, towards the
// sun). Before a render the sky derives from them the direction, colour and intensity with which
// the sun lights the scene; the sun reports those, the same at every point. Rays never hit it,
// it is never drawn, and it is never placed or animated as an object.
#include <cstdint>

#include "math/C3dVector.h"
#include "math/CRGBColor.h"
#include "scene/C3dLight.h"

class SunReadState;

class C3dSunLight : public C3dLight {
 public:
  static constexpr FourCC kKind = MakeFourCC("sunl");
  static constexpr const char* kClassName = "C3dSunLight";
  enum Params : int32_t {
    kParamDiscColor = kLightParamCount,
    kParamHaloColor,
    kParamSunVector,
    kSunParamCount,
  };
  // The render flags of a new document's sun: a light without falloff that rays never meet.
  static constexpr uint32_t kNewSunRenderFlags =
      kRenderIsLight | kRenderNoFalloff | kRenderHidden | kRenderExcluded;
  // Version, disc colour, halo colour, sun vector, the three tracks' entry ids.
  static constexpr uint32_t kOwnRecordSize = 64;

  ~C3dSunLight() override;

  FourCC GetKind() const override { return kKind; }
  const char* GetClassName() const override { return kClassName; }
  void SetDefaults() override;
  // What a new document's sun shines with: the defaults, a white light of intensity and radius 1,
  // the new document's sun vector and its render flags. Tracks, name and placement stay.
  void SetNewDocumentValues();
  void DiscardReadState() override;
  uint32_t GetRecordSize() const override { return C3dLight::GetRecordSize() + kOwnRecordSize; }
  int32_t ReadRecord(CSpoolMem* buffer, uint32_t& offset) override;
  int32_t WriteRecord(CSpoolMem* buffer, uint32_t& offset) override;
  int32_t ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) override;
  int32_t WriteElement(CResourceEnv* environment, CSubscriber* buffer) override;
  // The placement parameters 0 to 6 get no tracks.
  int32_t CreateTrack(int32_t parameter) override;
  void BindTracks() override;
  int32_t GetParamCount() const override { return kSunParamCount; }
  int32_t GetParamName(int32_t parameter, CMemBlock& text) const override;
  // Keys and evaluation leave the placement parameters alone; a keyed sun vector is made unit
  // length again whenever its track changes it.
  int32_t SetKey(double time, bool& changed, int32_t parameter) override;
  int32_t Evaluate(double time, bool& changed, int32_t parameter) override;
  bool IsTargetable() const override { return false; }

  bool FirstHit(CRay&) override { return false; }
  bool AllHits(CRay&, bool) override { return true; }
  double GetMinDensity() const override { return 0.0; }
  double GetDensity(const C3dVector&) override { return 1.0; }
  bool IsInside(const C3dVector&) override { return false; }
  bool IsClosedShape() const override { return false; }
  bool CanBeBoolean() const override { return false; }
  bool IsUnbounded() const override { return false; }
  bool HasVolume() const override { return false; }
  int32_t GetPolygonCount() const override { return 0; }
  const C3dBox& GetLocalBounds() const override;
  void ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) override;
  bool DrawWireframe(CWireframeViewBase&, int32_t, bool) override { return false; }
  Creator GetCreator() const override { return &Create; }
  // The derived colour and intensity, whatever the point.
  void Illuminate(CShadingContext* context, const C3dVector& point, CRGBColor& colour,
                  double& intensity) override;
  bool IsSunLight() const override { return true; }

  // Takes over a whole sun: the light values, the sun's own values, the object part and the
  // derived light; tracks stay behind. 0.
  int32_t CopyFrom(const C3dSunLight& source);
  // Takes over what the sun shines with (the light values, the sun's own values and the derived
  // light) and stays the object it was: its name, flags, placement and material stay, as the
  // document finds its sun by them. Tracks stay behind.
  void CopyValuesFrom(const C3dSunLight& source);

  const CRGBColor& DiscColor() const { return discColour_; }
  void SetDiscColor(const CRGBColor& colour) { discColour_ = colour; }
  const CRGBColor& HaloColor() const { return haloColour_; }
  void SetHaloColor(const CRGBColor& colour) { haloColour_ = colour; }
  const C3dVector& SunVector() const { return sunVector_; }
  void SetSunVector(const C3dVector& vector) { sunVector_ = vector; }

  // The light the sky derives before each render; neither stored nor animated.
  const C3dVector& LightDirection() const { return lightDirection_; }
  const CRGBColor& LightColor() const { return lightColour_; }
  double LightIntensity() const { return lightIntensity_; }
  void SetDerivedLight(const C3dVector& direction, const CRGBColor& colour, double intensity) {
    lightDirection_ = direction;
    lightColour_ = colour;
    lightIntensity_ = intensity;
  }

  static C3dObject* Create();

 private:
  void SetOwnReadState(SunReadState* state);

  CRGBColor discColour_{1.0f, 1.0f, 1.0f};
  CRGBColor haloColour_{1.0f, 1.0f, 1.0f};
  C3dVector sunVector_;
  C3dVector lightDirection_;
  CRGBColor lightColour_{1.0f, 1.0f, 1.0f};
  double lightIntensity_ = 1.0;
  SunReadState* ownReadState_ = nullptr;
};
