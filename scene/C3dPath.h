#pragma once
// The motion path: a scene object whose geometry is a list of knots joined by segments, each a
// straight line or a cubic Bezier curve whose inner control points follow from the knots'
// tension, continuity and bias. Objects linked to it with the constrained-to-path flag take their
// position (and with align-to-path their orientation) from it at their path position: segment
// index plus fraction. The path is never rendered; it is drawn as a ribbon, can be picked, can
// take new knots where it was picked, and can be built from an object's position keys. Its whole
// knot table is an animatable parameter of its own (7), whose keys share tables with the path.
//
// The path holds its knot table through a shared handle (use count in the table's user word 0);
// before a knot is edited in place the path makes the table its own.
//
// A path with fewer than two knots has no segment: the operations that walk segments then walk
// none, and those that need one answer 1 (a single knot still gives its position).
#include <cstdint>

#include "math/C3dBox.h"
#include "math/C3dQuaternion.h"
#include "math/C3dVector.h"
#include "math/CTypedTable.h"
#include "scene/C3dObject.h"
#include "scene/animation/CSharedSpool.h"
#include "scene/animation/CSplinePoint.h"
#include "scene/animation/PathKnot.h"

class CDeviceContext;
class CMemBlock;
class CRealtimeViewBase;
class CSpoolMem;

using CKnotTable = CTypedTable<PathKnot>;

class C3dPath : public C3dObject {
 public:
  static constexpr FourCC kKind = MakeFourCC("path");
  // Parameter step between the points sampled along a segment, for drawing and measuring.
  static constexpr double kSampleStep = 0.05;
  static constexpr int32_t kShapeParam = 7;
  static constexpr int32_t kParamCount = 8;
  static constexpr uint32_t kHeaderSize = 60;
  static constexpr uint32_t kKnotGrowth = 10;
  static constexpr int32_t kKnotPart = 2;  // part kind of a knot in part edits and handles
  static constexpr double kPickRadius = 0.075;
  static constexpr double kSegmentWeight = 0.25;
  static constexpr double kRibbonHalfWidth = 0.15;

  enum PathFlags : int32_t {
    kClosed = 0x1,
    kCurvedSegment = 0x2,  // cache: the prepared segment is a curve
  };

  C3dPath();
  ~C3dPath() override;

  static C3dObject* Create();

  bool IsValid() const override;
  FourCC GetKind() const override { return kKind; }
  const char* GetClassName() const override { return "C3dPath"; }
  int32_t CopyTo(C3dElement* destination) const override;
  void SetDefaults() override;
  uint32_t GetRecordSize() const override;
  int32_t ReadRecord(CSpoolMem* buffer, uint32_t& offset) override;
  int32_t WriteRecord(CSpoolMem* buffer, uint32_t& offset) override;
  int32_t CreateTrack(int32_t parameter) override;
  void BindTracks() override;
  int32_t GetParamCount() const override { return kParamCount; }
  int32_t GetParamName(int32_t parameter, CMemBlock& text) const override;
  // The object's evaluation; a shape that changed with it drops the segment cache and refits the
  // bounds, since the knot table may be another one now.
  int32_t Evaluate(double time, bool& changed, int32_t parameter) override;
  void TransformChanged(int32_t serial, int32_t how) override;
  int32_t LockGeometry() override;
  int32_t UnlockGeometry() override;
  bool IsGeometryLocked() const override;

  bool FirstHit(CRay& ray) override;
  bool AllHits(CRay&, bool) override { return true; }
  double GetMinDensity() const override { return 0.0; }
  double GetDensity(const C3dVector&) override { return 1.0; }
  bool IsSolid(const CRay&) override { return false; }
  bool IsInside(const C3dVector&) override { return false; }
  bool IsClosedShape() const override { return false; }
  bool CanBeBoolean() const override { return false; }
  bool IsUnbounded() const override { return false; }
  bool HasVolume() const override { return false; }
  int32_t GetPolygonCount() const override { return 1; }
  const C3dBox& GetLocalBounds() const override { return localBounds_; }
  void ComputeWorldBounds(C3dBox& box, const C3dMatrix& matrix) override;
  Creator GetCreator() const override { return &Create; }

  // The knot table (null until knots are added) and its shared handle.
  CKnotTable* Knots() const { return static_cast<CKnotTable*>(knots_.Block()); }
  CSharedSpool& KnotHandle() { return knots_; }
  uint32_t KnotCount() const;
  // A copy of knot i; false when there is no such knot or the table cannot be held.
  bool GetKnot(uint32_t i, PathKnot& out) const;

  int32_t PathFlagsWord() const { return pathFlags_; }
  void SetPathFlags(int32_t bits, bool on);
  bool IsClosed() const { return (pathFlags_ & kClosed) != 0; }

  // The segment cache: P0..P3 and the rolls of segment i (nothing when it is prepared already;
  // 1 when there is no such segment).
  int32_t PrepareSegment(int32_t i);
  void ForgetSegment() { preparedSegment_ = -1; }
  int32_t PreparedSegment() const { return preparedSegment_; }
  const C3dVector& ControlPoint(int k) const { return control_[k]; }
  // The point and unit direction of the prepared segment at fraction u.
  C3dVector EvaluateSegment(float u) const;
  C3dVector SegmentDirection(float u) const;
  // The same direction in a spline-point record with the spline defaults.
  void SegmentTangent(float u, CSplinePoint& out) const;

  // The point at path parameter t in the space of the path's children (knot space times the
  // origin matrix); t is clamped into [0, n - 1] in place. 1 without knots, 9 when the table
  // cannot be held.
  int32_t GetPositionAt(float& t, CSplinePoint& out);
  // The path's orientation at t (clamped on a copy), rolled by the knots' roll when asked.
  // 1 with fewer than two knots, 9 when the table cannot be held.
  int32_t GetFrameAt(float t, C3dQuaternion& out, bool withRoll);

  void ComputeLocalBounds();

  // The pick test in object space (origin o, direction d, not normalised): true when the ray
  // passes within 0.075 of the curve, with the ray parameter of the closest point; it remembers
  // the path parameter of the pick for InsertKnot and AttachChild.
  bool Pick(const C3dVector& o, const C3dVector& d, double& rayParameter);
  bool HitPending() const { return hitPending_; }
  void ClearHitPending() { hitPending_ = false; }
  double HitParameter() const { return hitParameter_; }

  // Adds n copies of the knot at the end, creating the table when there is none.
  bool AppendKnots(const PathKnot& knot, uint32_t n);
  // A knot at the pending pick; 0 and nothing when none is pending or a child's path position
  // is keyed.
  int32_t InsertKnot();
  // The knots a new path starts with: a zig-zag of count / 2 + 1 pairs, or three knots on the x
  // axis while a mouse button is down, centred on the pivot.
  int32_t BuildDefaultKnots(int32_t count);
  // The position keys of a track (through the matrix when given) as knots, centred on the pivot.
  int32_t SetKnotsFromTrack(CAnimTrack* track, const C3dMatrix* matrix);

  // A part edit of kind 2 edits knot `index` in place (the knot stands where a spline point is
  // read); the table is made the path's own first and stays held until the edit ends. Other
  // kinds are the object's.
  int32_t BeginPartEdit(int32_t kind, int32_t index, PartEdit& out) override;
  int32_t EndPartEdit(int32_t kind, bool commit) override;
  // A child constrained to the path loses its position track and is placed on the path: at the
  // pending pick, else at its path position clamped to the knots.
  int32_t AttachChild(C3dObject* child) override;
  // A child leaving the path loses its path-position track and its constraint.
  int32_t DetachChild(C3dObject* child) override;
  // The object's handles, then one handle per knot in the part handles.
  int32_t CreateHandles() override;
  int32_t DeleteHandles() override;
  // Fills each shown knot handle's rectangle, one pixel wider and higher, in blue. False when
  // shown as a box or without a knot table that can be held.
  bool DrawKnotMarkers(CDeviceContext& dc);
  // Bakes the placement into the knots: the transform is reset, every track deleted, the size
  // kept, the path stood on the ground plane and every parameter keyed at time 0. 26 when done.
  int32_t BakeTransform();

  // The ribbon frame: reset to the start of segment 0 turned by the angle about its first
  // handle, then carried sample by sample (one call per sample, in order from the start of
  // segment 0) along the prepared segment. Advancing answers the frame's side axis, and false
  // when the frame was left as it was.
  void ResetDrawingFrame(float angle);
  bool AdvanceDrawingFrame(float u, C3dVector& side, C3dQuaternion& frame);
  const C3dQuaternion& DrawingFrame() const { return drawingFrame_; }
  // The ribbon in a wireframe view: two rails 0.15 either side of the curve and rungs between
  // them. False when the path is shown as a box or has no knot table that can be held.
  bool DrawWireframe(CWireframeViewBase& view, int32_t mode, bool fast) override;

  // The ribbon and, while selected, the knots as blue points, with the kernel through the path's
  // real-time context; the view's matrix top becomes the parent's world matrix. False without a
  // context or a knot table that can be held, or when shown as a box.
  bool DrawRealtime(CRealtimeViewBase& view);

  // Knot i is the one in the held table at `knots`.
  static C3dVector KnotPosition(const PathKnot* knots, int32_t i) { return knots[i].Position(); }

 private:
  struct Walk;

  // The table made the path's own (a fresh copy when it is shared). 9 on failure.
  int32_t MakeKnotsOwn();
  // A new empty table on the application's spool system, held by this path alone.
  int32_t CreateKnotTable();
  void PrepareSegmentIn(const PathKnot* knots, int32_t n, int32_t i);
  // The ribbon frame at the first knot, from which both views start drawing.
  void PrepareDrawingFrame(const PathKnot* knots, int32_t n);
  // Adds the sampled curve, each point through the matrix when given.
  void AddCurveToBox(C3dBox& box, const C3dMatrix* matrix);
  // Moves every knot by -centre of the local bounds and the placement by the same amount.
  void CentreKnots();

  int32_t pathFlags_ = 0;
  CSharedSpool knots_;
  C3dBox localBounds_{C3dVector(0.0, 0.0, 0.0), C3dVector(0.0, 0.0, 0.0)};
  int32_t preparedSegment_ = -1;
  C3dVector control_[4] = {};
  float startRibbonRoll_ = 0.0f;
  float endRibbonRoll_ = 0.0f;
  float startRoll_ = 0.0f;
  float endRoll_ = 0.0f;
  float rollStep_ = 0.0f;
  double hitParameter_ = 0.0;
  bool hitPending_ = false;
  bool editHeld_ = false;
  // Places and draws knot i's handle when the path is selected and the view draws handles.
  void PlaceKnotHandle(int32_t i, const C3dVector& world, bool inFront, int32_t x, int32_t y);
  bool geometryLocked_ = false;
  C3dQuaternion drawingFrame_{0.0, 0.0, 0.0, 1.0};
};
