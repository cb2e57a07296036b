// The camera over time: its own tracks drive pitch, yaw and bank, a pending turn becomes a key of
// its orientation, a camera on a path looks along it, and its tracks travel with its entry.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math/C3dMatrix.h"
#include "math/C3dQuaternion.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CAppl.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "scene/C3dPath.h"
#include "scene/animation/CTypedTrack.h"
#include "scene/animation/ElementIds.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The tolerance is absolute and applies to each component separately, which suits the unit axes
// compared here.
void ExpectNear(const C3dVector& got, const C3dVector& want, double tol = 1e-12) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// Carries a direction, not a point, through the world matrix, so the camera's position has no part
// in the result.
C3dVector WorldAxis(C3dBaseCamera& camera, const C3dVector& axis) {
  C3dVector out;
  camera.Transform().WorldMatrix().TransformVector(axis, out);
  return out;
}

// Keys the camera's fields as they stand at the time.
void KeyAt(C3dBaseCamera& camera, double time, int32_t parameter) {
  bool changed = false;
  // A fatal assertion ends only this helper. The calling test carries on, so a key that fails here
  // can also surface later as a wrong key count or value.
  ASSERT_EQ(camera.SetKey(time, changed, parameter), 0);
}

TEST(CameraAnimation, ItsTracksDriveTheAnglesTheBankAndTheView) {
  C3dBaseCamera camera;
  for (int32_t p = C3dBaseCamera::kParamCraOrient; p < C3dBaseCamera::kCameraParamCount; ++p)
    ASSERT_EQ(camera.CreateTrack(p), 0) << p;
  // CreateTrack answers 0 for these parameters although no track appears, so its result alone does
  // not tell a caller that a track exists.
  for (int32_t p : {3, 4, 5}) {
    EXPECT_EQ(camera.CreateTrack(p), 0);
    EXPECT_EQ(camera.Tracks().GetTrack(p), nullptr) << "a camera turns through its own angles";
  }
  // With parameter -1 one call keys several fields at once: yaw, bank and field of view all come
  // back from their tracks below.
  KeyAt(camera, 0.0, -1);
  camera.SetYaw(kPi / 2);
  camera.SetBank(kPi / 2);
  camera.SetFieldOfView(0.5);
  KeyAt(camera, 1.0, -1);
  // Moves yaw and bank off the keyed values, so only their tracks can bring pi/2 back. The field
  // of view stays at 0.5, which leaves the sample at time 0.5 to show its track at work.
  camera.SetYaw(0.0);
  camera.SetBank(0.0);

  bool changed = false;
  ASSERT_EQ(camera.Evaluate(1.0, changed, -1), 0);
  EXPECT_EQ(camera.Yaw(), kPi / 2);
  EXPECT_EQ(camera.FieldOfView(), 0.5);
  ExpectNear(WorldAxis(camera, C3dVector(0, 0, 1)), C3dVector(1, 0, 0), 1e-12);
  // The bank rolls about the view axis before the turn: the up axis goes to +x, then to -z.
  ExpectNear(WorldAxis(camera, C3dVector(0, 1, 0)), C3dVector(0, 0, -1), 1e-12);

  // Halfway between two keys the result is their mean: yaw (0 + pi/2) / 2 = pi/4. A linear curve
  // and a symmetric eased one agree at this time, so the check does not fix the shape of the
  // curve.
  ASSERT_EQ(camera.Evaluate(0.5, changed, -1), 0);
  EXPECT_NEAR(camera.Yaw(), kPi / 4, 1e-12);
  EXPECT_NEAR(camera.FieldOfView(), (C3dBaseCamera::kDefaultFieldOfView + 0.5) / 2, 1e-12);
}

TEST(CameraAnimation, APendingTurnBecomesPitchYawAndAnOrientationKey) {
  C3dBaseCamera camera;
  camera.SetYaw(2 * kPi);  // one whole turn already
  C3dMatrix turn;
  C3dMatrix::AxisRotation(C3dVector(0, 1, 0), -kPi / 2, turn);
  // A translation sits beside the rotation, but only the rotation is marked pending. The position
  // must therefore gain no track and still be in the local matrix afterwards.
  turn.m[3][0] = 4.0;
  camera.Transform().SetLocalMatrix(turn);
  camera.SetPendingTransform(C3dBaseCamera::kPendingRotation);
  bool changed = false;
  // No track was created beforehand: keying makes the orientation track itself. The matrix gives a
  // yaw of -pi/2 up to whole turns, and the value nearest the old 2 pi is 3 pi/2.
  ASSERT_EQ(camera.KeyPendingTransform(2.0, changed, false), 0);
  EXPECT_EQ(camera.PendingTransform(), 0u);
  EXPECT_NEAR(camera.Yaw(), 2 * kPi - kPi / 2, 1e-12);
  EXPECT_NEAR(camera.Pitch(), 0.0, 1e-12);
  CAnimTrack* track = camera.Tracks().GetTrack(C3dBaseCamera::kParamCraOrient);
  ASSERT_NE(track, nullptr);
  ASSERT_EQ(track->KeyCount(), 1);
  EXPECT_EQ(track->Key(0)->time, 2.0);
  EXPECT_EQ(camera.Tracks().GetTrack(C3dObject::kParamPosition), nullptr) << "nothing else was pending";
  EXPECT_EQ(camera.Transform().LocalMatrix().m[3][0], 4.0);

  EXPECT_EQ(camera.KeyPendingTransform(3.0, changed, false), 0) << "nothing pending: nothing keyed";
  EXPECT_EQ(track->KeyCount(), 1);
}

TEST(CameraAnimation, AnAlignedCameraOnAPathLooksAlongIt) {
  // Declared ahead of the path, so it is destroyed after it.
  CAppl appl;  // the knot table's spool system
  C3dPath path;
  for (const C3dVector& at : {C3dVector(0, 0, 0), C3dVector(0, 0, -6)}) {
    PathKnot k;
    k.Init(at);
    k.flags = 0;
    ASSERT_TRUE(path.AppendKnots(k, 1));
  }
  C3dBaseCamera camera;
  ASSERT_EQ(path.Link().AttachChild(&camera), 0);
  camera.SetFlags(C3dObject::kOnPath | C3dObject::kAlignToTrajectory, true);
  camera.SetPathPosition(0.5f);
  camera.SetPitch(0.3);
  bool changed = false;
  ASSERT_EQ(camera.Evaluate(0.0, changed, -1), 0);
  ExpectNear(WorldAxis(camera, C3dVector(0, 0, 1)), C3dVector(0, 0, -1), 1e-9);
  // A yaw of pi and one of -pi both look along -z, so the sign is left open.
  EXPECT_NEAR(std::fabs(camera.Yaw()), kPi, 1e-9);
  EXPECT_NEAR(camera.Pitch(), 0.0, 1e-9) << "the path sets the pitch";
  // The camera is destroyed before the path, being declared later, so it is taken off the path's
  // link while both still exist.
  path.Link().RemoveChild(&camera);
}

class CameraEntryTest : public ::testing::Test {
 protected:
  CameraEntryTest() : buffer(CSuCreation(&env, 0)) {}
  // Must stay above the buffer: members are built in declaration order, and the buffer's
  // constructor is given this environment.
  CResourceEnv env{MakeFourCC("Tnv3"), MakeFourCC("TFil")};
  CSubscriber buffer;
};

TEST_F(CameraEntryTest, TracksTravelWithTheEntryAndAMissingBankIsAccepted) {
  C3dBaseCamera camera;
  // The copies below are read back by this id, so it has to be set before the element is written.
  camera.SetId(ElementIds::Allocate());
  const int32_t keyed[] = {C3dBaseCamera::kParamCraOrient, C3dBaseCamera::kParamBank,
                           C3dBaseCamera::kParamZoomY};
  for (int32_t p : keyed) KeyAt(camera, 0.0, p);
  camera.SetPitch(0.25);
  camera.SetBank(-0.5);
  camera.SetZoom(1.0, 4.0);
  for (int32_t p : keyed) KeyAt(camera, 2.0, p);
  ASSERT_EQ(camera.WriteElement(&env, &buffer), 0);
  EXPECT_EQ(camera.GetCameraReadState(), nullptr);

  const struct {
    const char* what;
    bool dropBank;
    int32_t result;
  } cases[] = {{"whole", false, 0}, {"without the bank's entry", true, 0}};
  // The order of the cases matters. Both read the same environment, and the second removes an
  // entry from it for good, so the whole element has to be read first.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.dropBank) {
      CAnimTrack* bank = camera.Tracks().GetTrack(C3dBaseCamera::kParamBank);
      ASSERT_TRUE(env.RemoveResEntry(CResRef("Cam_eBank", bank->EntryId())));
    }
    C3dBaseCamera copy;
    ASSERT_EQ(copy.ReadElement(&env, &buffer, camera.Id()), c.result);
    EXPECT_EQ(copy.GetCameraReadState(), nullptr) << "done with once the element is read";
    const CAnimTrack* orient = copy.Tracks().GetTrack(C3dBaseCamera::kParamCraOrient);
    ASSERT_NE(orient, nullptr);
    EXPECT_EQ(orient->KeyCount(), 2);
    const CAnimTrack* zoom = copy.Tracks().GetTrack(C3dBaseCamera::kParamZoomY);
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->KeyCount(), 2);
    EXPECT_EQ(copy.Tracks().GetTrack(C3dBaseCamera::kParamFOV), nullptr) << "never keyed";
    const CAnimTrack* bank = copy.Tracks().GetTrack(C3dBaseCamera::kParamBank);
    ASSERT_NE(bank, nullptr);
    // When its entry is gone the bank still gets a track, but one without keys. A parameter that
    // was never keyed gets no track at all.
    EXPECT_EQ(bank->KeyCount(), c.dropBank ? 0 : 2);
    bool changed = false;
    ASSERT_EQ(copy.Evaluate(2.0, changed, -1), 0);
    EXPECT_EQ(copy.Pitch(), 0.25);
    EXPECT_EQ(copy.ZoomY(), 4.0);
    EXPECT_EQ(copy.Bank(), -0.5) << "the record's bank when its track is gone";
  }
}

}  // namespace
