// The camera: its defaults, orientation from pitch, yaw and bank, continuous angles, the body's
// ray answers, the view parameters, the aim-line pick and the stored part in both byte orders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "objects/C3dBaseCamera.h"
#include "scene/CPreviewMesh.h"
#include "quorl/ByteOrder.h"
#include "quorl/CAppl.h"
#include "quorl/CHolder.h"
#include "quorl/CSpoolMem.h"
#include "quorl/CSpoolSys.h"
#include "scene/CDocumentModel.h"
#include "support/DocumentMembers.h"

namespace {

constexpr double kCameraPi = 3.14159265358979323846;

void ExpectNearVector(const C3dVector& got, const C3dVector& want, double tol = 1e-12) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// The view axis is local +z carried into the world. Tests that set pitch or yaw directly call
// UpdateOrientation first, because the axis is read from the matrix and not from the angles.
C3dVector ViewAxis(C3dBaseCamera& camera) {
  C3dVector axis;
  camera.Transform().WorldMatrix().TransformVector(C3dVector(0, 0, 1), axis);
  return axis;
}

TEST(Camera, ANewCameraHasTheViewDefaultsAndLooksAlongZ) {
  // The caller owns the new camera and gets it as a C3dObject pointer, through which it is deleted
  // at the end.
  C3dObject* made = C3dBaseCamera::Create();
  ASSERT_NE(made, nullptr);
  auto* camera = static_cast<C3dBaseCamera*>(made);
  EXPECT_EQ(camera->FieldOfView(), kCameraPi / 3);
  EXPECT_EQ(camera->ZoomX(), 1.0);
  EXPECT_EQ(camera->ZoomY(), 1.0);
  EXPECT_EQ(camera->PanX(), 0.0);
  EXPECT_EQ(camera->PanY(), 0.0);
  EXPECT_EQ(camera->FilmScale(), 1.0);
  EXPECT_EQ(camera->FilmWidthFactor(), 1.0);
  EXPECT_TRUE(camera->IsShown());
  EXPECT_TRUE(camera->ShowsViewPyramid());
  // A camera answers to its own family code and to that of the general 3D object, so a family test
  // does not identify the exact class.
  EXPECT_TRUE(camera->IsFamily(MakeFourCC("camr")));
  EXPECT_TRUE(camera->IsFamily(MakeFourCC("3dob")));
  EXPECT_EQ(camera->GetParamCount(), 14);
  ExpectNearVector(ViewAxis(*camera), C3dVector(0, 0, 1));
  delete made;
}

// Positive pitch looks down and positive yaw turns from +z towards +x. In the last case the pitch
// of pi/4 first gives (0, -0.707, 0.707), and the yaw of pi/2 then moves the z part to x, giving
// (0.707, -0.707, 0). The reverse order would give another axis.
TEST(Camera, PitchAndYawTurnTheViewAxis) {
  const struct {
    double pitch, yaw;
    C3dVector axis;
  } cases[] = {
      {kCameraPi / 2, 0.0, C3dVector(0, -1, 0)},
      {0.0, kCameraPi / 2, C3dVector(1, 0, 0)},
      {-kCameraPi / 2, 0.0, C3dVector(0, 1, 0)},
      // Pitched about its own x axis, then turned about the world y axis.
      {kCameraPi / 4, kCameraPi / 2, C3dVector(std::sqrt(0.5), -std::sqrt(0.5), 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pitch << " " << c.yaw);
    C3dBaseCamera camera;
    // Row 3 of the matrix holds the translation. UpdateOrientation rebuilds the rotation and has
    // to leave this row as it is.
    camera.Transform().MutableLocalMatrix().m[3][0] = 5.0;
    camera.SetPitch(c.pitch);
    camera.SetYaw(c.yaw);
    camera.UpdateOrientation();
    ExpectNearVector(ViewAxis(camera), c.axis, 1e-12);
    EXPECT_EQ(camera.Transform().LocalMatrix().m[3][0], 5.0) << "the position stays";
  }
}

TEST(Camera, TheBankRollsTheGeometryAboutTheViewAxis) {
  C3dBaseCamera camera;
  // The bank has its own step, ApplyBank. A positive bank rolls up towards +x, and since the roll
  // is about the view axis, that axis must not move.
  camera.SetBank(kCameraPi / 2);
  camera.ApplyBank();
  C3dVector up;
  camera.Transform().WorldMatrix().TransformVector(C3dVector(0, 1, 0), up);
  ExpectNearVector(up, C3dVector(1, 0, 0), 1e-12);
  ExpectNearVector(ViewAxis(camera), C3dVector(0, 0, 1), 1e-12);
}

TEST(Camera, AnglesKeepTheirWholeTurnsAndWrapOnlyWhenAsked) {
  C3dBaseCamera camera;
  camera.SetYaw(4 * kCameraPi + 0.1);
  // SetAngles picks the whole turn nearest the present value, while SetYaw stores what it is
  // given. From 4 pi + 0.1, an angle of 0.2 becomes 4 pi + 0.2, a step of 0.1 and not a spin back
  // through two turns.
  camera.SetAngles(C3dVector(0.0, 0.2, 0.0));
  EXPECT_NEAR(camera.Yaw(), 4 * kCameraPi + 0.2, 1e-12);
  camera.SetPitch(-2 * kCameraPi - 0.3);
  camera.SetAngles(C3dVector(-0.1, 0.2, 0.0));
  EXPECT_NEAR(camera.Pitch(), -2 * kCameraPi - 0.1, 1e-12);

  // Taken back from the matrix they were built into, the angles keep their turns too.
  camera.SetYaw(6 * kCameraPi + 0.5);
  camera.SetPitch(0.25);
  camera.UpdateOrientation();
  // A matrix cannot tell 6 pi + 0.5 from 0.5. The three whole turns can only come from the yaw the
  // camera still holds, so that field must not be cleared before the angles are taken.
  camera.TakeAnglesFromLocalMatrix();
  EXPECT_NEAR(camera.Yaw(), 6 * kCameraPi + 0.5, 1e-9);
  EXPECT_NEAR(camera.Pitch(), 0.25, 1e-9);

  // With the flag set, adding 7 leaves 7 - 2 pi, about 0.717; without it the sum stays 7. Pitch
  // follows the same rule, so both are checked against one expected number.
  const struct {
    bool wraps;
    double yaw;
  } cases[] = {{true, 7.0 - 2 * kCameraPi}, {false, 7.0}};
  for (const auto& c : cases) {
    C3dBaseCamera turning;
    turning.SetFlags(C3dObject::kCameraWrapsAngles, c.wraps);
    turning.AddYaw(7.0);
    turning.AddPitch(7.0);
    EXPECT_NEAR(turning.Yaw(), c.yaw, 1e-12);
    EXPECT_NEAR(turning.Pitch(), c.yaw, 1e-12);
  }
}

// Each expected yaw is the target's direction plus the whole turns nearest the old yaw. In the
// third case the target lies along -x, a yaw of -pi/2; starting from 2 pi, the camera ends at 3
// pi/2.
TEST(Camera, LookAtTurnsTheViewAxisAndKeepsWholeTurns) {
  const struct {
    double oldYaw, wantYaw;
    C3dVector from, to;
  } cases[] = {
      // clang-format off
      {4 * kCameraPi + 0.1, 4 * kCameraPi + 0.2, C3dVector(0, 0, 0), C3dVector(10 * std::sin(0.2), 0, 10 * std::cos(0.2))},
      {0.0, kCameraPi / 2, C3dVector(1, 2, 3), C3dVector(9, 2, 3)},
      {2 * kCameraPi, 2 * kCameraPi - kCameraPi / 2, C3dVector(1, 2, 3), C3dVector(-9, 2, 3)},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wantYaw);
    C3dBaseCamera camera;
    camera.Transform().MutableLocalMatrix().m[3][0] = c.from.x;
    camera.Transform().MutableLocalMatrix().m[3][1] = c.from.y;
    camera.Transform().MutableLocalMatrix().m[3][2] = c.from.z;
    camera.SetYaw(c.oldYaw);
    camera.UpdateOrientation();
    ASSERT_EQ(camera.LookAt(c.to, 0), 0);
    EXPECT_NEAR(camera.Yaw(), c.wantYaw, 1e-9);
    EXPECT_NEAR(camera.Pitch(), 0.0, 1e-9);
    const C3dVector d = c.to - c.from;
    ExpectNearVector(ViewAxis(camera), d * (1.0 / std::sqrt(Dot(d, d))), 1e-9);
    C3dVector position;
    camera.GetPosition(position);
    ExpectNearVector(position, c.from, 1e-9);  // the camera turns where it stands
  }
  // Looking down pitches the camera.
  C3dBaseCamera camera;
  // Setting the point also turns the camera, with no call to LookAt. The point is 5 down and 5
  // ahead, so the pitch is atan(5/5) = pi/4, positive because it looks down.
  camera.SetLookAtPoint(C3dVector(0, -5, 5));
  EXPECT_NEAR(camera.Pitch(), kCameraPi / 4, 1e-9);
  ExpectNearVector(camera.LookAtPoint(), C3dVector(0, -5, 5));
}

TEST(Camera, SetAimPointRunsTheAimLineThroughThePointAndKeepsTheOrigin) {
  const C3dVector points[] = {C3dVector(4, 2, 3), C3dVector(-6, -1, 8), C3dVector(1, 9, -2)};
  for (const C3dVector& p : points) {
    SCOPED_TRACE(p.x);
    C3dBaseCamera camera;
    camera.Transform().MutableLocalMatrix().m[3][0] = 1.0;
    camera.Transform().MutableLocalMatrix().m[3][2] = -5.0;
    camera.Transform().Invalidate();
    // Moves the pivot away from the eye. While the two coincide, a turn about either gives the
    // same result; once they are apart, the checks below can tell whether both stay where they
    // were.
    camera.MoveOriginTo(C3dVector(1.0, 0.5, -4.0));
    C3dVector position, before;
    camera.GetWorldPosition(position);
    camera.Transform().WorldMatrix().TransformPoint(C3dVector(0, 0, 0), before);
    ASSERT_EQ(camera.SetAimPoint(p), 0);
    C3dVector eye, aim;
    camera.Transform().WorldMatrix().TransformPoint(C3dVector(0, 0, 0), eye);
    ExpectNearVector(eye, before, 1e-9);  // the camera turns where it stands
    camera.GetAimPoint(aim);
    // The aim point need only lie on the line through p, at its own distance from the eye, so
    // directions are compared and not points. The division needs p to differ from the eye, which
    // holds for these three points.
    const C3dVector want = p - eye, got = aim - eye;
    ExpectNearVector(got * (1.0 / std::sqrt(Dot(got, got))), want * (1.0 / std::sqrt(Dot(want, want))), 1e-9);
    C3dVector after;
    camera.GetWorldPosition(after);
    ExpectNearVector(after, position, 1e-9);  // and its pivot stays in the world
  }
}

TEST(Camera, TrackingATargetAimsTheCameraAndKeepsItsPlace) {
  C3dBaseCamera camera;
  camera.Transform().MutableLocalMatrix().m[3][2] = -4.0;
  C3dBaseCamera target;
  target.Transform().MutableLocalMatrix().m[3][0] = 4.0;
  target.Transform().MutableLocalMatrix().m[3][2] = -4.0;
  // Setting the target aims the camera at once, without an Evaluate call. The target is 4 units
  // along +x at the same height and depth, hence a yaw of pi/2.
  ASSERT_EQ(camera.SetTrackTarget(&target), 0);
  EXPECT_EQ(camera.TrackTarget(), &target);
  ExpectNearVector(ViewAxis(camera), C3dVector(1, 0, 0), 1e-9);
  EXPECT_NEAR(camera.Yaw(), kCameraPi / 2, 1e-9);
  C3dVector position;
  camera.GetPosition(position);
  ExpectNearVector(position, C3dVector(0, 0, -4), 1e-9);
  // The target is declared later and so destroyed first. The camera lets go of it while it still
  // exists.
  ASSERT_EQ(camera.SetTrackTarget(nullptr), 0);
}

TEST(Camera, TheBodyIsAPyramidBehindTheFilm) {
  // The x or y part and the z part of a side's unit normal. They are close to 2/sqrt(5) and
  // 1/sqrt(5) but not equal to them: a / b is about 2.00005. The normals are compared to 1e-12, so
  // the digits must stay as written.
  const double a = 0.89443157274056, b = 0.44720483191134;
  const struct {
    const char* what;
    C3dVector o, d;
    bool hit;
    double t;
    C3dVector normal;
  } cases[] = {
      {"the base from in front", C3dVector(0, 0, 5), C3dVector(0, 0, -1), true, 4.0, C3dVector(0, 0, 1)},
      {"the apex from behind: the first side wins the tie", C3dVector(0, 0, -5), C3dVector(0, 0, 1), true,
       4.0, C3dVector(0, -a, -b)},
      {"the +x side from outside", C3dVector(5, 0, 0.5), C3dVector(-1, 0, 0), true, 5.0 - 1.5 * b / a,
       C3dVector(a, 0, -b)},
      {"beside the base", C3dVector(1.5, 0, 5), C3dVector(0, 0, -1), false, 0, C3dVector()},
      {"behind the apex sideways", C3dVector(5, 0, -1.5), C3dVector(-1, 0, 0), false, 0, C3dVector()},
  };
  // The base lies at z = 1 and the apex at z = -1, so rays from z = 5 and z = -5 both travel 4.
  // For the +x side, z = 0.5 is 1.5 above the apex, where the side stands at x = 1.5 b / a, about
  // 0.75; the ray from x = 5 meets it at about 4.25. At the apex the four sides meet at the same
  // distance.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CLocalHit hit;
    ASSERT_EQ(C3dBaseCamera::BodyFirstHit(c.o, c.d, 1e-6, 100.0, true, hit), c.hit);
    if (!c.hit) continue;
    EXPECT_NEAR(hit.t, c.t, 1e-9);
    ExpectNearVector(hit.normal, c.normal, 1e-12);
    EXPECT_EQ(hit.part, 0);
    EXPECT_EQ(hit.u, 0.0);
  }
  CLocalHit hit;
  // The base is hit at exactly t = 4, the given limit, so a hit there must not count.
  EXPECT_FALSE(C3dBaseCamera::BodyFirstHit(C3dVector(0, 0, 5), C3dVector(0, 0, -1), 1e-6, 4.0, false, hit))
      << "the interval is open at its end";

  const struct {
    C3dVector p;
    bool inside;
  } points[] = {{C3dVector(0, 0, 0), true},     {C3dVector(0.49, 0.49, 0), true},
                {C3dVector(0.5, 0, 0), false},  {C3dVector(0, 0, 1), false},
                {C3dVector(0, 0, -0.99), true}, {C3dVector(0.9, -0.9, 0.9), true}};
  // Half the body's width at height z is about (z + 1) / 2. At z = 0 that is 0.5, so 0.49 is
  // inside and 0.5 is not; at z = 0.9 it is 0.95, so 0.9 is inside. A point on the base itself, at
  // z = 1, counts as outside.
  for (const auto& c : points) EXPECT_EQ(C3dBaseCamera::BodyContains(c.p), c.inside);
}

TEST(Camera, ThePreviewMeshAndBoundsReachTheAimPoint) {
  CPreviewMesh mesh;
  ASSERT_EQ(C3dBaseCamera::BuildPreviewMesh(mesh), 0);
  EXPECT_EQ(mesh.Vertices().Count(), 7u);
  EXPECT_EQ(mesh.Edges().Count(), 8u);
  ASSERT_EQ(C3dBaseCamera::BuildPreviewMesh(mesh), 0) << "a rebuild replaces the shape";
  EXPECT_EQ(mesh.Vertices().Count(), 7u);

  C3dBaseCamera camera;
  C3dMatrix twice;
  twice.SetIdentity();
  twice.Scale(2, 2, 2);
  C3dBox box;
  // Scaled by two, the box ends at z = 4, which is 2 in the camera's own space. The body's base is
  // only at 1, so the bounds take in the aim point as well and the aim line is not cut off.
  camera.ComputeWorldBounds(box, twice);
  ExpectNearVector(box.min, C3dVector(-2, -2, -2));
  ExpectNearVector(box.max, C3dVector(2, 2, 4));
}

// The film is 1e-5 high and as wide as the view's aspect makes it: 400 / 300 gives 1.3333e-5. Zoom
// multiplies that width, so 2 gives 2.6667e-5. Pan is a fraction of the width, so 0.5 shifts the
// film by 0.6667e-5.
TEST(Camera, ViewParametersFollowTheFilmZoomAndPan) {
  const struct {
    double zoomX, panX;
    double film0;
    double offset0;
  } cases[] = {
      {1.0, 0.0, 1.3333333e-5, 0.0},
      {2.0, 0.0, 2.6666667e-5, 0.0},
      {1.0, 0.5, 1.3333333e-5, 0.6666667e-5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zoomX << " " << c.panX);
    C3dBaseCamera camera;
    camera.SetZoom(c.zoomX, 1.0);
    camera.SetPan(c.panX, 0.0);
    C3dVector right, up, forward;
    double focal = 0.0;
    float film[2], offset[2];
    camera.GetViewParameters(C3dVector(), right, up, forward, focal, film, offset, 400, 300);
    EXPECT_NEAR(film[0], c.film0, 1e-12);
    EXPECT_NEAR(film[1], 1e-5, 1e-12);
    EXPECT_NEAR(offset[0], c.offset0, 1e-12);
    EXPECT_EQ(offset[1], 0.0f);
    // The focal distance follows the unzoomed width: 0.5 W0 / tan(0.4 fov).
    EXPECT_NEAR(focal, 0.5 * 1.3333333333e-5 / std::tan(0.4 * kCameraPi / 3), 1e-15);
    // A second check against a rounded number: 0.6667e-5 / tan(0.4189) is about 1.497e-5. It holds
    // for the zoomed case too, since zoom must not alter the focal distance.
    EXPECT_NEAR(focal, 1.5e-5, 0.02e-5);
    ExpectNearVector(right, C3dVector(1, 0, 0));
    ExpectNearVector(up, C3dVector(0, 1, 0));
    ExpectNearVector(forward, C3dVector(0, 0, 1));
  }
  // The axes are unit length even when the camera is scaled; right = up x forward.
  C3dBaseCamera camera;
  camera.SetYaw(kCameraPi / 2);
  camera.UpdateOrientation();
  // The scale goes into the matrix after the yaw was built in, so its rows are three units long.
  // The returned axes have to be normalised, or they would come back with length 3.
  camera.Transform().MutableLocalMatrix().Scale(3, 3, 3);
  C3dVector right, up, forward;
  double focal = 0.0;
  float film[2], offset[2];
  camera.GetViewParameters(C3dVector(), right, up, forward, focal, film, offset, 300, 300);
  ExpectNearVector(forward, C3dVector(1, 0, 0), 1e-12);
  ExpectNearVector(right, C3dVector(0, 0, -1), 1e-12);
  // A square view has an aspect of 1, so the film is as wide as it is high.
  EXPECT_NEAR(film[0], 1e-5, 1e-12);
}

// A pixel must be less than 3 away, and 3 itself misses. The distance is taken along y for shallow
// lines and along x for steep ones, not at right angles to the line. The pick also stops at the
// ends: (10, 51) misses although it is one pixel past the last one.
TEST(Camera, TheAimLinePickAcceptsPixelsWithinThree) {
  const struct {
    int32_t x1, y1, x2, y2, x, y;
    bool hit;
  } cases[] = {
      {10, 10, 10, 50, 12, 30, true},                                    // vertical: 2 away
      {10, 10, 10, 50, 13, 30, false},                                   // vertical: 3 away
      {10, 10, 10, 50, 6, 30, false},                                    // vertical: 4 away
      {10, 10, 10, 50, 7, 30, false},                                    // vertical: 3 away on the other side
      {10, 10, 10, 50, 10, 51, false},                                   // beyond the end
      {10, 50, 10, 10, 8, 10, true},                                     // either order of the ends
      {10, 20, 60, 20, 30, 22, true},                                    // horizontal
      {10, 20, 60, 20, 30, 23, false}, {10, 20, 60, 20, 30, 16, false},  // 4 away
      {10, 20, 60, 20, 61, 20, false},                                   // beyond the end
      {0, 0, 40, 10, 20, 7, true},                                   // shallow: the line's y at x = 20 is 5
      {0, 0, 40, 10, 20, 8, false},    {0, 0, 10, 40, 7, 20, true},  // steep: the line's x at y = 20 is 5
      {0, 0, 10, 40, 8, 20, false},    {0, 0, -10, -40, -3, -20, true},  // truncated towards zero: x = -5
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2 << " at " << c.x
                                    << "," << c.y);
    C3dBaseCamera camera;
    // The ends are set directly, so the pick is tested without drawing the camera first.
    camera.SetAimLine(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(camera.HitTestAimLine(c.x, c.y), c.hit);
  }
}

class CameraRecordTest : public ::testing::Test {
 protected:
  // The numbers differ from one another and from the defaults, so two fields stored in each
  // other's place, or one left out, show up in the comparison. A field added to the record needs a
  // line here too.
  static void Configure(C3dBaseCamera& camera) {
    camera.SetPitch(0.5);
    camera.SetYaw(-7.25);
    camera.SetThirdAngle(0.125);
    camera.SetBank(0.75);
    camera.SetFieldOfView(0.9);
    camera.SetFilmScale(1.5);
    camera.SetFilmWidthFactor(0.8);
    camera.SetPan(0.1, -0.2);
    camera.SetZoom(2.0, 3.0);
    camera.SetShowsViewPyramid(false);
    camera.SetShown(true);
  }
  std::vector<uint8_t> Write(C3dBaseCamera& camera) {
    // The buffer has exactly the size the camera reports. The offset check after writing ties that
    // size to the bytes WriteRecord really produces, so the two have to change together.
    CSpoolMem buffer(appl.SpoolSystem(), camera.GetRecordSize());
    CHolder hold(&buffer, true);
    std::memset(buffer.Data(), 0xEE, buffer.Length());  // reserved bytes must come out zero
    uint32_t offset = 0;
    EXPECT_EQ(camera.WriteRecord(&buffer, offset), 0);
    EXPECT_EQ(offset, camera.GetRecordSize());
    return std::vector<uint8_t>(buffer.Data(), buffer.Data() + buffer.Length());
  }
  // Hands the result back unchecked, so a test can also expect a failure. The buffer is as long as
  // the given bytes, which lets a shortened record end early.
  int32_t Read(C3dBaseCamera& camera, const std::vector<uint8_t>& bytes) {
    CSpoolMem buffer(appl.SpoolSystem(), uint32_t(bytes.size()));
    CHolder hold(&buffer, true);
    std::memcpy(buffer.Data(), bytes.data(), bytes.size());
    uint32_t offset = 0;
    return camera.ReadRecord(&buffer, offset);
  }
  // Compares exactly, without a tolerance: the values are stored as full doubles, so a round trip
  // in either byte order must not change a single bit.
  static void ExpectSameCamera(const C3dBaseCamera& a, const C3dBaseCamera& b) {
    EXPECT_EQ(a.Pitch(), b.Pitch());
    EXPECT_EQ(a.Yaw(), b.Yaw());
    EXPECT_EQ(a.ThirdAngle(), b.ThirdAngle());
    EXPECT_EQ(a.Bank(), b.Bank());
    EXPECT_EQ(a.FieldOfView(), b.FieldOfView());
    EXPECT_EQ(a.FilmScale(), b.FilmScale());
    EXPECT_EQ(a.FilmWidthFactor(), b.FilmWidthFactor());
    EXPECT_EQ(a.PanX(), b.PanX());
    EXPECT_EQ(a.PanY(), b.PanY());
    EXPECT_EQ(a.ZoomX(), b.ZoomX());
    EXPECT_EQ(a.ZoomY(), b.ZoomY());
    EXPECT_EQ(a.ShowsViewPyramid(), b.ShowsViewPyramid());
    EXPECT_EQ(a.IsShown(), b.IsShown());
  }
  CAppl appl;
};

// The record as a writer of the other byte order stores it: every part before the camera's is
// turned by its own rule, so the whole record is rebuilt from the native one field by field.
std::vector<uint8_t> SwapCameraPart(const std::vector<uint8_t>& bytes, size_t at) {
  // Only the camera's 168 bytes are rewritten; those before them are copied as they are. The reads
  // and writes follow the stored layout: 4 + 24 + 8 + 40 + 64 + 28 = 168. A change of the layout
  // has to be repeated here, or the fields after it are turned at the wrong width.
  std::vector<uint8_t> out = bytes;
  CByteReader in(bytes.data() + at, 168, Endian::Little);
  CByteWriter w(out.data() + at, 168, Endian::Big);
  w.U32(in.U32());
  for (int i = 0; i < 3; ++i) w.F64(in.F64());
  w.U32(in.U32());
  w.U32(in.U32());
  for (int i = 0; i < 40; ++i) w.U8(0x5A);  // reserved bytes are ignored whatever they hold
  // Keeps the reader level with the writer, which has just put out 40 bytes of its own.
  in.Skip(40);
  for (int i = 0; i < 8; ++i) w.F64(in.F64());
  for (int i = 0; i < 7; ++i) w.U32(in.U32());
  EXPECT_FALSE(w.Failed());
  return out;
}

TEST_F(CameraRecordTest, TheDocumentsDirectorAndViewCamerasAreMarked) {
  CDocumentModel document;
  C3dBaseCamera director, view, other;
  DocumentMembers members(document, {&director, &view, &other});
  document.SetDirectorCamera(&director);
  document.SetCurrentViewCamera(&view);
  const struct {
    C3dBaseCamera* camera;
    bool targetable, marked;
  } cases[] = {{&director, false, true}, {&view, false, false}, {&other, true, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.camera->IsTargetable(), c.targetable);
    // Starts the mark at the opposite of what is expected, so writing must really set it for the
    // director and clear it for the others. A mark left untouched would fail.
    c.camera->SetFlags(C3dObject::kDirectorCameraRecord, !c.marked);
    Write(*c.camera);
    EXPECT_EQ((c.camera->Flags() & C3dObject::kDirectorCameraRecord) != 0, c.marked);
  }
  document.SetTransformToolRebuild(false);
  // Another camera moves first and must leave the flag down. Only then does the director move, so
  // the raised flag can be put down to the director alone.
  other.TransformChanged(C3dObject::TakeChangeSerial(), 0);
  EXPECT_FALSE(document.TransformToolRebuild());
  director.TransformChanged(C3dObject::TakeChangeSerial(), 0);
  EXPECT_TRUE(document.TransformToolRebuild()) << "the transform tool follows the director camera";
}

// Two documents, the second current: each camera answers for the document that holds it, and one
// outside any document (a copy in the clipboard, a preview's) takes no document's role.
TEST_F(CameraRecordTest, ACameraTakesItsRolesFromItsOwnDocument) {
  CDocumentModel own, current;
  C3dBaseCamera director, currentsDirector, loose;
  DocumentMembers ownMembers(own, {&director});
  DocumentMembers currentMembers(current, {&currentsDirector});
  own.SetDirectorCamera(&director);
  own.SetCurrentViewCamera(&director);
  current.SetDirectorCamera(&currentsDirector);
  current.SetCurrentViewCamera(&currentsDirector);
  CDocumentModel::SetCurrent(&current);
  const struct {
    const char* name;
    C3dBaseCamera* camera;
    bool targetable, marked, rebuildsOwn;
  } cases[] = {{"the director of a document not current", &director, false, true, true},
               {"a camera of no document", &loose, true, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both documents' flags are lowered before each case; otherwise those raised by the director
    // would still be up when the loose camera is tried.
    own.SetTransformToolRebuild(false);
    own.SetTransformToolReAim(false);
    current.SetTransformToolRebuild(false);
    current.SetTransformToolReAim(false);
    EXPECT_EQ(c.camera->IsTargetable(), c.targetable);
    c.camera->SetFlags(C3dObject::kDirectorCameraRecord, !c.marked);
    Write(*c.camera);
    EXPECT_EQ((c.camera->Flags() & C3dObject::kDirectorCameraRecord) != 0, c.marked);
    c.camera->TransformChanged(C3dObject::TakeChangeSerial(), 0);
    EXPECT_EQ(own.TransformToolRebuild(), c.rebuildsOwn);
    EXPECT_EQ(own.TransformToolReAim(), c.rebuildsOwn);
    EXPECT_FALSE(current.TransformToolRebuild()) << "the current document's tool is left alone";
    EXPECT_FALSE(current.TransformToolReAim());
  }
  // The current document is held outside this test and points at a local, so it is cleared before
  // that local goes away.
  CDocumentModel::SetCurrent(nullptr);
}

TEST_F(CameraRecordTest, CopiesTakeTheViewAndTheAnglesButNotTheMarks) {
  C3dBaseCamera camera, copy;
  Configure(camera);
  // This also turns the camera, so its pitch and yaw are no longer those from Configure. The copy
  // is therefore compared with the camera and not with fixed numbers.
  camera.SetLookAtPoint(C3dVector(1, 2, 3));
  camera.SetHasLookAtPoint(true);
  camera.SetAimLine(1, 2, 3, 4);
  ASSERT_EQ(camera.CopyTo(&copy), 0);
  EXPECT_EQ(copy.Pitch(), camera.Pitch());
  EXPECT_EQ(copy.Yaw(), camera.Yaw());
  EXPECT_EQ(copy.ThirdAngle(), camera.ThirdAngle());
  EXPECT_EQ(copy.Bank(), camera.Bank());
  EXPECT_EQ(copy.FieldOfView(), camera.FieldOfView());
  EXPECT_EQ(copy.FilmScale(), camera.FilmScale());
  EXPECT_EQ(copy.FilmWidthFactor(), camera.FilmWidthFactor());
  EXPECT_EQ(copy.PanY(), camera.PanY());
  EXPECT_EQ(copy.ZoomX(), camera.ZoomX());
  // The source hides its pyramid, so true here can only be the copy's own default. The look-at
  // mark and the aim line likewise keep the values of a new camera.
  EXPECT_TRUE(copy.ShowsViewPyramid()) << "the bytes are not copied";
  EXPECT_FALSE(copy.HasLookAtPoint());
  EXPECT_EQ(copy.AimLineEnd()[0], 0);
}

TEST_F(CameraRecordTest, TheCameraPartIs168BytesWithItsReservedBytesZero) {
  C3dBaseCamera camera;
  Configure(camera);
  // The qualified call bypasses the override and gives the size of the part before the camera's.
  // The difference is the camera's own share, which sits at the end of the record.
  EXPECT_EQ(camera.GetRecordSize() - camera.C3dObject::GetRecordSize(), 168u);
  const std::vector<uint8_t> bytes = Write(camera);
  const size_t at = bytes.size() - 168;
  CByteReader in(bytes.data() + at, 168, Endian::Little);
  EXPECT_EQ(in.U32(), 1u);
  EXPECT_EQ(in.F64(), 0.5);
  EXPECT_EQ(in.F64(), -7.25);
  EXPECT_EQ(in.F64(), 0.125);
  // Both words are stored as negatives: 1 means hidden. Reading them as plain yes or no would swap
  // the shown and hidden states.
  EXPECT_EQ(in.U32(), 1u) << "the view pyramid is hidden";
  EXPECT_EQ(in.U32(), 0u) << "the camera is shown";
  for (int i = 0; i < 40; ++i) EXPECT_EQ(in.U8(), 0) << "reserved byte " << i;
  EXPECT_EQ(in.F64(), 0.75);
  EXPECT_EQ(in.F64(), 0.9);
  // Passes over the six doubles left after bank and field of view: the doubles start at 76, two of
  // them reach 92, and 48 more bytes reach 140, where the seven track words begin.
  in.Seek(140);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(in.U32(), 0u) << "no track has keys";
}

TEST_F(CameraRecordTest, RecordsOfEitherByteOrderReadBackAndApplyTheBank) {
  C3dBaseCamera camera;
  Configure(camera);
  const std::vector<uint8_t> native = Write(camera);
  const size_t at = native.size() - 168;
  std::vector<uint8_t> swapped = SwapCameraPart(native, at);
  const std::vector<uint8_t>& swappedRef = swapped;
  // The element record's byte-order word governs the parts after it.
  byteorder::Put(swapped.data(), swapped.size(), 0, Endian::Big, uint32_t(1));
  for (const std::vector<uint8_t>* bytes : {&native, &swappedRef}) {
    SCOPED_TRACE(bytes == &native ? "native" : "swapped");
    C3dBaseCamera copy;
    // Sets the opposite of the stored value, so the comparison passes only if reading turns the
    // pyramid off.
    copy.SetShowsViewPyramid(true);
    ASSERT_EQ(Read(copy, *bytes), 0);
    ExpectSameCamera(camera, copy);
    // Reading the record alone leaves the read state in place. It is dropped only once the whole
    // element has been read, tracks included.
    ASSERT_NE(copy.GetCameraReadState(), nullptr);
    EXPECT_NE(copy.RenderFlags() & 0x400000, 0u);
    C3dVector up;
    copy.Transform().OriginMatrix().TransformVector(C3dVector(0, 1, 0), up);
    // Reading applies the bank to the origin matrix without a call to ApplyBank. The roll takes up
    // towards +x, so a bank of 0.75 gives (sin 0.75, cos 0.75, 0).
    ExpectNearVector(up, C3dVector(std::sin(0.75), std::cos(0.75), 0), 1e-12);
  }
  std::vector<uint8_t> cut(native.begin(), native.end() - 1);
  C3dBaseCamera damaged;
  // One byte short is enough to fail: the read must answer 2 and not accept a part of the record.
  EXPECT_EQ(Read(damaged, cut), 2);
}

}  // namespace
