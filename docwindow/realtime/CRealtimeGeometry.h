#pragma once
// The real-time view's kernel geometry: three detail levels of 18 nodes, each carrying the fixed
// shape of one object kind (level 0 built with the selected detail, 1 with the interactive one,
// 2 with the full one), and five light-shape nodes. Nodes of heights fields, meshes, paths,
// groups and cameras only carry a draw hook through which the object draws itself. The objects'
// real-time state (their context) follows the geometry: every rebuild attaches them.
//
// For the view (CRealtimeView keeps one, built on its hooks' record and its frame record):
// - InitScene: RebuildGeometry (selected, interactive, full detail of the wireframe view);
// - a frame: RebuildRequestedGeometry before the lights (it tells a failure once);
// - Stop, a context switch and the scene's release: FreeGeometry, then DetachObjects;
// - ready, rebuild requested and the built details are kept here (Ready, SetReady, ...).
#include <array>
#include <cstdint>
#include <memory>

#include "ostrum/COptNode.h"
#include "quorl/QuorlTypes.h"

class CObjectTable;
class CWireframeView;
struct CRealtimeDrawState;
struct CRealtimeFrame;

class CRealtimeGeometry {
 public:
  static constexpr int32_t kLevels = 3;
  static constexpr int32_t kNodeCount = 18;
  static constexpr int32_t kLightShapeCount = 5;
  enum Level : int32_t { kSelectedLevel = 0, kInteractiveLevel = 1, kFullLevel = 2 };
  enum NodeIndex : int32_t {
    kCubeNode = 0,
    kSphereNode = 1,
    kPlaneNode = 2,
    kSlabNode = 3,
    kHeightFieldNode = 4,
    kSpareNode = 5,
    kConeNode = 6,
    kTorusNode = 7,
    kGroupNode = 8,
    kNoNode = 9,  // never built
    kMeshNode = 10,
    kPyramidNode = 11,
    kCylinderNode = 12,
    kCircleNode = 13,
    kSquareNode = 14,
    kPathNode = 15,
    kCameraNode = 16,
    kBoxModeNode = 17,
  };
  enum LightShape : int32_t {
    kSphereLightShape = 0,
    kConeLightShape = 1,
    kCylinderLightShape = 2,
    kCubeLightShape = 3,
    kPyramidLightShape = 4,
  };
  static constexpr int32_t kDefaultDetail = 8;

  CRealtimeGeometry(CRealtimeDrawState& state, CRealtimeFrame& frame);
  CRealtimeGeometry(const CRealtimeGeometry&) = delete;
  CRealtimeGeometry& operator=(const CRealtimeGeometry&) = delete;
  ~CRealtimeGeometry();

  // A rebuild with the wireframe view's details (the display palette after a detail change). On
  // failure the wireframe view gets the built details back and a rebuild stays requested. 0
  // without a context or a wireframe view.
  int32_t RebuildFromDocument(CObjectTable* objects, CWireframeView* wire);
  // Frees, builds the three levels and the light shapes, attaches every object and installs the
  // hooks: 0, 6 without a context, 9 when a node or shape cannot be made or an object refuses
  // the context (the view is then not ready).
  int32_t RebuildGeometry(CObjectTable* objects, int32_t selected, int32_t interactive, int32_t full);
  // A frame's rebuild when one is requested: on failure the request is dropped, error 9 told to
  // the user, and 9 answered. 0 when nothing was requested.
  int32_t RebuildRequestedGeometry(CObjectTable* objects, CWireframeView* wire);
  // 0, or 2 when a node or shape cannot be made (those made so far stay). flag: unused.
  int32_t BuildDetailGeometry(int32_t level, int32_t detail, bool flag);
  int32_t BuildLightShapes();
  // Every node deleted; not ready. 0.
  int32_t FreeGeometry();
  // The node of a scene object's kind, null for a kind without one: level 1 in interactive
  // frames, level 0 for a selected object outside playback, else level 2; a plane in line mode
  // always takes level 1.
  COptNode* GeometryForKind(FourCC kind, bool selected, bool interactiveFrame) const;
  COptNode* Node(int32_t level, int32_t index) const;
  COptNode* LightShapeNode(int32_t shape) const;
  int32_t InstallDrawHooks();
  // Every object takes the frame's context: 0, 9 without a table (or context), or the first
  // refusal (that object's state dropped again).
  int32_t AttachObjects(CObjectTable* objects);
  // Every object drops its real-time state; nothing without a table. 0.
  static int32_t DetachObjects(CObjectTable* objects);

  // The hooks; the reference is the hooks' record (CRealtimeDrawState).
  static void HeightFieldDrawHook(void* state);
  static void MeshDrawHook(void* state);
  static void PathDrawHook(void* state);
  static void GroupDrawHook(void* state);
  static void CameraDrawHook(void* state);

  bool Ready() const { return ready_; }
  void SetReady(bool on) { ready_ = on; }
  bool RebuildRequested() const { return rebuildRequested_; }
  void SetRebuildRequested(bool on) { rebuildRequested_ = on; }
  int32_t BuiltFullDetail() const { return builtFull_; }
  int32_t BuiltInteractiveDetail() const { return builtInteractive_; }
  int32_t BuiltSelectedDetail() const { return builtSelected_; }

  // Tests make node creation fail after this many nodes, as when memory runs out (-1: never).
  void SetNodeBudget(int32_t nodes) { nodeBudget_ = nodes; }

 private:
  // A node with its shape, or null (budget spent, memory or an unknown shape).
  std::unique_ptr<COptNode> MakeNode(int32_t shape, int32_t count, const float sizes[3]);

  CRealtimeDrawState& state_;
  CRealtimeFrame& frame_;
  std::array<std::array<std::unique_ptr<COptNode>, kNodeCount>, kLevels> nodes_;
  std::array<std::unique_ptr<COptNode>, kLightShapeCount> lightShapes_;
  int32_t builtFull_ = kDefaultDetail;
  int32_t builtInteractive_ = kDefaultDetail;
  int32_t builtSelected_ = kDefaultDetail;
  bool ready_ = false;
  bool rebuildRequested_ = false;
  int32_t nodeBudget_ = -1;
};
