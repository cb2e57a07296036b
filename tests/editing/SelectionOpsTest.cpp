// The selection operations: moves (free, linked, through the origin, along the ribbon, keyed),
// snapping to the 2-unit grid, alignment, rotation, resizing with its 0.01 floor and seeded
// randomizing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "math/CMath.h"
#include "math/Random.h"
#include "quorl/CAppl.h"
#include "scene/C3dPath.h"
#include "editing/CAlignOp.h"
#include "editing/CAxisMoveOp.h"
#include "scene/CBoundsWalker.h"
#include "scene/CObjectTable.h"
#include "editing/CSelectionBoundsWalker.h"
#include "editing/CAxisRotateOp.h"
#include "scene/CDocumentModel.h"
#include "editing/CDragTracker.h"
#include "scene/CPickRaySource.h"
#include "editing/CMatrixOp.h"
#include "editing/CMoveOp.h"
#include "scene/animation/CPointTrack.h"
#include "editing/CRandomizeOp.h"
#include "editing/CResizeOp.h"
#include "editing/CResetTransformOp.h"
#include "editing/CSnapOp.h"
#include "support/FakeEditServices.h"
#include "support/TestObject.h"

namespace {

// Counts the parameters it is keyed on.
class OpObject : public TestObject {
 public:
  // Reports success and a change as a real key would, but adds nothing to a track. The list is the
  // only trace, in call order, so a repeated key shows as a second entry.
  int32_t SetKey(double, bool& changed, int32_t parameter) override {
    keyed.push_back(parameter);
    changed = true;
    return 0;
  }
  std::vector<int32_t> keyed;
};

// Matrices here keep the translation in the fourth row.
C3dVector Translation(const C3dMatrix& m) { return C3dVector(m.m[3][0], m.m[3][1], m.m[3][2]); }

class SelectionOpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CDocumentModel::SetCurrent(&document);
    document.SetEditServices(&services);
    // With auto-key off a move records no key, so tests that expect one turn it on themselves.
    document.Clock().autoKey = false;
  }
  void TearDown() override {
    // Links are undone while all the objects still exist, since the vector destroys them only
    // after TearDown.
    for (auto& o : objects) o->Link().Clear();
    CDocumentModel::SetCurrent(nullptr);
  }

  // A 2-unit cube centred at the point, selected, with its start matrix recorded.
  OpObject* Make(double x, double y, double z) {
    objects.push_back(std::make_unique<OpObject>());
    OpObject* o = objects.back().get();
    C3dMatrix m;
    m.SetIdentity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    o->Transform().SetLocalMatrix(m);
    o->SetFlags(C3dObject::kWorldBoxDirty, true);
    C3dObject* p = o;
    // The two lists run in step: entry i of starts is the start matrix of entry i of list. A test
    // that takes an object out has to remove the same index from both.
    list.Append(&p, 1);
    starts.Append(&m, 1);
    return o;
  }
  static C3dBox Box(C3dObject* o) {
    // The flag is set first so that the bounds are worked out from the present matrix and not
    // taken from an earlier result.
    o->SetFlags(C3dObject::kWorldBoxDirty, true);
    return o->GetWorldBounds();
  }

  // The order of these members matters: services is built from document, and context holds the
  // addresses of the document's clock and of services.
  CDocumentModel document;
  FakeEditServices services{document};
  // What the operations read while they run: the document's clock and the test's keys.
  CSelectionOpContext context{&document.Clock(), &services};
  // Owns the objects, while list holds plain pointers. Each object has its own allocation, so
  // those pointers survive growth of the vector.
  std::vector<std::unique_ptr<OpObject>> objects;
  CObjectVisitor::ObjectList list{CDynParms(0, 4)};
  CSelectionOp::MatrixList starts{CDynParms(0, 4)};
};

TEST(SnapGrid, ShiftsToTheNearestMultipleOfTwo) {
  struct Case {
    double v;
    bool moves;
    double shift;
  };
  // Ties go away from zero: 1.0 moves to 2, -1.0 to -2 and -3.0 to -4. The tolerance is one-sided:
  // 4.00005 and -2.00001, just beyond a grid line as seen from zero, stay, while 3.99995, just
  // short of one, is moved.
  const Case cases[] = {
      {3.5, true, 0.5},     {4.00005, false, 0.0}, {3.99995, true, 0.00005}, {-1.0, true, -1.0},
      {-0.5, true, 0.5},    {0.5, true, -0.5},     {1.0, true, 1.0},         {-3.0, true, -1.0},
      {-2.00001, false, 0}, {6.0, false, 0.0},
  };
  for (const Case& c : cases) {
    double shift = 0.0;
    EXPECT_EQ(CSnapOp::GridShift(c.v, shift), c.moves) << c.v;
    if (c.moves) {
      EXPECT_NEAR(shift, c.shift, 1e-9) << c.v;
      // std::remainder measures the signed distance to the nearest multiple of 2, so a result a
      // hair below a grid line gives almost 0, where fmod would give almost 2.
      EXPECT_NEAR(std::remainder(c.v + shift, 2.0), 0.0, 1e-9) << c.v;
    }
  }
}

TEST_F(SelectionOpsTest, SnapModesMoveTheBoxOntoTheGrid) {
  struct Case {
    int32_t mode;
    C3dVector centre;
    C3dVector moved;
  };
  // The cube reaches 1 unit either side of its centre, so a centre at 4.5 has its minimum at 3.5.
  // In the mode 9 row all three centre coordinates are snapped: 0.25 goes to 0, the tie at 3.0
  // goes to 4, and 0.00001 is close enough to stay. Mode 11 brings the centre to the origin.
  const Case cases[] = {
      {0, {4.5, 0, 0}, {0.5, 0, 0}},          // min x 3.5 -> 4
      {0, {5.00005, 0, 0}, {0, 0, 0}},        // min x 4.00005 stays
      {0, {4.99995, 0, 0}, {0.00005, 0, 0}},  // min x 3.99995 -> 4
      {0, {0, 0, 0}, {-1, 0, 0}},             // min x -1 -> -2
      {4, {0, 0.3, 0}, {0, -0.3, 0}},         // centre y 0.3 -> 0
      {8, {0, 0, 0.5}, {0, 0, 0.5}},          // max z 1.5 -> 2
      {9, {0.25, 3.0, 0.00001}, {-0.25, 1.0, 0}},
      {10, {7, 2.25, 1}, {0, -1.25, 0}},  // min y 1.25 comes to rest on y = 0
      {11, {3, -4, 5}, {-3, 4, -5}},
  };
  for (const Case& c : cases) {
    OpObject* o = Make(c.centre.x, c.centre.y, c.centre.z);
    CSnapOp snap(&starts, context, c.mode);
    ASSERT_EQ(snap.Apply(list), 0);
    const C3dVector t = Translation(o->Transform().LocalMatrix());
    EXPECT_NEAR(t.x - c.centre.x, c.moved.x, 1e-9) << c.mode;
    EXPECT_NEAR(t.y - c.centre.y, c.moved.y, 1e-9) << c.mode;
    EXPECT_NEAR(t.z - c.centre.z, c.moved.z, 1e-9) << c.mode;
    // The cube leaves both lists so that the next case works on its own cube at index 0. The
    // object itself lives on in objects.
    list.Remove(0, 1);
    starts.Remove(0, 1);
  }
}

TEST_F(SelectionOpsTest, MoveOfALinkedObjectIsTakenIntoItsParentsSpace) {
  OpObject* parent = Make(0, 0, 0);
  C3dMatrix scaled;
  scaled.SetIdentity();
  scaled.Scale(2, 2, 2);
  parent->Transform().SetLocalMatrix(scaled);
  // The parent is taken out of both lists, so the operation moves the child alone and finds the
  // child's start matrix at index 0.
  list.Remove(0, 1);
  starts.Remove(0, 1);
  OpObject* child = Make(1, 0, 0);
  ASSERT_EQ(parent->Link().AttachChild(child), 0);
  CMoveOp move(&starts, context);
  move.move = C3dVector(4, 0, 0);
  document.Clock().autoKey = true;
  ASSERT_EQ(move.Apply(list), 0);
  EXPECT_NEAR(child->Transform().LocalMatrix().m[3][0], 3.0, 1e-12);  // 1 + 4 / 2
  EXPECT_EQ(child->keyed, std::vector<int32_t>{2});
  // The last step keeps the move as it was given, 4 units, not the 2 units it comes to inside the
  // parent scaled by 2.
  EXPECT_EQ(child->Transform().LastStep().move.x, 4.0);
  // A second step starts again from the start matrix.
  move.move = C3dVector(2, 0, 0);
  // 1 + 2 / 2 = 2. Had the move been added to the result of the first Apply, the child would be at
  // 3 + 1 = 4.
  ASSERT_EQ(move.Apply(list), 0);
  EXPECT_NEAR(child->Transform().LocalMatrix().m[3][0], 2.0, 1e-12);
}

TEST_F(SelectionOpsTest, CameraModeMovesTheOriginByTheStep) {
  OpObject* o = Make(1, 1, 1);
  o->SetFlags(C3dObject::kCameraMode, true);
  CMoveOp move(&starts, context);
  // step and move differ on purpose: the origin ends at 0.5, which shows that camera mode uses the
  // step and not the total of 3.
  move.step = C3dVector(0, 0.5, 0);
  move.move = C3dVector(0, 3, 0);
  ASSERT_EQ(move.Apply(list), 0);
  EXPECT_EQ(Translation(o->Transform().OriginMatrix()).y, 0.5);
  EXPECT_EQ(Translation(o->Transform().LocalMatrix()).y, 1.0);
  EXPECT_TRUE(o->PendingTransform() & 0x40);
}

TEST_F(SelectionOpsTest, RibbonPickMovesTheWholeTrajectory) {
  OpObject* o = Make(0, 0, 0);
  auto* track = new CPointTrack;
  track->SetParameter(2);
  ASSERT_EQ(o->Tracks().SetTrack(track), 0);
  for (double t : {0.0, 1.0}) {
    CPointKey* key = static_cast<CPointKey*>(track->AddKeyAt(t));
    ASSERT_NE(key, nullptr);
    key->value.x = t * 10;
  }
  o->SetRibbonHit(true);
  CMoveOp move(&starts, context);
  // The step is added to the value of each key: x goes from 0 to 1 and from 10 to 11, and y from 0
  // to 2. Since step and move are equal here, this test does not tell which of them is used.
  move.step = C3dVector(1, 2, 0);
  move.move = C3dVector(1, 2, 0);
  ASSERT_EQ(move.Apply(list), 0);
  EXPECT_EQ(static_cast<CPointKey*>(track->Key(0))->value.x, 1.0);
  EXPECT_EQ(static_cast<CPointKey*>(track->Key(1))->value.x, 11.0);
  EXPECT_EQ(static_cast<CPointKey*>(track->Key(1))->value.y, 2.0);
  // With auto-key off the object itself stays where it was.
  EXPECT_EQ(Translation(o->Transform().LocalMatrix()).x, 0.0);
  EXPECT_TRUE(o->keyed.empty());
}

TEST_F(SelectionOpsTest, PathBoundObjectSlidesAlongItsPath) {
  CAppl appl;  // the spool system of the knot table
  C3dPath path;
  for (const C3dVector& at : {C3dVector(0, 0, 0), C3dVector(2, 1, 0), C3dVector(4, 0, 3)}) {
    PathKnot knot;
    knot.Init(at);
    ASSERT_TRUE(path.AppendKnots(knot, 1));
  }
  OpObject* o = Make(0, 0, 0);
  ASSERT_EQ(path.Link().AttachChild(o), 0);
  o->SetFlags(C3dObject::kOnPath, true);
  o->SetPathPosition(0.5f);
  CMoveOp move(&starts, context);
  // The slide is 0.05 of the path for each unit of amount: 0.5 + 4 * 0.05 = 0.7.
  move.amount = 4.0;
  ASSERT_EQ(move.Apply(list), 0);
  EXPECT_FLOAT_EQ(o->PathPosition(), 0.7f);
  float t = 0.7f;
  CSplinePoint expected;
  ASSERT_EQ(path.GetPositionAt(t, expected), 0);
  const C3dVector placed = Translation(o->Transform().LocalMatrix());
  EXPECT_NEAR(placed.x, expected.x, 1e-6);
  EXPECT_NEAR(placed.y, expected.y, 1e-6);
  EXPECT_NEAR(placed.z, expected.z, 1e-6);
  // For a slide the last step holds the change of path position in x, 0.7 - 0.5 = 0.2, and not a
  // distance in space.
  EXPECT_FLOAT_EQ(float(o->Transform().LastStep().move.x), 0.2f);
  EXPECT_EQ(o->PendingTransform() & 0x42, 0x42u);
  // With Ctrl held the slide gives way to a move of the origin.
  services.keysDown = {17};
  // amount is still 4.0, so a slide that ignored the key would take the position on to 0.9.
  move.step = C3dVector(0, 0, 1);
  ASSERT_EQ(move.Apply(list), 0);
  EXPECT_FLOAT_EQ(o->PathPosition(), 0.7f);
  EXPECT_NE(Translation(o->Transform().OriginMatrix()).z, 0.0);
  // The path is a local and is gone before TearDown runs, so it has to let go of its child here,
  // while both exist.
  path.Link().Clear();
}

TEST_F(SelectionOpsTest, PathBoundObjectWithoutAPathIsRefused) {
  OpObject* o = Make(0, 0, 0);
  o->SetFlags(C3dObject::kOnPath, true);
  CMoveOp move(&starts, context);
  move.amount = 1.0;
  // The flag alone is not enough: the object has no parent to serve as its path, and Apply reports
  // 6.
  EXPECT_EQ(move.Apply(list), 6);
}

TEST_F(SelectionOpsTest, AxisMoveFollowsTheChosenAxes) {
  OpObject* o = Make(0, 0, 0);
  C3dMatrix turned;
  turned.SetIdentity();
  turned.RotateY(CMath::pi_ / 2);  // the object's own x axis now lies along world z
  o->Transform().SetLocalMatrix(turned);
  // Make recorded an unrotated start matrix. Operations work from the start matrix, so the turned
  // one has to replace it or the rotation would be lost.
  starts[0] = turned;
  struct Case {
    int32_t space;
    C3dVector expected;
  };
  const Case cases[] = {{0, {3, 0, 0}}, {1, {0, 0, 3}}};
  for (const Case& c : cases) {
    CAxisMoveOp move(&starts, context, nullptr, 0, c.space);
    move.distance = 1.0f;
    ASSERT_EQ(move.Apply(list), 0);
    // The object ends 3 units from its start, not 1 + 3 = 4, while step holds only the growth, 3 -
    // 1 = 2.
    move.distance = 3.0f;  // the step is what the distance grew by
    ASSERT_EQ(move.Apply(list), 0);
    const C3dVector t = Translation(o->Transform().LocalMatrix());
    // Which way along z the object's x axis points depends on the sense of RotateY, so only the
    // size of the move is compared.
    EXPECT_NEAR(std::fabs(t.x), std::fabs(c.expected.x), 1e-12) << c.space;
    EXPECT_NEAR(std::fabs(t.z), std::fabs(c.expected.z), 1e-12) << c.space;
    EXPECT_NEAR(std::fabs(move.step.x + move.step.z), 2.0, 1e-12);
  }
  // Space 2 with a null third argument is refused with 1, and so is space 3 below.
  CAxisMoveOp noCamera(&starts, context, nullptr, 0, 2);
  EXPECT_EQ(noCamera.Apply(list), 1);
  CAxisMoveOp badSpace(&starts, context, nullptr, 0, 3);
  EXPECT_EQ(badSpace.Apply(list), 1);
}

TEST_F(SelectionOpsTest, BoundsWalkersGatherTheBoxes) {
  OpObject* a = Make(0, 0, 0);
  OpObject* b = Make(10, 0, 0);
  OpObject* c = Make(-10, 0, 0);
  CObjectTable table;
  for (OpObject* o : {a, b, c}) table.Append(o, 1);
  CTransformWalker::MatrixStack stack{CDynParms(0, 4)};
  CBoundsWalker all(&stack);
  ASSERT_EQ(all.WalkRoots(table), 0);
  EXPECT_EQ(all.Box().min.x, -11.0);
  EXPECT_EQ(all.Box().max.x, 11.0);

  // With one object selected the walker keeps the box in the object's own space and its matrix
  // apart from it. Two or more objects have no common space, so their boxes are joined in world
  // space.
  a->SetFlags(C3dObject::kSelected, true);
  CSelectionBoundsWalker one(&stack, false);
  ASSERT_EQ(one.WalkRoots(table), 0);
  EXPECT_EQ(one.Counted(), 1);
  EXPECT_EQ(one.Box().max.x, 1.0);  // its own box with its matrix
  b->SetFlags(C3dObject::kSelected, true);
  C3dMatrix moved;
  // Raising the first cube by 5 puts its top at 6, while the second still spans 9 to 11 in x. The
  // joined box therefore ends at x 11 and y 6. The unselected cube at -10 would have pulled the
  // minimum to -11.
  moved.SetIdentity();
  moved.m[3][1] = 5.0;
  a->Transform().SetLocalMatrix(moved);
  CSelectionBoundsWalker two(&stack, false);
  ASSERT_EQ(two.WalkRoots(table), 0);
  EXPECT_EQ(two.Counted(), 2);
  EXPECT_EQ(two.Box().min.x, -1.0);
  EXPECT_EQ(two.Box().max.x, 11.0);
  EXPECT_EQ(two.Box().max.y, 6.0);
  EXPECT_EQ(two.BoxMatrix().m[3][1], 0.0);  // world-aligned from the second object on
}

// A view looking down -z whose pixels are 0.1 units apart, y growing downward on the screen.
class FlatView : public CPickRaySource {
 public:
  void PixelToRay(int32_t x, int32_t y, C3dVector& origin, C3dVector& direction) override {
    // All rays are parallel, so a pixel gives the same x and y at any depth: pixel (10, 0) meets
    // the plane z = 0 at x = 1.0.
    origin = C3dVector(x * 0.1, -y * 0.1, 10.0);
    direction = C3dVector(0.0, 0.0, -1.0);
  }
};

TEST_F(SelectionOpsTest, DragMovesAlongTheViewPlaneOrALockedAxis) {
  OpObject* o = Make(0, 0, 0);
  FlatView view;
  struct Case {
    int32_t lock;
    int32_t toX, toY;  // from pixel (0, 0)
    C3dVector step;
  };
  // On a locked axis the step is L, the full length of the drag, with a sign. 6 and 8 pixels are
  // 0.6 and 0.8 units, so L = sqrt(0.36 + 0.64) = 1. The direction on the screen decides only the
  // sign.
  const Case cases[] = {
      {CDragTracker::kFree, 10, 0, {1, 0, 0}},
      {CDragTracker::kLockY, 0, -10, {0, 1, 0}},  // 10 pixels up: +L along y
      {CDragTracker::kLockY, 6, 8, {0, -1, 0}},   // down and right: -L, L = 1
      {CDragTracker::kLockX, -6, 8, {-1, 0, 0}},  // left: -L along x
      {CDragTracker::kLockZ, 6, -8, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    CDragTracker drag(&starts, context, &view, C3dVector(0, 0, 1), C3dVector(0, 0, 0), 0, 0);
    drag.axisLock = c.lock;
    drag.Track(c.toX, c.toY);
    EXPECT_NEAR(drag.step.x, c.step.x, 1e-12) << c.lock;
    EXPECT_NEAR(drag.step.y, c.step.y, 1e-12) << c.lock;
    EXPECT_NEAR(drag.step.z, c.step.z, 1e-12) << c.lock;
    // Each case starts again from the recorded start matrix, so the same object can be used
    // without undoing the case before.
    ASSERT_EQ(drag.Apply(list), 0);
    const C3dVector t = Translation(o->Transform().LocalMatrix());
    EXPECT_NEAR(t.x, c.step.x, 1e-12);
    EXPECT_NEAR(t.y, c.step.y, 1e-12);
  }
  CDragTracker drag(&starts, context, &view, C3dVector(0, 0, 1), C3dVector(0, 0, 0), 0, 0);
  // Both keys are tried first, then each one alone. The same tracker is asked each time, so the
  // lock has to follow the keys held now and not the earlier choice.
  services.keysDown = {17, 18};
  drag.UpdateAxisLock();
  EXPECT_EQ(drag.axisLock, CDragTracker::kLockX);
  services.keysDown = {18};
  drag.UpdateAxisLock();
  EXPECT_EQ(drag.axisLock, CDragTracker::kLockY);
  services.keysDown = {17};
  drag.UpdateAxisLock();
  EXPECT_EQ(drag.axisLock, CDragTracker::kLockZ);
  // A ray along the plane meets it nowhere: nothing moves.
  CDragTracker edgeOn(&starts, context, &view, C3dVector(1, 0, 0), C3dVector(0, 0, 0), 0, 0);
  // The ray runs along -z and the plane's normal is x. Their dot product is 0, so there is no
  // meeting point to divide out.
  edgeOn.Track(5, 5);
  EXPECT_EQ(edgeOn.move.LengthSq(), 0.0);
}

TEST_F(SelectionOpsTest, DragOfAPathBoundObjectSlidesByTheHorizontalTravel) {
  CAppl appl;
  C3dPath path;
  for (const C3dVector& at : {C3dVector(0, 0, 0), C3dVector(3, 0, 0)}) {
    PathKnot knot;
    knot.Init(at);
    ASSERT_TRUE(path.AppendKnots(knot, 1));
  }
  OpObject* o = Make(0, 0, 0);
  ASSERT_EQ(path.Link().AttachChild(o), 0);
  o->SetFlags(C3dObject::kOnPath, true);
  FlatView view;
  CDragTracker drag(&starts, context, &view, C3dVector(0, 0, 1), C3dVector(0, 0, 0), 0, 0);
  // 40 pixels are 4 units of travel, and at 0.05 of the path per unit that makes 0.2.
  drag.Track(40, 0);
  ASSERT_EQ(drag.Apply(list), 0);
  EXPECT_FLOAT_EQ(o->PathPosition(), 0.2f);
  // Only the 20 pixels since the last step count: 0.2 + 0.1 = 0.3. Counting all 60 again would
  // give 0.5.
  drag.Track(60, 0);  // the travel counts from the previous step
  ASSERT_EQ(drag.Apply(list), 0);
  EXPECT_FLOAT_EQ(o->PathPosition(), 0.3f);
  path.Link().Clear();
  // Without its path the object is freed from it.
  EXPECT_EQ(drag.Apply(list), 6);
  EXPECT_FALSE(o->Flags() & C3dObject::kOnPath);
}

// An operation keys at the clock and reads the keys it was made with, whatever document is
// current; made without them it keys nothing and sees no key held.
TEST_F(SelectionOpsTest, OperationsReadTheClockAndKeysTheyWereMadeWith) {
  OpObject* o = Make(0, 0, 0);
  CDocumentModel other;
  FakeEditServices otherServices{other};
  other.SetEditServices(&otherServices);
  // The other document is made current and given the opposite settings in each case, so an
  // operation that looked at the current document would get the wrong result.
  CDocumentModel::SetCurrent(&other);
  FlatView view;
  struct Case {
    const char* name;
    bool withContext;
    bool otherAutoKey;
    std::set<int32_t> otherKeys;
    std::vector<int32_t> keyed;
    int32_t lock;
  };
  const Case cases[] = {
      {"own clock and keys", true, false, {}, {2}, CDragTracker::kLockZ},
      {"none given", false, true, {17, 18}, {}, CDragTracker::kFree},
  };
  document.Clock().autoKey = true;
  services.keysDown = {17};
  for (const Case& c : cases) {
    other.Clock().autoKey = c.otherAutoKey;
    otherServices.keysDown = c.otherKeys;
    // An empty context stands for an operation made without a clock or keys.
    const CSelectionOpContext given = c.withContext ? context : CSelectionOpContext{};
    // Both cases use the same object, so keys noted in the first must not be counted in the
    // second.
    o->keyed.clear();
    CMoveOp move(&starts, given);
    move.move = C3dVector(1, 0, 0);
    ASSERT_EQ(move.Apply(list), 0) << c.name;
    EXPECT_EQ(o->keyed, c.keyed) << c.name;
    CDragTracker drag(&starts, given, &view, C3dVector(0, 0, 1), C3dVector(0, 0, 0), 0, 0);
    drag.UpdateAxisLock();
    EXPECT_EQ(drag.axisLock, c.lock) << c.name;
  }
  // The other document is a local, so the fixture's own one becomes current again before it is
  // destroyed.
  CDocumentModel::SetCurrent(&document);
}

TEST_F(SelectionOpsTest, LockedObjectsAreSkipped) {
  OpObject* o = Make(0, 0, 0);
  o->SetFlags(C3dObject::kLocked, true);
  CMoveOp move(&starts, context);
  move.move = C3dVector(1, 0, 0);
  // A locked object is passed over quietly: the result is still 0, not an error.
  ASSERT_EQ(move.Apply(list), 0);
  EXPECT_EQ(Translation(o->Transform().LocalMatrix()).x, 0.0);
}

TEST_F(SelectionOpsTest, MissingStartMatrixIs9) {
  Make(0, 0, 0);
  // The object stays in the list without its start matrix, which breaks the pairing that Apply
  // relies on.
  starts.Remove(0, 1);
  CMoveOp move(&starts, context);
  EXPECT_EQ(move.Apply(list), 9);
}

TEST_F(SelectionOpsTest, ResetTransformNeedsNoStartMatricesAndSkipsLockedObjects) {
  OpObject* free = Make(3.3, 1.0, 0.0);
  OpObject* locked = Make(5.0, 1.0, 0.0);
  for (OpObject* o : {free, locked}) {
    C3dMatrix m = o->Transform().LocalMatrix();
    m.m[0][0] = 3.0;  // stretched along x
    o->Transform().SetLocalMatrix(m);
  }
  locked->SetFlags(C3dObject::kLocked, true);
  // With no start matrices left, the reset can work only from the objects' present matrices. A
  // move in this state would return 9.
  starts.Remove(0, starts.Count());
  CResetTransformOp reset(&starts);
  ASSERT_EQ(reset.Apply(list), 0);
  C3dVector size;
  free->GetSize(size);
  EXPECT_NEAR(size.x, 2.0, 1e-9);
  // It is the position that is snapped: 3.3 is nearer to 4 than to 2. Snapping the minimum face
  // from 2.3 to 2 would have put the object at 3.
  EXPECT_NEAR(Translation(free->Transform().LocalMatrix()).x, 4.0, 1e-9);  // snapped to the grid
  EXPECT_EQ(locked->Transform().LocalMatrix().m[0][0], 3.0);
}

TEST_F(SelectionOpsTest, AlignCentreGivesEveryLaterObjectTheFirstCentre) {
  Make(1, 2, 3);
  OpObject* b = Make(-5, 0, 7);
  OpObject* c = Make(10, 10, 10);
  // The first object in the list is the reference and stays put, so the order in which the objects
  // are made matters.
  CAlignOp align(&starts, context, 9);
  ASSERT_EQ(align.Apply(list), 0);
  for (OpObject* o : {b, c}) {
    const C3dVector t = Translation(o->Transform().LocalMatrix());
    EXPECT_NEAR(t.x, 1, 1e-12);
    EXPECT_NEAR(t.y, 2, 1e-12);
    EXPECT_NEAR(t.z, 3, 1e-12);
  }
}

TEST_F(SelectionOpsTest, AlignMaximumYUsesTheBoxes) {
  Make(0, 5, 0);
  OpObject* b = Make(0, 0, 0);
  b->box = C3dBox(C3dVector(-1, -1, -1), C3dVector(1, 3, 1));
  CAlignOp align(&starts, context, 5);
  ASSERT_EQ(align.Apply(list), 0);
  // The first cube's top is at 5 + 1 = 6. The second box reaches 3 above its own position, so that
  // position has to be 6 - 3 = 3. Matching positions would have given 5.
  EXPECT_NEAR(Translation(b->Transform().LocalMatrix()).y, 3.0, 1e-12);  // max y 6 for both
}

TEST_F(SelectionOpsTest, RotationTurnsAboutTheObjectsOwnPosition) {
  OpObject* o = Make(2, 0, 0);
  CAxisRotateOp rotate(&starts, -2);  // the object's own y axis
  rotate.angle = CMath::pi_ / 2;
  // Whole turns can't be read back from a matrix, so the count is carried beside the angle and
  // checked in both the orientation and the last step.
  rotate.spinCount = 1;
  ASSERT_EQ(rotate.Apply(list), 0);
  const C3dMatrix& m = o->Transform().LocalMatrix();
  EXPECT_EQ(Translation(m).x, 2.0);
  // The x axis turns into the z plane, the y axis stays.
  EXPECT_NEAR(std::fabs(m.m[0][2]), 1.0, 1e-12);
  EXPECT_NEAR(m.m[1][1], 1.0, 1e-12);
  EXPECT_EQ(o->Transform().ObjectParams().orientation.spins, 1.0f);
  EXPECT_EQ(o->Transform().LastStep().rotation.spins, 1.0f);
  CAxisRotateOp bad(&starts, 4);
  // 4 is not an axis the operation accepts, and Apply returns 1.
  EXPECT_EQ(bad.Apply(list), 1);
}

TEST_F(SelectionOpsTest, ResizeNeverMakesASideShorterThanOneHundredth) {
  struct Case {
    int32_t handle;
    double factor;
    double expected;  // resulting factor along x
  };
  const Case cases[] = {
      {1, 0.001, 0.005},  // face handle: the 2-unit side stops at 0.01
      {1, 0.5, 0.5},
      {14, 0.001, 0.005},  // uniform about the centre
  };
  for (const Case& c : cases) {
    OpObject* o = Make(0, 0, 0);
    // The operation is given the list at construction and readies its records there, so the object
    // has to be in the list before this line.
    CResizeOp resize(&starts, context, list, 0, c.handle, nullptr);
    ASSERT_TRUE(resize.IsPrepared());
    // The factor 0.001 would shrink the 2-unit side to 0.002, so it is raised to 0.01 / 2 = 0.005.
    // The floor is on the length of the side and not on the factor.
    resize.factors[0] = resize.factors[1] = resize.factors[2] = c.factor;
    ASSERT_EQ(resize.Apply(list), 0);
    const C3dBox box = Box(o);
    EXPECT_NEAR(box.max.x - box.min.x, 2 * c.expected, 1e-12) << c.handle;
    EXPECT_NEAR(o->Transform().LastStep().resizeFactors[0], c.expected, 1e-7);
    list.Remove(0, 1);
    starts.Remove(0, 1);
  }
}

TEST_F(SelectionOpsTest, ResizeAnchorsFollowTheHandle) {
  OpObject* o = Make(0, 0, 0);
  struct Case {
    int32_t handle;
    C3dVector anchor;
    C3dVector opposite;
  };
  // The anchor is the point that stays still, and the opposite one is its mirror image through the
  // centre. The cube is centred on the origin, so in each row one is the negative of the other.
  // Handle 14 scales about the centre, where the two coincide.
  const Case cases[] = {
      {0, {1, 0, 0}, {-1, 0, 0}},                                   // min x face dragged about the max x face
      {5, {0, 0, -1}, {0, 0, 1}},    {6, {1, 1, 1}, {-1, -1, -1}},  // minimum corner
      {7, {-1, 1, 1}, {1, -1, -1}},                                 // x on the maximum side
      {8, {1, 1, -1}, {-1, -1, 1}},                                 // z on the maximum side
      {10, {1, -1, 1}, {-1, 1, -1}},                                // y on the maximum side
      {13, {-1, -1, -1}, {1, 1, 1}}, {14, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // The operation is only constructed and never applied in this loop, so every case sees the
    // same untouched cube.
    CResizeOp resize(&starts, context, list, 0, c.handle, nullptr);
    const CResizeOp::Record* r = resize.RecordAt(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->anchor.x, c.anchor.x) << c.handle;
    EXPECT_EQ(r->anchor.y, c.anchor.y) << c.handle;
    EXPECT_EQ(r->anchor.z, c.anchor.z) << c.handle;
    EXPECT_EQ(r->opposite.x, c.opposite.x) << c.handle;
    EXPECT_EQ(r->opposite.y, c.opposite.y) << c.handle;
    EXPECT_EQ(r->opposite.z, c.opposite.z) << c.handle;
  }
  // Dragging the max x face to double size keeps the min x face in place.
  CResizeOp resize(&starts, context, list, 0, 1, nullptr);
  // The anchor is at x = -1, so the far face goes to -1 + 2 * 2 = 3.
  resize.factors[0] = 2.0;
  ASSERT_EQ(resize.Apply(list), 0);
  const C3dBox box = Box(o);
  EXPECT_NEAR(box.min.x, -1.0, 1e-12);
  EXPECT_NEAR(box.max.x, 3.0, 1e-12);
  EXPECT_NEAR(box.max.y - box.min.y, 2.0, 1e-12);  // y is not active for this handle
}

TEST_F(SelectionOpsTest, ResizeAboutTheOwnPositionWithAltOrTheOppositePointWithCtrl) {
  OpObject* o = Make(5, 0, 0);
  CResizeOp resize(&starts, context, list, 0, 1, nullptr);
  resize.factors[0] = 2.0;
  // The cube spans 4 to 6. About its own position at 5, doubling gives 5 - 2 = 3 to 5 + 2 = 7.
  services.keysDown = {18};
  ASSERT_EQ(resize.Apply(list), 0);
  C3dBox box = Box(o);
  EXPECT_NEAR(box.min.x, 3.0, 1e-12);
  EXPECT_NEAR(box.max.x, 7.0, 1e-12);
  services.keysDown = {17};
  // The same operation is applied again with another key, so the keys are read in Apply. It starts
  // from the original 2-unit side: about the face at 6 the result spans 6 - 4 = 2 to 6.
  ASSERT_EQ(resize.Apply(list), 0);
  box = Box(o);
  EXPECT_NEAR(box.max.x, 6.0, 1e-12);  // about the dragged face
  EXPECT_NEAR(box.min.x, 2.0, 1e-12);
}

class RandomizeTest : public SelectionOpsTest {
 protected:
  // The draws of Prepare for n objects, repeated from the same seed: scale and direction.
  struct Draw {
    double scale;
    double direction[3];
  };
  static std::vector<Draw> Draws(uint32_t seed, int n) {
    // The order of the calls below has to match Prepare's, one draw for scale and then three for
    // direction, because every call advances the shared generator.
    QSrand(seed);
    std::vector<Draw> out;
    for (int i = 0; i < n; ++i) {
      Draw d{};
      // A draw of 0 gives 0.95 and a draw of 32767 gives 1.05. The direction parts run from -0.5
      // to 0.5 in the same way.
      d.scale = QRand() * (1.0 / 32767.0) * 0.1 + 0.95;
      for (double& c : d.direction) c = QRand() * (1.0 / 32767.0) - 0.5;
      out.push_back(d);
    }
    return out;
  }
};

TEST_F(RandomizeTest, SeededDrawsScaleAndMoveEachObject) {
  OpObject* a = Make(0, 0, 0);
  OpObject* b = Make(10, 0, 0);
  const std::vector<Draw> draws = Draws(77, 2);
  // Draws has used up numbers from the generator, so it is seeded again for Prepare to get the
  // same sequence.
  QSrand(77);
  CRandomizeOp op(&starts);
  // With rotation off, Prepare takes just these four draws for the first object. Any further draw
  // would shift the second object's numbers away from the expected ones.
  op.rotateOff = true;
  // Prepare must come before Apply and before RecordAt. The operation has only the start matrices
  // at this point, so the number of records comes from them and not from the list.
  ASSERT_EQ(op.Prepare(), 0);
  for (int i = 0; i < 2; ++i) {
    const CRandomizeOp::Record* r = op.RecordAt(uint32_t(i));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->scale[0], draws[size_t(i)].scale);
    EXPECT_GE(r->scale[0], 0.95);
    EXPECT_LE(r->scale[0], 1.05);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(r->direction[k], draws[size_t(i)].direction[k]);
  }
  // The amount stretches the move, 2 * 0.1 = 0.2 times the direction, but not the scale, which is
  // applied once whatever the size of the step.
  op.amount = 2.0;
  ASSERT_EQ(op.Apply(list), 0);
  const OpObject* objs[] = {a, b};
  const double x0[] = {0, 10};
  for (int i = 0; i < 2; ++i) {
    const CTransformParams& p = objs[i]->Transform().ObjectParams();
    EXPECT_NEAR(p.position.x, x0[i] + 0.2 * draws[size_t(i)].direction[0], 1e-12);
    EXPECT_NEAR(p.position.y, 0.2 * draws[size_t(i)].direction[1], 1e-12);
    EXPECT_NEAR(p.scale.x, draws[size_t(i)].scale, 1e-12);
    EXPECT_NEAR(objs[i]->Transform().LocalMatrix().m[3][0], p.position.x, 1e-12);
    EXPECT_EQ(objs[i]->PendingTransform() & 0x1c, 0x14u);
  }
}

TEST_F(RandomizeTest, NegativeStepDividesAndVerticalOffKeepsHeight) {
  OpObject* a = Make(0, 4, 0);
  const std::vector<Draw> draws = Draws(5, 1);
  QSrand(5);
  CRandomizeOp op(&starts);
  op.verticalOff = true;
  // Upward only turns the drawn height into its absolute value and doubles it: -0.3 becomes 0.6,
  // so the range is 0 to 1 instead of -0.5 to 0.5.
  op.upwardOnly = true;
  ASSERT_EQ(op.Prepare(), 0);
  EXPECT_EQ(op.RecordAt(0)->direction[1], std::fabs(draws[0].direction[1]) * 2.0);
  // A negative amount reverses the effect: the scale is divided by the drawn factor, and the move
  // is -0.1 times the direction.
  op.amount = -1.0;
  ASSERT_EQ(op.Apply(list), 0);
  const CTransformParams& p = a->Transform().ObjectParams();
  EXPECT_NEAR(p.scale.y, 1.0 / draws[0].scale, 1e-12);
  // Exact equality holds because the height is not touched at all, even though the record has an
  // upward part.
  EXPECT_EQ(p.position.y, 4.0);
  EXPECT_NEAR(p.position.x, -0.1 * draws[0].direction[0], 1e-12);
}

TEST_F(RandomizeTest, RotationFollowsTheAccumulatedAmount) {
  OpObject* a = Make(0, 0, 0);
  QSrand(3);
  CRandomizeOp op(&starts);
  op.scaleOff = true;
  ASSERT_EQ(op.Prepare(), 0);
  op.amount = 0.0;
  // amount is 0, so the turn can come only from the accumulated total, where 100 means the whole
  // way.
  op.accumulated = 100.0;  // all the way to the drawn orientation
  ASSERT_EQ(op.Apply(list), 0);
  const C3dQuaternion& q = a->Transform().ObjectParams().orientation;
  const C3dQuaternion& r = op.RecordAt(0)->orientation;
  // A quaternion and its negative describe the same rotation, so the two orientations agree when
  // the dot product is 1 or -1.
  const double dot = q.x * r.x + q.y * r.y + q.z * r.z + q.w * r.w;
  EXPECT_NEAR(std::fabs(dot), 1.0, 1e-9);
  EXPECT_EQ(a->Transform().ObjectParams().scale.x, 1.0);
}

// The parent counts as a group by its kind.
class OpGroupObject : public OpObject {
 public:
  // The operation tells a group by its kind and not by its class, so this override is all the
  // parent needs.
  FourCC GetKind() const override { return MakeFourCC("grou"); }
};

TEST_F(RandomizeTest, GroupMembersAreLeftAloneButLinkedChildrenAreTaken) {
  OpObject* member = Make(0, 0, 0);
  OpObject* linked = Make(0, 0, 0);
  // The two children differ only in this flag, which lets the linked one be randomized although
  // its parent is a group.
  linked->SetRenderFlags(C3dObject::kRenderLinked, true);
  OpGroupObject group;
  ASSERT_EQ(group.Link().AttachChild(member), 0);
  ASSERT_EQ(group.Link().AttachChild(linked), 0);
  QSrand(9);
  CRandomizeOp op(&starts);
  ASSERT_EQ(op.Prepare(), 0);
  ASSERT_EQ(op.Apply(list), 0);
  EXPECT_EQ(member->PendingTransform(), 0u);
  EXPECT_NE(linked->PendingTransform(), 0u);
  // The group is a local and goes before the fixture's objects do, so its children are released
  // first.
  group.Link().Clear();
}

}  // namespace
