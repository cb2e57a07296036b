#pragma once
// What the cone, cube and cylinder lights share: a light that fills a unit shape of its object
// space, shines down from its top and has one or two fall-off exponents of its own, animatable
// parameters after the light's. Here live the fall-offs with their tracks and stored part (the
// version, the fall-offs, then their tracks' entry ids), the copy and read state, and the shape's
// ray tests, bounds and drawing. Each class keeps its lit region and fall-off (Illuminate,
// IsInside), its wire shape and the table below.
#include <cstdint>
#include <type_traits>

#include "objects/CLocalHit.h"
#include "scene/C3dLight.h"

class C3dBox;
class C3dMatrix;
class CPreviewMeshLevels;
class CRay;
class ShapedLightReadState;

// What one shaped light class is besides its lit region.
struct CShapedLightClass {
  // The entry types of the fall-offs' tracks, in parameter order.
  const char* trackNames[2];
  // The time-line description list that names the fall-offs.
  int32_t paramTexts;
  // The unit shape the light fills.
  const C3dBox& (*localBox)();
  bool (*firstHit)(const C3dVector& o, const C3dVector& d, double tMin, double tMax, bool surface,
                   CLocalHit& hit, const CShapeFloor* floor);
  int (*crossings)(const C3dVector& o, const C3dVector& d, bool surface, CLocalHit hits[2],
                   const CShapeFloor* floor);
  void (*worldBounds)(C3dBox& box, const C3dMatrix& world);
  // The object-space height where the direction line the preview draws below the shape ends.
  double lineEnd;
  // The class's one wire shape.
  CPreviewMeshLevels* mesh;
};

// Falloff is the stored and animated type of the fall-offs (float or double), Count their number.
template <typename Falloff, int32_t Count>
class C3dShapedLight : public C3dLight {
  static_assert((std::is_same_v<Falloff, float> || std::is_same_v<Falloff, double>) && Count >= 1 && Count <= 2);

 public:
  static constexpr int32_t kFirstFalloffParam = kLightParamCount;
  static constexpr int32_t kParamCount = kLightParamCount + Count;
  // Version, the fall-offs, their tracks' entry ids.
  static constexpr uint32_t kOwnRecordSize = uint32_t(4 + Count * (sizeof(Falloff) + 4));

  ~C3dShapedLight() override;

  // The light's values, then the fall-offs when the destination is of the same class.
  int32_t CopyTo(C3dElement* destination) const override;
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
  bool IsClosedShape() const override { return true; }
  bool CanBeBoolean() const override { return true; }
  bool HasVolume() const override { return true; }
  const C3dBox& GetLocalBounds() const override { return shape_.localBox(); }
  // The shape, and the direction line below it that the preview draws.
  void ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) override;
  bool DrawWireframe(CWireframeViewBase& view, int32_t mode, bool fast) override;

 protected:
  explicit C3dShapedLight(const CShapedLightClass& shape) : shape_(shape) {}

  // A new light of class Light with its defaults; null when it cannot be made or is not valid.
  template <class Light>
  static C3dObject* CreateLight() {
    auto* light = new Light;
    if (!light) return nullptr;
    if (!light->IsValid()) {
      delete light;
      return nullptr;
    }
    light->SetDefaults();
    return light;
  }

  Falloff falloffs_[Count] = {};

 private:
  void SetOwnReadState(ShapedLightReadState* state);
  // An infinite light seen by a render ray has no far end: its sides run down to a floor far
  // below; the first-hit test leaves the far face out, the all-hits test closes the solid there.
  // Pick rays always meet the finite shape, so that the light can be clicked where it is drawn.
  // Null for the finite shape (the unit shape's own far face), else the floor to test with.
  const CShapeFloor* InfiniteFloor(const CRay& ray, bool allHits) const;

  const CShapedLightClass& shape_;
  ShapedLightReadState* ownReadState_ = nullptr;
};

extern template class C3dShapedLight<double, 1>;
extern template class C3dShapedLight<float, 2>;
