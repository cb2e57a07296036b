// Face normals, smoothed corner normals and the shading switch: the crease angle on two faces
// and on a cube, a sphere's normals pointing outward, and progress reported as faces are worked.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "math/CRay.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "quorl/CProgress.h"

namespace {

std::unique_ptr<C3dTriMeshType2> NewSmoothedMesh() {
  return std::unique_ptr<C3dTriMeshType2>(static_cast<C3dTriMeshType2*>(C3dTriMeshType2::Create()));
}

C3dVector CornerNormal(C3dTriMeshType2& mesh, uint32_t face, int corner) {
  C3dTriMeshType2::GeometryHold hold(mesh, false);
  return mesh.Normals()[mesh.Faces()[face].normal[corner]];
}

bool Near(const C3dVector& a, const C3dVector& b, double tol = 1e-12) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

TEST(MeshSmoothing, CreaseAngleBetweenTwoFaces) {
  // Faces with normals +z and +x sharing the edge from (0,0,0) to (0,1,0): 90 degrees apart.
  const C3dVector up(0, 0, 1), side(1, 0, 0), mean(0.5, 0, 0.5);
  const struct {
    double angle;
    bool grid;  // neighbours from the voxel grid, or from every face
  } cases[] = {{85, true}, {85, false}, {95, true}, {95, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " degrees, " << (c.grid ? "grid" : "no grid"));
    auto mesh = NewSmoothedMesh();
    ASSERT_EQ(mesh->AddTriangle(C3dVector(0, 0, 0), C3dVector(1, 0, 0), C3dVector(0, 1, 0)), 0);
    ASSERT_EQ(mesh->AddTriangle(C3dVector(0, 0, 0), C3dVector(0, 1, 0), C3dVector(0, 0, 1)), 0);
    ASSERT_EQ(mesh->VertexCount(), 4u);
    mesh->ComputeBounds();
    if (c.grid) {
      ASSERT_EQ(mesh->PrepareRayData(), 0);
    }
    ASSERT_EQ(mesh->ComputeFaceNormals(), 0);
    ASSERT_EQ(mesh->SmoothNormals(c.angle), 0);
    const bool joined = c.angle > 90;
    // Corners 0 and 2 of face 0 and corners 0 and 1 of face 1 sit on the shared edge.
    EXPECT_TRUE(Near(CornerNormal(*mesh, 0, 0), joined ? mean : up));
    EXPECT_TRUE(Near(CornerNormal(*mesh, 0, 2), joined ? mean : up));
    EXPECT_TRUE(Near(CornerNormal(*mesh, 0, 1), up));
    EXPECT_TRUE(Near(CornerNormal(*mesh, 1, 1), joined ? mean : side));
    EXPECT_TRUE(Near(CornerNormal(*mesh, 1, 2), side));
    EXPECT_EQ(mesh->NormalCount(), joined ? 3u : 2u) << "equal means share one entry";
  }
}

TEST(MeshSmoothing, ZeroAndStraightAngles) {
  // Two faces back to back over the same vertices, and one beside them over its own copies of
  // two of those positions.
  auto mesh = NewSmoothedMesh();
  const C3dVector p[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}};
  for (const C3dVector& v : p) ASSERT_TRUE(mesh->AddVertex(&v));
  ASSERT_EQ(mesh->AddFaceByIndices(0, 1, 2), 0);
  ASSERT_EQ(mesh->AddFaceByIndices(0, 2, 1), 0);
  const C3dVector q(1, 1, 0.5);
  ASSERT_TRUE(mesh->AddVertex(&q));
  ASSERT_EQ(mesh->AddFaceByIndices(3, 5, 4), 0);
  mesh->ComputeBounds();
  for (double angle : {0.0, 180.0}) {
    ASSERT_EQ(mesh->SmoothNormals(angle), 0);
    // Opposite faces join only at 180 degrees, where their normals cancel.
    EXPECT_NEAR(CornerNormal(*mesh, 0, 0).LengthSq(), angle == 180.0 ? 0.0 : 1.0, 1e-12) << angle;
    // The third face shares positions, not vertex records: never joined.
    C3dTriMeshType2::GeometryHold hold(*mesh, false);
    EXPECT_TRUE(Near(CornerNormal(*mesh, 2, 0), mesh->Faces()[2].faceNormal)) << angle;
  }
}

// A closed cube of twelve triangles, wound so that every face normal points outward.
std::unique_ptr<C3dTriMeshType2> Cube() {
  auto mesh = NewSmoothedMesh();
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  const auto corner = [](int i) { return C3dVector(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1); };
  for (const auto& q : quads) {
    EXPECT_EQ(mesh->AddTriangle(corner(q[0]), corner(q[1]), corner(q[2])), 0);
    EXPECT_EQ(mesh->AddTriangle(corner(q[0]), corner(q[2]), corner(q[3])), 0);
  }
  mesh->ComputeBounds();
  EXPECT_EQ(mesh->PrepareRayData(), 0);
  EXPECT_EQ(mesh->ComputeFaceNormals(), 0);
  return mesh;
}

TEST(MeshSmoothing, CubeKeepsItsCreasesBelowARightAngle) {
  auto cube = Cube();
  ASSERT_EQ(cube->VertexCount(), 8u);
  ASSERT_EQ(cube->SmoothNormals(85), 0);
  EXPECT_EQ(cube->NormalCount(), 6u) << "one normal per side";
  C3dTriMeshType2::GeometryHold hold(*cube, false);
  for (uint32_t f = 0; f < cube->FaceCount(); ++f) {
    const CMeshFace& face = cube->Faces()[f];
    const C3dVector centre = (cube->Vertices()[face.vertex[0]] + cube->Vertices()[face.vertex[2]]) * 0.5;
    EXPECT_GT(Dot(face.faceNormal, centre), 0.0) << "wound outward, face " << f;
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(Near(cube->Normals()[face.normal[k]], face.faceNormal)) << f;
  }
}

TEST(MeshSmoothing, CubeCornersBlendAboveARightAngle) {
  auto cube = Cube();
  ASSERT_EQ(cube->SmoothNormals(95), 0);
  C3dTriMeshType2::GeometryHold hold(*cube, false);
  for (uint32_t f = 0; f < cube->FaceCount(); ++f) {
    const CMeshFace& face = cube->Faces()[f];
    for (int k = 0; k < 3; ++k) {
      const C3dVector& corner = cube->Vertices()[face.vertex[k]];
      const C3dVector& n = cube->Normals()[face.normal[k]];
      // Every component leans towards the corner: the three sides there are all averaged in.
      EXPECT_GT(n.x * corner.x, 0.0) << f << "/" << k;
      EXPECT_GT(n.y * corner.y, 0.0) << f << "/" << k;
      EXPECT_GT(n.z * corner.z, 0.0) << f << "/" << k;
      EXPECT_LT(n.LengthSq(), 1.0) << "a mean of unit normals, not normalised again";
    }
  }
}

TEST(MeshSmoothing, SphereNormalsPointOutward) {
  // A latitude-longitude sphere wound outward, smoothed as stones are.
  auto sphere = NewSmoothedMesh();
  const int rings = 12, segments = 24;
  const auto at = [&](int ring, int seg) {
    const double phi = -M_PI / 2 + M_PI * ring / rings, theta = 2 * M_PI * seg / segments;
    return C3dVector(std::cos(phi) * std::cos(theta), std::sin(phi), -std::cos(phi) * std::sin(theta));
  };
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const C3dVector a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
      if (r > 0) {
        ASSERT_EQ(sphere->AddTriangle(a, b, c), 0);
      }
      if (r < rings - 1) {
        ASSERT_EQ(sphere->AddTriangle(a, c, d), 0);
      }
    }
  }
  sphere->ComputeBounds();
  ASSERT_EQ(sphere->ComputeFaceNormals(), 0);
  ASSERT_EQ(sphere->PrepareRayData(), 0);
  ASSERT_EQ(sphere->SmoothNormals(85), 0);
  ASSERT_EQ(sphere->SetSmoothing(1), 0);
  {
    C3dTriMeshType2::GeometryHold hold(*sphere, false);
    for (uint32_t f = 0; f < sphere->FaceCount(); ++f) {
      const CMeshFace& face = sphere->Faces()[f];
      for (int k = 0; k < 3; ++k) {
        const C3dVector& p = sphere->Vertices()[face.vertex[k]];
        const C3dVector& n = sphere->Normals()[face.normal[k]];
        ASSERT_GT(Dot(n, p) / std::sqrt(n.LengthSq() * p.LengthSq()), 0.97)
            << "face " << f << " corner " << k;
      }
    }
  }
  // The shading normal of a hit leans the way the point lies from the centre.
  for (const C3dVector& o : {C3dVector(3, 0.3, 0.2), C3dVector(-0.1, 4, 0.7), C3dVector(0.2, -0.4, -5)}) {
    CRay ray(o, -o, 0.0, 1e30);
    ASSERT_TRUE(sphere->FirstHit(ray));
    EXPECT_GT(Dot(ray.shadingNormal, ray.hitPoint) / std::sqrt(ray.hitPoint.LengthSq()), 0.99);
  }
}

TEST(MeshSmoothing, SmoothingSwitchKeepsTheTextureBits) {
  auto mesh = NewSmoothedMesh();
  ASSERT_EQ(mesh->AddTriangle(C3dVector(0, 0, 0), C3dVector(1, 0, 0), C3dVector(0, 1, 0)), 0);
  ASSERT_EQ(mesh->SmoothNormals(60), 0);
  {
    C3dTriMeshType2::GeometryHold hold(*mesh);
    mesh->Faces()[0].flags |= kMeshFaceTextured;
  }
  const struct {
    uint8_t on;
    uint32_t corner, face;
  } cases[] = {{1, kMeshCornerNoTexture, kMeshFaceSmooth | kMeshFaceTextured},
               {0, kMeshCornerFlat | kMeshCornerNoTexture, kMeshFaceTextured},
               {7, kMeshCornerFlat | kMeshCornerNoTexture, kMeshFaceTextured},  // only 1 means on
               {1, kMeshCornerNoTexture, kMeshFaceSmooth | kMeshFaceTextured}};
  for (const auto& c : cases) {
    ASSERT_EQ(mesh->SetSmoothing(c.on), 0);
    C3dTriMeshType2::GeometryHold hold(*mesh, false);
    const CMeshFace& face = mesh->Faces()[0];
    for (uint32_t flags : face.cornerFlags) EXPECT_EQ(flags, c.corner) << int(c.on);
    EXPECT_EQ(face.flags, c.face) << int(c.on);
    EXPECT_EQ(mesh->NormalCount(), 1u) << "the corner normals stay stored";
  }
}

struct ProgressLog {
  int starts = 0, steps = 0, ends = 0;
  double last = 0.0;
  bool backwards = false;
  static void Receive(void* who, int32_t event, const CProgressRecord& record) {
    auto* log = static_cast<ProgressLog*>(who);
    if (event == CProgress::kEventStart) {
      ++log->starts;
      log->last = 0.0;
    }
    if (event == CProgress::kEventEnd) ++log->ends;
    if (event == CProgress::kEventProgress) {
      ++log->steps;
      log->backwards = log->backwards || record.fraction < log->last;
      log->last = record.fraction;
    }
  }
};

TEST(MeshSmoothing, LongOperationsReportProgressByHundredths) {
  auto mesh = NewSmoothedMesh();
  for (int i = 0; i < 1000; ++i) {
    const C3dVector c(i % 10, (i / 10) % 10, i / 100);
    ASSERT_EQ(mesh->AddTriangle(c, c + C3dVector(0.5, 0, 0), c + C3dVector(0, 0.5, 0)), 0);
  }
  mesh->ComputeBounds();
  ProgressLog log;
  ASSERT_TRUE(CProgress::SubscribeToTLCF(&log, &ProgressLog::Receive));
  ASSERT_EQ(mesh->ComputeFaceNormals(), 0);
  ASSERT_EQ(mesh->SmoothNormals(30), 0);
  CProgress::RemoveFromTLCF(&log);
  EXPECT_EQ(log.starts, 2);
  EXPECT_EQ(log.ends, 2);
  EXPECT_GE(log.steps, 2 * 90);
  EXPECT_LE(log.steps, 2 * 100) << "one report per hundredth, not per face";
  EXPECT_FALSE(log.backwards);
}

}  // namespace
