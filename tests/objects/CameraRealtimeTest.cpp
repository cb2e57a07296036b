// The camera and the motion path drawn with the kernel in the real-time view: what they draw, in
// which colours and line patterns, and what they leave for the views.
#include <gtest/gtest.h>

#include <cmath>

#include "objects/C3dBaseCamera.h"
#include "ostrum/CRecordingContext.h"
#include "quorl/CAppl.h"
#include "scene/C3dPath.h"
#include "scene/CDocumentModel.h"
#include "scene/CRealtimeViewBase.h"
#include "support/DocumentMembers.h"

namespace {

// Projects like the recording wireframe view: pixel (100 + 10 x, 100 - 10 y); in front below z 1e9.
class StandInRealtimeView : public CRealtimeViewBase {
 public:
  // World y points up and pixel y down. The casts drop fractions, so the test points use whole
  // units: (3, 1) lands exactly on (130, 90).
  void ProjectPoint(const C3dVector& world, int32_t& x, int32_t& y) override {
    x = int32_t(100 + 10 * world.x);
    y = int32_t(100 - 10 * world.y);
  }
  bool IsInFront(const C3dVector& world) override { return world.z < frontLimit; }
  double frontLimit = 1e9;
};

class RealtimeDrawingTest : public ::testing::Test {
 protected:
  // The preview meshes belong to the class, not to one camera, so they are made before each test
  // and deleted after it.
  void SetUp() override {
    ASSERT_EQ(C3dBaseCamera::CreatePreviewMeshes(), 0);
    ASSERT_EQ(C3dBaseCamera::BuildPreviewMeshes(16, 8, 32), 0);
  }
  void TearDown() override { C3dBaseCamera::DeletePreviewMeshes(); }
  static size_t Lines(const CRecordingContext& context) { return context.CountOf(CRecordedDraw::kLine); }
  CAppl appl;
  CDocumentModel document;
  CRecordingContext context;
  StandInRealtimeView view;
};

TEST_F(RealtimeDrawingTest, TheCameraDrawsItsAimLinePyramidAndBody) {
  C3dBaseCamera camera;
  DocumentMembers members(document, {&camera});
  EXPECT_FALSE(camera.DrawRealtime(view)) << "no kernel context";
  camera.SetRealtimeContext(&context);
  // The colour word holds red, green and blue from the third byte down to the lowest, so
  // 0xFF0000FF is expected back as pure blue.
  camera.SetWireColor(0xFF0000FF);
  camera.Transform().MutableLocalMatrix().m[3][0] = 3.0;
  ASSERT_TRUE(camera.DrawRealtime(view));
  ASSERT_EQ(Lines(context), 1u + 8u) << "no view size: no pyramid";
  const auto& draws = context.Draws();
  EXPECT_EQ(draws[0].state.color, blackC);
  // The aim line runs along the camera's z axis, so its far end keeps the camera's own x of 3.
  EXPECT_EQ(draws[0].WorldPosition(1).x, 3.0f) << "drawn through the camera's world matrix";
  EXPECT_EQ(draws[1].state.color, (CRGBAColor{0, 0, 1, 1})) << "the wire colour";
  EXPECT_EQ(context.Material().diffuse, blackC);
  EXPECT_EQ(camera.AimLineEnd()[0], 100 + 10 * 3);
  EXPECT_EQ(camera.AimLineEnd()[1], 100);
  EXPECT_EQ(context.ModelStack().Depth(), 0) << "the model matrix is put back";

  // Drops the recorded draws, so the counts and indices below start again from zero.
  context.Forget();
  document.SetViewSize(640, 480);
  camera.SetFlags(C3dObject::kSelected, true);
  ASSERT_TRUE(camera.DrawRealtime(view));
  ASSERT_EQ(Lines(context), 1u + 8u + 8u);
  // Draw order is fixed: the aim line at 0, the pyramid at 1 to 8, the body from 9 on.
  for (size_t i = 1; i <= 8; ++i) {
    EXPECT_EQ(draws[i].state.stipplePattern, 0xAAAA);
    EXPECT_NEAR(draws[i].state.color.r, 0.26666668f, 1e-7);
  }
  EXPECT_EQ(draws[9].state.stipplePattern, 0xFFFF) << "the stipple is put back";
  EXPECT_EQ(draws[9].state.color, redC) << "a selected camera is red";

  context.Forget();
  camera.SetLookAtPoint(C3dVector(3.0, 1.0, 6.0));
  camera.SetHasLookAtPoint(true);
  ASSERT_TRUE(camera.DrawRealtime(view));
  ASSERT_EQ(context.CountOf(CRecordedDraw::kPoint), 1u);
  EXPECT_EQ(draws[1].kind, CRecordedDraw::kPoint);
  EXPECT_EQ(draws[1].state.color, redC);
  const CPosition marked = draws[1].WorldPosition(0);
  EXPECT_NEAR(marked.y, 1.0f, 1e-5);
  EXPECT_NEAR(marked.z, 6.0f, 1e-5);
  // The point (3, 1) projects to (130, 90). With a marker shown, the stored end is shifted one
  // pixel left and two up from there, to (129, 88).
  EXPECT_EQ(camera.AimLineEnd()[0], 130 - 1);
  EXPECT_EQ(camera.AimLineEnd()[1], 90 - 2);

  context.Forget();
  camera.SetShown(false);
  // Hidden counts as drawn and answers true, whereas a camera without a kernel context answers
  // false.
  EXPECT_TRUE(camera.DrawRealtime(view));
  EXPECT_EQ(Lines(context), 0u);
}

TEST_F(RealtimeDrawingTest, ThePathDrawsItsRibbonAndMarksTheKnotsOfASelectedPath) {
  C3dPath path;
  for (const C3dVector& at : {C3dVector(0, 0, 0), C3dVector(4, 0, 0)}) {
    PathKnot k;
    k.Init(at);
    k.flags = 0;
    ASSERT_TRUE(path.AppendKnots(k, 1));
  }
  DocumentMembers members(document, {&path});
  path.SetRealtimeContext(&context);
  path.SetWireColor(0xFF00FF00);
  // A stray value that drawing has to overwrite. If the path left the view's matrix alone, 99
  // would still be there.
  view.CurrentMatrix().m[3][0] = 99.0;
  ASSERT_TRUE(path.DrawRealtime(view));
  EXPECT_EQ(view.CurrentMatrix().m[3][0], 0.0) << "no parent: the identity";
  int samples = 0;
  // Steps u by repeated addition, so rounding near 1.0 decides whether there are 20 or 21 samples.
  // The expected count is three lines a sample plus one for every second sample, rounded up: 70
  // lines for 20, 74 for 21.
  for (double u = 0.05;; u += 0.05) {
    ++samples;
    if (u > 1.0) break;
  }
  EXPECT_EQ(Lines(context), size_t(samples * 3 + (samples + 1) / 2));
  EXPECT_EQ(context.CountOf(CRecordedDraw::kPoint), 0u);
  for (const auto& draw : context.Draws()) {
    EXPECT_EQ(draw.state.color, (CRGBAColor{0, 1, 0, 1}));
    // The path runs straight along x, so the distance of a point from it is the length of its y
    // and z parts.
    for (const CPosition& p : draw.positions) EXPECT_NEAR(std::hypot(p.y, p.z), 0.15, 1e-6);
  }

  const struct {
    bool selected, highlighted, display;
    size_t points;
    CRGBAColor color;
  } cases[] = {
      {true, false, false, 2, redC},
      {false, true, true, 0, blueC},
      {false, true, false, 0, CRGBAColor{0, 1, 0, 1}},
  };
  // Selection turns the ribbon red and adds a blue marker for each of the two knots, drawn first.
  // Highlighting turns it blue only while the document displays highlights; otherwise the wire
  // colour stays.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.selected << c.highlighted << c.display);
    context.Forget();
    path.SetFlags(C3dObject::kSelected, c.selected);
    path.SetFlags(C3dObject::kHighlighted, c.highlighted);
    document.SetHighlightDisplay(c.display);
    ASSERT_TRUE(path.DrawRealtime(view));
    EXPECT_EQ(context.CountOf(CRecordedDraw::kPoint), c.points);
    EXPECT_EQ(context.Draws().back().state.color, c.color);
    if (c.points) {
      EXPECT_EQ(context.Draws()[0].state.color, blueC);
    }
  }
  // The knots lie at z = 0, which is not below -1, so neither counts as in front. The ribbon does
  // not depend on this test and the call still answers true.
  view.frontLimit = -1.0;  // nothing in front: no knot marker
  context.Forget();
  path.SetFlags(C3dObject::kSelected, true);
  ASSERT_TRUE(path.DrawRealtime(view));
  EXPECT_EQ(context.CountOf(CRecordedDraw::kPoint), 0u);
  // A path shown as a box refuses this drawing and answers false, even while it is selected.
  path.SetFlags(C3dObject::kShowAsBox, true);
  EXPECT_FALSE(path.DrawRealtime(view));
}

}  // namespace
