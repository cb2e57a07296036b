#pragma once
// The light that fills a circular column: the cylinder of radius 1 about the y axis from y = -1
// to y = 1 of its object space, shining down from its top disc. Its fall-off exponent shapes the
// light from the axis (full) to the edge (none). The light goes on past the drawn bottom disc:
// only the inside test and the ray tests stop there.
#include <cstdint>

#include "scene/C3dLight.h"

class CylLightReadState;
class CPreviewMesh;

class C3dCylLight : public C3dLight {
 public:
  static constexpr FourCC kKind = MakeFourCC("cyln");
  static constexpr int32_t kParamFalloff = 11;
  static constexpr int32_t kParamCount = 12;
  static constexpr uint32_t kOwnRecordSize = 16;

  ~C3dCylLight() override;

  FourCC GetKind() const override { return kKind; }
  int32_t CopyTo(C3dElement* destination) const override;
  const char* GetClassName() const override { return "C3dCylLight"; }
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
  int32_t GetPolygonCount() const override { return 32; }
  const C3dBox& GetLocalBounds() const override;
  void ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) override;
  bool DrawWireframe(CWireframeViewBase& view, int32_t mode, bool fast) override;
  Creator GetCreator() const override { return &Create; }
  void Illuminate(CShadingContext* context, const C3dVector& point, CRGBColor& colour,
                  double& intensity) override;

  double Falloff() const { return falloff_; }
  void SetFalloff(double falloff) { falloff_ = falloff; }

  // A new cylinder light; null when it cannot be made or is not valid.
  static C3dObject* Create();
  // The class's one wire shape: made empty at start-up, filled by every rebuild whatever the
  // detail levels, destroyed at shut-down.
  static int32_t CreatePreviewMeshes();
  static int32_t DeletePreviewMeshes();
  static int32_t BuildPreviewMeshes(uint32_t a, uint32_t b, uint32_t c);
  static int32_t FillPreviewMesh(CPreviewMesh& mesh, uint32_t level);
  static const CPreviewMesh* PreviewMesh();

 private:
  void SetOwnReadState(CylLightReadState* state);

  double falloff_ = 0.0;
  CylLightReadState* ownReadState_ = nullptr;
};
