/*
 * Builds and owns the nodes the real-time view draws objects and light shapes with, and ties the
 * scene's objects to the same context. RebuildGeometry runs the whole sequence: free, build,
 * detach and attach the objects, install the hooks, and only then mark the geometry ready. While
 * drawing, GeometryForKind picks a node by object kind and detail level. Hooked nodes call back
 * with the shared draw record, so its currentObject has to be set before such a node is drawn. The
 * frame record must hold a context before anything is built.
 */
#include "docwindow/realtime/CRealtimeGeometry.h"

#include "docwindow/CWireframeView.h"
#include "docwindow/realtime/CRealtimeDrawState.h"
#include "docwindow/realtime/CRealtimeFrame.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dGroupType.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "ostrum/CContextBase.h"
#include "quorl/CAppl.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dPath.h"
#include "scene/CObjectTable.h"
#include "terrain/C3dHeightField.h"

namespace {

constexpr int32_t kDetailCount = -1;  // the shape's count is the level's detail

// The arguments of one CreateFixedGeo call. A count of kDetailCount is replaced by the level's
// detail: at detail 16 the sphere is built with 16, while the plane keeps its 8 on every level.
struct NodeShape {
  int32_t shape;
  int32_t count;
  float sizes[3];
};

// By node index; index 9 has no node.
constexpr NodeShape kNodeShapes[CRealtimeGeometry::kNodeCount] = {
    {18, 0, {1, 1, 1}},                      // cube
    {20, kDetailCount, {1, 1, 1}},           // sphere
    {3, 8, {20, 20, 0}},                     // plane
    {4, 0, {20, 2, 20}},                     // slab
    {4, 0, {1, 1, 1}},                       // height field (hook)
    {4, 0, {1, 1, 1}},                       // spare
    {22, kDetailCount, {1, 2, 1}},           // cone
    {25, kDetailCount, {1, 0.5f, 1}},        // torus
    {4, 0, {1, 1, 1}},                       // group (hook)
    {0, 0, {0, 0, 0}},                       // none
    {4, 0, {1, 1, 1}},                       // mesh (hook)
    {19, 0, {1, 1, 1}},                      // pyramid
    {23, kDetailCount, {1, 2, 1}},           // cylinder
    {15, kDetailCount, {1, 6.2831855f, 0}},  // circle
    {16, kDetailCount, {2, 2, 1}},           // square
    {3, 8, {16, 16, 1}},                     // path (hook)
    {4, 0, {1, 1, 1}},                       // camera (hook)
    {4, 0, {1, 1, 1}},                       // box mode
};

// Sphere, cone, cylinder, cube, pyramid.
constexpr NodeShape kLightShapes[CRealtimeGeometry::kLightShapeCount] = {
    {6, 8, {1, 1, 1}}, {8, 8, {1, 2, 1}}, {9, 8, {1, 2, 1}}, {4, 0, {1, 1, 1}}, {5, 0, {1, 1, 1}},
};

// Maps an object kind to its node index. Both height field kinds share one node; the spare, camera
// and box mode nodes have no row, so they are reached through Node and not by kind.
struct KindNode {
  FourCC kind;
  int32_t index;
};

constexpr KindNode kKindNodes[] = {
    {MakeFourCC("cube"), CRealtimeGeometry::kCubeNode},
    {MakeFourCC("sphr"), CRealtimeGeometry::kSphereNode},
    {MakeFourCC("plne"), CRealtimeGeometry::kPlaneNode},
    {MakeFourCC("slab"), CRealtimeGeometry::kSlabNode},
    {C3dHeightField::kKindPlain, CRealtimeGeometry::kHeightFieldNode},
    {C3dHeightField::kKindSymmetric, CRealtimeGeometry::kHeightFieldNode},
    {MakeFourCC("cone"), CRealtimeGeometry::kConeNode},
    {MakeFourCC("toru"), CRealtimeGeometry::kTorusNode},
    {C3dGroupType::kKind, CRealtimeGeometry::kGroupNode},
    {C3dTriMeshType2::kKind, CRealtimeGeometry::kMeshNode},
    {MakeFourCC("pyra"), CRealtimeGeometry::kPyramidNode},
    {MakeFourCC("cylr"), CRealtimeGeometry::kCylinderNode},
    {MakeFourCC("circ"), CRealtimeGeometry::kCircleNode},
    {MakeFourCC("sqre"), CRealtimeGeometry::kSquareNode},
    {C3dPath::kKind, CRealtimeGeometry::kPathNode},
};

// A node whose drawing is handed to the current object. The fixed shape it is built with is there
// because the hook is set on a geometry.
struct HookedNode {
  int32_t index;
  COptDrawHook hook;
};

constexpr HookedNode kHookedNodes[] = {
    {CRealtimeGeometry::kHeightFieldNode, &CRealtimeGeometry::HeightFieldDrawHook},
    {CRealtimeGeometry::kGroupNode, &CRealtimeGeometry::GroupDrawHook},
    {CRealtimeGeometry::kMeshNode, &CRealtimeGeometry::MeshDrawHook},
    {CRealtimeGeometry::kPathNode, &CRealtimeGeometry::PathDrawHook},
    {CRealtimeGeometry::kCameraNode, &CRealtimeGeometry::CameraDrawHook},
};

// Internal to the build steps: RebuildGeometry answers kResultOutOfMemory in its place.
constexpr int32_t kBuildFailed = 2;

}  // namespace

CRealtimeGeometry::CRealtimeGeometry(CRealtimeDrawState& state, CRealtimeFrame& frame)
    : state_(state), frame_(frame) {}

// Frees the nodes only. Objects keep their real-time state until DetachObjects is called with
// their table.
CRealtimeGeometry::~CRealtimeGeometry() { FreeGeometry(); }

std::unique_ptr<COptNode> CRealtimeGeometry::MakeNode(int32_t shape, int32_t count, const float sizes[3]) {
  if (!frame_.context || nodeBudget_ == 0) return nullptr;
  // A negative budget is never counted down, so it never runs out. With a budget of 2, two calls
  // pass and the third returns null.
  if (nodeBudget_ > 0) --nodeBudget_;
  std::unique_ptr<COptNode> node = frame_.context->CreateNode();
  if (!node) return nullptr;
  std::unique_ptr<COptGeometry> geometry = frame_.context->CreateFixedGeo(shape, count, sizes);
  if (!geometry) return nullptr;
  node->SetOptGeo(std::move(geometry));
  return node;
}

// Fills the level's slots in index order, replacing what they held. The nodes are prepared only
// after every shape exists, so a failure halfway leaves new but unprepared nodes in the slots
// before it.
int32_t CRealtimeGeometry::BuildDetailGeometry(int32_t level, int32_t detail, bool) {
  if (level < 0 || level >= kLevels) return kBuildFailed;
  auto& nodes = nodes_[size_t(level)];
  for (int32_t i = 0; i < kNodeCount; ++i) {
    if (i == kNoNode) continue;
    const NodeShape& s = kNodeShapes[i];
    nodes[size_t(i)] = MakeNode(s.shape, s.count == kDetailCount ? detail : s.count, s.sizes);
    if (!nodes[size_t(i)]) return kBuildFailed;
  }
  for (auto& node : nodes) {
    // The slot of kNoNode is skipped above and stays empty.
    if (!node) continue;
    node->OptGeo()->Prepare();
    node->Prepare();
  }
  return kResultOK;
}

// Light shapes have fixed counts and do not depend on a detail level. The second loop needs no
// null test, since it is reached only when every slot was filled.
int32_t CRealtimeGeometry::BuildLightShapes() {
  for (int32_t i = 0; i < kLightShapeCount; ++i) {
    const NodeShape& s = kLightShapes[i];
    lightShapes_[size_t(i)] = MakeNode(s.shape, s.count, s.sizes);
    if (!lightShapes_[size_t(i)]) return kBuildFailed;
  }
  for (auto& node : lightShapes_) {
    node->OptGeo()->Prepare();
    node->Prepare();
  }
  return kResultOK;
}

// A requested rebuild and the recorded details survive this, so a later rebuild can still use
// them.
int32_t CRealtimeGeometry::FreeGeometry() {
  for (auto& level : nodes_)
    for (auto& node : level) node.reset();
  for (auto& node : lightShapes_) node.reset();
  ready_ = false;
  return kResultOK;
}

// The old nodes go first, so a failure at any later step leaves the view not ready instead of back
// on its former geometry. The chain of builds stops at the first one that fails.
int32_t CRealtimeGeometry::RebuildGeometry(CObjectTable* objects, int32_t selected, int32_t interactive,
                                           int32_t full) {
  if (!frame_.context) return kResultNotFound;
  FreeGeometry();
  if (BuildDetailGeometry(kSelectedLevel, selected, false) != kResultOK ||
      BuildDetailGeometry(kInteractiveLevel, interactive, false) != kResultOK ||
      BuildDetailGeometry(kFullLevel, full, false) != kResultOK || BuildLightShapes() != kResultOK)
    return kResultOutOfMemory;
  rebuildRequested_ = false;
  // Objects drop state tied to the old geometry before they take the context again. A missing or
  // invalid table is not caught here but by AttachObjects, which fails on both.
  DetachObjects(objects);
  if (AttachObjects(objects) != kResultOK) return kResultOutOfMemory;
  InstallDrawHooks();
  ready_ = true;
  // Recorded only after every step has succeeded, so after a failure these still name the last
  // complete build, which RebuildFromDocument falls back on.
  builtFull_ = full;
  builtInteractive_ = interactive;
  builtSelected_ = selected;
  return kResultOK;
}

int32_t CRealtimeGeometry::RebuildFromDocument(CObjectTable* objects, CWireframeView* wire) {
  if (!frame_.context || !wire) return kResultOK;
  rebuildRequested_ = true;
  const int32_t err =
      RebuildGeometry(objects, wire->SelectedDetail(), wire->InteractiveDetail(), wire->FullDetail());
  if (err != kResultOK) {
    // If 8 was built and a change to 32 fails, the wireframe view returns to 8, and the request
    // left standing lets RebuildRequestedGeometry try again with 8.
    wire->SetDetails(builtFull_, builtSelected_, builtInteractive_);
    rebuildRequested_ = true;
  }
  return err;
}

int32_t CRealtimeGeometry::RebuildRequestedGeometry(CObjectTable* objects, CWireframeView* wire) {
  if (!rebuildRequested_ || !wire) return kResultOK;
  const int32_t err =
      RebuildGeometry(objects, wire->SelectedDetail(), wire->InteractiveDetail(), wire->FullDetail());
  if (err == kResultOK) return kResultOK;
  // Dropping the request keeps a failing rebuild from being repeated, and its error told again, on
  // every frame.
  rebuildRequested_ = false;
  if (CAppl* appl = CAppl::Appl()) appl->Tell(kResultOutOfMemory);
  return kResultOutOfMemory;
}

// Null also for kNoNode and for a slot that is not built, so callers must test the result even
// with valid indexes.
COptNode* CRealtimeGeometry::Node(int32_t level, int32_t index) const {
  if (level < 0 || level >= kLevels || index < 0 || index >= kNodeCount) return nullptr;
  return nodes_[size_t(level)][size_t(index)].get();
}

COptNode* CRealtimeGeometry::LightShapeNode(int32_t shape) const {
  return shape >= 0 && shape < kLightShapeCount ? lightShapes_[size_t(shape)].get() : nullptr;
}

// The interactive frame is tested first and outranks selection: a selected sphere takes level 1
// during a drag, level 0 otherwise and level 2 in playback.
COptNode* CRealtimeGeometry::GeometryForKind(FourCC kind, bool selected, bool interactiveFrame) const {
  int32_t level = kFullLevel;
  if (interactiveFrame)
    level = kInteractiveLevel;
  else if (selected && !frame_.playback)
    level = kSelectedLevel;
  for (const KindNode& k : kKindNodes) {
    if (k.kind != kind) continue;
    if (k.index == kPlaneNode && state_.lineMode) level = kInteractiveLevel;
    return Node(level, k.index);
  }
  return nullptr;
}

// Has to run after every build, because the hooks sit on the geometries and are lost with them.
// Each hook keeps the address of the draw record, which must therefore outlive the nodes.
int32_t CRealtimeGeometry::InstallDrawHooks() {
  for (auto& level : nodes_)
    for (const HookedNode& h : kHookedNodes)
      if (COptNode* node = level[size_t(h.index)].get(); node && node->OptGeo())
        node->OptGeo()->SetDrawHook(h.hook, &state_);
  return kResultOK;
}

// Empty table slots are skipped. When an object refuses, those before it stay attached and those
// after it are not asked.
int32_t CRealtimeGeometry::AttachObjects(CObjectTable* objects) {
  if (!objects || !objects->IsValid() || !frame_.context) return kResultOutOfMemory;
  for (uint32_t i = 0; i < objects->Count(); ++i) {
    C3dObject* object = objects->At(i);
    if (!object) continue;
    if (const int32_t err = object->SetRealtimeContext(frame_.context)) {
      object->DropRealtimeGeometry();
      return err;
    }
  }
  return kResultOK;
}

// No table counts as success, but a table that is not valid answers kResultOutOfMemory and leaves
// its objects untouched.
int32_t CRealtimeGeometry::DetachObjects(CObjectTable* objects) {
  if (!objects) return kResultOK;
  if (!objects->IsValid()) return kResultOutOfMemory;
  for (uint32_t i = 0; i < objects->Count(); ++i)
    if (C3dObject* object = objects->At(i)) object->DropRealtimeGeometry();
  return kResultOK;
}

// A current object that is null or of another type fails the cast, and nothing is drawn; the other
// hooks do the same.
void CRealtimeGeometry::HeightFieldDrawHook(void* reference) {
  auto* state = static_cast<CRealtimeDrawState*>(reference);
  auto* field = dynamic_cast<C3dHeightField*>(state->currentObject);
  if (!field || !state->stripBuffer) return;
  // The full clip range is 0 to 1, so a minimum of 0.2 or a maximum of 0.9 makes the field
  // clipped. Gradient colours are left out in line mode.
  const bool clipped = field->ClipMin() > 0.0 || field->ClipMax() < 1.0;
  const bool coloured = !state->lineMode && field->HasGradient();
  field->DrawRealtime(state->stripBuffer.get(), state->currentDetail, clipped, coloured);
}

// Unlike the other hooks, this one needs nothing from the record but the current object.
void CRealtimeGeometry::MeshDrawHook(void* reference) {
  auto* state = static_cast<CRealtimeDrawState*>(reference);
  if (auto* mesh = dynamic_cast<C3dTriMeshType2*>(state->currentObject)) mesh->DrawRealTime();
}

void CRealtimeGeometry::PathDrawHook(void* reference) {
  auto* state = static_cast<CRealtimeDrawState*>(reference);
  auto* path = dynamic_cast<C3dPath*>(state->currentObject);
  if (path && state->view) path->DrawRealtime(*state->view);
}

void CRealtimeGeometry::GroupDrawHook(void* reference) {
  auto* state = static_cast<CRealtimeDrawState*>(reference);
  auto* group = dynamic_cast<C3dGroupType*>(state->currentObject);
  if (group && state->view) group->DrawRealtime(*state->view);
}

void CRealtimeGeometry::CameraDrawHook(void* reference) {
  auto* state = static_cast<CRealtimeDrawState*>(reference);
  auto* camera = dynamic_cast<C3dBaseCamera*>(state->currentObject);
  if (camera && state->view) camera->DrawRealtime(*state->view);
}
