// The object-class registry: the classes' preview meshes made at start-up, filled at the views'
// detail levels, freed at shut-down, and failures part-way leaving nothing behind.
#include <gtest/gtest.h>

#include "materials/C3dCImageList.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dCircle.h"
#include "objects/C3dCone.h"
#include "objects/C3dConeLight.h"
#include "objects/C3dCube.h"
#include "objects/C3dCubeLight.h"
#include "objects/C3dCylLight.h"
#include "objects/C3dCylinder.h"
#include "objects/C3dPlane.h"
#include "objects/C3dPyrLightType.h"
#include "objects/C3dPyramid.h"
#include "objects/C3dSlab.h"
#include "objects/C3dSphere.h"
#include "objects/C3dSphereLight.h"
#include "objects/C3dSquare.h"
#include "objects/C3dTorusType.h"
#include "scene/CPreviewMesh.h"
#include "objects/ObjectClasses.h"
#include "ostrum/COstrum.h"
#include "quorl/CMemPool.h"

namespace {

// A null mesh counts as 0, the same as an empty one, so a test that has to tell them apart checks
// the pointer itself.
uint32_t Vertices(const CPreviewMesh* mesh) { return mesh ? mesh->Vertices().Count() : 0; }
uint32_t Edges(const CPreviewMesh* mesh) { return mesh ? mesh->Edges().Count() : 0; }

// Whether any class still holds a mesh.
bool AnyMeshLeft() {
  // Several classes are asked for one detail level only, while circle and sphere are asked for
  // more. A class left out of this chain could keep its mesh after shut-down without either test
  // noticing.
  return C3dPlane::PreviewMeshes().Selected() || C3dCube::PreviewMeshes().Selected() ||
         C3dCylinder::PreviewMeshes().Selected() || C3dCone::PreviewMeshes().Selected() ||
         C3dCircle::PreviewMeshes().Selected() || C3dCircle::PreviewMeshes().Standard() ||
         C3dBaseCamera::PreviewMesh() || C3dConeLight::PreviewMesh() || C3dCylLight::PreviewMesh() ||
         C3dCubeLight::PreviewMesh() || C3dSphere::PreviewMeshes().Selected() ||
         C3dSphere::PreviewMeshes().Fast() || C3dSphere::PreviewMeshes().Standard() ||
         C3dSlab::PreviewMeshes().Selected() || C3dPyramid::PreviewMeshes().Selected() ||
         C3dSquare::PreviewMeshes().Selected() || C3dTorusType::PreviewMesh() ||
         C3dSphereLight::PreviewMesh() || C3dPyrLightType::PreviewMesh();
}

TEST(ObjectClasses, StartUpRebuildAndShutDown) {
  ASSERT_EQ(InitObjectClasses(), 0);
  EXPECT_TRUE(COstrum::IsInitialized());
  ASSERT_NE(C3dCImageList::Shared(), nullptr) << "the picture textures' list exists from the start";
  EXPECT_EQ(C3dCImageList::Shared()->Count(), 0);
  ASSERT_NE(C3dCircle::PreviewMeshes().Standard(), nullptr);
  ASSERT_NE(C3dTorusType::PreviewMesh(), nullptr) << "the torus has its mesh from the start";
  EXPECT_EQ(Vertices(C3dCircle::PreviewMeshes().Standard()), 0u) << "empty until the first rebuild";
  EXPECT_EQ(Vertices(C3dConeLight::PreviewMesh()), 0u);

  // The levels go in as selected, fast, standard: the circle then has 16, 8 and 32 vertices in its
  // three meshes.
  ASSERT_EQ(RebuildClassPreviewMeshes(16, 8, 32), 0);
  // The round shapes' counts follow from the segment number n. A cone has n + 1 vertices and 2n
  // edges (n = 8: 9 and 16), a cylinder 2n and 3n (16 and 24), a sphere (n + 1)n and (n + 1)n + n
  // * n (72 and 136). The sphere light fits the sphere's formula with n fixed at 6, giving 42 and
  // 78.
  const struct {
    const char* what;
    const CPreviewMesh* mesh;
    uint32_t vertices, edges;
  } cases[] = {
      {"circle, selected", C3dCircle::PreviewMeshes().Selected(), 16, 16},
      {"circle, fast", C3dCircle::PreviewMeshes().Fast(), 8, 8},
      {"circle, standard", C3dCircle::PreviewMeshes().Standard(), 32, 32},
      {"cone, selected", C3dCone::PreviewMeshes().Selected(), 17, 32},
      {"cone, fast", C3dCone::PreviewMeshes().Fast(), 9, 16},
      {"cone, standard", C3dCone::PreviewMeshes().Standard(), 33, 64},
      {"cylinder, fast", C3dCylinder::PreviewMeshes().Fast(), 16, 24},
      {"cylinder, standard", C3dCylinder::PreviewMeshes().Standard(), 64, 96},
      {"cube, its one mesh", C3dCube::PreviewMeshes().Standard(), 27, 48},
      {"cone light", C3dConeLight::PreviewMesh(), 9, 13},
      {"cylinder light", C3dCylLight::PreviewMesh(), 14, 19},
      {"cube light", C3dCubeLight::PreviewMesh(), 10, 13},
      {"sphere, selected", C3dSphere::PreviewMeshes().Selected(), 17 * 16, 17 * 16 + 16 * 16},
      {"sphere, fast", C3dSphere::PreviewMeshes().Fast(), 9 * 8, 9 * 8 + 8 * 8},
      {"sphere, standard", C3dSphere::PreviewMeshes().Standard(), 33 * 32, 33 * 32 + 32 * 32},
      {"slab", C3dSlab::PreviewMeshes().Standard(), 64, 72},
      {"pyramid", C3dPyramid::PreviewMeshes().Standard(), 5, 8},
      {"square", C3dSquare::PreviewMeshes().Standard(), 4, 4},
      {"torus: filled only as it draws", C3dTorusType::PreviewMesh(), 0, 0},
      {"sphere light: six segments whatever the levels", C3dSphereLight::PreviewMesh(), 42, 78},
      {"square spotlight", C3dPyrLightType::PreviewMesh(), 7, 9},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Vertices(c.mesh), c.vertices) << c.what;
    EXPECT_EQ(Edges(c.mesh), c.edges) << c.what;
  }
  // Equal pointers mean the levels share one mesh rather than hold equal copies, so code that
  // frees the levels must not treat them as separate owners.
  EXPECT_EQ(C3dCube::PreviewMeshes().Selected(), C3dCube::PreviewMeshes().Fast())
      << "one mesh for every level";
  EXPECT_GT(Vertices(C3dBaseCamera::PreviewMesh()), 0u);
  EXPECT_GT(Vertices(C3dPlane::PreviewMeshes().Selected()), 0u);

  // Other levels replace the round shapes and leave the fixed ones as they are.
  ASSERT_EQ(RebuildClassPreviewMeshes(8, 4, 12), 0);
  EXPECT_EQ(Vertices(C3dCircle::PreviewMeshes().Standard()), 12u);
  EXPECT_EQ(Vertices(C3dCube::PreviewMeshes().Standard()), 27u);
  EXPECT_EQ(Vertices(C3dConeLight::PreviewMesh()), 9u);
  // With 4 as the fast level the sphere formula gives 5 * 4 = 20; the 72 vertices of the earlier
  // build must be gone, not added to.
  EXPECT_EQ(Vertices(C3dSphere::PreviewMeshes().Fast()), 5u * 4u);
  EXPECT_EQ(Vertices(C3dSphereLight::PreviewMesh()), 42u);

  EXPECT_EQ(TermObjectClasses(), 0);
  EXPECT_FALSE(AnyMeshLeft());
  EXPECT_FALSE(COstrum::IsInitialized());
  EXPECT_EQ(C3dCImageList::Shared(), nullptr);
  EXPECT_EQ(TermObjectClasses(), 0) << "harmless twice";
}

// Each pass lets one more allocation succeed before failing, so the point of failure moves through
// the start, then through the rebuild, until both get through. The limit of 2000 keeps the loop
// finite if they never do.
TEST(ObjectClasses, FailuresPartWayLeaveNothingBehind) {
  int initFailures = 0, rebuildFailures = 0;
  bool succeeded = false;
  for (int64_t after = 0; after < 2000 && !succeeded; ++after) {
    CMemPool::FailAllocationsAfter(after);
    const int32_t init = InitObjectClasses();
    // Stays -1 when the start failed; the branches below look at init first, so this value is not
    // taken for a rebuild error.
    int32_t rebuild = -1;
    if (init == 0) rebuild = RebuildClassPreviewMeshes(16, 8, 32);
    // Failing ends before the checks and the shut-down, so that they run with working allocation
    // whatever happened above.
    CMemPool::StopFailing();
    if (init != 0) {
      ++initFailures;
      EXPECT_EQ(init, 9) << "after " << after;
      EXPECT_FALSE(AnyMeshLeft()) << "a failed start frees what it made, after " << after;
    } else if (rebuild != 0) {
      ++rebuildFailures;
      // There is no mesh check here: a failed rebuild may leave the meshes made by the successful
      // start, and the shut-down below has to free them.
      EXPECT_EQ(rebuild, 9) << "after " << after;
    } else {
      succeeded = true;
      EXPECT_EQ(Vertices(C3dCubeLight::PreviewMesh()), 10u);
      EXPECT_EQ(Vertices(C3dCircle::PreviewMeshes().Standard()), 32u);
    }
    // Runs after failed starts as well, where it must still answer 0, and leaves the next pass
    // with nothing from this one.
    EXPECT_EQ(TermObjectClasses(), 0);
    EXPECT_FALSE(AnyMeshLeft());
  }
  EXPECT_TRUE(succeeded);
  EXPECT_GT(initFailures, 0) << "the start itself must have been made to fail part-way";
  EXPECT_GT(rebuildFailures, 0);
}

}  // namespace
