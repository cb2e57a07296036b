#pragma once
// The abstract base of every light: a scene object of family 'lght' that adds the light's colour,
// intensity, soft-shadow radius and shadow-ambient value (parameters 7 to 10), a second material
// reference (the light material, kept and handed on when a light is converted) and its part of
// the stored element. Each kind answers Illuminate, the light it sends to a point; the object's
// own material filters that light like a gel.
#include <cstdint>
#include <memory>

#include "math/CRGBColor.h"
#include "math/C3dVector.h"
#include "scene/C3dObject.h"
#include "scene/LightReadState.h"

class C3dBaseMaterial;
class CSceneMaterial;
class CMemBlock;
class CShadingContext;
struct CTrackReadRecord;
struct CTrackWriteRecord;

class C3dLight : public C3dObject {
 public:
  static constexpr FourCC kLightFamily = MakeFourCC("lght");
  static constexpr uint32_t kLightRecordSize = 192;
  static constexpr uint32_t kLightRecordReserved = 128;
  // What a new light shines with, whether a create command, a conversion or its class creator
  // made it.
  static constexpr double kNewIntensity = 5.0;
  static constexpr double kNewRadius = 1.0;

  enum Params : int32_t {
    kParamColor = 7,
    kParamIntensity = 8,
    kParamRadius = 9,
    kParamShadowAmbient = 10,
    kLightParamCount = 11,
  };

  // Bits of the render flags word that mean something for a light.
  enum LightRenderFlags : uint32_t {
    kRenderIsLight = 0x100,
    kRenderVisibleLight = 0x200,
    kRenderNoFalloff = 0x400,
    kRenderNoShadows = 0x800,
    kRenderShapedLight = 0x1000,  // set on every light the user creates or converts
    kRenderInfinite = 0x2000,
    // A light bit that stored lights may carry and copies keep with the others; nothing in this
    // program reads it.
    kRenderLightSpare = 0x200000,
    kRenderInverseSquare = 0x80000000u,
  };

  ~C3dLight() override;

  FourCC GetFamily() const override { return kLightFamily; }
  bool IsFamily(FourCC code) const override { return code == kLightFamily || code == C3dObject::kFamily; }
  // Colour, intensity, radius and shadow ambient, then the object part; the light material is
  // not copied.
  int32_t CopyTo(C3dElement* destination) const override;
  // A new light shines white at once: the new intensity and radius, and the renderer's light mark.
  void SetDefaults() override;
  void DiscardReadState() override;
  uint32_t GetRecordSize() const override { return C3dObject::GetRecordSize() + kLightRecordSize; }
  int32_t ReadRecord(CSpoolMem* buffer, uint32_t& offset) override;
  int32_t WriteRecord(CSpoolMem* buffer, uint32_t& offset) override;
  int32_t ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) override;
  int32_t WriteElement(CResourceEnv* environment, CSubscriber* buffer) override;
  int32_t CreateTrack(int32_t parameter) override;
  void BindTracks() override;
  int32_t GetParamCount() const override { return kLightParamCount; }
  int32_t GetParamName(int32_t parameter, CMemBlock& text) const override;
  bool HasEditor() const override { return true; }
  // Every light but the sun is unbounded exactly when it is infinite.
  bool IsUnbounded() const override { return (RenderFlags() & kRenderInfinite) != 0; }

  // The light sent to a world point. Outside the lit region the intensity is 0 and the colour is
  // left as the caller passed it; inside, the intensity is the light's times its fall-off and the
  // colour the light's, filtered by the gel unless the intensity came out exactly 0. The shading
  // context is the renderer's and is only handed on.
  virtual void Illuminate(CShadingContext* context, const C3dVector& point, CRGBColor& colour,
                          double& intensity) = 0;
  // Only the scene's sun answers true: the renderer lights with its direction, not its position.
  virtual bool IsSunLight() const { return false; }
  // By its full type, as Material() (the caller includes materials/C3dBaseMaterial.h).
  template <class Full = C3dBaseMaterial>
  Full* GetLightMaterial() const {
    return static_cast<Full*>(lightMaterial_);
  }
  // Shares the light material: the old one loses this use (deleted when it was the last).
  void SetLightMaterial(CSceneMaterial* material);

  const CRGBColor& Color() const { return colour_; }
  void SetColor(const CRGBColor& colour) { colour_ = colour; }
  double Intensity() const { return intensity_; }
  void SetIntensity(double intensity) { intensity_ = intensity; }
  double Radius() const { return radius_; }
  void SetRadius(double radius) { radius_ = radius; }
  double ShadowAmbient() const { return shadowAmbient_; }
  void SetShadowAmbient(double value) { shadowAmbient_ = value; }
  LightReadState* GetLightReadState() const { return lightReadState_.get(); }

 protected:
  C3dLight() = default;

  // The point in the light's object space (the cached inverse world matrix).
  C3dVector ToLightSpace(const C3dVector& point);
  // The light's colour and its intensity times the fall-off factor; false when the intensity came
  // out exactly 0, in which case the gel is not applied.
  bool SendLight(double factor, CRGBColor& colour, double& intensity) const;
  // Whether filtering needs the gel point (the gel material is driven by textures).
  bool GelIsTextured() const;
  // Filters the colour by the object's material: by its diffuse colour, or, when textures drive
  // it, by its diffuse colour evaluated at the gel point (object space), where the light leaves
  // through its far face, and the point's u, v there. The context gives the scene's box.
  void FilterByGel(CShadingContext* context, const C3dVector& gelPoint, double u, double v,
                   CRGBColor& colour);
  // The byte order in which a record part after the element record was written.
  bool PartIsSwapped() const { return RecordIsSwapped(); }

 private:
  void SetLightReadState(std::unique_ptr<LightReadState> state);

  CRGBColor colour_{0.0f, 0.0f, 0.0f};
  double intensity_ = 0.0;
  double radius_ = 0.0;
  double shadowAmbient_ = 0.0;
  CSceneMaterial* lightMaterial_ = nullptr;
  std::unique_ptr<LightReadState> lightReadState_;
};
