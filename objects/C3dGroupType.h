#pragma once
// The scene object that holds other objects: its members are its children in the link tree that
// are not plain links (render flag 0x4). It has no surface of its own and is drawn as its box;
// picking rays meet the box so that a click on any member selects the group. A group with a
// positive boolean member is a boolean group: its members combine by their modes into one solid
// that the renderer traces as a single object through the crossing lists.
#include <cstdint>
#include <memory>

#include "math/C3dBox.h"
#include "math/CDynArray.h"
#include "scene/CHitRecord.h"
#include "scene/C3dObject.h"

class CBooleanHits;
class CRealtimeViewBase;

// One entry of the member list that the reader of previous-version documents fills.
struct COldMemberEntry {
  uint32_t words[3];
};

class C3dGroupType : public C3dObject {
 public:
  static constexpr FourCC kKind = MakeFourCC("grou");
  static constexpr uint32_t kOwnRecordSize = 4;
  static constexpr uint32_t kOldMemberGrowth = 32;

  // Render flags that groups and their members carry.
  enum GroupRenderFlags : uint32_t {
    kRenderBoolModes = 0x38,
    kRenderBoolMember = 0x40,       // takes part in its group's boolean solid
    kRenderTransfer = 0x80,         // a negative member's cut faces take the cut solid's material
    kRenderBooleanGroup = 0x20000,  // has a positive boolean member
    kRenderTracedAsSolid = 0x4000000,
    kRenderNotAccelerated = 0x10000000,
    kRenderHasUnbounded = 0x40000000,
  };
  // Hidden or excluded (the object's flag, which a read group clears): not traced.
  static constexpr uint32_t kRenderNotTraced = uint32_t(kRenderHidden) | uint32_t(kRenderExcluded);

  C3dGroupType();
  ~C3dGroupType() override;

  FourCC GetKind() const override { return kKind; }
  const char* GetClassName() const override { return "C3dGroupType"; }
  void SetDefaults() override {}
  uint32_t GetRecordSize() const override { return C3dObject::GetRecordSize() + kOwnRecordSize; }
  int32_t ReadRecord(CSpoolMem* buffer, uint32_t& offset) override;
  int32_t WriteRecord(CSpoolMem* buffer, uint32_t& offset) override;
  void TransformChanged(int32_t serial, int32_t how) override;
  void ChildChanged() override;
  int32_t SetRealtimeContext(void* context) override;
  int32_t DropRealtimeGeometry() override;

  // Pick rays meet the box (nothing while Ctrl is held); render rays meet a boolean group traced
  // as one solid at its first crossing.
  bool FirstHit(CRay& ray) override;
  // Fills the hit list with the crossings of the boolean solid, nearest first. False for a group
  // that is not boolean, and when a crossing was lost for want of memory.
  bool AllHits(CRay& ray, bool closing) override;
  double GetMinDensity() const override { return 0.0; }
  double GetDensity(const C3dVector&) override { return 1.0; }
  bool IsInside(const C3dVector& point) override;
  bool IsClosedShape() const override { return true; }
  bool CanBeBoolean() const override { return (RenderFlags() & kRenderBooleanGroup) != 0; }
  bool IsUnbounded() const override { return (RenderFlags() & kRenderHasUnbounded) != 0; }
  bool HasVolume() const override { return true; }
  int32_t GetPolygonCount() const override;
  // The members' box in the group's space, widened by 1 % per side; cached until a transform or
  // child change.
  const C3dBox& GetLocalBounds() const override;
  void ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) override;
  // The world box of the solid of a boolean group: its positive and intersect members.
  const C3dBox& QueryWorldBounds() override;
  bool DrawWireframe(CWireframeViewBase& view, int32_t mode, bool fast) override;
  // The box in the real-time view through the group's kernel context, with the corner marks of
  // a boolean group; false without a context.
  bool DrawRealtime(CRealtimeViewBase& view);
  Creator GetCreator() const override { return &Create; }

  static C3dObject* Create();

  int32_t GroupNumber() const { return groupNumber_; }
  void SetGroupNumber(int32_t number) { groupNumber_ = number; }
  bool MembersResolved() const { return resolved_; }
  void SetMembersResolved(bool on) { resolved_ = on; }
  bool Resolving() const { return resolving_; }
  void SetResolving(bool on) { resolving_ = on; }
  // Forgets the cached boxes (the render preparation recomputes the boolean one).
  void InvalidateBounds() {
    localValid_ = false;
    booleanValid_ = false;
  }

  // The member list of previous-version documents; 9 when it cannot be made.
  int32_t CreateOldMemberList();
  CDynArray<COldMemberEntry>* OldMemberList() const { return oldMembers_.get(); }
  uint32_t RealtimeResource() const { return realtimeResource_; }

  // The crossing lists a boolean group is traced through: the worker's for a ray of a render, the
  // group's own (made on first use) for a ray outside one; null when memory fails.
  CBooleanHits* Crossings(const CRay& ray);
  // What a worker keeps of this group between tests of one ray.
  struct Memo : CTraceMemo {
    // The crossing beyond the ray's maximum distance remembered for one ray serial, and the
    // serial of the last ray that found no crossing.
    CHitRecord cachedCrossing;
    uint64_t cachedSerial = 0;
    uint64_t noCrossingSerial = 0;
  };
  bool NewTraceMemo(std::unique_ptr<CTraceMemo>& memo) const override;

 private:
  void ComputeLocalBounds() const;
  void ComputeBooleanBounds();
  bool HitBox(CRay& ray);
  bool HitFromCrossings(CRay& ray);
  void Report(CRay& ray, const CHitRecord& crossing);

  mutable C3dBox localBounds_;
  mutable bool localValid_ = false;
  C3dBox booleanBounds_;
  bool booleanValid_ = false;
  int32_t groupNumber_ = 0;
  bool resolved_ = false;
  bool resolving_ = false;
  // The memo and crossing lists of the rays traced outside a render.
  Memo ownMemo_;
  std::unique_ptr<CBooleanHits> ownCrossings_;
  std::unique_ptr<CDynArray<COldMemberEntry>> oldMembers_;
  uint32_t realtimeResource_ = 0;
};
