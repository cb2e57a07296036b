// The motion path's geometry: control points of its segments, evaluation, clamping of the path
// parameter, frames, bounds, picking and the knots it is built from.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CPointTrack.h"

#include "math/C3dMatrix.h"
#include "math/C3dQuaternion.h"
#include "quorl/CAppl.h"
#include "math/CRay.h"
#include "scene/C3dPath.h"
#include "scene/animation/CSplinePoint.h"
#include "support/TestObject.h"

namespace {

// A plain object to hang on a path.
class TestChild : public TestObject {};

// The tests fill this by position, so the order of the members matters: place, curve flag,
// tension, continuity, bias, roll. A bare {place} gives a curved knot with all settings 0, while
// {p, true, 0.3f, 0.2f} sets tension 0.3 and continuity 0.2.
struct KnotSpec {
  C3dVector at;
  bool curved = true;
  float tension = 0.0f, continuity = 0.0f, bias = 0.0f, roll = 0.0f;
};

class PathTest : public ::testing::Test {
 protected:
  // Appends one knot per spec in list order, then computes the local bounds once all knots are in.
  // Tests that read GetLocalBounds() straight after building rely on that last step.
  void Build(C3dPath& path, std::initializer_list<KnotSpec> knots) {
    for (const KnotSpec& s : knots) {
      PathKnot k;
      k.Init(s.at);
      // Init leaves a knot curved, so only a straight one needs its flag removed. The mask leaves
      // the other flag bits as Init set them.
      if (!s.curved) k.flags &= ~PathKnot::kCurved;
      k.tension = s.tension;
      k.continuity = s.continuity;
      k.bias = s.bias;
      k.roll = s.roll;
      ASSERT_TRUE(path.AppendKnots(k, 1));
    }
    path.ComputeLocalBounds();
  }
  // The default tolerance suits values worked out in doubles. Checks that involve float settings
  // or a float parameter pass a wider one, since 0.1f alone differs from 0.1 by about 1.5e-9.
  static void ExpectNear(const C3dVector& got, const C3dVector& want, double tol = 1e-12) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
  }
  CAppl appl;  // the spool system of the knot tables
};

// With no other neighbours, both inner control points fall on the middle of the chord. A cubic
// Bezier with the values 0, 0.5, 0.5, 1 is x = 1.5u(1 - u) + u^3, so u = 0.25 gives 0.28125 +
// 0.015625 = 0.296875. Its speed drops from 1.5 at the ends to 0.75 half way, which is why the
// quarter points do not land on 0.25 and 0.75.
TEST_F(PathTest, TwoKnotsGiveTheStraightLineWithEasedSpeed) {
  C3dPath path;
  Build(path, {{C3dVector(0, 0, 0)}, {C3dVector(1, 0, 0)}});
  ASSERT_EQ(path.PrepareSegment(0), 0);
  ExpectNear(path.ControlPoint(1), C3dVector(0.5, 0, 0));
  ExpectNear(path.ControlPoint(2), C3dVector(0.5, 0, 0));
  const struct {
    float u;
    double x;
  } cases[] = {{0.0f, 0.0}, {0.25f, 0.296875}, {0.5f, 0.5}, {0.75f, 0.703125}, {1.0f, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.u);
    ExpectNear(path.EvaluateSegment(c.u), C3dVector(c.x, 0, 0), 1e-7);
  }
}

// ControlPoint answers for the segment prepared last, so each group of checks starts with
// PrepareSegment. Segment i runs from knot i to knot i + 1; points 0 and 3 are those knots, and 1
// and 2 are the inner points that the neighbours and settings shape.
TEST_F(PathTest, ControlPointsFollowTheNeighboursAndTheKnotSettings) {
  const C3dVector p[] = {C3dVector(0, 0, 0), C3dVector(1, 0, 0), C3dVector(3, 1, 0), C3dVector(6, 0, 2),
                         C3dVector(7, 3, 1)};
  {
    SCOPED_TRACE("interior segment of an open path, settings 0");
    C3dPath path;
    Build(path, {{p[0]}, {p[1]}, {p[2]}, {p[3]}});
    ASSERT_EQ(path.PrepareSegment(1), 0);
    ExpectNear(path.ControlPoint(0), p[1]);
    // With settings 0 an inner point lies a quarter of the vector between the knot's two
    // neighbours away from the knot. Here that is (1, 0, 0) + (3, 1, 0) / 4 = (1.75, 0.25, 0), and
    // on the far side (3, 1, 0) - (5, 0, 2) / 4 = (1.75, 1, -0.5).
    ExpectNear(path.ControlPoint(1), p[1] + (p[2] - p[0]) * 0.25);
    ExpectNear(path.ControlPoint(2), p[2] - (p[3] - p[1]) * 0.25);
    ExpectNear(path.ControlPoint(3), p[2]);
  }
  {
    SCOPED_TRACE("the weights of tension, continuity and bias");
    C3dPath path;
    Build(path, {{p[0]}, {p[1], true, 0.5f, 0.2f, -0.4f}, {p[2], true, -0.3f, 0.6f, 0.1f}, {p[3]}});
    ASSERT_EQ(path.PrepareSegment(1), 0);
    const double t1 = 0.5, c1 = 0.2, b1 = -0.4, t2 = -0.3, c2 = 0.6, b2 = 0.1;
    // The chord before the knot weighs 1.2 * 0.6 = 0.72 and the one after it 0.8 * 1.4 = 1.12,
    // both scaled by 0.25 * (1 - 0.5) = 0.125. The chords (1, 0, 0) and (2, 1, 0) then give the
    // point (1.37, 0.14, 0). With all settings 0 this reduces to the quarter rule above.
    const C3dVector out =
        p[1] +
        ((p[1] - p[0]) * ((1 + c1) * (1 + b1)) + (p[2] - p[1]) * ((1 - c1) * (1 - b1))) * (0.25 * (1 - t1));
    // On the arriving side the signs of continuity swap while those of bias stay. The weights are
    // 0.4 * 1.1 = 0.44 and 1.6 * 0.9 = 1.44, the scale is 0.25 * 1.3 = 0.325, and the point comes
    // to (1.31, 1.325, -0.936).
    const C3dVector in =
        p[2] -
        ((p[2] - p[1]) * ((1 - c2) * (1 + b2)) + (p[3] - p[2]) * ((1 + c2) * (1 - b2))) * (0.25 * (1 - t2));
    ExpectNear(path.ControlPoint(1), out, 1e-7);
    ExpectNear(path.ControlPoint(2), in, 1e-7);
  }
  {
    SCOPED_TRACE("end rules of an open path");
    C3dPath path;
    Build(path, {{p[0], true, 0.3f, 0.2f}, {p[1]}, {p[2], true, 0.1f, -0.5f}});
    ASSERT_EQ(path.PrepareSegment(0), 0);
    // The first knot has no neighbour before it, so its control point is derived from the one at
    // the other end of the segment. That one follows the interior rule at knot 1 and comes to
    // (0.25, -0.25, 0).
    const C3dVector in0 = p[1] - ((p[1] - p[0]) + (p[2] - p[1])) * 0.25;
    ExpectNear(path.ControlPoint(2), in0);
    // The end knot's continuity stretches the far control point away from knot 1 by 1.2, to (0.1,
    // -0.3, 0). Its tension then sets how far to go from the end knot towards that place: 0.3 +
    // 0.25 = 0.55 of the way, giving (0.055, -0.165, 0).
    const C3dVector m0 = p[1] + (in0 - p[1]) * (1 + 0.2);
    ExpectNear(path.ControlPoint(1), p[0] + (m0 - p[0]) * (0.3 + 0.25), 1e-7);
    ASSERT_EQ(path.PrepareSegment(1), 0);
    const C3dVector out1 = p[1] + ((p[1] - p[0]) + (p[2] - p[1])) * 0.25;
    ExpectNear(path.ControlPoint(1), out1);
    // The last knot mirrors the rule of the first. Continuity -0.5 halves the vector from knot 1,
    // giving (1.375, 0.125, 0), and tension 0.1 goes 0.35 of the way there from the last knot.
    const C3dVector m1 = p[1] + (out1 - p[1]) * (1 - 0.5);
    ExpectNear(path.ControlPoint(2), p[2] + (m1 - p[2]) * (0.1 + 0.25), 1e-7);
  }
  {
    SCOPED_TRACE("a closed path of five knots wraps its neighbours");
    C3dPath path;
    Build(path, {{p[0]}, {p[1]}, {p[2]}, {p[3]}, {p[4], true, 0.2f, 0.1f}});
    path.SetPathFlags(C3dPath::kClosed, true);
    ASSERT_EQ(path.PrepareSegment(0), 0);
    // Wrapping passes over the fifth knot: the one before knot 0 is knot 3, not knot 4. The
    // expected point is (0, 0, 0) + ((1, 0, 0) - (6, 0, 2)) / 4 = (-1.25, 0, -0.5).
    ExpectNear(path.ControlPoint(1), p[0] + (p[1] - p[3]) * 0.25);
    ASSERT_EQ(path.PrepareSegment(2), 0);
    ExpectNear(path.ControlPoint(2), p[3] - (p[0] - p[2]) * 0.25);
    ASSERT_EQ(path.PrepareSegment(3), 0);
    const C3dVector out3 = p[3] + (p[4] - p[2]) * 0.25;
    ExpectNear(path.ControlPoint(1), out3);
    const C3dVector m = p[3] + (out3 - p[3]) * (1 + 0.1);
    // The last segment of a closed path still ends by the end rule, with the settings of the last
    // knot itself: continuity 0.1 and tension 0.2, so 0.45 of the way from p[4] towards m.
    ExpectNear(path.ControlPoint(2), p[4] + (m - p[4]) * (0.2 + 0.25), 1e-7);
  }
}

// The flag of a segment's first knot decides its shape: knot 0 is straight, so segment 0 is, and
// the curved knot 1 makes segment 1 curved. PrepareSegment keeps kCurvedSegment in the path's flag
// word in step with the segment prepared last, clearing it as well as setting it.
TEST_F(PathTest, AStraightSegmentIsLinearAlongItsChord) {
  C3dPath path;
  Build(path, {{C3dVector(1, 1, 1), false}, {C3dVector(5, 1, 4)}, {C3dVector(9, 9, 9)}});
  ASSERT_EQ(path.PrepareSegment(0), 0);
  EXPECT_EQ(path.PathFlagsWord() & C3dPath::kCurvedSegment, 0);
  ExpectNear(path.ControlPoint(1), C3dVector(2, 1, 1.75));
  ExpectNear(path.ControlPoint(2), C3dVector(4, 1, 3.25));
  // The control points lie at a quarter and three quarters of the chord, and a Bezier through them
  // would give x = 2.116 at u = 0.3. The expected 2.2 is true linear motion, so a straight segment
  // must not be evaluated as a cubic.
  ExpectNear(path.EvaluateSegment(0.3f), C3dVector(1 + 4 * 0.3, 1, 1 + 3 * 0.3), 1e-6);
  CSplinePoint tangent;
  path.SegmentTangent(0.7f, tangent);
  // The tangent has unit length: the chord (4, 0, 3) is 5 long, which gives (0.8, 0, 0.6) at
  // whatever u is asked for.
  ExpectNear(tangent.Position(), C3dVector(0.8, 0, 0.6));
  EXPECT_EQ(tangent.fourth, -1.0f);
  ASSERT_EQ(path.PrepareSegment(1), 0);
  EXPECT_NE(path.PathFlagsWord() & C3dPath::kCurvedSegment, 0);
}

// GetPositionAt takes the parameter by reference and writes the clamped value back. With four
// knots the range is 0 to 3, and 3 itself must work although no segment starts at the last knot.
// The places come back moved by the origin matrix, so knot 3 at (0, 3, 1) is reported as (0, 13,
// 1).
TEST_F(PathTest, ThePathParameterIsClampedToTheKnots) {
  C3dPath path;
  Build(path, {{C3dVector(0, 0, 0)}, {C3dVector(2, 0, 0)}, {C3dVector(2, 3, 0)}, {C3dVector(0, 3, 1)}});
  path.Transform().MutableOriginMatrix().m[3][1] = 10.0;  // children see knots through it
  const struct {
    float t, written;
    C3dVector want;
  } cases[] = {
      {-3.0f, 0.0f, C3dVector(0, 10, 0)},
      {3.0f, 3.0f, C3dVector(0, 13, 1)},
      {8.0f, 3.0f, C3dVector(0, 13, 1)},
      {1.0f, 1.0f, C3dVector(2, 10, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    float t = c.t;
    CSplinePoint at;
    ASSERT_EQ(path.GetPositionAt(t, at), 0);
    EXPECT_EQ(t, c.written);
    ExpectNear(at.Position(), c.want, 1e-9);
  }
}

// Row 2 of the rotation matrix is the frame's z axis and has to match the direction of travel; row
// 0 is its x axis and has to be a unit vector across it. The directions include both senses of x
// and the vertical, where a frame built from a fixed up vector could degenerate.
TEST_F(PathTest, TheFrameLooksAlongThePathAndRollsWithTheKnots) {
  const C3dVector directions[] = {C3dVector(0, 0, 1), C3dVector(1, 0, 0), C3dVector(-1, 0, 0),
                                  C3dVector(0, -1, 0), C3dVector(0.6, 0, 0.8)};
  for (const C3dVector& d : directions) {
    SCOPED_TRACE(testing::Message() << d.x << " " << d.y << " " << d.z);
    C3dPath path;
    Build(path, {{C3dVector(1, 2, 3), false}, {C3dVector(1, 2, 3) + d * 5.0}});
    C3dQuaternion q;
    ASSERT_EQ(path.GetFrameAt(0.5f, q, false), 0);
    C3dMatrix m;
    m.SetRotation(q);
    ExpectNear(C3dVector(m.m[2][0], m.m[2][1], m.m[2][2]), d, 1e-9);
    const C3dVector x(m.m[0][0], m.m[0][1], m.m[0][2]);
    EXPECT_NEAR(Dot(x, x), 1.0, 1e-9);
    EXPECT_NEAR(Dot(x, d), 0.0, 1e-9);
  }
  // Roll 0 at the first knot and 1 at the second: half way the frame is turned by 0.5 about z.
  C3dPath path;
  Build(path, {{C3dVector(0, 0, 0), false, 0, 0, 0, 0.0f}, {C3dVector(0, 0, 4), true, 0, 0, 0, 1.0f}});
  C3dQuaternion plain, rolled;
  // The last argument chooses whether the roll of the knots is applied, so the same place is asked
  // for twice and the plain frame serves as the reference.
  ASSERT_EQ(path.GetFrameAt(0.5f, plain, false), 0);
  ASSERT_EQ(path.GetFrameAt(0.5f, rolled, true), 0);
  C3dMatrix a, b;
  a.SetRotation(plain);
  b.SetRotation(rolled);
  const C3dVector xa(a.m[0][0], a.m[0][1], a.m[0][2]);
  const C3dVector xb(b.m[0][0], b.m[0][1], b.m[0][2]);
  // The path runs along z, so a roll only turns the x axis within the xy plane. The dot product of
  // the two x axes is then the cosine of the angle in radians, cos(0.5) or about 0.878, whichever
  // way the turn goes.
  EXPECT_NEAR(Dot(xa, xb), std::cos(0.5), 1e-6);
  ExpectNear(C3dVector(b.m[2][0], b.m[2][1], b.m[2][2]), C3dVector(0, 0, 1), 1e-9);
}

// An empty path refuses every query with 1, and its bounds shrink to the origin. A single knot
// does have a position, with any parameter clamped to 0, but no segment and so no direction:
// frames and segments are still refused.
TEST_F(PathTest, PathsWithoutASegmentAnswerWithoutReadingPastTheirKnots) {
  C3dPath empty;
  float t = 2.0f;
  CSplinePoint at;
  C3dQuaternion q(0, 0, 0, 1);
  EXPECT_EQ(empty.GetPositionAt(t, at), 1);
  EXPECT_EQ(empty.GetFrameAt(t, q, true), 1);
  EXPECT_EQ(empty.PrepareSegment(0), 1);
  empty.ComputeLocalBounds();
  ExpectNear(empty.GetLocalBounds().min, C3dVector(0, 0, 0));
  ExpectNear(empty.GetLocalBounds().max, C3dVector(0, 0, 0));
  double v = 0.0;
  EXPECT_FALSE(empty.Pick(C3dVector(0, 0, -5), C3dVector(0, 0, 1), v));

  C3dPath single;
  Build(single, {{C3dVector(4, 5, 6)}});
  t = 2.0f;
  ASSERT_EQ(single.GetPositionAt(t, at), 0);
  EXPECT_EQ(t, 0.0f);
  ExpectNear(at.Position(), C3dVector(4, 5, 6));
  EXPECT_EQ(single.GetFrameAt(0.5f, q, false), 1);
  EXPECT_EQ(single.PrepareSegment(0), 1);
  ExpectNear(single.GetLocalBounds().min, C3dVector(4, 5, 6));
  ExpectNear(single.GetLocalBounds().max, C3dVector(4, 5, 6));
  // The ray passes exactly through the knot and still misses, because a pick tests segments and a
  // single knot has none.
  EXPECT_FALSE(single.Pick(C3dVector(4, 5, -5), C3dVector(0, 0, 1), v));
}

TEST_F(PathTest, BoundsHoldTheSampledCurve) {
  C3dPath path;
  Build(path, {{C3dVector(0, 0, 0)}, {C3dVector(2, 2, 0)}, {C3dVector(4, 0, 0)}});
  const C3dBox& box = path.GetLocalBounds();
  // The curve overshoots its middle knot's height a little and stays between the end knots.
  EXPECT_EQ(box.min.x, 0.0);
  EXPECT_EQ(box.max.x, 4.0);
  EXPECT_GE(box.max.y, 2.0);
  EXPECT_LT(box.max.y, 2.5);
  EXPECT_EQ(box.min.z, 0.0);
  EXPECT_EQ(box.max.z, 0.0);
  C3dMatrix shift;
  shift.SetIdentity();
  shift.m[3][2] = 7.0;
  C3dBox world;
  // World bounds are computed through the matrix passed in and leave the local box alone. The flat
  // curve at z = 0 lands at z = 7, while the heights stay as they were.
  path.ComputeWorldBounds(world, shift);
  EXPECT_EQ(world.min.z, 7.0);
  EXPECT_EQ(world.max.y, box.max.y);
}

// The pick radius lies between 0.07 and 0.08 and works on both sides of the path. The hit
// parameter is the segment's index plus the share along it, so x = 3 on the first segment of
// length 4 gives 0.75. At x = 4.5 the ray is half a unit from both segments and misses.
TEST_F(PathTest, APickFindsTheSegmentWithinItsRadius) {
  C3dPath path;
  Build(path, {{C3dVector(0, 0, 0), false}, {C3dVector(4, 0, 0), false}, {C3dVector(4, 4, 0)}});
  const struct {
    double x, gap;
    bool hit;
  } cases[] = {{1.0, 0.07, true}, {1.0, 0.08, false}, {3.0, -0.07, true}, {4.5, 0.0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.gap);
    double v = 0.0;
    // A ray straight down through the point beside the first segment.
    const bool hit = path.Pick(C3dVector(c.x, c.gap, 10.0), C3dVector(0, 0, -2), v);
    EXPECT_EQ(hit, c.hit);
    if (c.hit) {
      EXPECT_NEAR(path.HitParameter(), c.x / 4.0, 1e-12);
      // The distance is counted in lengths of the direction vector, which is not normalised: 10
      // units down with a step of 2 makes 5.
      EXPECT_NEAR(v, 5.0, 1e-12);
      EXPECT_TRUE(path.HitPending());
    }
  }
}

TEST_F(PathTest, AWorldRayPicksThePathThroughItsPlacement) {
  C3dPath path;
  Build(path, {{C3dVector(0, 0, 0), false}, {C3dVector(4, 0, 0), false}});
  // The placement lifts the path to y = 3, so a world ray at y = 3.05 passes 0.05 beside it. The
  // second ray, at y = 0, would hit the path only if its placement were ignored.
  path.Transform().MutableLocalMatrix().m[3][1] = 3.0;
  CRay ray(C3dVector(2.0, 3.05, 10.0), C3dVector(0, 0, -2), 1e-6, 1e30);
  ray.wantsSurfaceParameters = 0;
  ray.u = 7.0;
  ASSERT_TRUE(path.FirstHit(ray));
  EXPECT_EQ(ray.hitObject, &path);
  EXPECT_NEAR(ray.hitT, 5.0, 1e-12);
  // The hit point lies on the ray, at y = 3.05, and not on the path at y = 3. The normal faces
  // back along the ray.
  ExpectNear(ray.hitPoint, C3dVector(2.0, 3.05, 0.0), 1e-12);
  ExpectNear(ray.normal, C3dVector(0, 0, 1), 1e-12);
  EXPECT_EQ(ray.u, 0.0) << "a pick has no surface coordinates, asked for or not";
  EXPECT_NEAR(path.HitParameter(), 0.5, 1e-12);
  CRay miss(C3dVector(2.0, 0.0, 10.0), C3dVector(0, 0, -1), 1e-6, 1e30);
  EXPECT_FALSE(path.FirstHit(miss));
}

TEST_F(PathTest, APickOnACurveGivesItsArcLengthShareAndInsertKnotPlacesAKnotThere) {
  C3dPath path;
  Build(path, {{C3dVector(0, 0, 0)}, {C3dVector(2, 2, 0)}, {C3dVector(4, 0, 0)}});
  double v = 0.0;
  ASSERT_TRUE(path.Pick(C3dVector(0.01, 0.01, 3.0), C3dVector(0, 0, -1), v));
  EXPECT_NEAR(path.HitParameter(), 0.0, 0.01);
  ASSERT_TRUE(path.Pick(C3dVector(3.99, 0.01, 3.0), C3dVector(0, 0, -1), v));
  EXPECT_GT(path.HitParameter(), 1.99);
  EXPECT_LE(path.HitParameter(), 2.0);
  ASSERT_TRUE(path.Pick(C3dVector(2.0, 2.0, 3.0), C3dVector(0, 0, -1), v));
  const double picked = path.HitParameter();
  EXPECT_NEAR(picked, 1.0, 0.02);

  path.SetFlags(C3dObject::kSelected, true);  // the transform tool inserts into the selected path
  ASSERT_EQ(path.InsertKnot(), 0);
  EXPECT_FALSE(path.HitPending());
  ASSERT_EQ(path.KnotCount(), 4u);
  EXPECT_EQ(path.GetPartHandles().Count(), 4u) << "the knot handles follow the knots";
  PathKnot added;
  // The pick lands close to the middle knot, so its parameter can fall a little short of 1 or past
  // it. The new knot follows the knot that starts the picked segment: 0.99 puts it at index 1, and
  // 1.01 at index 2.
  ASSERT_TRUE(path.GetKnot(int32_t(picked) + 1, added));
  EXPECT_NEAR(added.x, 2.0, 0.05);
  EXPECT_NEAR(added.y, 2.0, 0.05);
  EXPECT_TRUE(added.IsCurved());
  EXPECT_EQ(path.InsertKnot(), 0) << "nothing pending: nothing inserted";
  EXPECT_EQ(path.KnotCount(), 4u);
}

// A pending pick wins over the child's own path position, which is otherwise clamped to the knots
// and kept. The first case starts from 0 and ends at 0.25, because the pick at x = 1 is a quarter
// along the first segment.
TEST_F(PathTest, ChildrenOnThePathArePlacedAtThePickOrTheirClampedPosition) {
  C3dPath path;
  Build(path, {{C3dVector(0, 0, 0), false}, {C3dVector(4, 0, 0), false}, {C3dVector(4, 0, -4), false}});
  path.Transform().MutableOriginMatrix().m[3][1] = 2.0;
  struct Case {
    const char* what;
    bool pickFirst;
    float pathT;
    bool align;
    float wantT;
    C3dVector at;
  };
  const Case cases[] = {
      {"at the pick", true, 0.0f, false, 0.25f, C3dVector(1, 2, 0)},
      {"clamped to the last knot", false, 7.0f, true, 2.0f, C3dVector(4, 2, -4)},
      {"where it was", false, 1.5f, true, 1.5f, C3dVector(4, 2, -2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double v = 0.0;
    if (c.pickFirst) {
      // The pick is made in the path's own space at y = 0, while the child is placed through the
      // origin matrix and ends up at y = 2.
      ASSERT_TRUE(path.Pick(C3dVector(1.0, 0.0, 5.0), C3dVector(0, 0, -1), v));
    }
    TestChild child;
    ASSERT_EQ(child.CreateTrack(C3dObject::kParamPosition), 0);
    child.SetFlags(C3dObject::kOnPath, true);
    child.SetFlags(C3dObject::kAlignToTrajectory, c.align);
    child.SetPathPosition(c.pathT);
    ASSERT_EQ(path.AttachChild(&child), 0);
    EXPECT_EQ(child.Parent(), &path);
    // The hit is used up by this attachment; left pending, it would also decide the place of the
    // next child in the loop.
    EXPECT_FALSE(path.HitPending()) << "a pick places one child";
    EXPECT_EQ(child.Tracks().GetTrack(C3dObject::kParamPosition), nullptr) << "the path places it";
    EXPECT_EQ(child.PathPosition(), c.wantT);
    const C3dMatrix& local = child.Transform().LocalMatrix();
    ExpectNear(C3dVector(local.m[3][0], local.m[3][1], local.m[3][2]), c.at, 1e-9);
    if (c.align) {  // the second segment runs along -z
      ExpectNear(C3dVector(local.m[2][0], local.m[2][1], local.m[2][2]), C3dVector(0, 0, -1), 1e-9);
    }
    ASSERT_EQ(child.CreateTrack(C3dObject::kParamPathT), 0);
    // Detaching undoes the constraint: the child loses its path position track and its kOnPath
    // flag, and is free to be placed by other means.
    ASSERT_EQ(path.DetachChild(&child), 0);
    EXPECT_EQ(child.Parent(), nullptr);
    EXPECT_EQ(child.Tracks().GetTrack(C3dObject::kParamPathT), nullptr);
    EXPECT_EQ(child.Flags() & C3dObject::kOnPath, 0u);
  }
  // A child without the constraint is linked as it is.
  TestChild free;
  ASSERT_EQ(free.CreateTrack(C3dObject::kParamPosition), 0);
  ASSERT_EQ(path.AttachChild(&free), 0);
  EXPECT_NE(free.Tracks().GetTrack(C3dObject::kParamPosition), nullptr);
  path.DetachChild(&free);
}

// The path parameter counts knots, so a knot inserted here would move the old last knot from 1 to
// 2 and give stored path positions another meaning. The call still returns 0, so the knot count
// and the pending pick are what show that nothing was inserted.
TEST_F(PathTest, InsertKnotWaitsWhileAChildsPathPositionIsKeyed) {
  C3dPath path;
  Build(path, {{C3dVector(0, 0, 0), false}, {C3dVector(4, 0, 0), false}});
  TestChild child;
  child.SetFlags(C3dObject::kOnPath, true);
  ASSERT_EQ(path.AttachChild(&child), 0);
  bool changed = false;
  ASSERT_EQ(child.SetKey(0.0, changed, C3dObject::kParamPathT), 0);
  double v = 0.0;
  ASSERT_TRUE(path.Pick(C3dVector(2.0, 0.0, 5.0), C3dVector(0, 0, -1), v));
  EXPECT_EQ(path.InsertKnot(), 0);
  EXPECT_EQ(path.KnotCount(), 2u);
  EXPECT_TRUE(path.HitPending()) << "the pick stays for later";
  path.DetachChild(&child);
}

// Knots are compared in the world before and after, relative to knot 0, because the bake keeps the
// shape and direction of the path but recentres it. Afterwards the rotation is gone from the
// placement, and the origin matrix has lost its shift.
TEST_F(PathTest, BakingMovesThePlacementIntoTheKnots) {
  C3dPath path;
  Build(path, {{C3dVector(0, 0, 0), false}, {C3dVector(2, 0, 0), false}, {C3dVector(2, 2, 0), false}});
  C3dMatrix turn;
  C3dMatrix::AxisRotation(C3dVector(0, 1, 0), 0.5, turn);
  turn.m[3][0] = 10.0;
  turn.m[3][1] = 5.0;
  turn.m[3][2] = 1.0;
  path.Transform().SetLocalMatrix(turn);
  path.Transform().MutableOriginMatrix().m[3][0] = 0.5;
  bool changed = false;
  ASSERT_EQ(path.SetKey(3.0, changed, C3dObject::kParamPosition), 0);
  auto worldKnots = [&path]() {
    std::vector<C3dVector> out;
    const C3dMatrix& world = path.Transform().WorldMatrix();
    for (uint32_t i = 0; i < path.KnotCount(); ++i) {
      PathKnot k;
      path.GetKnot(i, k);
      C3dVector w;
      out.push_back(world.TransformPoint(k.Position(), w));
    }
    return out;
  };
  const std::vector<C3dVector> before = worldKnots();
  const double halfHeight = (path.GetWorldBounds().max.y - path.GetWorldBounds().min.y) / 2;

  ASSERT_EQ(path.BakeTransform(), 26);
  const std::vector<C3dVector> after = worldKnots();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 1; i < after.size(); ++i) ExpectNear(after[i] - after[0], before[i] - before[0], 1e-9);
  const C3dMatrix& local = path.Transform().LocalMatrix();
  // The turn about y leaves heights alone, so the knots still span 2 units and half of that is 1.
  // The centred path is lifted by this amount, which puts its lowest point at y = 0.
  ExpectNear(C3dVector(local.m[3][0], local.m[3][1], local.m[3][2]), C3dVector(0, halfHeight, 0), 1e-12);
  ExpectNear(C3dVector(local.m[0][0], local.m[1][1], local.m[2][2]), C3dVector(1, 1, 1), 1e-9);
  EXPECT_EQ(path.Transform().OriginMatrix().m[3][0], 0.0);
  const C3dBox& box = path.GetLocalBounds();
  ExpectNear((box.min + box.max) * 0.5, C3dVector(0, 0, 0), 1e-9);
  // The old keys are gone; the new placement is keyed at time 0.
  const CAnimTrack* position = path.Tracks().GetTrack(C3dObject::kParamPosition);
  ASSERT_NE(position, nullptr);
  ASSERT_EQ(position->KeyCount(), 1);
  EXPECT_EQ(position->Key(0)->time, 0.0);
}

TEST_F(PathTest, PositionKeysBecomeKnotsCentredOnThePivot) {
  const struct { bool closed; } cases[] = {{false}, {true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.closed);
    CPointTrack track;
    CSplinePoint live;
    track.BindLiveValue(&live);
    const C3dVector at[] = {C3dVector(0, 0, 0), C3dVector(4, 2, 0), C3dVector(8, 0, 2)};
    for (int i = 0; i < 3; ++i) {
      live.SetPosition(at[i]);
      live.tension = 0.1f * float(i + 1);
      live.continuity = -0.2f;
      live.bias = 0.3f;
      bool created = false;
      ASSERT_EQ(track.SetKey(double(i), created), 0);
      // The settings are written into the stored key as well, so the checks below do not depend on
      // whether SetKey takes them from the live value.
      track.TypedKey(i).value.tension = live.tension;
      track.TypedKey(i).value.continuity = live.continuity;
      track.TypedKey(i).value.bias = live.bias;
    }
    if (c.closed) {
      ASSERT_EQ(track.SetRepeatMode(CAnimTrack::kRepeatClosed, 0.0, 1.0), 0);
    }
    C3dPath path;
    ASSERT_EQ(path.SetKnotsFromTrack(&track, nullptr), 0);
    EXPECT_EQ(path.IsClosed(), c.closed);
    // The count is taken from the track after the repeat mode is set, not assumed to be three; the
    // loop below compares the three keys set here.
    ASSERT_EQ(path.KnotCount(), uint32_t(track.KeyCount()));
    // The keys' places, moved by the centre of the curve's box; the placement moved against it.
    const C3dBox& box = path.GetLocalBounds();
    ExpectNear((box.min + box.max) * 0.5, C3dVector(0, 0, 0), 1e-9);
    const C3dMatrix& local = path.Transform().LocalMatrix();
    const C3dVector shift(local.m[3][0], local.m[3][1], local.m[3][2]);
    for (uint32_t i = 0; i < 3; ++i) {
      PathKnot k;
      ASSERT_TRUE(path.GetKnot(i, k));
      ExpectNear(k.Position() - shift, at[i], 1e-9);
      EXPECT_EQ(k.tension, 0.1f * float(i + 1));
      EXPECT_EQ(k.continuity, -0.2f);
      EXPECT_EQ(k.bias, 0.3f);
      EXPECT_TRUE(k.IsCurved());
    }
  }
  // Through a matrix, the knots take the keys' places in its space.
  CPointTrack track;
  CSplinePoint live;
  track.BindLiveValue(&live);
  for (int i = 0; i < 2; ++i) {
    live.SetPosition(C3dVector(i, 0, 0));
    bool created = false;
    ASSERT_EQ(track.SetKey(double(i), created), 0);
  }
  C3dMatrix twice;
  twice.SetIdentity();
  twice.Scale(2, 2, 2);
  C3dPath path;
  ASSERT_EQ(path.SetKnotsFromTrack(&track, &twice), 0);
  PathKnot a, b;
  ASSERT_TRUE(path.GetKnot(0, a));
  ASSERT_TRUE(path.GetKnot(1, b));
  // Only the gap between the knots is compared, since centring moves both alike. Keys one unit
  // apart come out two units apart through the doubling matrix.
  EXPECT_NEAR(b.x - a.x, 2.0, 1e-12);
}

// The button state is read from the application's input state, so it has to be set before
// BuildDefaultKnots runs. With the same argument 2, the path gets four zigzag knots with the
// button up and three knots in a line with it down.
TEST_F(PathTest, DefaultKnotsAreAZigZagOrALineWhileTheButtonIsDown) {
  const struct {
    bool button;
    std::vector<C3dVector> knots;
  } cases[] = {
      {false, {C3dVector(-1.5, -1, 0), C3dVector(-0.5, 1, 0), C3dVector(0.5, -1, 0), C3dVector(1.5, 1, 0)}},
      {true, {C3dVector(-1, 0, 0), C3dVector(0, 0, 0), C3dVector(1, 0, 0)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    CInputState input;
    input.button = c.button;
    appl.SetInputState(input);
    C3dPath path;
    ASSERT_EQ(path.BuildDefaultKnots(2), 0);
    ASSERT_EQ(path.KnotCount(), c.knots.size());
    for (uint32_t i = 0; i < path.KnotCount(); ++i) {
      PathKnot k;
      ASSERT_TRUE(path.GetKnot(i, k));
      ExpectNear(k.Position(), c.knots[i], 1e-9);
      EXPECT_TRUE(k.IsCurved());
    }
    // The knots were centred: the placement moved by the opposite of the old centre.
    const C3dMatrix& local = path.Transform().LocalMatrix();
    EXPECT_NEAR(local.m[3][0], c.button ? 0.0 : -1.5, 1e-9);
    EXPECT_NEAR(local.m[3][1], 0.0, 1e-9);
    const C3dBox& box = path.GetLocalBounds();
    EXPECT_NEAR(box.min.x + box.max.x, 0.0, 1e-9);
  }
}

}  // namespace
