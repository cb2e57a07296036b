/*
 * Checks the shared wireframe meshes of five shape classes and how an object picks one of them to
 * draw. The fixture creates the meshes empty, BuildAll fills them at three detail levels in the
 * order selected, fast, standard, and TearDown frees them, so no test inherits another's meshes.
 * Drawing goes to a RecordingWireView, whose list of lines is then compared with what the chosen
 * mesh should give.
 */
#include <gtest/gtest.h>

#include <memory>

#include "objects/C3dCircle.h"
#include "objects/C3dCone.h"
#include "objects/C3dCube.h"
#include "objects/C3dCylinder.h"
#include "objects/C3dPlane.h"
#include "support/RecordingWireView.h"

namespace {

// The class meshes are process-wide: each test makes and frees them itself.
class PreviewMeshes : public ::testing::Test {
 protected:
  // Makes the meshes only; they hold no vertices until BuildAll. A failed assertion here skips the
  // test body, but TearDown still runs, so the deletes must cope with classes whose meshes were
  // not made.
  void SetUp() override {
    ASSERT_EQ(C3dCircle::CreatePreviewMeshes(), 0);
    ASSERT_EQ(C3dCone::CreatePreviewMeshes(), 0);
    ASSERT_EQ(C3dCube::CreatePreviewMeshes(), 0);
    ASSERT_EQ(C3dCylinder::CreatePreviewMeshes(), 0);
    ASSERT_EQ(C3dPlane::CreatePreviewMeshes(), 0);
  }
  void TearDown() override {
    C3dCircle::DeletePreviewMeshes();
    C3dCone::DeletePreviewMeshes();
    C3dCube::DeletePreviewMeshes();
    C3dCylinder::DeletePreviewMeshes();
    C3dPlane::DeletePreviewMeshes();
  }
  static void BuildAll(uint32_t a, uint32_t b, uint32_t c) {
    ASSERT_EQ(C3dCircle::BuildPreviewMeshes(a, b, c), 0);
    ASSERT_EQ(C3dCone::BuildPreviewMeshes(a, b, c), 0);
    ASSERT_EQ(C3dCube::BuildPreviewMeshes(a, b, c), 0);
    ASSERT_EQ(C3dCylinder::BuildPreviewMeshes(a, b, c), 0);
    ASSERT_EQ(C3dPlane::BuildPreviewMeshes(a, b, c), 0);
  }
};

struct Counts {
  uint32_t vertices, edges;
};

TEST_F(PreviewMeshes, CountsAtTheDefaultLevels) {
  BuildAll(16, 8, 32);
  const struct {
    const char* what;
    const CPreviewMeshLevels& meshes;
    Counts selected, fast, standard;
  } cases[] = {
      {"circle", C3dCircle::PreviewMeshes(), {16, 16}, {8, 8}, {32, 32}},
      {"cone", C3dCone::PreviewMeshes(), {17, 32}, {9, 16}, {33, 64}},
      {"cylinder", C3dCylinder::PreviewMeshes(), {32, 48}, {16, 24}, {64, 96}},
      {"cube", C3dCube::PreviewMeshes(), {27, 48}, {27, 48}, {27, 48}},
      {"plane", C3dPlane::PreviewMeshes(), {36, 18}, {36, 18}, {36, 18}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.meshes.Selected(), nullptr);
    EXPECT_EQ(c.meshes.Selected()->Vertices().Count(), c.selected.vertices);
    EXPECT_EQ(c.meshes.Selected()->Edges().Count(), c.selected.edges);
    EXPECT_EQ(c.meshes.Fast()->Vertices().Count(), c.fast.vertices);
    EXPECT_EQ(c.meshes.Fast()->Edges().Count(), c.fast.edges);
    EXPECT_EQ(c.meshes.Standard()->Vertices().Count(), c.standard.vertices);
    EXPECT_EQ(c.meshes.Standard()->Edges().Count(), c.standard.edges);
  }
}

TEST_F(PreviewMeshes, BeforeTheFirstBuildNothingIsDrawnButTheAnswerIsTrue) {
  std::unique_ptr<C3dObject> cone(C3dCone::Create());
  RecordingWireView view;
  // True means the object has dealt with its own drawing, even if its mesh is still empty; it does
  // not promise that lines were drawn.
  EXPECT_TRUE(cone->DrawWireframe(view, 1, false));
  EXPECT_TRUE(view.lines.empty());
}

TEST_F(PreviewMeshes, TheMeshFollowsSelectionAndTheFastFlag) {
  BuildAll(16, 8, 32);
  std::unique_ptr<C3dObject> circle(C3dCircle::Create());
  // The fast flag outranks selection: a selected circle gives 16 lines normally but 8 in a fast
  // view. The rows share one circle, so each sets kSelected on or off explicitly.
  const struct {
    bool selected, fast;
    size_t lines;
  } cases[] = {{false, false, 32}, {true, false, 16}, {true, true, 8}, {false, true, 8}};
  for (const auto& c : cases) {
    circle->SetFlags(C3dObject::kSelected, c.selected);
    RecordingWireView view;
    EXPECT_TRUE(circle->DrawWireframe(view, 1, c.fast));
    EXPECT_EQ(view.lines.size(), c.lines) << c.selected << c.fast;
  }
  // The cube draws its one mesh whatever the view asks.
  std::unique_ptr<C3dObject> cube(C3dCube::Create());
  for (bool fast : {false, true}) {
    RecordingWireView view;
    EXPECT_TRUE(cube->DrawWireframe(view, 0, fast));
    EXPECT_EQ(view.lines.size(), 48u);
  }
}

TEST_F(PreviewMeshes, ShownAsBoxDrawsNothingAndAnswersFalse) {
  BuildAll(16, 8, 32);
  std::unique_ptr<C3dObject> cylinder(C3dCylinder::Create());
  cylinder->SetFlags(C3dObject::kShowAsBox, true);
  RecordingWireView view;
  // False hands the drawing back to the caller, who can draw the local bounds as a box instead: 12
  // edges, as the last check shows.
  EXPECT_FALSE(cylinder->DrawWireframe(view, 1, false));
  EXPECT_TRUE(view.lines.empty());
  view.DrawBox(cylinder->GetLocalBounds());
  EXPECT_EQ(view.lines.size(), 12u);
}

TEST_F(PreviewMeshes, DrawnLinesAreTheMeshEdges) {
  BuildAll(16, 8, 32);
  std::unique_ptr<C3dObject> cone(C3dCone::Create());
  RecordingWireView view;
  ASSERT_TRUE(cone->DrawWireframe(view, 1, true));
  ASSERT_EQ(view.lines.size(), 16u);
  const CPreviewMesh& mesh = *C3dCone::PreviewMeshes().Fast();
  // Edges must be drawn in mesh order, from first to second vertex, with coordinates passed on
  // unchanged and still in the object's own space.
  for (uint32_t i = 0; i < mesh.Edges().Count(); ++i) {
    const CPreviewEdge e = mesh.Edges()[i];
    EXPECT_EQ(view.lines[i].from.y, mesh.Vertices()[e.first].y);
    EXPECT_EQ(view.lines[i].to.x, mesh.Vertices()[e.second].x);
    EXPECT_FALSE(view.lines[i].inWorld);
  }
}

TEST_F(PreviewMeshes, RebuildWithOtherLevelsReplacesEverything) {
  BuildAll(16, 8, 32);
  BuildAll(6, 4, 12);
  // At 12 segments a cylinder has 2 * 12 vertices and 3 * 12 edges; had the second build appended
  // to the first, there would be 64 + 24 = 88 vertices.
  EXPECT_EQ(C3dCylinder::PreviewMeshes().Standard()->Vertices().Count(), 24u);
  EXPECT_EQ(C3dCylinder::PreviewMeshes().Standard()->Edges().Count(), 36u);
  EXPECT_EQ(C3dCircle::PreviewMeshes().Fast()->Vertices().Count(), 4u);
}

TEST_F(PreviewMeshes, DeletingTwiceIsHarmless) {
  EXPECT_EQ(C3dCone::DeletePreviewMeshes(), 0);
  EXPECT_EQ(C3dCone::DeletePreviewMeshes(), 0);
  EXPECT_EQ(C3dCone::PreviewMeshes().Selected(), nullptr);
  // Building after the delete still answers 0, so a successful build does not prove that there is
  // a mesh to draw.
  EXPECT_EQ(C3dCone::BuildPreviewMeshes(16, 8, 32), 0) << "nothing to fill";
}

}  // namespace
