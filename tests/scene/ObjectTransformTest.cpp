/*
 * Checks how placement parameters become matrices and back, and how those matrices combine down a
 * tree of objects. Points are row vectors: a product applies its left factor first, and row 3 of a
 * matrix holds the translation. World matrices are cached, so the order of calls matters: write
 * the parameters, rebuild the matrix from them, announce the change, and only then read the world
 * placement. The later tests build on this with parent links, inheritance flags, a camera being
 * dragged and a walker that accumulates matrices from the roots down.
 */
#include "scene/CObjectTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math/C3dQuaternion.h"
#include "scene/CDocumentModel.h"
#include "scene/CObjectTable.h"
#include "scene/CTransformWalker.h"
#include "support/DocumentMembers.h"
#include "support/TestObject.h"

namespace {

// Compares the three axis rows and the translation row, leaving out the fourth column. Callers
// pass 0.0 as tolerance where the values must match exactly.
void ExpectMatrixNear(const C3dMatrix& a, const C3dMatrix& b, double tolerance = 1e-12) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "row " << r << " col " << c;
}

void ExpectVectorNear(const C3dVector& a, const C3dVector& b, double tolerance = 1e-12) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

C3dQuaternion AxisAngle(C3dVector axis, double angle) {
  C3dQuaternion q;
  q.SetAxisAngle(axis, angle);
  q.spins = 0.0f;
  return q;
}

// Reset comes first so that fields without an argument here start from their reset values instead
// of being left unset.
CTransformParams Params(C3dVector position, C3dQuaternion orientation, C3dVector scale, C3dVector shear) {
  CTransformParams p;
  p.Reset();
  p.position.SetPosition(position);
  p.orientation = orientation;
  p.scale = scale;
  p.shear = shear;
  return p;
}

C3dVector Apply(const C3dMatrix& m, const C3dVector& p) {
  C3dVector out;
  return m.TransformPoint(p, out);
}

// Quaternions q and -q are one rotation: compare their matrices.
void ExpectSameRotation(const C3dQuaternion& a, const C3dQuaternion& b) {
  C3dMatrix ma, mb;
  ma.SetRotation(a);
  mb.SetRotation(b);
  ExpectMatrixNear(ma, mb, 1e-10);
}

TEST(ComposeMatrix, ScalesThenShearsThenRotatesThenMoves) {
  // A point on x, scaled by 2, rotated a quarter turn about z, then moved.
  const CTransformParams p = Params(C3dVector(5, 6, 7), AxisAngle(C3dVector(0, 0, 1), M_PI / 2),
                                    C3dVector(2, 3, 4), C3dVector(0, 0, 0));
  C3dMatrix m;
  ComposeMatrix(p, m);
  C3dMatrix rotation;
  rotation.SetRotation(p.orientation);
  // The expected point goes through the rotation matrix itself, so the test fixes the order of the
  // steps without assuming which way a positive angle turns. The point (1, 0, 0) is scaled to (2,
  // 0, 0), turned, then moved by (5, 6, 7).
  const C3dVector rotatedX = Apply(rotation, C3dVector(2, 0, 0));
  ExpectVectorNear(Apply(m, C3dVector(1, 0, 0)), C3dVector(5 + rotatedX.x, 6 + rotatedX.y, 7 + rotatedX.z));
  // Shear 0.5 of row 1 on row 0: (0, 1, 0) picks up half of the x axis before scaling by 3.
  const CTransformParams sheared = Params(C3dVector(0, 0, 0), AxisAngle(C3dVector(0, 0, 1), 0.0),
                                          C3dVector(2, 3, 4), C3dVector(0.5, 0, 0));
  ComposeMatrix(sheared, m);
  // The sheared part takes the scale of its own row: x is 0.5 * 3 = 1.5, not 0.5 * 2.
  ExpectVectorNear(Apply(m, C3dVector(0, 1, 0)), C3dVector(1.5, 3, 0));
}

TEST(ComposeMatrix, DecomposeGivesBackScaleShearOrientationAndPosition) {
  struct Case {
    C3dVector position;
    C3dQuaternion orientation;
    C3dVector scale;
    C3dVector shear;
  };
  // All scales are positive because the split is not unique otherwise: two negative scales equal a
  // half turn, and the parts could then differ while the matrix stayed the same.
  const Case cases[] = {
      // clang-format off
      {C3dVector(1, 2, 3), AxisAngle(C3dVector(1, 2, 3), 0.7), C3dVector(2, 3, 4), C3dVector(0.5, 0, 0)},
      {C3dVector(-4, 0, 9), AxisAngle(C3dVector(0, 1, 0), 2.5), C3dVector(2, 3, 4), C3dVector(0.5, 0, 0)},
      {C3dVector(0, 0, 0), AxisAngle(C3dVector(1, 0, 0), -1.2), C3dVector(0.25, 7, 1), C3dVector(0.1, -0.3, 0.2)},
      // clang-format on
  };
  for (const Case& c : cases) {
    const CTransformParams in = Params(c.position, c.orientation, c.scale, c.shear);
    C3dMatrix m;
    ComposeMatrix(in, m);
    CTransformParams out;
    out.Reset();
    ASSERT_TRUE(DecomposeMatrix(m, out));
    ExpectVectorNear(out.position.Position(), c.position, 1e-10);
    ExpectVectorNear(out.scale, c.scale, 1e-10);
    ExpectVectorNear(out.shear, c.shear, 1e-10);
    ExpectSameRotation(out.orientation, c.orientation);
    // Composing the recovered parts again checks them together, beyond the separate comparisons
    // above.
    C3dMatrix again;
    ComposeMatrix(out, again);
    ExpectMatrixNear(again, m, 1e-10);
  }
}

TEST(ComposeMatrix, MirroredMatrixGivesNegativeScalesAndAProperRotation) {
  C3dMatrix mirrored;
  mirrored.SetIdentity();
  mirrored.m[0][0] = -2.0;  // x mirrored and doubled
  mirrored.m[1][1] = 3.0;
  mirrored.m[2][2] = 4.0;
  CTransformParams out;
  out.Reset();
  C3dMatrix rotation;
  // The optional last argument hands the rotation out as a matrix, and ComposeMatrix below takes
  // it back in the same form.
  ASSERT_TRUE(DecomposeMatrix(mirrored, out, &rotation));
  // The mirrored matrix has determinant -2 * 3 * 4 = -24, while a rotation has +1, so the sign
  // must end up in the scales. Only their product is checked, which leaves open which axes carry
  // the minus.
  EXPECT_GT(rotation.Determinant(), 0.0);
  EXPECT_LT(out.scale.x * out.scale.y * out.scale.z, 0.0);
  C3dMatrix again;
  ComposeMatrix(out, again, &rotation);
  ExpectMatrixNear(again, mirrored);
  // Through the quaternion as well.
  ASSERT_TRUE(DecomposeMatrix(mirrored, out));
  ComposeMatrix(out, again);
  ExpectMatrixNear(again, mirrored, 1e-12);
}

TEST(ComposeMatrix, DegenerateMatrixLeavesTheParametersAlone) {
  C3dMatrix flat;
  flat.SetIdentity();
  flat.m[2][0] = flat.m[2][1] = flat.m[2][2] = 0.0;  // z squashed to nothing
  flat.m[3][0] = 8.0;
  CTransformParams out =
      Params(C3dVector(1, 1, 1), AxisAngle(C3dVector(0, 0, 1), 0.3), C3dVector(5, 5, 5), C3dVector(0, 0, 0));
  // A refused matrix must write nothing, not even the position, although row 3 still holds a
  // readable 8.
  EXPECT_FALSE(DecomposeMatrix(flat, out));
  ExpectVectorNear(out.scale, C3dVector(5, 5, 5));
  EXPECT_EQ(out.position.x, 1.0);
}

// Gives each test two fresh objects, unlinked until the test attaches them, and helpers that carry
// out a change in the order the cached matrices require.
class TransformTest : public ::testing::Test {
 protected:
  // The parameters must be in place before UpdateMatrix, which builds the local matrix from them
  // and clears this object's cache word. TransformChanged then reports the change under a fresh
  // serial, so it has to come last.
  void Place(TestObject& o, C3dVector position, C3dQuaternion orientation, C3dVector scale) {
    o.Transform().ObjectParams() = Params(position, orientation, scale, C3dVector(0, 0, 0));
    o.Transform().UpdateMatrix();
    o.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeAim | C3dObject::kNoticeTrackers);
  }
  // Follows the same order as Place, but for the origin matrix, which shifts the object's own
  // points relative to its pivot.
  void SetOriginOffset(TestObject& o, C3dVector offset) {
    o.Transform().OriginParams().position.SetPosition(offset);
    o.Transform().UpdateOriginMatrix();
    o.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeAim | C3dObject::kNoticeTrackers);
  }
  C3dVector WorldOf(TestObject& o, C3dVector p) { return Apply(o.Transform().WorldMatrix(), p); }

  // Members are destroyed in reverse order, so child goes before the parent it may still be
  // attached to; the tests here do not detach it themselves.
  TestObject parent, child;
};

TEST_F(TransformTest, NewTransformIsIdentityWithResetParameters) {
  C3dMatrix identity;
  identity.SetIdentity();
  ExpectMatrixNear(parent.Transform().OriginMatrix(), identity, 0.0);
  ExpectMatrixNear(parent.Transform().LocalMatrix(), identity, 0.0);
  const CTransformParams& p = parent.Transform().ObjectParams();
  ExpectVectorNear(p.scale, C3dVector(1, 1, 1), 0.0);
  EXPECT_EQ(p.orientation.w, 1.0);
  EXPECT_EQ(p.position.fourth, -1.0f);
  // Reading the origin and local matrices above sets no cache bit.
  EXPECT_EQ(parent.Transform().CacheBits(), 0u);
}

TEST_F(TransformTest, WithoutParentWorldIsOriginTimesLocalAndPivotIsLocal) {
  Place(parent, C3dVector(10, 0, 0), AxisAngle(C3dVector(0, 0, 1), M_PI / 2), C3dVector(2, 2, 2));
  SetOriginOffset(parent, C3dVector(1, 0, 0));
  C3dMatrix expected;
  // The origin matrix is the left factor, so it acts on a point before the local placement does.
  C3dMatrix::Multiply(parent.Transform().OriginMatrix(), parent.Transform().LocalMatrix(), expected);
  ExpectMatrixNear(parent.Transform().WorldMatrix(), expected);
  // LocalToWorld leaves the origin matrix out. For an object without a parent it therefore equals
  // the local matrix, even though the origin is offset by 1 here.
  ExpectMatrixNear(parent.Transform().LocalToWorld(), parent.Transform().LocalMatrix());
  C3dMatrix product;
  C3dMatrix::Multiply(parent.Transform().WorldMatrix(), parent.Transform().InverseWorldMatrix(), product);
  C3dMatrix identity;
  identity.SetIdentity();
  ExpectMatrixNear(product, identity, 1e-12);
}

TEST_F(TransformTest, CachedWorldMatrixIsKeptUntilAChange) {
  Place(parent, C3dVector(1, 2, 3), AxisAngle(C3dVector(0, 1, 0), 0.5), C3dVector(1, 1, 1));
  const C3dMatrix& first = parent.Transform().WorldMatrix();
  EXPECT_TRUE(parent.Transform().CacheBits() & CObjectTransform::kWorld);
  // A write behind the cache's back is not seen until a change clears the word.
  parent.Transform().ObjectParams().position.x = 50.0;
  EXPECT_EQ(parent.Transform().WorldMatrix().m[3][0], first.m[3][0]);
  // UpdateMatrix takes in the new x and clears the whole cache word; the world matrix is computed
  // again at the next read, which gives 50.
  parent.Transform().UpdateMatrix();
  EXPECT_EQ(parent.Transform().CacheBits(), 0u);
  EXPECT_EQ(parent.Transform().WorldMatrix().m[3][0], 50.0);
}

TEST_F(TransformTest, ChildHangsFromTheParentsPivotNotItsOrigin) {
  ASSERT_EQ(parent.Link().AttachChild(&child), kResultOK);
  Place(parent, C3dVector(10, 0, 0), AxisAngle(C3dVector(0, 0, 1), 0.0), C3dVector(1, 1, 1));
  Place(child, C3dVector(0, 5, 0), AxisAngle(C3dVector(0, 0, 1), 0.0), C3dVector(1, 1, 1));
  ExpectVectorNear(WorldOf(child, C3dVector(0, 0, 0)), C3dVector(10, 5, 0));
  const C3dVector parentBefore = WorldOf(parent, C3dVector(0, 0, 0));
  // The offset raises the parent's own points by 3 in z. The child stays at (10, 5, 0), because it
  // follows the parent's pivot and the origin offset is not part of that.
  SetOriginOffset(parent, C3dVector(0, 0, 3));
  ExpectVectorNear(WorldOf(parent, C3dVector(0, 0, 0)), parentBefore + C3dVector(0, 0, 3));
  ExpectVectorNear(WorldOf(child, C3dVector(0, 0, 0)), C3dVector(10, 5, 0));
}

TEST_F(TransformTest, InheritanceFlagsFilterTheParentsPlacement) {
  ASSERT_EQ(parent.Link().AttachChild(&child), kResultOK);
  const C3dQuaternion quarterZ = AxisAngle(C3dVector(0, 0, 1), M_PI / 2);
  Place(parent, C3dVector(10, 0, 0), quarterZ, C3dVector(2, 2, 2));
  Place(child, C3dVector(1, 0, 0), AxisAngle(C3dVector(0, 0, 1), 0.0), C3dVector(1, 1, 1));
  C3dMatrix quarter;
  quarter.SetRotation(quarterZ);
  // The child sits 1 along the parent's x axis; the parent's scale makes that 2 before the quarter
  // turn.
  const C3dVector turnedX = Apply(quarter, C3dVector(2, 0, 0));  // child's offset, rotated and scaled
  struct Case {
    uint32_t flags;
    C3dVector expectedOrigin;
  };
  // Each flag removes one part of the parent's placement: the move by 10, the turn, or the
  // doubling. Without the turn the child lies at 10 + 2 = 12 on x. kNoInheritDistance drops both
  // the move and the doubling, which leaves the turned offset at its own length of 1.
  const Case cases[] = {
      {0, C3dVector(10, 0, 0) + turnedX},
      {C3dObject::kNoInheritOffset, turnedX},
      {C3dObject::kNoInheritRotation, C3dVector(12, 0, 0)},
      {C3dObject::kNoInheritSize, C3dVector(10, 0, 0) + turnedX * 0.5},
      {C3dObject::kNoInheritDistance, turnedX * 0.5},
  };
  for (const Case& c : cases) {
    // Clearing all the filter bits first keeps the flag of the previous case from adding to this
    // one.
    child.SetFlags(C3dObject::kInheritanceFilterBits, false);
    child.SetFlags(c.flags, true);
    // The notice has to follow the flag change, so that the world matrix read next is computed
    // under the new filter.
    child.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
    ExpectVectorNear(WorldOf(child, C3dVector(0, 0, 0)), c.expectedOrigin, 1e-10);
  }
  // Without the rotation the child keeps its own world orientation.
  child.SetFlags(C3dObject::kInheritanceFilterBits, false);
  child.SetFlags(C3dObject::kNoInheritRotation, true);
  child.TransformChanged(C3dObject::TakeChangeSerial(), 0);
  const C3dMatrix& world = child.Transform().WorldMatrix();
  // The x axis keeps its direction but has length 2, since the parent's size is still inherited.
  ExpectVectorNear(C3dVector(world.m[0][0], world.m[0][1], world.m[0][2]), C3dVector(2, 0, 0), 1e-10);
}

// The drag is that of the camera's own document: another document is current.
TEST_F(TransformTest, ViewCameraKeepsItsPlacementWhileTheToolDragsIt) {
  CDocumentModel document, current;
  DocumentMembers members(document, {&parent});
  CDocumentModel::SetCurrent(&current);
  document.SetCurrentViewCamera(&parent);
  Place(parent, C3dVector(1, 0, 0), AxisAngle(C3dVector(0, 0, 1), 0.0), C3dVector(1, 1, 1));
  // Read once before the drag starts, so that 1.0 is the placement the drag has to preserve.
  EXPECT_EQ(parent.Transform().LocalToWorld().m[3][0], 1.0);
  document.SetInteractiveDrag(true);
  document.SetTransformToolInUse(true);
  // The new position reaches the parameters during the drag, but LocalToWorld keeps answering 1.
  // Ending the interactive drag is enough to bring out 7, without another Place and with the tool
  // still marked as in use.
  Place(parent, C3dVector(7, 0, 0), AxisAngle(C3dVector(0, 0, 1), 0.0), C3dVector(1, 1, 1));
  EXPECT_EQ(parent.Transform().LocalToWorld().m[3][0], 1.0);
  document.SetInteractiveDrag(false);
  EXPECT_EQ(parent.Transform().LocalToWorld().m[3][0], 7.0);
  // The current document is shared beyond this test, so it is cleared before the local one goes
  // out of scope.
  CDocumentModel::SetCurrent(nullptr);
}

// Records the objects and accumulated origins it visits; answers `stopAt`'s visit with 5.
class RecordingWalker : public CTransformWalker {
 public:
  using CTransformWalker::CTransformWalker;
  int32_t VisitObject(C3dObject* object, const C3dMatrix& accumulated) override {
    visited.push_back(object);
    // Mapping (0, 0, 0) yields the translation accumulated from the root down to this object.
    origins.push_back(Apply(accumulated, C3dVector(0, 0, 0)));
    return object == stopAt ? 5 : 0;
  }
  std::vector<C3dObject*> visited;
  std::vector<C3dVector> origins;
  // While this is null no visited object matches it, so the walk runs to its end.
  C3dObject* stopAt = nullptr;
};

TEST_F(TransformTest, WalkerAccumulatesDownTheLinksAndSkipsChildrenOfAFailedVisit) {
  TestObject grandchild, loner;
  ASSERT_EQ(parent.Link().AttachChild(&child), kResultOK);
  ASSERT_EQ(child.Link().AttachChild(&grandchild), kResultOK);
  Place(parent, C3dVector(1, 0, 0), AxisAngle(C3dVector(0, 0, 1), 0.0), C3dVector(1, 1, 1));
  Place(child, C3dVector(0, 2, 0), AxisAngle(C3dVector(0, 0, 1), 0.0), C3dVector(1, 1, 1));
  Place(grandchild, C3dVector(0, 0, 3), AxisAngle(C3dVector(0, 0, 1), 0.0), C3dVector(1, 1, 1));
  CObjectTable table;
  ASSERT_TRUE(table.Append(&grandchild, 1));  // not a root: reached through its parent only
  ASSERT_TRUE(table.Append(&parent, 1));
  ASSERT_TRUE(table.Append(&loner, 1));
  CTransformWalker::MatrixStack stack(CDynParms(0, 4));
  RecordingWalker walker(&stack);
  // Entries with a parent are not started from: grandchild is listed first but visited third,
  // once, below its parent. Roots keep their table order, so loner comes last.
  ASSERT_EQ(walker.WalkRoots(table), kResultOK);
  ASSERT_EQ(walker.visited, (std::vector<C3dObject*>{&parent, &child, &grandchild, &loner}));
  // The three moves add up along the links: (1, 0, 0), (0, 2, 0) and (0, 0, 3).
  ExpectVectorNear(walker.origins[2], C3dVector(1, 2, 3));
  EXPECT_EQ(stack.Count(), 1u);

  walker.visited.clear();
  walker.stopAt = &child;
  // The failed visit ends the whole walk with its own code: neither grandchild below it nor loner,
  // the next root, is reached.
  EXPECT_EQ(walker.WalkRoots(table), 5);
  EXPECT_EQ(walker.visited, (std::vector<C3dObject*>{&parent, &child}));
  EXPECT_EQ(stack.Count(), 1u);  // every pushed matrix popped again
}

}  // namespace
