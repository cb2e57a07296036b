#pragma once
// The light that fills a square column: the box from -0.5 to 0.5 on every axis of its object
// space, shining down from its top face. Two fall-off exponents shape the light across x and
// across z, from the centre line (full) to the sides (none). The light goes on past the drawn
// bottom face: only the inside test and the ray tests stop there.
#include <cstdint>

#include "scene/C3dLight.h"

class CubeLightReadState;
class CPreviewMesh;

class C3dCubeLight : public C3dLight {
 public:
  static constexpr FourCC kKind = MakeFourCC("cube");
  static constexpr int32_t kParamFalloffX = 11;
  static constexpr int32_t kParamFalloffY = 12;
  static constexpr int32_t kParamCount = 13;
  static constexpr uint32_t kOwnRecordSize = 20;

  ~C3dCubeLight() override;

  FourCC GetKind() const override { return kKind; }
  int32_t CopyTo(C3dElement* destination) const override;
  const char* GetClassName() const override { return "C3dCubeLight"; }
  void DiscardReadState() override;
  uint32_t GetRecordSize() const override { return C3dLight::GetRecordSize() + kOwnRecordSize; }
  int32_t ReadRecord(CSpoolMem* buffer, uint32_t& offset) override;
  int32_t WriteRecord(CSpoolMem* buffer, uint32_t& offset) override;
  int32_t ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) override;
  int32_t WriteElement(CResourceEnv* environment, CSubscriber* buffer) override;
  int32_t CreateTrack(int32_t parameter) override;
  void BindTracks() override;
  int32_t GetParamCount() const override { return kParamCount; }
  int32_t GetParamName(int32_t parameter, CMemBlock& text) const override;

  bool FirstHit(CRay& ray) override;
  bool AllHits(CRay& ray, bool closing) override;
  double GetMinDensity() const override { return 0.0; }
  double GetDensity(const C3dVector&) override { return 1.0; }
  bool IsInside(const C3dVector& point) override;
  bool IsClosedShape() const override { return true; }
  bool CanBeBoolean() const override { return true; }
  bool HasVolume() const override { return true; }
  int32_t GetPolygonCount() const override { return 6; }
  const C3dBox& GetLocalBounds() const override;
  void ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) override;
  bool DrawWireframe(CWireframeViewBase& view, int32_t mode, bool fast) override;
  Creator GetCreator() const override { return &Create; }
  void Illuminate(CShadingContext* context, const C3dVector& point, CRGBColor& colour,
                  double& intensity) override;

  // Fall-off X works across x, fall-off Y across z.
  float FalloffX() const { return falloffX_; }
  float FalloffY() const { return falloffY_; }
  void SetFalloffs(float x, float y) {
    falloffX_ = x;
    falloffY_ = y;
  }

  // A new cube light; null when it cannot be made or is not valid.
  static C3dObject* Create();
  // The class's one wire shape: made empty at start-up, filled by every rebuild whatever the
  // detail levels, destroyed at shut-down.
  static int32_t CreatePreviewMeshes();
  static int32_t DeletePreviewMeshes();
  static int32_t BuildPreviewMeshes(uint32_t a, uint32_t b, uint32_t c);
  static int32_t FillPreviewMesh(CPreviewMesh& mesh, uint32_t level);
  static const CPreviewMesh* PreviewMesh();

 private:
  void SetOwnReadState(CubeLightReadState* state);

  CubeLightReadState* ownReadState_ = nullptr;
  float falloffX_ = 0.0f;
  float falloffY_ = 0.0f;
};
