/*
 * Checks how an object's placement reacts to sizing, snapping, locking, pivot moves, resets,
 * mirroring, copying and renaming. The placement tests follow one path: take a cube from
 * MakePlacedCube, set its local matrix or its world rotation and position, run one operation, then
 * compare matrices, bounds or positions with a value worked out beforehand. Two positions matter
 * throughout, because GetPosition follows the geometry while GetWorldPosition reads the pivot, and
 * several operations move just one of them. KeyedCube adds animation tracks, to show that a
 * transform reaches the keys as well as the matrix. The UniqueNames fixture keeps its objects in a
 * shared element table, since a name is unique only against the others there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "math/C3dMatrix.h"
#include "support/Placement.h"
#include "math/C3dQuaternion.h"
#include "objects/C3dCircle.h"
#include "objects/C3dCube.h"
#include "scene/CElementTable.h"
#include "scene/animation/COrientTrack.h"
#include "scene/animation/CPointTrack.h"
#include "scene/animation/CVectorTrack.h"

namespace {

::testing::AssertionResult Near(const C3dVector& a, const C3dVector& b, double tol = 1e-9) {
  // The tolerance is absolute, holds for each axis by itself and includes its limit, so a call
  // with tolerance 0 asks for exact equality.
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

::testing::AssertionResult SameMatrix(const C3dMatrix& a, const C3dMatrix& b, double tol = 1e-9) {
  // Rows 0 to 2 hold rotation and scale and row 3 the translation, so twelve numbers describe a
  // placement. The first difference ends the search, and its row tells which of the two parts went
  // wrong.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      if (std::fabs(a.m[r][c] - b.m[r][c]) > tol)
        return ::testing::AssertionFailure()
               << "row " << r << " column " << c << ": " << a.m[r][c] << " vs " << b.m[r][c];
  return ::testing::AssertionSuccess();
}

// Create returns a raw pointer. Wrapping it at once means that a test which stops early at a
// failed ASSERT still frees the cube.
std::unique_ptr<C3dObject> MakePlacedCube() { return std::unique_ptr<C3dObject>(C3dCube::Create()); }

TEST(Placement, SetSizeKeepsSizesWithinLimits) {
  // Sizes are limited axis by axis. In the second case 20000 comes down to 9999 while the two 1s
  // stay, and in the third both 0 and 0.001 rise to 0.01 while 2 stays.
  const struct {
    C3dVector asked, expected;
  } cases[] = {
      {{3, 4, 5}, {3, 4, 5}},
      {{20000, 1, 1}, {9999, 1, 1}},
      {{0, 0.001, 2}, {0.01, 0.01, 2}},
  };
  for (const auto& c : cases) {
    auto cube = MakePlacedCube();
    // The arguments are an angle in radians, a unit axis (0.6 and 0.8 give length 1), a scale and
    // a translation. The tilt and the uneven scale matter here: with an upright cube, a size
    // applied along the world axes instead of the object's own would go unnoticed.
    cube->Transform().SetLocalMatrix(
        Placement(0.7, C3dVector(0, 0.6, 0.8), C3dVector(2, 1, 3), C3dVector(5, 1, -2)));
    // Has to be read before SetSize, as it is the reference for the centre check below.
    const C3dVector centreBefore = (cube->GetWorldBounds().min + cube->GetWorldBounds().max) * 0.5;
    cube->SetSize(c.asked);
    C3dVector size;
    cube->GetSize(size);
    EXPECT_TRUE(Near(size, c.expected, 1e-6));
    const C3dVector centre = (cube->GetWorldBounds().min + cube->GetWorldBounds().max) * 0.5;
    EXPECT_TRUE(Near(centre, centreBefore, 1e-6)) << "sized about the box centre";
  }
  // An axis of extent 0 stays 0.
  std::unique_ptr<C3dObject> circle(C3dCircle::Create());
  // The circle is flat in y, so the 7 asked for has nothing to scale: (3, 7, 5) comes back as (3,
  // 0, 5), and the lower limit of 0.01 does not apply to that axis.
  circle->SetSize(C3dVector(3, 7, 5));
  C3dVector size;
  circle->GetSize(size);
  EXPECT_TRUE(Near(size, {3, 0, 5}));
}

TEST(Placement, SnapToGridMovesTheBoxCentre) {
  // With a grid of 2, a centre is divided by 2, rounded and multiplied back. Halves go away from
  // zero: 3 gives 1.5, then 2, then 4, and -1 gives -0.5, then -1, then -2. 2.5 gives 1.25 and so
  // 2. A centre already very near a grid line, such as 2.00005, is left exactly where it is.
  const struct {
    double centre, snapped;
  } cases[] = {{3.0, 4.0}, {-3.0, -4.0}, {2.00005, 2.00005}, {1.0, 2.0}, {-1.0, -2.0},
               {0.9, 0.0}, {2.5, 2.0},   {-2.5, -2.0},       {3.5, 4.0}, {-0.00002, -0.00002}};
  for (const auto& c : cases) {
    auto cube = MakePlacedCube();
    cube->Transform().SetLocalMatrix(
        Placement(0, C3dVector(0, 1, 0), C3dVector(1, 1, 1), C3dVector(c.centre, c.centre, 0.0)));
    EXPECT_TRUE(cube->SnapToGrid(C3dVector(2, 2, 2)));
    C3dVector p;
    cube->GetPosition(p);
    // The tolerance must stay far below 0.00002, the smallest offset in the table. Otherwise a
    // centre pulled onto the grid line could not be told from one left alone.
    EXPECT_NEAR(p.x, c.snapped, 1e-12) << c.centre;
    EXPECT_NEAR(p.y, c.snapped, 1e-12) << c.centre;
  }
}

TEST(Placement, LockedObjectsAndLockedGroups) {
  auto cube = MakePlacedCube();
  cube->SetFlags(C3dObject::kLocked, true);
  // Each of these calls returns true although the lock keeps it from doing anything, so a caller
  // can't learn from the result whether the object moved. The matrix comparison below is what
  // proves it.
  EXPECT_TRUE(cube->Translate(C3dVector(1, 0, 0)));
  // A quarter turn about y, with w as the last component: both numbers are the sine and cosine of
  // half the angle, 45 degrees.
  EXPECT_TRUE(cube->Rotate(C3dQuaternion(0, 0.7071067811865476, 0, 0.7071067811865476)));
  EXPECT_TRUE(cube->ResetSize());
  C3dMatrix identity;
  identity.SetIdentity();
  EXPECT_TRUE(SameMatrix(cube->Transform().LocalMatrix(), identity)) << "a locked object stays";
  // The editors' transform goes through the lock.
  cube->SetTransform(C3dVector(0.0), C3dVector(1, 1, 1), C3dVector(4, 5, 6));
  C3dVector pivot;
  cube->GetWorldPosition(pivot);
  EXPECT_TRUE(Near(pivot, {4, 5, 6}));

  // A locked plain parent does not lock its child; IsLocked climbs only through groups.
  auto parent = MakePlacedCube();
  auto child = MakePlacedCube();
  ASSERT_EQ(parent->AttachChild(child.get()), 0);
  parent->SetFlags(C3dObject::kLocked, true);
  EXPECT_FALSE(child->IsLocked(false));
  EXPECT_TRUE(parent->IsLocked(false));
  EXPECT_FALSE(parent->IsLocked(true)) << "not a group";
  // Both cubes belong to unique_ptrs in this test, so the link is undone before either of them is
  // destroyed. The other tests that attach a child do the same.
  parent->DetachChild(child.get());
}

TEST(Placement, MoveOriginToKeepsTheGeometry) {
  auto cube = MakePlacedCube();
  cube->Transform().SetLocalMatrix(
      Placement(0.5, C3dVector(1, 0, 0), C3dVector(2, 2, 2), C3dVector(1, 2, 3)));
  C3dVector before, after, pivot;
  cube->GetPosition(before);
  // The target is an absolute world position. The pivot goes to it while the geometry stays, so
  // afterwards the two position getters must disagree.
  cube->MoveOriginTo(C3dVector(-4, 0, 7));
  cube->GetPosition(after);
  cube->GetWorldPosition(pivot);
  EXPECT_TRUE(Near(after, before));
  EXPECT_TRUE(Near(pivot, {-4, 0, 7}));
}

TEST(Placement, MoveOriginKeepsGeometryAndChildren) {
  auto parent = MakePlacedCube();
  auto child = MakePlacedCube();
  parent->Transform().SetLocalMatrix(
      Placement(0.3, C3dVector(0, 0, 1), C3dVector(1, 2, 1), C3dVector(0, 1, 0)));
  child->Transform().SetLocalMatrix(
      Placement(1.1, C3dVector(0, 1, 0), C3dVector(1, 1, 1), C3dVector(3, 0, 0)));
  ASSERT_EQ(parent->AttachChild(child.get()), 0);
  // Copies taken after linking, because they are the state that MoveOrigin has to preserve for
  // parent and child alike.
  const C3dMatrix parentWorld = parent->Transform().WorldMatrix();
  const C3dMatrix childWorld = child->Transform().WorldMatrix();
  // The offset is added in world space, untouched by the parent's own rotation and scale: the
  // pivot starts at (0, 1, 0) and ends at (0 + 2, 1 - 1, 0 + 0.5) = (2, 0, 0.5). World matrices
  // describe the geometry and so do not change.
  EXPECT_EQ(parent->MoveOrigin(C3dVector(2, -1, 0.5), 0.0), 0);
  EXPECT_TRUE(SameMatrix(parent->Transform().WorldMatrix(), parentWorld));
  EXPECT_TRUE(SameMatrix(child->Transform().WorldMatrix(), childWorld));
  C3dVector pivot;
  parent->GetWorldPosition(pivot);
  EXPECT_TRUE(Near(pivot, {2, 0, 0.5}));
  parent->DetachChild(child.get());
}

TEST(Placement, ResetPositionIsInTheParentsSpace) {
  auto parent = MakePlacedCube();
  auto child = MakePlacedCube();
  parent->Transform().SetLocalMatrix(
      Placement(0, C3dVector(0, 1, 0), C3dVector(1, 1, 1), C3dVector(10, 0, 0)));
  ASSERT_EQ(parent->AttachChild(child.get()), 0);
  // The reset position is (0, 1, 0) in the parent's space. With the parent at x = 10 that is (10,
  // 1, 0) in the world; a reset in world space would give x = 0.
  EXPECT_TRUE(child->ResetPosition());
  C3dVector pivot;
  child->GetWorldPosition(pivot);
  EXPECT_TRUE(Near(pivot, {10, 1, 0}));
  parent->DetachChild(child.get());
}

TEST(Placement, WorldRotationAndAxes) {
  auto cube = MakePlacedCube();
  cube->Transform().SetLocalMatrix(
      Placement(0.4, C3dVector(0, 0, 1), C3dVector(2, 3, 4), C3dVector(1, 1, 1)));
  // The angles are radians per axis and replace the rotation that was there. The earlier 0.4 about
  // z must leave no trace, which is why the test starts from a turned cube.
  cube->SetWorldRotation(C3dVector(0, 1.5707963267948966, 0));
  C3dVector angles, size, x;
  cube->GetWorldRotation(angles);
  EXPECT_TRUE(Near(angles, {0, 1.5707963267948966, 0}, 1e-9));
  cube->GetSize(size);
  EXPECT_TRUE(Near(size, {2, 3, 4}, 1e-9)) << "turning keeps the size";
  cube->GetAxisX(x);
  // The axis comes back with length 1 although the cube is scaled by 2 along x, so callers can use
  // it as a plain direction.
  EXPECT_NEAR(x.LengthSq(), 1.0, 1e-12);
  // The absolute value leaves open which way round a positive quarter turn goes; just the axis it
  // ends on is fixed.
  EXPECT_NEAR(std::fabs(x.z), 1.0, 1e-9) << "x turned a quarter about y";
}

TEST(Placement, FoldLocalIntoOriginKeepsTheWorldMatrix) {
  auto cube = MakePlacedCube();
  cube->Transform().SetLocalMatrix(
      Placement(0.9, C3dVector(0.6, 0.8, 0), C3dVector(2, 1, 3), C3dVector(4, 5, 6)));
  const C3dMatrix world = cube->Transform().WorldMatrix();
  // Rotation and scale leave the local matrix for the origin matrix, while the translation stays
  // behind. The world matrix is the product of both and must come out the same.
  cube->FoldLocalIntoOrigin();
  EXPECT_TRUE(SameMatrix(cube->Transform().WorldMatrix(), world));
  const C3dMatrix& local = cube->Transform().LocalMatrix();
  // Compared exactly, without a tolerance: the local matrix has to hold a true 1 and 0 here, not
  // values that rounding has brought close to them.
  EXPECT_EQ(local.m[0][0], 1.0);
  EXPECT_EQ(local.m[0][1], 0.0);
  EXPECT_EQ(local.m[3][0], 4.0);
}

TEST(Placement, FoldPlacementIntoBasisKeepsTheObjectAndItsChildren) {
  // A child that inherits everything and one that ignores the parent's rotation and size.
  const uint32_t filters[] = {0u, C3dObject::kNoInheritRotation | C3dObject::kNoInheritSize};
  for (const uint32_t filter : filters) {
    auto parent = MakePlacedCube();
    auto child = MakePlacedCube();
    parent->Transform().SetLocalMatrix(
        Placement(0.9, C3dVector(0.6, 0.8, 0), C3dVector(2, 1, 3), C3dVector(4, 5, 6)));
    child->Transform().SetLocalMatrix(
        Placement(0.3, C3dVector(0, 0, 1), C3dVector(1, 1, 1), C3dVector(7, 1, 2)));
    // The first pass sets no bits and leaves the child with full inheritance. In the second the
    // child takes only part of the parent's placement, so moving rotation and scale into the
    // parent's origin could shift it if the fold did not allow for that.
    child->SetFlags(filter, true);
    ASSERT_EQ(parent->AttachChild(child.get()), 0);
    const C3dMatrix world = parent->Transform().WorldMatrix();
    const C3dMatrix childWorld = child->Transform().WorldMatrix();
    parent->FoldPlacementIntoBasis();
    EXPECT_TRUE(SameMatrix(parent->Transform().WorldMatrix(), world)) << filter;
    EXPECT_TRUE(SameMatrix(child->Transform().WorldMatrix(), childWorld, 1e-9)) << filter;
    const C3dMatrix& local = parent->Transform().LocalMatrix();
    EXPECT_EQ(local.m[1][1], 1.0);
    EXPECT_EQ(local.m[2][0], 0.0);
    EXPECT_EQ(local.m[3][1], 5.0) << "the placement keeps its translation";
    // The parameters follow the matrices: the scale now lives in the origin.
    EXPECT_TRUE(Near(parent->Transform().OriginParams().scale, C3dVector(2, 1, 3), 1e-9));
    EXPECT_TRUE(Near(parent->Transform().ObjectParams().scale, C3dVector(1, 1, 1), 1e-9));
    ASSERT_EQ(parent->DetachChild(child.get()), 0);
  }
}

// An object with position, orientation and scale keys.
struct KeyedCube {
  std::unique_ptr<C3dObject> cube = MakePlacedCube();
  CSplinePoint livePoint;
  C3dQuaternion liveTurn;
  C3dVector liveScale;
  // Nothing in this struct deletes the tracks. They are handed to the cube through SetTrack, and
  // the pointers stay here just to let the tests read the keys back with their own types.
  CSplineTrack* positions = new CSplineTrack();
  COrientTrack* turns = new COrientTrack();
  CVectorTrack* scales = new CVectorTrack();

  KeyedCube() {
    // SetTrack receives only the track, so the parameter has to be set first: 2 marks position, 3
    // orientation and 4 scale.
    positions->SetParameter(2);
    positions->BindLiveValue(&livePoint);
    turns->SetParameter(3);
    turns->BindLiveValue(&liveTurn);
    scales->SetParameter(4);
    scales->BindLiveValue(&liveScale);
    cube->Tracks().SetTrack(positions);
    cube->Tracks().SetTrack(turns);
    cube->Tracks().SetTrack(scales);
    // Two keys per track at times 0 and 1: positions (0, 0, 0) and (1, 2, 0), no turn, and scale
    // (1, 2, 3) in both. The tension of 0.5 is there so that a test can see it being cleared.
    for (int i = 0; i < 2; ++i) {
      auto* p = static_cast<CPointKey*>(positions->AddKeyAt(i));
      p->value.SetPosition(C3dVector(i, 2.0 * i, 0));
      p->value.tension = 0.5f;
      static_cast<COrientKey*>(turns->AddKeyAt(i))->value = C3dQuaternion(0, 0, 0, 1);
      static_cast<CVectorKey*>(scales->AddKeyAt(i))->value = C3dVector(1, 2, 3);
    }
  }
};

TEST(Placement, TransformByTranslationMovesOnlyPositionKeys) {
  KeyedCube k;
  C3dMatrix shift;
  shift.SetIdentity();
  // Row 3 holds the translation, so this is a move by 5 along x.
  shift.m[3][0] = 5;
  EXPECT_EQ(k.cube->TransformBy(shift), 0);
  for (int i = 0; i < 2; ++i) {
    const CSplinePoint& p = k.positions->TypedKey(i).value;
    EXPECT_TRUE(Near(p.Position(), {5.0 + i, 2.0 * i, 0}));
    EXPECT_EQ(p.tension, 0.0f) << "the spline settings are cleared";
    // Tolerance 0, because a pure move must leave the scale keys alone rather than multiply them
    // by a computed 1.
    EXPECT_TRUE(Near(k.scales->TypedKey(i).value, {1, 2, 3}, 0));
    EXPECT_EQ(k.turns->TypedKey(i).value.w, 1.0);
  }
  EXPECT_EQ(k.cube->Transform().LocalMatrix().m[3][0], 5.0);
}

TEST(Placement, TransformByScaleMultipliesScaleKeys) {
  KeyedCube k;
  C3dMatrix scale;
  scale.SetIdentity();
  scale.Scale(2, 3, 4);
  EXPECT_EQ(k.cube->TransformBy(scale), 0);
  // Multiplied axis by axis: (1, 2, 3) by (2, 3, 4) is (2, 6, 12). The position key (1, 2, 0) is
  // scaled about the origin as well and becomes (2, 6, 0).
  EXPECT_TRUE(Near(k.scales->TypedKey(1).value, {2, 6, 12}));
  EXPECT_TRUE(Near(k.positions->TypedKey(1).value.Position(), {2, 6, 0}));
}

TEST(Placement, CopyToWithoutMaterialCopiesPlacement) {
  auto a = MakePlacedCube();
  auto b = MakePlacedCube();
  a->Transform().SetLocalMatrix(Placement(0.2, C3dVector(1, 0, 0), C3dVector(1, 2, 3), C3dVector(7, 8, 9)));
  a->SetFlags(C3dObject::kShowOrigin, true);
  a->SetNamingKind(5);
  a->SetWireColor(0x123456);
  a->SetName("Source");
  // The name is copied as it stands and not made unique, so source and copy share it afterwards.
  EXPECT_EQ(a->CopyTo(b.get()), 0);
  EXPECT_TRUE(SameMatrix(b->Transform().LocalMatrix(), a->Transform().LocalMatrix()));
  EXPECT_TRUE(SameMatrix(b->Transform().WorldMatrix(), a->Transform().WorldMatrix()));
  EXPECT_EQ(b->Flags(), a->Flags());
  EXPECT_EQ(b->NamingKind(), 5);
  EXPECT_EQ(b->WireColor(), 0x123456u);
  EXPECT_STREQ(b->Name(), "Source");
}

class UniqueNames : public ::testing::Test {
 protected:
  // AddNamed gives out raw pointers that no test deletes, so emptying the table is the fixture's
  // whole cleanup.
  void TearDown() override { table.RemoveAll(true, true); }
  // Uses EXPECT instead of ASSERT because the ASSERT macros return without a value and so work
  // only in functions returning void.
  C3dObject* AddNamed(const char* name) {
    C3dObject* object = C3dCube::Create();
    object->SetName(name);
    EXPECT_EQ(table.Add(object), 0);
    return object;
  }
  CElementTable table;
};

TEST_F(UniqueNames, NumbersFollowTheBase) {
  AddNamed("Sphere 5");
  AddNamed("Cube 1");
  AddNamed("Untitled 1");
  C3dObject* subject = AddNamed("subject");
  // The search begins one past the number at the end of the base, or at 1 if it has none, and
  // skips names in the table. "Sphere 4" tries 5, which is taken, and gets 6. "Box9" shows that no
  // space is put in before a number that had none, "Cube " that a space is not doubled, and "7"
  // that a base of digits alone counts as a name. A null base stands for "Untitled".
  const struct {
    const char* base;
    const char* expected;
  } cases[] = {
      {"Sphere 3", "Sphere 4"},      {"Sphere 4", "Sphere 6"}, {"Cone", "Cone 1"},  {"7", "7 1"},
      {nullptr, "Untitled 2"},       {"Cube", "Cube 2"},       {"Cube ", "Cube 2"}, {"Box9", "Box10"},
      {"Cube 99999", "Cube 100000"},
  };
  for (const auto& c : cases) {
    subject->SetName("subject");  // its own last name would count as taken
    EXPECT_EQ(subject->MakeUniqueName(c.base), 0);
    EXPECT_STREQ(subject->Name(), c.expected) << (c.base ? c.base : "(none)");
  }
}

TEST_F(UniqueNames, ATakenNameIsNeverHandedOut) {
  // Past the hundred thousandth candidate the search goes on rather than taking a used name.
  AddNamed("Cube 100000");
  AddNamed("Cube 100001");
  C3dObject* subject = AddNamed("subject");
  // Counting starts at 100000. That name and 100001 are both taken, so the third candidate is the
  // first free one.
  subject->MakeUniqueName("Cube 99999");
  EXPECT_STREQ(subject->Name(), "Cube 100002");
}

TEST_F(UniqueNames, ALongBaseGivesWayToTheNumber) {
  // The base already fills all 255 characters, so a number fits only if the base loses its end.
  // The first candidate, 254 letters and "1", is made taken, which forces "2" and shows that the
  // shortened name is looked up in the table too.
  const std::string base(255, 'a');
  std::string taken = base.substr(0, 254);
  taken += '1';  // appended in place: GCC 12 misreads a temporary's bounds in "+" here
  AddNamed(taken.c_str());
  C3dObject* subject = AddNamed("subject");
  subject->MakeUniqueName(base.c_str());
  EXPECT_EQ(std::string(subject->Name()), base.substr(0, 254) + "2");
}

}  // namespace

namespace {

TEST(Placement, ResetsRotationScaleAndFlips) {
  const C3dMatrix start =
      Placement(0.9, C3dVector(0.6, 0.8, 0), C3dVector(3, 1, 2), C3dVector(3.3, 1.2, -4.9));
  {
    auto cube = MakePlacedCube();
    cube->Transform().SetLocalMatrix(start);
    EXPECT_TRUE(cube->ResetTransform());
    C3dVector angles, size, position;
    cube->GetTransform(angles, size, position);
    EXPECT_TRUE(Near(angles, {0, 0, 0}, 1e-9));
    EXPECT_TRUE(Near(size, {2, 2, 2}, 1e-9));
    // std::remainder measures to the nearest multiple of 2, so a coordinate of 3.9999999999 counts
    // as almost 0 away. With fmod it would read as nearly 2 and fail.
    for (double c : {position.x, position.y, position.z})
      EXPECT_NEAR(std::remainder(c, 2.0), 0.0, 1e-9) << c << " is on the grid of 2";
  }
  {
    auto cube = MakePlacedCube();
    cube->Transform().SetLocalMatrix(start);
    C3dVector before;
    cube->GetWorldPosition(before);
    EXPECT_TRUE(cube->ResetRotation());
    C3dVector angles, pivot, size;
    cube->GetWorldRotation(angles);
    cube->GetWorldPosition(pivot);
    cube->GetSize(size);
    EXPECT_TRUE(Near(angles, {0, 0, 0}, 1e-9));
    EXPECT_TRUE(Near(size, {3, 1, 2}, 1e-9)) << "the scale stays";
    EXPECT_FALSE(Near(pivot, before, 1e-3)) << "the turn is about the parent space's origin";
  }
  {
    // A flip: -1 along world x about the box centre mirrors the object in place.
    auto cube = MakePlacedCube();
    cube->Transform().SetLocalMatrix(start);
    const C3dBox box = cube->GetWorldBounds();
    const C3dVector centre = (box.min + box.max) * 0.5;
    // Mirroring about the centre sends x to 2 * centre.x - x, which swaps the two x limits, so the
    // bounds come out unchanged.
    EXPECT_TRUE(cube->ScaleAlong(centre, C3dVector(1, 0, 0), -1));
    const C3dBox flipped = cube->GetWorldBounds();
    EXPECT_TRUE(Near(flipped.min, box.min, 1e-9));
    EXPECT_TRUE(Near(flipped.max, box.max, 1e-9));
    // Equal bounds would also result if nothing had happened. The negative determinant is the
    // proof that the object really was mirrored.
    EXPECT_LT(cube->Transform().LocalMatrix().Determinant(), 0.0);
  }
  {
    auto cube = MakePlacedCube();
    C3dQuaternion quarter;
    // Axis 1 is y, so the cube's z axis must end up along world x, in one direction or the other.
    quarter.SetAxisRotation(1, 1.5707963267948966);
    EXPECT_TRUE(cube->Rotate(quarter));
    C3dVector z;
    cube->GetAxisZ(z);
    EXPECT_NEAR(std::fabs(z.x), 1.0, 1e-9);
  }
}

TEST(Placement, RotateAboutScalesAlongTheDirectionAboutThePlaneThroughThePoint) {
  struct Case {
    const char* what;
    C3dVector point;
    C3dVector direction;
    double factor;
  };
  // Directions have length 1, which the formula below relies on. In the first case a point at x =
  // 2 lies 1 from the plane and goes to 2 - 2 * 1 = 0. In the second a point at y = 3 lies 5 from
  // the plane and goes to 3 + 5 = 8.
  const Case cases[] = {
      {"a mirror through x = 1", {1, 0, 0}, {1, 0, 0}, -1.0},
      {"a stretch along y about y = -2", {0, -2, 0}, {0, 1, 0}, 2.0},
      {"a squash along a diagonal", {3, 1, -1}, {0.6, 0.0, 0.8}, 0.5},
  };
  for (const Case& c : cases) {
    auto cube = MakePlacedCube();
    cube->SetWorldRotation(C3dVector(0.2, 0.4, 0.1));
    cube->SetWorldPosition(C3dVector(2, 3, 4));
    // Must be a copy: a reference to the cube's matrix would show the new state after RotateAbout
    // and the comparison would mean nothing.
    const C3dMatrix before = cube->Transform().WorldMatrix();
    ASSERT_TRUE(cube->RotateAbout(c.point, {c.direction, c.factor})) << c.what;
    const C3dMatrix& after = cube->Transform().WorldMatrix();
    // Every point of the object: w' = w - (1 - s) ((w - p) . n) n.
    for (const C3dVector& q : {C3dVector(0, 0, 0), C3dVector(1, 1, 1), C3dVector(-1, 0.5, 1)}) {
      C3dVector w, moved;
      before.TransformPoint(q, w);
      after.TransformPoint(q, moved);
      const C3dVector d = w - c.point;
      const double along = d.x * c.direction.x + d.y * c.direction.y + d.z * c.direction.z;
      EXPECT_TRUE(Near(moved, w - c.direction * ((1.0 - c.factor) * along), 1e-9)) << c.what;
    }
  }
  auto locked = MakePlacedCube();
  locked->SetFlags(C3dObject::kLocked, true);
  const C3dMatrix start = locked->Transform().LocalMatrix();
  // The mirror plane at x = 5 does not pass through the cube, so without the lock this call would
  // move it.
  EXPECT_TRUE(locked->RotateAbout(C3dVector(5, 0, 0), {C3dVector(1, 0, 0), -1.0}));
  EXPECT_TRUE(SameMatrix(locked->Transform().LocalMatrix(), start)) << "a locked object stays";
}

}  // namespace
