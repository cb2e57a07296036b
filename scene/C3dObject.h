#pragma once
// The abstract base of everything that stands in a scene: the camera, the primitives, the lights,
// groups, motion paths, height fields and meshes. Its animatable parameters 0 to 6 place it; it
// adds the transform, a use-counted material, the object and render flags, the cached world box,
// the parent and child links, the tracking of a target, and the protocol by which the ray tracer
// and the views talk to an object.
//
// Placement changes travel as change notices (TransformChanged) stamped with the process-wide
// change serial, so that a notice reaching an object twice is taken once.
#include <cstdint>
#include <memory>

#include "math/C3dBox.h"
#include "math/C3dVector.h"
#include "math/CDynArray.h"
#include "math/CRay.h"
#include "scene/CHitArray.h"
#include "scene/CObjectScratch.h"
#include "scene/CTraceScratch.h"
#include "quorl/QuorlTypes.h"
#include "scene/C3dAnimElement.h"
#include "scene/CObjectHandles.h"
#include "scene/CObjectLink.h"
#include "scene/CObjectTransform.h"
#include "scene/ObjectReadState.h"

class C3dBaseMaterial;
class CDeviceContext;
class CSceneMaterial;
class CElementTable;
class CPreviewMesh;
class CRay;
class CWireframeViewBase;
struct CTrackReadRecord;
struct CTrackWriteRecord;

class C3dObject : public C3dAnimElement {
 public:
  static constexpr FourCC kFamily = MakeFourCC("3dob");

  // The object flags word.
  enum Flags : uint32_t {
    kSelected = 0x1,
    kLocked = 0x2,
    kInactive = 0x4,
    kShowAsBox = 0x8,
    kHiddenByIsolate = 0x10,
    kWorldBoxDirty = 0x20,
    kTrajectoryWhenSelected = 0x40,
    kTrajectoryAlways = 0x80,
    kTrajectoryRibbon = 0x100,
    kTrajectoryTangents = 0x200,
    kAlignToTrajectory = 0x400,
    kOnPath = 0x800,
    kShowOrigin = 0x1000,
    kCameraMode = 0x20000,
    kHighlighted = 0x40000,
    kNoInheritDistance = 0x80000,
    kNoInheritSize = 0x100000,
    kNoInheritRotation = 0x200000,
    kNoInheritOffset = 0x400000,
    kNoInheritShear = 0x800000,
    kCameraWrapsAngles = 0x1000000,
    kTrackAxisX = 0x2000000,
    kTrackAxisY = 0x4000000,
    kTrackAxisZ = 0x8000000,
    kTrackNegativeAxis = 0x10000000,
    kDirectorCameraRecord = 0x20000000,
    kKeyHandlesDisabled = 0x40000000,
  };
  static constexpr uint32_t kInheritanceFilterBits =
      kNoInheritDistance | kNoInheritSize | kNoInheritRotation | kNoInheritOffset | kNoInheritShear;
  static constexpr uint32_t kNewObjectFlags = kTrackAxisZ | kTrajectoryWhenSelected | kWorldBoxDirty;

  // The render flags word (bits the base sets or tests).
  enum RenderFlags : uint32_t {
    kRenderHidden = 0x1,
    kRenderLocked = 0x2,
    kRenderLinked = 0x4,
    kRenderBoolPositive = 0x8,
    kRenderBoolNegative = 0x10,
    kRenderBoolIntersect = 0x20,
    kRenderStone = 0x40000,  // a triangle mesh placed as a stone
    kRenderChangedSinceDrawn = 0x100000,
    kRenderExcluded = 0x400000,      // never traced by render rays, like hidden (the sun, paths)
    kRenderNotPickable = 0x8000000,  // pick rays pass through it
  };

  // Bits of a change notice's `how`.
  enum NoticeBits : int32_t {
    kNoticeForce = 1,
    kNoticeAim = 2,
    kNoticeTrackers = 4,
    kNoticeMoved = kNoticeAim | kNoticeTrackers,  // the usual notice of a moved object
    kNoticeAll = kNoticeForce | kNoticeAim | kNoticeTrackers,
  };

  using Creator = C3dObject* (*)();

  // The animatable parameters of every object; each class's own start at 7.
  enum Param : int32_t {
    kParamUnused = 0,
    kParamPathT = 1,     // path position, only while on the parent path
    kParamPosition = 2,  // only while not on a path
    kParamOrient = 3,
    kParamScale = 4,
    kParamShear = 5,
    kParamOrigin = 6,
    kObjectParamCount = 7,
    kLastObjectParam = kObjectParamCount - 1,
  };
  static constexpr uint32_t kObjectRecordSize = 376;
  // The entry type of a parameter's track ("Obj_ePosition"); null outside 0..6.
  static const char* ParamName(int32_t parameter);

  C3dObject();
  ~C3dObject() override;

  // The next value of the process-wide change serial: the caller stamps its notice with it.
  static int32_t TakeChangeSerial();

  bool IsValid() const override;
  uint32_t GetRecordSize() const override { return C3dElement::kRecordSize + kObjectRecordSize; }
  int32_t ReadRecord(CSpoolMem* buffer, uint32_t& offset) override;
  int32_t WriteRecord(CSpoolMem* buffer, uint32_t& offset) override;
  // The element record, then the material and the tracks the record names.
  int32_t ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) override;
  // The material (unless a table owns it), each track with keys, then the element record.
  int32_t WriteElement(CResourceEnv* environment, CSubscriber* buffer) override;
  int32_t CreateTrack(int32_t parameter) override;
  void BindTracks() override;
  int32_t GetParamCount() const override { return kObjectParamCount; }
  int32_t GetParamName(int32_t parameter, CMemBlock& text) const override;
  int32_t SetKey(double time, bool& changed, int32_t parameter) override;
  int32_t SetKeyRange(double time, bool& changed, int32_t first, int32_t last) override;
  // Evaluates the tracks, rebuilds the matrices they drive and announces the change, then the
  // material (unless the document is animating) and the children.
  int32_t Evaluate(double time, bool& changed, int32_t parameter) override;
  FourCC GetFamily() const override { return kFamily; }
  bool IsFamily(FourCC code) const override { return code == kFamily; }
  void DiscardReadState() override;
  int32_t GetSubElementListCount() const override { return 1; }
  int32_t GetSubElementCount(int32_t list) const override { return list == 0 ? 1 : 0; }
  C3dAnimElement* GetSubElement(int32_t list, int32_t index) const override;

  virtual bool HasEditor() const { return false; }
  // The change notice (how: NoticeBits).
  virtual void TransformChanged(int32_t serial, int32_t how);
  // Passes up to the parent; groups drop their cached bounds.
  virtual void ChildChanged();
  virtual bool IsTargetable() const { return true; }
  // Tracking: the object leaves its old target's trackers and joins the new one's; two objects
  // never track each other. 9 when the tracker list cannot grow.
  virtual int32_t SetTrackTarget(C3dObject* target);
  // Turns the tracking axis towards the target's geometry origin, when there is a target.
  virtual int32_t AimAtTarget();
  virtual int32_t SetRealtimeContext(void* context);
  virtual int32_t DropRealtimeGeometry();
  virtual int32_t LockGeometry() { return kResultOK; }
  virtual int32_t UnlockGeometry() { return kResultOK; }
  virtual bool IsGeometryLocked() const { return false; }
  // Called for every scene object after a document or preset is loaded.
  virtual void AfterLoad() {}

  // The ray protocol and the shape answers each class supplies.
  // The nearest crossing within the ray's open interval, written into the ray.
  virtual bool FirstHit(CRay& ray) = 0;
  // Every crossing of the ray's whole line appended to the hit list (Hits), the pair of one call
  // in ascending order; closing is set when a boolean group asks. False only when the hit list
  // could not grow and a crossing was lost.
  virtual bool AllHits(CRay& ray, bool closing) = 0;
  virtual double GetMinDensity() const = 0;
  virtual double GetDensity(const C3dVector& point) = 0;
  virtual bool IsInside(const C3dVector& point) = 0;
  virtual bool IsClosedShape() const = 0;
  virtual bool CanBeBoolean() const = 0;
  virtual bool IsUnbounded() const = 0;
  virtual bool HasVolume() const = 0;
  virtual int32_t GetPolygonCount() const = 0;
  virtual const C3dBox& GetLocalBounds() const = 0;
  virtual void ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) = 0;
  virtual Creator GetCreator() const = 0;
  // Bit 0 of the tracer's inside count for the ray's worker, for closed shapes only.
  virtual bool IsSolid(const CRay& ray) { return IsClosedShape() && (Scratch(ray).insideCount & 1) != 0; }
  virtual const C3dBox& QueryWorldBounds() { return GetWorldBounds(); }
  // Draws the object's wire shape through the view's current matrix; false asks the view to draw
  // the object's box instead. The base draws nothing. fast: the view redraws in a hurry.
  virtual bool DrawWireframe(CWireframeViewBase& view, int32_t mode, bool fast);
  virtual int32_t CreateReadState();
  // Keys what interactive edits left pending, for parameters 0 to 6.
  virtual int32_t KeyPendingTransform(double time, bool& changed, bool updateHandles);

  uint32_t Flags() const { return flags_; }
  uint32_t SetFlags(uint32_t bits, bool on);
  void ClearFlags() { flags_ = 0; }
  uint32_t RenderFlags() const { return renderFlags_; }
  uint32_t SetRenderFlags(uint32_t bits, bool on);
  void ClearRenderFlags() { renderFlags_ = 0; }

  // The material by its full type, for the layers above materials/ (they include its header);
  // scene/ itself knows it by its interface only (SceneMaterial).
  template <class Full = C3dBaseMaterial>
  Full* Material() const {
    return static_cast<Full*>(material_);
  }
  CSceneMaterial* SceneMaterial() const { return material_; }
  // Shares the material: the old one loses this use (deleted when it was the last), the new one
  // gains it.
  void SetMaterial(CSceneMaterial* material);
  // Draws each edge of a class mesh as a line in the view's current matrix; false when the
  // object is shown as a box (the caller then draws the box).
  bool DrawPreviewMesh(const CPreviewMesh* mesh, CWireframeViewBase& view);

  // The world box, recomputed from the world matrix when it is marked dirty.
  const C3dBox& GetWorldBounds();

  // --- placement and naming ------------------------------------------------------------------
  // Reading. The position is where the geometry's origin is; the world position is the pivot.
  void GetPosition(C3dVector& out);
  void GetWorldPosition(C3dVector& out);
  void GetWorldRotation(C3dVector& angles);
  // Per axis, the extent of the local box times the world scale.
  void GetSize(C3dVector& out);
  virtual void GetTransform(C3dVector& angles, C3dVector& size, C3dVector& position);
  // The object's own axes in world space, unit length.
  virtual void GetAxisX(C3dVector& out);
  virtual void GetAxisY(C3dVector& out);
  virtual void GetAxisZ(C3dVector& out);

  // Changing: each sends the change notice with a fresh serial. The operations that answer bool
  // leave a locked object as it is and still answer true.
  void SetWorldPosition(const C3dVector& point);
  void SetWorldRotation(const C3dVector& angles);
  // Each resulting size stays between 0.01 and 9999; an axis of extent 0 stays as it is.
  void SetSize(const C3dVector& size);
  // Moves the pivot to a world point; the geometry stays.
  void MoveOriginTo(const C3dVector& point);
  // Places the geometry's origin at a world point; the pivot stays.
  void SetOriginPoint(const C3dVector& point);
  // Moves the pivot by a world vector, keeping the geometry and the children where they are; the
  // moved placements are keyed at the document time given.
  int32_t MoveOrigin(const C3dVector& vector, double time);
  // FoldLocalIntoOrigin as an edit: the parameters follow the matrices, the children stay where
  // they are and the change is announced.
  void FoldPlacementIntoBasis();
  virtual bool Translate(const C3dVector& vector);
  virtual bool Rotate(const C3dQuaternion& rotation);
  // Scales by the factor along the direction, about the plane through the point.
  virtual bool ScaleAlong(const C3dVector& point, const C3dVector& direction, double factor);
  // A unit direction and a factor: the flip commands' mirror is the factor -1.
  struct DirectionalScale {
    C3dVector direction;
    double factor;
  };
  // The same scale taken as a record (locked objects stay as they are).
  bool RotateAbout(const C3dVector& point, const DirectionalScale& scale) {
    return ScaleAlong(point, scale.direction, scale.factor);
  }
  // Moves the world box's centre to the nearest grid point (half a step goes away from zero).
  virtual bool SnapToGrid(const C3dVector& steps);
  virtual bool ResetTransform();
  virtual bool ResetPosition();
  virtual bool ResetRotation();
  virtual bool ResetSize();
  // Rotation, size, then position; it does not test the lock (the editors rely on that).
  virtual void SetTransform(const C3dVector& angles, const C3dVector& size, const C3dVector& position);
  // Rotation, scale and shear move from the local matrix into the origin matrix.
  virtual void FoldLocalIntoOrigin();
  // Re-expresses the local matrix and the placement keys in a changed frame; sends no notice.
  int32_t TransformBy(const C3dMatrix& m);
  int32_t CopyTo(C3dElement* destination) const override;
  // Names the object after the base (null: "Untitled 0") with a number that no element of its
  // table has taken.
  int32_t MakeUniqueName(const char* base);

  // --- links and tracking --------------------------------------------------------------------
  C3dObject* GetParent() const { return Parent(); }
  // Its table's document; an object in no table (a member linked but not listed) belongs where
  // its parent does.
  CDocumentModel* Document() const override;
  // Links keep the child's world placement; 23 for a link that would make a cycle.
  virtual int32_t AttachChild(C3dObject* child);
  virtual int32_t DetachChild(C3dObject* child);
  // Puts the object under this object's parent with its local matrix unchanged.
  virtual int32_t AdoptIntoParent(C3dObject* object);
  virtual int32_t CopyLinksTo(C3dObject* clone);
  virtual bool IsInSelectedGroup();
  bool HasSelectedAncestor() const;
  // Locked by its own lock bit or by a locked group among its ancestors.
  virtual bool IsLocked(bool asGroup) const;
  // Turns the tracking axis (flags) towards a world point, keeping pivot, scale and shear.
  void PointAt(const C3dVector& point, bool fromOriginOffset);
  virtual int32_t CopyTrackTargetTo(C3dObject* clone);
  void RefreshTracking();
  virtual void ReleaseReferences();
  bool HasTrackers() const { return TrackerCount() > 0; }
  // A copy of the class with this object's placement, optionally its links, tracking and tracks,
  // added to the table when given; null on any failure.
  virtual C3dObject* Clone(CElementTable* table, bool links, bool tracking, bool tracks);
  bool IsGroup() const { return GetKind() == kGroupKind; }
  static constexpr FourCC kGroupKind = MakeFourCC("grou");

  // --- selection, handles, trajectory --------------------------------------------------------
  // The record a part edit hands to the handles: which item of which element, and its point
  // (null for the whole object).
  struct PartEdit {
    uint8_t locked;
    C3dObject* element;
    int32_t kind;
    int32_t index;
    CSplinePoint* point;
  };
  static constexpr uint32_t kKeyMarkerColorRef = 0x00FF0000;  // blue, in COLORREF order
  static constexpr uint32_t kTangentPenColor = 0x007766;

  void Select();
  void Deselect();
  bool IsSelected() const { return (flags_ & kSelected) != 0; }
  virtual void OnSelected();
  virtual void OnDeselected();
  virtual bool IsShown() const;
  // The position track has at least 2 keys, the parent is no motion path, and the flags ask.
  bool IsTrajectoryShown();
  virtual int32_t UpdateHandles();
  // One key handle per key of the position track (one fewer with a closing key). 9 on failure.
  virtual int32_t CreateHandles();
  // Frees the key handles and leaves the list; 1 when the group was not registered.
  virtual int32_t DeleteHandles();
  virtual CHandleGroup& GetKeyHandles() { return handles_.keys; }
  virtual CHandleGroup& GetObjectHandles() { return handles_.own; }
  virtual CHandleGroup& GetPartHandles() { return handles_.parts; }
  CObjectHandle& OriginHandle() { return handles_.origin; }
  virtual int32_t BeginPartEdit(int32_t kind, int32_t index, PartEdit& out);
  virtual int32_t EndPartEdit(int32_t kind, bool commit);
  // The trajectory in the parent's space, with its key handles placed and drawn when asked;
  // false when the handles cannot be updated or a closing segment fails to evaluate.
  virtual bool DrawTrajectory(CWireframeViewBase& view, bool drawKeyHandles);
  // Fills each shown key handle's rectangle, one pixel wider and higher, in blue.
  virtual bool DrawKeyMarkers(CWireframeViewBase& view, CDeviceContext& dc);
  // The line from the pivot to the geometry's origin and the origin handle's screen place.
  virtual int32_t ProjectOrigin(CWireframeViewBase& view);
  void SetOriginScreenPos(int32_t x, int32_t y) { handles_.origin.PlaceAt(x, y); }
  // The same lines through the object's real-time context (a kernel CContextBase): the wire
  // colour for the curve, the keys in front of the camera as blue points with their handles
  // placed. Positions are in the parent's space. False without a context.
  virtual bool DrawTrajectoryRealtime(CWireframeViewBase& view);
  // Each mesh edge as a kernel line in object space; false when shown as a box or without a
  // context.
  bool DrawPreviewMeshRealtime(const CPreviewMesh* mesh);
  // Whether the ray passes within 0.05 of the shown trajectory ahead of its start; the hit is
  // written into the ray.
  virtual bool HitTrajectory(CRay& ray);
  // The pick rays' test of the ribbon drawn along the object's motion path: HitTrajectory while
  // the trajectory is shown (whatever a class's HitTrajectory does), else false.
  bool IntersectRibbon(CRay& ray);

  CObjectTransform& Transform() { return transform_; }
  const CObjectTransform& Transform() const { return transform_; }
  // The hit list of the rays traced outside a render (a render's rays use Hits(ray)).
  CHitArray& Hits() { return ownScratch_.hits; }
  CHitArray& Hits(const CRay& ray) { return Scratch(ray).hits; }
  CObjectLink& Link() { return link_; }
  C3dObject* Parent() const { return link_.Parent(); }
  uint32_t ChildCount() const { return link_.ChildCount(); }
  C3dObject* Child(uint32_t i) const { return link_.Child(i); }

  C3dObject* TrackTarget() const { return trackTarget_; }
  uint32_t TrackerCount() const { return trackers_ ? trackers_->Count() : 0; }
  C3dObject* Tracker(uint32_t i) const { return i < TrackerCount() ? (*trackers_)[i] : nullptr; }

  int32_t LastChangeSerial() const { return lastChangeSerial_; }
  float PathPosition() const { return pathPosition_; }
  void SetPathPosition(float t) { pathPosition_ = t; }
  int32_t NamingKind() const { return namingKind_; }
  void SetNamingKind(int32_t kind) { namingKind_ = kind; }
  uint32_t WireColor() const { return wireColor_; }
  void SetWireColor(uint32_t color) { wireColor_ = color; }
  void* RealtimeContext() const { return realtimeContext_; }
  bool RealtimeReady() const { return realtimeReady_; }
  // The pending-transform bit of a move of the object's position, keyed by KeyPendingTransform.
  static constexpr uint32_t kPendingMove = 0x4;
  uint32_t PendingTransform() const { return pendingTransform_; }
  // Set by the pick test when a pick ray hit the object's trajectory ribbon: a move then shifts
  // the whole trajectory.
  bool RibbonHit() const { return ribbonHit_; }
  void SetRibbonHit(bool on) { ribbonHit_ = on; }
  void SetPendingTransform(uint32_t bits) { pendingTransform_ = bits; }
  ObjectReadState* ReadState() const { return readState_.get(); }

  // What the tracer writes for this object, never stored: in the table of the worker whose
  // scratch the ray carries, once the render gave the object its index there; else the object's
  // own (the views' pick rays, an object the render did not prepare).
  // (A ray's scratch is always a worker's CTraceScratch, the one class derived from its base.)
  CObjectScratch& Scratch(const CRay& ray) { return Scratch(static_cast<CTraceScratch*>(ray.scratch)); }
  // The mailbox of the ray's worker, by the index alone: the accelerator asks it of every
  // candidate, and only objects of the render, which the preparation indexed, meet its rays.
  uint64_t& Mailbox(const CRay& ray) { return Mailbox(static_cast<CTraceScratch*>(ray.scratch)); }
  uint64_t& Mailbox(CTraceScratch* table) {
    return table && traceIndex_ < table->Count() ? table->Mailboxes()[traceIndex_] : ownMailbox_;
  }
  CObjectScratch& Scratch(CTraceScratch* table) {
    if (!table || traceIndex_ >= table->Count()) return ownScratch_;
    CObjectScratch& slot = table->Slot(traceIndex_);
    return slot.owner == this ? slot : ownScratch_;
  }
  // The mailbox and inside count of the rays traced outside a render.
  uint64_t& LastTestedRay() { return ownMailbox_; }
  int32_t& TracerInsideCount() { return ownScratch_.insideCount; }
  static constexpr uint32_t kNoTraceIndex = 0xFFFFFFFFu;
  // The object's place in the workers' scratch tables, given when a render is prepared.
  uint32_t TraceIndex() const { return traceIndex_; }
  void SetTraceIndex(uint32_t index) { traceIndex_ = index; }
  // Makes the memo of this class for a worker's table, or keeps the one given when it is of this
  // class: none by default. False when memory fails.
  virtual bool NewTraceMemo(std::unique_ptr<CTraceMemo>& memo) const {
    memo.reset();
    return true;
  }
  // Holds the spooled blocks that the object's ray tests read, for a whole pass, before workers
  // share the object: their own holds then find everything in place and only count. True when a
  // hold was taken, to be ended by ReleaseAfterRender.
  virtual bool HoldForRender() { return false; }
  virtual void ReleaseAfterRender() {}
  C3dObject* OutermostBooleanGroup() const { return outermostBooleanGroup_; }
  void SetOutermostBooleanGroup(C3dObject* group) { outermostBooleanGroup_ = group; }

 protected:
  void SetReadState(std::unique_ptr<ObjectReadState> state);

 private:
  // Brings the current placement into the parameters before keys are recorded.
  void PrepareParamsForKeys();
  void UnregisterHandleGroups();
  int32_t AddTracker(C3dObject* tracker);
  void RemoveTracker(C3dObject* tracker);

  void* realtimeContext_ = nullptr;
  bool realtimeReady_ = false;
  CObjectTransform transform_;
  float pathPosition_ = 0.0f;
  C3dObject* trackTarget_ = nullptr;
  std::unique_ptr<CDynArray<C3dObject*>> trackers_;
  uint32_t flags_ = 0;
  uint32_t renderFlags_ = 0;
  int32_t lastChangeSerial_ = 0;
  int32_t namingKind_ = 0;
  uint32_t wireColor_ = 0;
  CSceneMaterial* material_ = nullptr;
  C3dBox worldBox_;
  CObjectScratch ownScratch_;
  uint64_t ownMailbox_ = 0;
  uint32_t traceIndex_ = kNoTraceIndex;
  CObjectLink link_;
  CObjectHandles handles_{this};
  std::unique_ptr<ObjectReadState> readState_;
  C3dObject* outermostBooleanGroup_ = nullptr;
  uint32_t pendingTransform_ = 0;
  bool ribbonHit_ = false;
};
