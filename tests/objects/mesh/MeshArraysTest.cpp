// The mesh's arrays: shared vertices and normals, growth that moves the arrays behind, bounds,
// copies, compaction, drawing in the wireframe and real-time views, and failures for memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "objects/mesh/C3dTriMeshType2.h"
#include "ostrum/CRecordingContext.h"
#include "quorl/CMemPool.h"
#include "support/RecordingWireView.h"

namespace {

// Each test builds its meshes here, checks what the building calls return, and then reads the
// arrays back through a GeometryHold. The unique_ptr takes over the object from Create, and the
// static_cast is not checked at run time, so it relies on Create making exactly this class.
std::unique_ptr<C3dTriMeshType2> NewMesh() {
  return std::unique_ptr<C3dTriMeshType2>(static_cast<C3dTriMeshType2*>(C3dTriMeshType2::Create()));
}

// Counterclockwise seen from +z, so (kB - kA) x (kC - kA) = (0, 0, 1). The expected face normals
// and the turned corner normals below depend on this order.
const C3dVector kA(0, 0, 0), kB(1, 0, 0), kC(0, 1, 0);

TEST(MeshArrays, ClassAnswers) {
  auto mesh = NewMesh();
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->GetKind(), MakeFourCC("tmsh"));
  EXPECT_STREQ(mesh->GetClassName(), "C3dTriMeshType2");
  EXPECT_TRUE(mesh->HasEditor());
  EXPECT_FALSE(mesh->IsClosedShape());
  EXPECT_TRUE(mesh->CanBeBoolean());
  EXPECT_FALSE(mesh->IsInside(C3dVector(0.0)));
  EXPECT_EQ(mesh->GetCreator(), &C3dTriMeshType2::Create);
  EXPECT_FALSE(mesh->RayDataReady());
  // TracerInsideCount hands out a reference, so the test can set the count directly: 3 is binary
  // 11, which has bit 0 set.
  mesh->TracerInsideCount() = 3;
  const CRay outside;
  EXPECT_TRUE(mesh->IsSolid(outside)) << "bit 0 of the tracer's count, closed or not";
}

// A new point takes over a stored vertex only when it lies strictly less than 1e-10 away. Only the
// second triangle's B is moved, so a failed match adds one vertex (3 + 1 = 4), while A and C are
// still shared.
TEST(MeshArrays, TrianglesShareNearVertices) {
  const struct {
    const char* what;
    double offset;
    uint32_t vertices;
  } cases[] = {{"the same points", 0.0, 3}, {"0.9e-10 apart", 0.9e-10, 3}, {"exactly 1e-10 apart", 1e-10, 4}};
  for (const auto& c : cases) {
    auto mesh = NewMesh();
    ASSERT_EQ(mesh->AddTriangle(kA, kB, kC), 0);
    ASSERT_EQ(mesh->AddTriangle(kA, kB + C3dVector(0, 0, c.offset), kC), 0);
    EXPECT_EQ(mesh->VertexCount(), c.vertices) << c.what;
    EXPECT_EQ(mesh->FaceCount(), 2u);
    // The hold spans every use of the array pointers below; false asks for a reading hold, true
    // for one that changes the mesh.
    C3dTriMeshType2::GeometryHold hold(*mesh, false);
    for (uint32_t f = 0; f < 2; ++f) {
      const CMeshFace& face = mesh->Faces()[f];
      EXPECT_NEAR(face.faceNormal.z, 1.0, 1e-9) << c.what;
      EXPECT_EQ(face.flags, 0u);
      // AddTriangle receives neither corner normals nor texture coordinates, so each corner
      // carries both flags.
      for (uint32_t flags : face.cornerFlags) EXPECT_EQ(flags, kMeshCornerFlat | kMeshCornerNoTexture);
    }
  }
  // Two new points that coincide within one triangle stay two vertices.
  auto mesh = NewMesh();
  // Points are matched against vertices stored before the call, not against each other, so a
  // repeated kA in an empty mesh still gives 3 vertices.
  ASSERT_EQ(mesh->AddTriangle(kA, kA, kB), 0);
  EXPECT_EQ(mesh->VertexCount(), 3u);
  // With 3 vertices the valid indices are 0 to 2, so 3 is the first one refused.
  EXPECT_EQ(mesh->AddFaceByIndices(0, 1, 3), 16) << "an index that names no vertex";
}

// One entry goes into each of the other arrays before the vertices outgrow their room. If growth
// failed to carry those arrays along, the values read back at the end would differ.
TEST(MeshArrays, GrowthMovesTheArraysBehind) {
  auto mesh = NewMesh();
  const float uv[2] = {0.25f, 0.5f};
  const C3dVector n(0, 0, 1);
  ASSERT_TRUE(mesh->AddNormal(&n));
  ASSERT_TRUE(mesh->AddTexCoord(uv));
  for (int i = 0; i < 150; ++i) {
    const C3dVector p(i, 0, 0);
    ASSERT_TRUE(mesh->AddVertex(&p));
  }
  // Index 149 is the last vertex that fits. The capacity is still 150 here: a full array does not
  // grow until the next vertex arrives.
  ASSERT_EQ(mesh->AddFaceByIndices(0, 1, 149), 0);
  EXPECT_EQ(mesh->VertexCapacity(), 150u);
  const C3dVector last(150, 0, 0);
  ASSERT_TRUE(mesh->AddVertex(&last));
  EXPECT_EQ(mesh->VertexCapacity(), 300u);
  // Only the vertex array gains room; the normals and faces keep their capacities although their
  // data have to move.
  EXPECT_EQ(mesh->NormalCapacity(), 150u);
  EXPECT_EQ(mesh->FaceCapacity(), 1000u);
  C3dTriMeshType2::GeometryHold hold(*mesh, false);
  EXPECT_EQ(mesh->Vertices()[149].x, 149.0);
  EXPECT_EQ(mesh->Vertices()[150].x, 150.0);
  EXPECT_EQ(mesh->Normals()[0].z, 1.0);
  EXPECT_EQ(mesh->TexCoords()[0].v, 0.5f);
  EXPECT_EQ(mesh->Faces()[0].vertex[2], 149);
}

TEST(MeshArrays, CornerNormalsTurnToTheFaceAndAreShared) {
  auto mesh = NewMesh();
  const C3dVector up(0, 0, 2), tilted(0, 1, 1);
  ASSERT_EQ(mesh->AddTriangleWithNormals(kA, kB, kC, up, C3dVector(0, 0, -3), tilted), 0);
  // The second call reuses the stored up normal; two new equal normals get two entries.
  ASSERT_EQ(
      mesh->AddTriangleWithNormals(kB, C3dVector(1, 1, 0), kC, up, C3dVector(1, 0, 1), C3dVector(1, 0, 1)),
      0);
  // The first call stores three normals. The second finds up among them and adds (1, 0, 1) twice,
  // so 3 + 2 = 5.
  ASSERT_EQ(mesh->NormalCount(), 5u);
  C3dTriMeshType2::GeometryHold hold(*mesh, false);
  const CMeshFace& first = mesh->Faces()[0];
  // Both corners end up as (0, 0, 1) yet keep separate entries, because normals new in the same
  // call are not matched with each other.
  EXPECT_NE(first.normal[0], first.normal[1]);
  EXPECT_EQ(mesh->Normals()[first.normal[1]].z, 1.0) << "(0, 0, -3) is turned to the face and normalised";
  EXPECT_NEAR(mesh->Normals()[first.normal[2]].y, std::sqrt(0.5), 1e-12);
  EXPECT_EQ(first.flags, kMeshFaceSmooth);
  for (uint32_t flags : first.cornerFlags) EXPECT_EQ(flags, 0u);
  const CMeshFace& second = mesh->Faces()[1];
  // Two equal entries could match up here; the search settles on the earlier one, which is corner
  // 0 of the first face.
  EXPECT_EQ(second.normal[0], first.normal[0]);
  EXPECT_NE(second.normal[1], second.normal[2]);
}

// Each side moves out by a hundredth of that axis's own extent. From x = 2 to 12 the margin is
// 0.1, giving a minimum of 1.9; from z = 4 to 6 it is 0.02, giving a maximum of 6.02.
TEST(MeshArrays, BoundsAreWidenedByAHundredth) {
  auto mesh = NewMesh();
  mesh->ComputeBounds();
  EXPECT_GT(mesh->GetLocalBounds().min.x, mesh->GetLocalBounds().max.x) << "empty stays empty";
  const C3dVector p(2, 3, 4);
  ASSERT_TRUE(mesh->AddVertex(&p));
  mesh->ComputeBounds();
  EXPECT_EQ(mesh->GetLocalBounds().min.y, 3.0) << "a single vertex: no extent to widen by";
  const C3dVector q(12, 3, 6);
  ASSERT_TRUE(mesh->AddVertex(&q));
  mesh->ComputeBounds();
  EXPECT_DOUBLE_EQ(mesh->GetLocalBounds().min.x, 1.9);
  EXPECT_DOUBLE_EQ(mesh->GetLocalBounds().max.z, 6.02);
}

TEST(MeshArrays, CopyHasItsOwnRayDataAndCompactKeepsTheContents) {
  auto mesh = NewMesh();
  // Each triangle's B is the next one's A and all share kC, so 40 triangles need only 41 + 1 = 42
  // vertices. That leaves spare room for Compact to trim.
  for (int i = 0; i < 40; ++i)
    ASSERT_EQ(mesh->AddTriangle(kA + C3dVector(i, 0, 0), kB + C3dVector(i, 0, 0), kC), 0);
  mesh->SetName("Original");
  auto copy = NewMesh();
  ASSERT_EQ(mesh->CopyTo(copy.get()), 0);
  EXPECT_STREQ(copy->Name(), "Original");
  // Copying builds ray data for the copy alone; the source stays unprepared.
  EXPECT_TRUE(copy->RayDataReady());
  EXPECT_FALSE(mesh->RayDataReady());
  EXPECT_EQ(copy->VertexCapacity(), mesh->VertexCapacity());
  EXPECT_EQ(copy->FaceCount(), mesh->FaceCount());
  EXPECT_NE(copy->ProjectionTable(), mesh->ProjectionTable());

  ASSERT_EQ(copy->Compact(), 0);
  EXPECT_EQ(copy->VertexCapacity(), copy->VertexCount());
  EXPECT_EQ(copy->FaceCapacity(), 40u);
  C3dTriMeshType2::GeometryHold a(*mesh, false), b(*copy, false);
  // The uncompacted source serves as the yardstick: equal bytes mean compaction changed no
  // position, index or flag and kept the order.
  EXPECT_EQ(std::memcmp(mesh->Vertices(), copy->Vertices(), copy->VertexCount() * sizeof(C3dVector)), 0);
  EXPECT_EQ(std::memcmp(mesh->Faces(), copy->Faces(), 40 * sizeof(CMeshFace)), 0);
}

// The cases run in turn on one mesh, so each starts from whatever the failure before it left
// behind.
TEST(MeshArrays, FailuresForMemoryLeaveTheMeshUsable) {
  auto mesh = NewMesh();
  ASSERT_EQ(mesh->AddTriangle(kA, kB, kC), 0);
  const struct {
    const char* what;
    int32_t (*run)(C3dTriMeshType2&);
  } cases[] = {
      {"allocating arrays", [](C3dTriMeshType2& m) { return m.AllocateArrays(100, 0, 0, 10); }},
      {"compacting", [](C3dTriMeshType2& m) { return m.Compact(); }},
      {"a vertex past the capacity",
       [](C3dTriMeshType2& m) {
         // Every triangle brings three new points, so the vertices soon run out of room and the
         // growth fails. The loop stops at the first error and returns it.
         int32_t result = 0;
         for (int i = 0; i < 200 && result == 0; ++i)
           result = m.AddTriangle(C3dVector(i, 5, 0), C3dVector(i, 6, 0), C3dVector(i, 5, 1));
         return result;
       }},
  };
  for (const auto& c : cases) {
    const uint32_t vertices = mesh->VertexCount(), faces = mesh->FaceCount();
    CMemPool::FailAllocationsAfter(0);
    const int32_t result = c.run(*mesh);
    // The failure switch is global to the pool, so it is turned off before the checks and before
    // the next case.
    CMemPool::StopFailing();
    EXPECT_EQ(result, 9) << c.what;
    // At least, not equal: triangles added before the failing one remain in the mesh.
    EXPECT_GE(mesh->VertexCount(), vertices) << c.what;
    EXPECT_GE(mesh->FaceCount(), faces) << c.what;
    EXPECT_LE(mesh->VertexCount(), mesh->VertexCapacity()) << c.what;
    C3dTriMeshType2::GeometryHold hold(*mesh, false);
    EXPECT_EQ(mesh->Vertices()[1].x, 1.0) << c.what;
    // The last face must not name a vertex that was never stored. The cast turns a negative index
    // into a huge one, so that fails as well.
    for (int32_t v : mesh->Faces()[mesh->FaceCount() - 1].vertex) EXPECT_LT(uint32_t(v), mesh->VertexCount());
  }
  EXPECT_EQ(mesh->AddTriangle(C3dVector(5, 5, 5), kA, kB), 0) << "usable afterwards";
}

// Every drawn face gives three lines, shared edges included. At detail 1, 250 faces are thinned to
// every second one and 1000 to every tenth, while 99 are all drawn; at 64 and above the 250 are
// drawn whole.
TEST(MeshArrays, WireframeDrawsAShareOfTheFacesByDetail) {
  const struct {
    uint32_t faces;
    int32_t detail;
    size_t lines;
  } cases[] = {
      {250, 1, 3 * 125}, {99, 1, 3 * 99}, {250, 128, 3 * 250}, {250, 64, 3 * 250}, {1000, 1, 3 * 100}};
  for (const auto& c : cases) {
    auto mesh = NewMesh();
    // Face i lies in the plane x = i, so the x of a recorded line tells which face it came from.
    for (uint32_t i = 0; i < c.faces; ++i)
      ASSERT_EQ(mesh->AddTriangle(C3dVector(i, 0, 0), C3dVector(i, 1, 0), C3dVector(i, 0, 1)), 0);
    RecordingWireView view;
    ASSERT_TRUE(mesh->DrawWireframe(view, c.detail, false));
    EXPECT_EQ(view.lines.size(), c.lines) << c.faces << " faces at detail " << c.detail;
    if (c.detail == 1 && c.faces == 250) {
      EXPECT_EQ(view.lines[3].from.x, 2.0) << "faces 0, 2, 4 ...";
    }
  }
  auto boxed = NewMesh();
  ASSERT_EQ(boxed->AddTriangle(kA, kB, kC), 0);
  boxed->SetFlags(C3dObject::kShowAsBox, true);
  RecordingWireView view;
  // With the box flag set the method returns false and leaves the view untouched.
  EXPECT_FALSE(boxed->DrawWireframe(view, 32, false));
  EXPECT_TRUE(view.lines.empty());
}

TEST(MeshArrays, RealtimeDrawingFollowsTheContextsWinding) {
  auto mesh = NewMesh();
  ASSERT_EQ(
      mesh->AddTriangleWithNormals(kA, kB, kC, C3dVector(0, 0, 1), C3dVector(0, 0, 1), C3dVector(0, 1, 1)),
      0);
  ASSERT_EQ(mesh->AddTriangle(kB, C3dVector(1, 1, 0), kC), 0);
  CRecordingContext context;
  EXPECT_FALSE(mesh->DrawRealTime()) << "no context yet";
  mesh->SetRealtimeContext(&context);
  for (bool winding : {true, false}) {
    // Drops the draws of the previous pass, so that the count of 2 covers this winding only.
    context.Forget();
    context.SetWindingFlag(winding);
    ASSERT_TRUE(mesh->DrawRealTime());
    ASSERT_EQ(context.CountOf(CRecordedDraw::kTriangles), 2u);
    const CRecordedDraw& first = context.Draws()[0];
    EXPECT_EQ(first.positions[0].x, winding ? 0.0f : 0.0f);
    EXPECT_EQ(first.positions[winding ? 1 : 1].x, 1.0f);
    // Reversal turns A, B, C into C, B, A. B stays in the middle and A and C share x = 0, so only
    // the y of the last corner tells the two orders apart.
    EXPECT_EQ(first.positions[2].y, winding ? 1.0f : 0.0f) << "reversed without the winding flag";
    // Corner normals are the stored ones negated; flat corners take the negated face normal.
    EXPECT_EQ(first.normals[winding ? 0 : 2].z, -1.0f);
    EXPECT_EQ(context.Draws()[1].normals[0].z, -1.0f);
  }
  context.Forget();
  context.SetPolygonMode(CContextBase::kOutlines, 1);
  ASSERT_TRUE(mesh->DrawRealTime());
  // Two faces with three edges each; the common edge from B to C is drawn once for each face.
  EXPECT_EQ(context.CountOf(CRecordedDraw::kLine), 6u);
  EXPECT_GE(context.LineBatches(), 1);
}

}  // namespace
