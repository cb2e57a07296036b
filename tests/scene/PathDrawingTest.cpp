// The path drawn as a ribbon: the frame it carries along the curve, the rails and rungs of its
// wireframe drawing, and the paths that draw nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "math/C3dMatrix.h"
#include "quorl/CAppl.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CImVector.h"
#include "quorl/CImage.h"
#include "scene/C3dPath.h"
#include "scene/CHandle.h"
#include "support/RecordingWireView.h"

namespace {

class PathDrawingTest : public ::testing::Test {
 protected:
  static void Build(C3dPath& path, std::initializer_list<C3dVector> points, bool curved) {
    for (const C3dVector& at : points) {
      PathKnot k;
      k.Init(at);
      if (!curved) k.flags = 0;
      ASSERT_TRUE(path.AppendKnots(k, 1));
    }
  }
  static double Distance(const C3dVector& a, const C3dVector& b) {
    const C3dVector d = a - b;
    return std::sqrt(Dot(d, d));
  }
  CAppl appl;
};

TEST_F(PathDrawingTest, TwoKnotsDrawBothRailsAndTheRungsOfTheLastSegment) {
  C3dPath path;
  Build(path, {C3dVector(0, 0, 0), C3dVector(4, 0, 0)}, false);
  RecordingWireView view;
  view.CurrentMatrix().m[3][2] = -10.0;  // the object's place in the view
  ASSERT_TRUE(path.DrawWireframe(view, 1, false));
  // Per sample two rails, the rung at the last point on every other sample, and the rung at the
  // sample itself on every sample of the last segment.
  int samples = 0;
  for (double u = 0.05;; u += 0.05) {
    ++samples;
    if (u > 1.0) break;
  }
  ASSERT_EQ(int(view.lines.size()), samples * 3 + (samples + 1) / 2);
  for (const auto& line : view.lines) {
    EXPECT_TRUE(line.inWorld);
    for (const C3dVector* p : {&line.from, &line.to}) {
      // Every point lies 0.15 beside the path, which runs along x at z = -10 in the view.
      EXPECT_NEAR(std::hypot(p->y, p->z + 10.0), 0.15, 1e-9);
      EXPECT_GE(p->x, -1e-9);
      EXPECT_LE(p->x, 4.0 + 1e-9);
    }
  }
  // The first lines: the two rails of the first sample, then the rung at the start.
  const auto& rung = view.lines[2];
  EXPECT_NEAR(rung.from.x, 0.0, 1e-12);
  EXPECT_NEAR(Distance(rung.from, rung.to), 0.3, 1e-9);
  EXPECT_NEAR(view.lines[0].to.x, 4.0 * 0.05, 1e-6);
}

TEST_F(PathDrawingTest, TheRibbonFrameFollowsTheCurve) {
  C3dPath path;
  Build(path, {C3dVector(0, 0, 0), C3dVector(2, 0, 2), C3dVector(4, 0, 0), C3dVector(6, 1, 2)}, true);
  path.ResetDrawingFrame(0.0f);
  C3dQuaternion frame;
  C3dVector side;
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_EQ(path.PrepareSegment(i), 0);
    for (float u : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
      SCOPED_TRACE(testing::Message() << i << " " << u);
      path.AdvanceDrawingFrame(u, side, frame);
      C3dMatrix m;
      m.SetRotation(frame);
      const C3dVector z(m.m[2][0], m.m[2][1], m.m[2][2]);
      const C3dVector along = path.SegmentDirection(u);
      EXPECT_NEAR(Dot(z, along), 1.0, 1e-6) << "the frame looks along the path";
      EXPECT_NEAR(Dot(side, along), 0.0, 1e-6) << "the side is across it";
      EXPECT_NEAR(Dot(side, side), 1.0, 1e-9);
    }
  }
}

TEST_F(PathDrawingTest, KnotHandlesArePlacedWhereTheKnotsAreDrawnAndMarkedInBlue) {
  C3dPath path;
  Build(path, {C3dVector(0, 0, 0), C3dVector(1, -1, 0), C3dVector(2, 0, 5)}, true);
  path.SetFlags(C3dObject::kSelected, true);
  ASSERT_EQ(path.UpdateHandles(), 0);
  ASSERT_EQ(path.GetPartHandles().Count(), 3u);
  auto* second = static_cast<CPathKeyHandle*>(path.GetPartHandles().At(1));
  EXPECT_EQ(second->itemKind, C3dPath::kKnotPart);
  EXPECT_EQ(second->itemIndex, 1);
  EXPECT_EQ(second->element, &path);

  RecordingWireView view;
  view.frontLimit = 4.0;  // the last knot lies behind the view camera
  ASSERT_TRUE(path.DrawWireframe(view, 1, false));
  EXPECT_EQ(second->rect.left, 110);  // the stand-in view projects x to 100 + 10 x
  EXPECT_EQ(second->rect.top, 110);
  EXPECT_EQ(second->rect.right, 112);
  EXPECT_EQ(second->rect.bottom, 112);
  EXPECT_EQ(second->shown, 1);
  auto* last = static_cast<CPathKeyHandle*>(path.GetPartHandles().At(2));
  EXPECT_EQ(last->shown, 0);
  EXPECT_EQ(last->notInFront, 1);

  CImage image(200, 200);
  CDeviceContext dc(&image);
  EXPECT_TRUE(path.DrawKnotMarkers(dc));
  const uint32_t blue = CImVector(0, 0, 255).v;
  for (int32_t y = 109; y <= 113; ++y)
    for (int32_t x = 109; x <= 113; ++x) {
      const bool inside = x >= 110 && x <= 112 && y >= 110 && y <= 112;
      EXPECT_EQ(image.Pixel(x, y) == blue, inside) << x << ", " << y;
    }
  path.SetFlags(C3dObject::kShowAsBox, true);
  EXPECT_FALSE(path.DrawKnotMarkers(dc));

  path.SetFlags(C3dObject::kSelected, false);
  path.UpdateHandles();
  EXPECT_EQ(path.GetPartHandles().Count(), 0u) << "no handles once deselected";
}

TEST_F(PathDrawingTest, PathsShownAsBoxesOrWithoutKnotsDrawNothing) {
  RecordingWireView view;
  C3dPath empty;
  EXPECT_FALSE(empty.DrawWireframe(view, 1, false));
  C3dPath boxed;
  Build(boxed, {C3dVector(0, 0, 0), C3dVector(1, 0, 0)}, true);
  boxed.SetFlags(C3dObject::kShowAsBox, true);
  EXPECT_FALSE(boxed.DrawWireframe(view, 1, false));
  C3dPath single;
  Build(single, {C3dVector(0, 0, 0)}, true);
  EXPECT_TRUE(single.DrawWireframe(view, 1, false));
  EXPECT_TRUE(view.lines.empty());
}

}  // namespace
