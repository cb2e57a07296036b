// The mesh object: its arrays, their growth, bounds, copying, compaction and drawing.
#include "objects/mesh/C3dTriMeshType2.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "ostrum/CContextBase.h"
#include "ostrum/CPosition.h"
#include "ostrum/CVector.h"
#include "quorl/CAppl.h"
#include "quorl/CResRef.h"
#include "quorl/CSpoolSys.h"
#include "quorl/CSubscriber.h"
#include "quorl/QuorlError.h"
#include "scene/CWireframeViewBase.h"

namespace {

// Growth arguments for the tables the constructor makes. The cell table gets 0 instead.
constexpr uint32_t kCellListGrowth = 50;
constexpr uint32_t kProjectionGrowth = 50;
// Compared with a strict less-than on every axis. The plain scan in FindPoint uses it, and it has
// to agree with the tolerance inside CPointIndex, or the vertex chosen would depend on whether
// there was memory for the index.
constexpr double kSameCoordinate = 1e-10;

// The application's spool system, or one of the mesh code's own where no application runs
// (tools and tests that build meshes without one).
CSpoolSys* MeshSpoolSystem() {
  // The application is asked at every call, so a block made before one runs comes from the local
  // system and later blocks come from the application's.
  if (CAppl* appl = CAppl::Appl(); appl && appl->SpoolSystem()) return appl->SpoolSystem();
  static CSpoolSys own;
  return &own;
}

// Returns null both when the allocation fails and when the block reports itself invalid. The
// caller owns the result and deletes it.
CSubscriber* NewMeshBlock(uint32_t length) {
  const CSuParms parms(0, CResRef(), CSmRef(), &CSpoolMem::StorageP, &CSpoolSys::SSCFProc, 0x3fffffff);
  auto* block = new CSubscriber(CSuCreation(MeshSpoolSystem(), length), parms);
  if (block && !block->IsValid()) {
    delete block;
    block = nullptr;
  }
  return block;
}

// Same contract as NewMeshBlock: null on failure, otherwise owned by the caller.
template <class T>
CTypedTable<T>* NewTable(uint32_t growth) {
  const typename CTypedTable<T>::Parms parms(0, CResRef(), CSmRef(), nullptr, &CSpoolSys::SSCFProc,
                                             0x3fffffff);
  auto* table = new CTypedTable<T>(typename CTypedTable<T>::Creation(MeshSpoolSystem(), 0, growth), parms);
  if (table && !table->IsValid()) {
    delete table;
    table = nullptr;
  }
  return table;
}

// Indexed by ArrayKind. The order has to stay that of the arrays in the block, as laid out by
// SetArrayPointers and BlockBytes.
constexpr uint32_t kElementSize[4] = {sizeof(C3dVector), sizeof(C3dVector), sizeof(CMeshTexCoord),
                                      sizeof(CMeshFace)};

// The order of the corners decides the side. For (0,0,0), (2,0,0), (0,2,0) the cross product is
// (0,0,4), its square is 16, and scaling by 1/4 gives (0,0,1); swapping two corners gives
// (0,0,-1).
C3dVector UnitFaceNormal(const C3dVector& p0, const C3dVector& p1, const C3dVector& p2) {
  const C3dVector n = Cross(p1 - p0, p2 - p0);
  return n * CMath::sqrtinv_(Dot(n, n));
}

CPosition KernelPosition(const C3dVector& v) {
  CPosition p;
  p.Set(float(v.x), float(v.y), float(v.z));
  return p;
}

CVector KernelVector(const C3dVector& v) {
  CVector k;
  k.Set(float(v.x), float(v.y), float(v.z));
  return k;
}

}  // namespace

// --- holding -----------------------------------------------------------------------------------

C3dTriMeshType2::GeometryHold::GeometryHold(const C3dTriMeshType2& mesh, bool dirty)
    : mesh_(const_cast<C3dTriMeshType2&>(mesh)),
      dirty_(dirty),
      shared_(!dirty && mesh.renderHolds_ != 0),
      held_(shared_ || mesh.HoldGeometry()) {}

// A shared hold took no count and a failed one has nothing to give back, so neither releases.
// Since sharing is decided at construction, a shared hold must not outlive the render's hold it
// leans on.
C3dTriMeshType2::GeometryHold::~GeometryHold() {
  if (held_ && !shared_) mesh_.ReleaseGeometry(dirty_);
}

// The count goes up after the hold has succeeded, because a nonzero renderHolds_ tells
// GeometryHold that the block is held and the array pointers are already set.
bool C3dTriMeshType2::HoldForRender() {
  if (!HoldGeometry()) return false;
  ++renderHolds_;
  return true;
}

// Pairs with a successful HoldForRender; an extra call would wrap the unsigned count. The count
// drops before the release, so it does not announce a hold that is already gone.
void C3dTriMeshType2::ReleaseAfterRender() {
  --renderHolds_;
  ReleaseGeometry(false);
}

bool C3dTriMeshType2::HoldGeometry() const {
  if (!geometry_ || !geometry_->Hold()) return false;
  SetArrayPointers();
  return true;
}

// Holds nest, so the pointers survive an inner release and are cleared when the last hold goes. A
// stale address then shows up as null instead of pointing into a block that may be spooled out.
void C3dTriMeshType2::ReleaseGeometry(bool dirty) const {
  geometry_->Release(dirty, false);
  if (!geometry_->IsHeld()) {
    vertices_ = nullptr;
    normals_ = nullptr;
    texCoords_ = nullptr;
    faces_ = nullptr;
  }
}

// The arrays are found by capacity, not by count, so any change of a capacity or of the block's
// address needs this call again. With vertexCapacity_ 150 and normalCapacity_ 0, normals_ and
// texCoords_ both start 150 vectors into the block.
void C3dTriMeshType2::SetArrayPointers() const {
  uint8_t* base = geometry_ ? geometry_->Data() : nullptr;
  C3dVector* vertices = nullptr;
  C3dVector* normals = nullptr;
  CMeshTexCoord* texCoords = nullptr;
  CMeshFace* faces = nullptr;
  if (base) {
    size_t at = 0;
    vertices = reinterpret_cast<C3dVector*>(base + at);
    at += size_t(vertexCapacity_) * sizeof(C3dVector);
    normals = reinterpret_cast<C3dVector*>(base + at);
    at += size_t(normalCapacity_) * sizeof(C3dVector);
    texCoords = reinterpret_cast<CMeshTexCoord*>(base + at);
    at += size_t(texCoordCapacity_) * sizeof(CMeshTexCoord);
    faces = reinterpret_cast<CMeshFace*>(base + at);
  }
  // Written only when they change: render workers hold the geometry side by side.
  if (vertices_ != vertices) vertices_ = vertices;
  if (normals_ != normals) normals_ = normals;
  if (texCoords_ != texCoords) texCoords_ = texCoords;
  if (faces_ != faces) faces_ = faces;
}

// Summed in 64 bits so that large counts cannot wrap. Callers compare the result with UINT32_MAX
// before narrowing it to the block's 32-bit length.
uint64_t C3dTriMeshType2::BlockBytes(uint32_t vertices, uint32_t normals, uint32_t texCoords,
                                     uint32_t faces) {
  return uint64_t(vertices) * sizeof(C3dVector) + uint64_t(normals) * sizeof(C3dVector) +
         uint64_t(texCoords) * sizeof(CMeshTexCoord) + uint64_t(faces) * sizeof(CMeshFace);
}

// --- life --------------------------------------------------------------------------------------

C3dTriMeshType2::C3dTriMeshType2() {
  // A failed allocation leaves a null member here; IsValid reports it afterwards.
  geometry_ = NewMeshBlock(0);
  cells_ = NewTable<CMeshCell>(0);
  cellList_ = NewTable<uint32_t>(kCellListGrowth);
  projections_ = NewTable<CMeshProjection>(kProjectionGrowth);
  // An inverted box: the first point that extends it sets both its minimum and its maximum.
  bounds_ = C3dBox(C3dVector(LREAL_INF), C3dVector(-LREAL_INF));
}

C3dTriMeshType2::~C3dTriMeshType2() {
  // The grid is cleared while its tables still exist. Either may be null after a failed
  // construction, hence the test.
  if (cells_ && cellList_) ClearVoxelGrid();
  delete projections_;
  delete cellList_;
  delete cells_;
  delete geometry_;
}

C3dObject* C3dTriMeshType2::Create() { return NewElementWithDefaults<C3dTriMeshType2>(); }

bool C3dTriMeshType2::IsValid() const {
  return C3dObject::IsValid() && geometry_ && cells_ && cellList_ && projections_;
}

// --- growing the arrays ------------------------------------------------------------------------

bool C3dTriMeshType2::GrowArray(ArrayKind kind, uint32_t by) {
  uint32_t* capacity[4] = {&vertexCapacity_, &normalCapacity_, &texCoordCapacity_, &faceCapacity_};
  // Keeps the 32-bit capacity from wrapping; the byte length is checked separately below.
  if (by > UINT32_MAX - *capacity[kind]) return false;
  uint32_t grown[4] = {vertexCapacity_, normalCapacity_, texCoordCapacity_, faceCapacity_};
  grown[kind] += by;
  const uint64_t length = BlockBytes(grown[0], grown[1], grown[2], grown[3]);
  if (length > UINT32_MAX) return false;
  GeometryHold hold(*this);
  if (!hold) return false;
  // Where each array starts before and after the growth.
  const uint64_t before = BlockBytes(vertexCapacity_, normalCapacity_, texCoordCapacity_, faceCapacity_);
  // The old contents must survive this resize, since the moves below read them. On failure the
  // capacities are still the old ones, so the layout stays valid.
  if (!geometry_->Resize(uint32_t(length), true)) return false;
  uint8_t* base = geometry_->Data();
  // Growing the normals by 150 moves the faces and then the texture coordinates up by 150 vectors,
  // while vertices and normals stay put. Growing the faces moves nothing.
  const uint64_t shift = uint64_t(by) * kElementSize[kind];
  uint64_t end = before;
  // The arrays behind the grown one move up, the last first, so that nothing is overwritten.
  for (int a = kFaces; a > kind; --a) {
    const uint64_t size = uint64_t(*capacity[a]) * kElementSize[a];
    const uint64_t start = end - size;
    // Source and target overlap whenever the shift is smaller than the array, so memcpy would not
    // do.
    std::memmove(base + start + shift, base + start, size);
    end = start;
  }
  *capacity[kind] = grown[kind];
  // The block may have moved and the offsets follow the new capacity. Array addresses or
  // references taken before a growth are stale from here on.
  SetArrayPointers();
  return true;
}

bool C3dTriMeshType2::MakeRoom(ArrayKind kind) {
  static constexpr uint32_t kGrowth[4] = {kVertexGrowth, kNormalGrowth, kTexCoordGrowth, kFaceGrowth};
  const uint32_t count[4] = {vertexCount_, normalCount_, texCoordCount_, faceCount_};
  const uint32_t capacity[4] = {vertexCapacity_, normalCapacity_, texCoordCapacity_, faceCapacity_};
  // A full array grows by one fixed step: 150 vertices at capacity 150 lead to capacity 300.
  if (count[kind] < capacity[kind]) return true;
  return GrowArray(kind, kGrowth[kind]);
}

int32_t C3dTriMeshType2::AllocateArrays(uint32_t vertices, uint32_t normals, uint32_t texCoords,
                                        uint32_t faces) {
  const uint64_t length = BlockBytes(vertices, normals, texCoords, faces);
  if (length > UINT32_MAX || !geometry_) return kResultOutOfMemory;
  if (!geometry_->Resize(uint32_t(length), false) || !geometry_->Zero()) return kResultOutOfMemory;
  // Counts equal capacities, so later additions go behind the allocated elements and the first one
  // grows the array. After room for 3 vertices, AddVertex fills index 3 and the capacity becomes
  // 153.
  vertexCount_ = vertexCapacity_ = vertices;
  normalCount_ = normalCapacity_ = normals;
  texCoordCount_ = texCoordCapacity_ = texCoords;
  faceCount_ = faceCapacity_ = faces;
  // Without an outer hold the pointers stay null until the next hold sets them.
  if (geometry_->IsHeld()) SetArrayPointers();
  // The new array may be as long as the old one, which the count test in FindPoint would not
  // notice.
  ForgetPointIndexes();
  return kResultOK;
}

// The vertex must not point into this mesh's own array: MakeRoom can move the block before the
// value is copied. The same goes for the other three appending methods.
bool C3dTriMeshType2::AddVertex(const C3dVector* vertex) {
  GeometryHold hold(*this);
  if (!hold || !MakeRoom(kVertices)) return false;
  if (vertex) vertices_[vertexCount_] = *vertex;
  ++vertexCount_;
  return true;
}

bool C3dTriMeshType2::AddNormal(const C3dVector* normal) {
  GeometryHold hold(*this);
  if (!hold || !MakeRoom(kNormals)) return false;
  if (normal) normals_[normalCount_] = *normal;
  ++normalCount_;
  return true;
}

bool C3dTriMeshType2::AddTexCoord(const float* uv) {
  GeometryHold hold(*this);
  if (!hold || !MakeRoom(kTexCoords)) return false;
  if (uv) texCoords_[texCoordCount_] = CMeshTexCoord{uv[0], uv[1]};
  ++texCoordCount_;
  return true;
}

bool C3dTriMeshType2::AddFace(const CMeshFace* face) {
  GeometryHold hold(*this);
  if (!hold || !MakeRoom(kFaces)) return false;
  if (face) faces_[faceCount_] = *face;
  ++faceCount_;
  return true;
}

// --- triangles ---------------------------------------------------------------------------------

void C3dTriMeshType2::ForgetPointIndexes() {
  vertexIndex_.Clear();
  normalIndex_.Clear();
}

// The points must be held by the caller. The result is 64 bits wide so that -1 for "not found"
// stays distinct from every 32-bit index.
int64_t C3dTriMeshType2::FindPoint(CPointIndex& index, const C3dVector* points, uint32_t count,
                                   const C3dVector& p) {
  if (index.Count() > count) index.Clear();  // the array was cut: start again
  if (index.CatchUp(points, count)) return index.Find(p, points);
  // No memory for the index: the plain scan gives the same answer.
  for (uint32_t i = 0; i < count; ++i) {
    if (std::fabs(points[i].x - p.x) < kSameCoordinate && std::fabs(points[i].y - p.y) < kSameCoordinate &&
        std::fabs(points[i].z - p.z) < kSameCoordinate)
      return i;
  }
  return -1;
}

int32_t C3dTriMeshType2::AddTriangle(const C3dVector& p0, const C3dVector& p1, const C3dVector& p2) {
  GeometryHold hold(*this);
  if (!hold) return kResultOutOfMemory;
  // Copied first, because the arguments may refer to vertices of this mesh and AddVertex can move
  // the array.
  const C3dVector points[3] = {p0, p1, p2};
  int64_t index[3];
  // The search covers just the vertices from before the call, so equal corners within one new
  // triangle are not merged: on an empty mesh the points a, a, b become vertices 0, 1 and 2.
  const uint32_t existing = vertexCount_;
  for (int k = 0; k < 3; ++k) index[k] = FindPoint(vertexIndex_, vertices_, existing, points[k]);
  for (int k = 0; k < 3; ++k) {
    if (index[k] >= 0) continue;
    if (!AddVertex(&points[k])) return kResultOutOfMemory;
    index[k] = vertexCount_ - 1;
  }
  return AddFaceByIndices(int32_t(index[0]), int32_t(index[1]), int32_t(index[2]));
}

int32_t C3dTriMeshType2::AddFaceByIndices(int32_t i0, int32_t i1, int32_t i2) {
  GeometryHold hold(*this);
  if (!hold) return kResultOutOfMemory;
  for (int32_t i : {i0, i1, i2})
    if (i < 0 || uint32_t(i) >= vertexCount_) return kResultOutOfRange;
  // Value initialisation leaves the normal indexes at 0, which could name a real normal. The
  // corner flags set below mark them as not to be used.
  CMeshFace face{};
  face.vertex[0] = i0;
  face.vertex[1] = i1;
  face.vertex[2] = i2;
  face.faceNormal = UnitFaceNormal(vertices_[i0], vertices_[i1], vertices_[i2]);
  for (uint32_t& flags : face.cornerFlags) flags = kMeshCornerFlat | kMeshCornerNoTexture;
  face.flags = 0;
  return AddFace(&face) ? kResultOK : kResultOutOfMemory;
}

int32_t C3dTriMeshType2::AddTriangleWithNormals(const C3dVector& p0, const C3dVector& p1, const C3dVector& p2,
                                                const C3dVector& n0, const C3dVector& n1,
                                                const C3dVector& n2) {
  // This outer hold keeps faces_ and normals_ set after the nested calls have released theirs.
  GeometryHold hold(*this);
  if (!hold) return kResultOutOfMemory;
  const int32_t added = AddTriangle(p0, p1, p2);
  if (added != kResultOK) return added;
  // Taken by value, since AddNormal may move the faces. For the same reason the face itself is
  // looked up again after the normals are in.
  const C3dVector faceNormal = faces_[faceCount_ - 1].faceNormal;
  C3dVector normals[3] = {n0, n1, n2};
  for (C3dVector& n : normals) {
    // Scaled before the search, so normals that differ only in length share an entry. With face
    // normal (0,0,1), the input (0,0,-2) becomes (0,0,-1) and is then turned to (0,0,1).
    n = n * CMath::sqrtinv_(Dot(n, n));
    if (Dot(n, faceNormal) < 0) n = -n;
  }
  int64_t index[3];
  const uint32_t existing = normalCount_;
  for (int k = 0; k < 3; ++k) index[k] = FindPoint(normalIndex_, normals_, existing, normals[k]);
  for (int k = 0; k < 3; ++k) {
    if (index[k] >= 0) continue;
    if (!AddNormal(&normals[k])) return kResultOutOfMemory;
    index[k] = normalCount_ - 1;
  }
  CMeshFace& face = faces_[faceCount_ - 1];
  for (int k = 0; k < 3; ++k) {
    face.normal[k] = int32_t(index[k]);
    // Clears kMeshCornerFlat, without which DrawRealTime would keep using the face normal.
    face.cornerFlags[k] = 0;
  }
  face.flags = kMeshFaceSmooth;
  return kResultOK;
}

void C3dTriMeshType2::ComputeBounds() {
  bounds_ = C3dBox(C3dVector(LREAL_INF), C3dVector(-LREAL_INF));
  GeometryHold hold(*this, false);
  if (!hold) return;
  for (uint32_t i = 0; i < vertexCount_; ++i) bounds_.Extend(vertices_[i]);
  // A mesh without vertices keeps the inverted box.
  if (vertexCount_ == 0) return;
  // An extent of 0 to 10 becomes -0.1 to 10.1. An axis on which all vertices agree gets no margin.
  const C3dVector d = (bounds_.max - bounds_.min) * 0.01;
  bounds_.min = bounds_.min - d;
  bounds_.max = bounds_.max + d;
}

// Takes no hold of its own: the caller must hold the geometry, or faces_ is null.
bool C3dTriMeshType2::FacesNameVertices() const {
  for (uint32_t f = 0; f < faceCount_; ++f) {
    for (int32_t v : faces_[f].vertex)
      if (v < 0 || uint32_t(v) >= vertexCount_) return false;
  }
  return true;
}

// --- copying and compaction --------------------------------------------------------------------

int32_t C3dTriMeshType2::CopyTo(C3dElement* destination) const {
  auto* dest = dynamic_cast<C3dTriMeshType2*>(destination);
  if (!dest || dest == this || !geometry_ || !dest->geometry_) return kResultNotHandled;
  if (!dest->geometry_->Resize(geometry_->Length(), false)) return kResultOutOfMemory;
  GeometryHold source(*this, false);
  GeometryHold target(*dest);
  if (!source || !target) return kResultOutOfMemory;
  // The whole block is copied, unused capacity included, so the capacities have to be taken over
  // with the counts for the offsets to fit.
  if (geometry_->Length() > 0) std::memcpy(dest->geometry_->Data(), geometry_->Data(), geometry_->Length());
  dest->vertexCount_ = vertexCount_;
  dest->vertexCapacity_ = vertexCapacity_;
  dest->normalCount_ = normalCount_;
  dest->normalCapacity_ = normalCapacity_;
  dest->texCoordCount_ = texCoordCount_;
  dest->texCoordCapacity_ = texCoordCapacity_;
  dest->faceCount_ = faceCount_;
  dest->faceCapacity_ = faceCapacity_;
  // The target's hold set the pointers from its old capacities; they are worked out again from the
  // new ones.
  dest->SetArrayPointers();
  dest->ForgetPointIndexes();
  // PrepareRayData builds once, so without this the target would keep the grid of its former
  // faces. The bounds come before it too, because the grid is laid over them.
  dest->InvalidateRayData();
  dest->ComputeBounds();
  dest->ClearExtraVector();
  const int32_t prepared = dest->PrepareRayData();
  if (prepared != kResultOK) return prepared;
  return C3dObject::CopyTo(dest);
}

int32_t C3dTriMeshType2::Compact() {
  const uint64_t length = BlockBytes(vertexCount_, normalCount_, texCoordCount_, faceCount_);
  if (length > UINT32_MAX) return kResultOutOfMemory;
  CSubscriber* compact = NewMeshBlock(uint32_t(length));
  if (!compact) return kResultOutOfMemory;
  {
    // The inner scope ends this hold before the spare block is deleted.
    GeometryHold hold(*this, false);
    if (!hold || !compact->Hold()) {
      delete compact;
      return kResultOutOfMemory;
    }
    uint8_t* to = compact->Data();
    const size_t sizes[4] = {
        size_t(vertexCount_) * sizeof(C3dVector), size_t(normalCount_) * sizeof(C3dVector),
        size_t(texCoordCount_) * sizeof(CMeshTexCoord), size_t(faceCount_) * sizeof(CMeshFace)};
    // Read from starts set by capacity and written back to back by count: with 4 vertices in room
    // for 150, the normals move from 150 vectors into the block to 4.
    const void* from[4] = {vertices_, normals_, texCoords_, faces_};
    for (int a = 0; a < 4; ++a) {
      if (sizes[a]) std::memcpy(to, from[a], sizes[a]);
      to += sizes[a];
    }
    // Released as dirty, because the copy just written exists nowhere else in this block's
    // storage.
    compact->Release(true, false);
    if (!geometry_->Swap(compact)) {
      delete compact;
      return kResultOutOfMemory;
    }
    vertexCapacity_ = vertexCount_;
    normalCapacity_ = normalCount_;
    texCoordCapacity_ = texCoordCount_;
    faceCapacity_ = faceCount_;
    SetArrayPointers();
  }
  delete compact;
  ForgetPointIndexes();
  return kResultOK;
}

// --- bounds and drawing ------------------------------------------------------------------------

void C3dTriMeshType2::ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) {
  // Works from the stored box, so moved vertices count only after ComputeBounds or SetBounds.
  C3dBox::Transform(box, bounds_, world);
}

bool C3dTriMeshType2::DrawWireframe(CWireframeViewBase& view, int32_t detail, bool) {
  if (Flags() & kShowAsBox) return false;
  GeometryHold hold(*this, false);
  if (!hold) return false;
  const float f = std::clamp(float(detail - 1) * (1.0f / 127.0f), 0.0f, 1.0f);
  // With 50,000 faces, detail 1 gives a share of 500 and draws 100 faces; detail 64 gives about
  // 32.25, a step of 32 and 1,563 faces; detail 128 gives 0.
  const double share = std::pow(1.0 - double(f), 4.0) * 0.01 * double(faceCount_);
  // The minimum of 1 keeps the loop moving when the share falls below one.
  const uint32_t step = std::max<uint32_t>(1, uint32_t(share));
  for (uint32_t i = 0; i < faceCount_; i += step) {
    const CMeshFace& face = faces_[i];
    bool named = true;
    // A face that names a missing vertex is skipped, and the rest are still drawn.
    for (int32_t v : face.vertex) named = named && v >= 0 && uint32_t(v) < vertexCount_;
    if (!named) continue;
    const C3dVector& p0 = vertices_[face.vertex[0]];
    const C3dVector& p1 = vertices_[face.vertex[1]];
    const C3dVector& p2 = vertices_[face.vertex[2]];
    view.DrawLine(p0, p1, false);
    view.DrawLine(p1, p2, false);
    view.DrawLine(p2, p0, false);
  }
  return true;
}

bool C3dTriMeshType2::DrawRealTime() {
  if (Flags() & kShowAsBox) return false;
  auto* context = static_cast<CContextBase*>(RealtimeContext());
  if (!context) return false;
  GeometryHold hold(*this, false);
  if (!hold) return false;
  const bool outlines = context->FillMode() == CContextBase::kOutlines;
  const bool forward = context->WindingFlag();
  for (uint32_t i = 0; i < faceCount_; ++i) {
    const CMeshFace& face = faces_[i];
    CPosition p[3];
    CVector n[3];
    // Both the face normal and the corner normals are handed to the context negated, so the two
    // must change together.
    const C3dVector flat = -face.faceNormal;
    bool named = true;
    for (int k = 0; k < 3; ++k) {
      const int32_t v = face.vertex[k];
      if (v < 0 || uint32_t(v) >= vertexCount_) {
        named = false;
        break;
      }
      p[k] = KernelPosition(vertices_[v]);
      const int32_t ni = face.normal[k];
      // A corner falls back to the face normal when it is marked flat or its index names no
      // existing normal.
      const bool own = !(face.cornerFlags[k] & kMeshCornerFlat) && ni >= 0 && uint32_t(ni) < normalCount_;
      n[k] = KernelVector(own ? -normals_[ni] : flat);
    }
    if (!named) continue;
    if (outlines) {
      context->DrawLine(p[0], p[1]);
      context->DrawLine(p[1], p[2]);
      context->DrawLine(p[2], p[0]);
    } else if (forward) {
      context->DrawTriangle(p, n);
    } else {
      // Without the winding flag the corners go in reverse order. The normals are reversed with
      // them so that each stays with its own point.
      const CPosition rp[3] = {p[2], p[1], p[0]};
      const CVector rn[3] = {n[2], n[1], n[0]};
      context->DrawTriangle(rp, rn);
    }
  }
  context->EndLines();
  return true;
}
