#pragma once
// The scene object made of triangles: imported meshes, meshes of older documents and random
// stones. Its geometry lives in object space in one spooled block holding four arrays back to
// back (vertices, corner normals, texture coordinates, faces), each with a capacity and a count;
// the object transform places, sizes and turns it. Ray tests run through a uniform voxel grid
// over the bounds and a projection record per face, built once by PrepareRayData.
//
// The block may be spooled out while nobody holds it: every operation on the arrays holds it
// (nesting), and the array addresses are valid only while a hold lasts. Code outside the class
// that writes the arrays directly holds the block the same way (GeometryHold).
#include <cstdint>
#include <vector>

#include "math/C3dBox.h"
#include "math/C3dVector.h"
#include "math/CTypedTable.h"
#include "objects/mesh/CPointIndex.h"
#include "objects/mesh/MeshRecords.h"
#include "scene/C3dObject.h"

class CSubscriber;
class CSpoolSys;

class C3dTriMeshType2 : public C3dObject {
 public:
  static constexpr FourCC kKind = MakeFourCC("tmsh");
  static constexpr const char* kClassName = "C3dTriMeshType2";
  // Render flag of a mesh that encloses a volume (stones, or set in the polygon editor): its
  // crossings need no closing partner.
  static constexpr uint32_t kRenderSolid = 0x2000000;

  // Growth steps of the arrays.
  static constexpr uint32_t kVertexGrowth = 150;
  static constexpr uint32_t kNormalGrowth = 150;
  static constexpr uint32_t kTexCoordGrowth = 150;
  static constexpr uint32_t kFaceGrowth = 1000;

  // Stored form: the mesh part's header, and a face of each version.
  static constexpr uint32_t kHeaderSize = 220;
  static constexpr uint32_t kFaceSizeV1 = 64;
  static constexpr uint32_t kFaceSizeV2 = 76;
  static constexpr int32_t kStoredVersion = 2;

  // Holds the geometry block for a scope with the array addresses set.
  class GeometryHold {
   public:
    explicit GeometryHold(const C3dTriMeshType2& mesh, bool dirty = true);
    GeometryHold(const GeometryHold&) = delete;
    GeometryHold& operator=(const GeometryHold&) = delete;
    ~GeometryHold();
    explicit operator bool() const { return held_; }

   private:
    C3dTriMeshType2& mesh_;
    bool dirty_;
    bool shared_;  // a reading hold inside a render's: no count of its own
    bool held_;
  };

  C3dTriMeshType2();
  ~C3dTriMeshType2() override;

  // A new empty mesh; null when it cannot be made.
  static C3dObject* Create();

  // --- element and object protocol -----------------------------------------------------------
  FourCC GetKind() const override { return kKind; }
  const char* GetClassName() const override { return kClassName; }
  bool IsValid() const override;
  void SetDefaults() override {}
  int32_t CopyTo(C3dElement* destination) const override;
  uint32_t GetRecordSize() const override;
  int32_t ReadRecord(CSpoolMem* buffer, uint32_t& offset) override;
  int32_t WriteRecord(CSpoolMem* buffer, uint32_t& offset) override;
  bool HasEditor() const override { return true; }
  void AfterLoad() override { PrepareRayData(); }
  bool FirstHit(CRay& ray) override;
  bool AllHits(CRay& ray, bool pairs) override;
  double GetMinDensity() const override { return 0.0; }
  double GetDensity(const C3dVector&) override { return 1.0; }
  bool IsSolid(const CRay& ray) override;
  bool IsInside(const C3dVector&) override { return false; }
  bool IsClosedShape() const override { return false; }
  bool CanBeBoolean() const override { return true; }
  bool IsUnbounded() const override { return false; }
  bool HasVolume() const override { return true; }
  int32_t GetPolygonCount() const override { return int32_t(faceCount_); }
  const C3dBox& GetLocalBounds() const override { return bounds_; }
  void ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) override;
  // A share of the faces by the detail (every face from 128 on, about a hundred at 1); false,
  // drawing nothing, when the mesh is shown as a box or its block cannot be held.
  bool DrawWireframe(CWireframeViewBase& view, int32_t detail, bool fast) override;
  Creator GetCreator() const override { return &Create; }

  // --- building ------------------------------------------------------------------------------
  // Counts and capacities set to the given numbers, the block sized to them and zeroed. 9 with
  // the mesh unchanged when memory runs out.
  int32_t AllocateArrays(uint32_t vertices, uint32_t normals, uint32_t texCoords, uint32_t faces);
  // Append one element (a null one keeps whatever the block holds there); false, nothing
  // changed, when the block cannot grow.
  bool AddVertex(const C3dVector* vertex);
  bool AddNormal(const C3dVector* normal);
  bool AddTexCoord(const float* uv);
  bool AddFace(const CMeshFace* face);
  // A flat untextured triangle; each point reuses the first existing vertex within 1e-10 on every
  // axis. 0 or 9.
  int32_t AddTriangle(const C3dVector& p0, const C3dVector& p1, const C3dVector& p2);
  // A flat untextured face over three existing vertices; 16 for an index that names none.
  int32_t AddFaceByIndices(int32_t i0, int32_t i1, int32_t i2);
  // A smooth triangle with corner normals, each turned to the face's side and reusing an equal
  // normal that existed before the call.
  int32_t AddTriangleWithNormals(const C3dVector& p0, const C3dVector& p1, const C3dVector& p2,
                                 const C3dVector& n0, const C3dVector& n1, const C3dVector& n2);
  // The box of the vertices widened by 1 % of its extent on each side.
  void ComputeBounds();
  void ClearExtraVector() { reserved_ = C3dVector(0.0); }
  // Capacities cut to the counts in a new block; 9 with the mesh as it was.
  int32_t Compact();

  // --- normals and smoothing -----------------------------------------------------------------
  int32_t ComputeFaceNormals();
  // Corner normals: the mean of the unit normals of the faces around each corner's vertex that
  // lie within the angle (degrees) of the corner's own face. 0 or 9.
  int32_t SmoothNormals(double angle);
  // Switches every face between smooth (on = 1) and flat shading.
  int32_t SetSmoothing(uint8_t on);

  // --- ray data ------------------------------------------------------------------------------
  // Builds the projection records and the voxel grid once: 0 when they are ready; the error
  // otherwise (the data then stay not ready and a later call tries again).
  int32_t PrepareRayData();
  int32_t BuildVoxelGrid();
  int32_t ClearVoxelGrid();
  bool RayDataReady() const { return rayDataReady_; }

  // --- stones --------------------------------------------------------------------------------
  // A random stone in this empty mesh: closed, smooth, solid and ready for rays.
  int32_t MakeStone();
  int32_t BuildStoneSphere(int32_t n);
  int32_t BuildStoneCube(int32_t n);
  int32_t AddStoneQuad(int32_t q0, int32_t q1, int32_t q2, int32_t q3);
  int32_t DeformStone(int32_t a, double b, int32_t c, double d);
  static int32_t StoneDisplacement(const C3dVector& direction, int32_t a, double b, int32_t c);

  // --- real-time view ------------------------------------------------------------------------
  // Every face through the kernel context stored with SetRealtimeContext; false when shown as a
  // box, without a context, or when the block cannot be held.
  bool DrawRealTime();

  // --- the arrays ----------------------------------------------------------------------------
  uint32_t VertexCount() const { return vertexCount_; }
  uint32_t NormalCount() const { return normalCount_; }
  uint32_t TexCoordCount() const { return texCoordCount_; }
  uint32_t FaceCount() const { return faceCount_; }
  uint32_t VertexCapacity() const { return vertexCapacity_; }
  uint32_t NormalCapacity() const { return normalCapacity_; }
  uint32_t TexCoordCapacity() const { return texCoordCapacity_; }
  uint32_t FaceCapacity() const { return faceCapacity_; }
  // Valid only while the block is held (null otherwise).
  C3dVector* Vertices() const { return vertices_; }
  C3dVector* Normals() const { return normals_; }
  CMeshTexCoord* TexCoords() const { return texCoords_; }
  CMeshFace* Faces() const { return faces_; }
  const C3dVector& ExtraVector() const { return reserved_; }
  void SetBounds(const C3dBox& box) { bounds_ = box; }
  int32_t CellsPerAxis() const { return cellsPerAxis_; }
  CSubscriber* GeometryBlock() const { return geometry_; }
  // The grid's tables, for tests and the smoothing (hold them before reading).
  CTypedTable<CMeshCell>* CellTable() const { return cells_; }
  CTypedTable<uint32_t>* CellList() const { return cellList_; }
  CTypedTable<CMeshProjection>* ProjectionTable() const { return projections_; }
  // What a worker keeps of this mesh: the hit found beyond the end of a ray's section, kept for
  // that ray's next question, and the marks of the faces (one count of questions per worker).
  struct Memo : CTraceMemo {
    uint64_t cacheSerial = 0;
    uint32_t cacheFace = 0;
    C3dVector cachePoint{0.0};
    double cacheT = 0.0;
    double cacheB1 = 0.0;
    double cacheB2 = 0.0;
    uint32_t testCounter = 0;
    std::vector<CMeshFaceMark> marks;
  };
  bool NewTraceMemo(std::unique_ptr<CTraceMemo>& memo) const override;
  // Questions outside a render that reached the grid so far.
  uint32_t TestCounter() const { return ownMemo_.testCounter; }

 private:
  enum ArrayKind { kVertices = 0, kNormals = 1, kTexCoords = 2, kFaces = 3 };
  struct SurfaceHit;

  bool HoldGeometry() const;
  // While a render holds the geometry, the tests' reading holds take no count: the workers would
  // all count on one shared word.
  bool HoldForRender() override;
  void ReleaseAfterRender() override;
  void ReleaseGeometry(bool dirty) const;
  void SetArrayPointers() const;
  static uint64_t BlockBytes(uint32_t vertices, uint32_t normals, uint32_t texCoords, uint32_t faces);
  // Room for one more element of the array, growing it by its step; false when it cannot grow.
  bool MakeRoom(ArrayKind kind);
  bool GrowArray(ArrayKind kind, uint32_t by);
  // Whether every face names existing vertices.
  bool FacesNameVertices() const;
  // The first existing point within 1e-10 of p, through the array's lazily caught-up index.
  int64_t FindPoint(CPointIndex& index, const C3dVector* points, uint32_t count, const C3dVector& p);
  void ForgetPointIndexes();
  void InvalidateRayData() { rayDataReady_ = false; }
  // The mesh part of the stored form, checked whole before the mesh changes.
  // `readFrom`, when given, is the file whose read budget the arrays are taken from.
  int32_t ReadMeshPart(const uint8_t* bytes, uint32_t length, uint32_t& used, CSpoolSys* readFrom = nullptr);
  // The shading values at a hit of face f with weights b1, b2 of corners 1 and 2.
  void Surface(uint32_t f, const C3dVector& q, double b1, double b2, bool wantsUV, SurfaceHit& out) const;
  // The face a shadow ray starts on when the shading there is smoothed towards the light
  // (CRay::SmoothedTowardsLight); null for other rays.
  const CMeshFace* OwnShadowFace(const CRay& ray) const;
  // Which cells of the grid a ray question walks, with its tables held.
  class RayTables;

  CSubscriber* geometry_ = nullptr;
  uint32_t renderHolds_ = 0;  // the holds renders took for their whole passes
  CTypedTable<CMeshCell>* cells_ = nullptr;
  CTypedTable<uint32_t>* cellList_ = nullptr;
  CTypedTable<CMeshProjection>* projections_ = nullptr;

  uint32_t vertexCount_ = 0, vertexCapacity_ = 0;
  uint32_t normalCount_ = 0, normalCapacity_ = 0;
  uint32_t texCoordCount_ = 0, texCoordCapacity_ = 0;
  uint32_t faceCount_ = 0, faceCapacity_ = 0;
  mutable C3dVector* vertices_ = nullptr;
  mutable C3dVector* normals_ = nullptr;
  mutable CMeshTexCoord* texCoords_ = nullptr;
  mutable CMeshFace* faces_ = nullptr;

  C3dBox bounds_;
  C3dVector reserved_{0.0};

  int32_t cellsPerAxis_ = 0;
  bool rayDataReady_ = false;
  // The memo of the rays traced outside a render.
  Memo ownMemo_;

  CPointIndex vertexIndex_;
  CPointIndex normalIndex_;
};
