/*
 * Tests the trackball that turns the selected object: its table of circle points, its size and
 * rings, the presses it refuses, and a drag there and back. The stage selects one object at the
 * origin, gives the ball a box and draws once; after that, presses and drags are given as view
 * pixels around the projected centre of the sphere.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "docwindow/tools/CTrackball.h"
#include "quorl/QuorlResults.h"
#include "WireframeFixture.h"

namespace {

class TrackballStage : public WireframeStage {
 protected:
  // A selected object at the origin inside a box of the given half sizes.
  WireSegmentsObject* SelectOne(const C3dVector& half) {
    WireSegmentsObject* object = AddSegment(C3dVector(0.0), C3dVector(0.1, 0.0, 0.0));
    Place(*object, C3dVector(0.0), 1.0);
    C3dObject* selected = object;
    document.Selection().Append(&selected, 1);
    // The box is set by hand and does not follow the object's short segment, so each test picks
    // the sphere's size.
    trackball.box = C3dBox(-half, half);
    return object;
  }
  // Draws once, as the window does before the tool takes the mouse.
  void DrawBall() {
    Redraw();
    view.CurrentMatrix().SetIdentity();
    ASSERT_EQ(trackball.Draw(view), kResultOK);
  }
  // The pixel of the sphere's centre.
  void CentrePixel(int32_t& x, int32_t& y) { view.ProjectPoint(C3dVector(0.0), x, y); }

  CTrackball trackball{document.Selection()};
};

// Both ends of the quarter are included, hence nine points: k = 0 is (1, 0), k = 4 is (0.707,
// 0.707) and k = 8 is (0, 1).
TEST(TrackballTable, HoldsCosineAndSineOfSixteenthsOfPi) {
  const auto& table = CTrackball::QuarterCircle();
  ASSERT_EQ(table.size(), 9u);
  for (size_t k = 0; k < table.size(); ++k) {
    const double angle = double(k) * std::numbers::pi / 16.0;
    EXPECT_NEAR(table[k].x, std::cos(angle), 1e-6) << k;
    EXPECT_NEAR(table[k].y, std::sin(angle), 1e-6) << k;
  }
  EXPECT_EQ(&table, &CTrackball::QuarterCircle());  // one table, filled once
}

TEST_F(TrackballStage, RadiusFollowsTheLargestEdgeAndTheRingsAreDrawn) {
  SelectOne(C3dVector(1.0, 0.5, 2.0));  // a 2 x 1 x 4 box
  DrawBall();
  // The radius is 0.8 of the longest edge: half sizes 1, 0.5 and 2 give edges 2, 1 and 4, and 0.8
  // * 4 = 3.2.
  EXPECT_FLOAT_EQ(trackball.Radius(), 3.2f);
  EXPECT_EQ(view.PenColor(), CTrackball::kRingColor);
  EXPECT_GT(Inked(), 0);
  // The ring in the plane z = 0 passes through (3.2, 0, 0) and (0, 3.2, 0).
  int32_t x, y;
  view.ProjectPoint(C3dVector(3.2, 0.0, 0.0), x, y);
  EXPECT_TRUE(InkedNear(x, y));
  view.ProjectPoint(C3dVector(0.0, 3.2, 0.0), x, y);
  EXPECT_TRUE(InkedNear(x, y));
}

TEST_F(TrackballStage, PressesOffTheSphereOrWithNothingSelectedAreNotTaken) {
  SelectOne(C3dVector(0.5));
  DrawBall();
  int32_t cx, cy;
  CentrePixel(cx, cy);
  C3dVector hit;
  EXPECT_TRUE(trackball.HitSphere(view, cx, cy, hit));
  EXPECT_NEAR(hit.z, -std::abs(double(trackball.Radius())), 0.05);  // the near side, facing the camera
  EXPECT_FALSE(trackball.HitSphere(view, 2, 2, hit));
  // A refused press leaves no state behind, so the drag and the release that follow are refused
  // too, even over the middle of the sphere.
  EXPECT_EQ(trackball.MouseDown(view, 2, 2), kResultNotHandled);
  EXPECT_FALSE(trackball.IsPressed());
  EXPECT_EQ(trackball.MouseDrag(view, cx, cy), kResultNotHandled);
  EXPECT_EQ(trackball.MouseUp(view, cx, cy), kResultNotHandled);
  // On the sphere, but with nothing selected.
  document.Selection().Remove(0, 1);
  EXPECT_EQ(trackball.MouseDown(view, cx, cy), kResultNotHandled);
  EXPECT_FALSE(trackball.IsPressed());
}

TEST_F(TrackballStage, DraggingBackRestoresTheStartMatrix) {
  WireSegmentsObject* object = SelectOne(C3dVector(1.0));
  DrawBall();
  // A copy, kept for comparison while the drag changes the object.
  const C3dMatrix start = object->Transform().LocalMatrix();
  int32_t cx, cy;
  CentrePixel(cx, cy);
  ASSERT_EQ(trackball.MouseDown(view, cx, cy), kResultOK);
  EXPECT_TRUE(trackball.IsPressed());

  ASSERT_EQ(trackball.MouseDrag(view, cx + 8, cy - 5), kResultOK);
  const C3dMatrix& turned = object->Transform().LocalMatrix();
  double moved = 0.0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) moved += std::abs(turned.m[r][c] - start.m[r][c]);
  EXPECT_GT(moved, 0.01);
  for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(turned.m[3][c], start.m[3][c]);  // about its origin

  // Returning to the pressed pixel has to undo the whole turn, so the result depends on where the
  // pointer is and not on the path it took. Row 3 is compared as well, to show that the position
  // held.
  ASSERT_EQ(trackball.MouseDrag(view, cx, cy), kResultOK);
  const C3dMatrix& back = object->Transform().LocalMatrix();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(back.m[r][c], start.m[r][c], 1e-5) << r << "," << c;
  EXPECT_EQ(trackball.MouseUp(view, cx, cy), kResultOK);
  EXPECT_FALSE(trackball.IsPressed());
}

}  // namespace
