/*
 * Checks parent-child links and tracking between scene objects, using cubes and a cube subclass
 * that reports the group kind. The tests place objects through their transform, link or unlink
 * them, and compare matrices, parents, counts and flags with what was recorded before. Linking,
 * unlinking and taking over children must keep world matrices, whereas adopting into a parent
 * keeps the local one. Tracking turns one axis of an object towards a target, either at once or
 * when a notice arrives. Tests that link objects undo the links before the objects are destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "math/C3dMatrix.h"
#include "support/Placement.h"
#include "objects/C3dCube.h"
#include "scene/CElementTable.h"

namespace {

::testing::AssertionResult SameMatrix(const C3dMatrix& a, const C3dMatrix& b, double tol = 1e-9) {
  // Compares three columns of all four rows and stops at the first cell that differs by more than
  // tol, so the message names one cell. Row 3 is the translation. A tol of 0 asks for exact
  // equality.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      if (std::fabs(a.m[r][c] - b.m[r][c]) > tol)
        return ::testing::AssertionFailure()
               << "row " << r << " column " << c << ": " << a.m[r][c] << " vs " << b.m[r][c];
  return ::testing::AssertionSuccess();
}

std::unique_ptr<C3dObject> MakeCube() { return std::unique_ptr<C3dObject>(C3dCube::Create()); }

// A group as far as the links are concerned: its kind.
class GroupStandIn : public C3dCube {
 public:
  FourCC GetKind() const override { return kGroupKind; }
};

TEST(Links, CyclesAreRefused) {
  auto a = MakeCube(), b = MakeCube(), c = MakeCube();
  ASSERT_EQ(a->AttachChild(b.get()), 0);
  ASSERT_EQ(b->AttachChild(c.get()), 0);
  // With a over b over c, the pairs are an object under itself, the root under its grandchild, the
  // root under its child, and a childless object under itself, so the check must climb further
  // than one level.
  const struct {
    C3dObject* parent;
    C3dObject* child;
  } cases[] = {{a.get(), a.get()}, {c.get(), a.get()}, {b.get(), a.get()}, {c.get(), c.get()}};
  for (const auto& k : cases) {
    EXPECT_EQ(k.parent->AttachChild(k.child), 23);
  }
  EXPECT_EQ(a->ChildCount(), 1u);
  EXPECT_EQ(c->ChildCount(), 0u);
  EXPECT_EQ(a->Parent(), nullptr);
  EXPECT_FALSE(a->RenderFlags() & C3dObject::kRenderLinked) << "a refused link marks nothing";
  b->DetachChild(c.get());
  a->DetachChild(b.get());
}

TEST(Links, LinkingAndUnlinkingKeepTheWorldMatrix) {
  auto parent = MakeCube(), child = MakeCube();
  // Parent and child both get a rotation, uneven scale and an offset, so the world matrix can
  // survive linking only if the child's local matrix is recomputed against the parent.
  parent->Transform().SetLocalMatrix(
      Placement(0.8, C3dVector(0.6, 0, 0.8), C3dVector(2, 1, 0.5), C3dVector(3, -1, 4)));
  child->Transform().SetLocalMatrix(
      Placement(-0.3, C3dVector(0, 1, 0), C3dVector(1, 3, 1), C3dVector(-2, 5, 1)));
  const C3dMatrix world = child->Transform().WorldMatrix();
  ASSERT_EQ(parent->AttachChild(child.get()), 0);
  EXPECT_EQ(child->Parent(), parent.get());
  EXPECT_TRUE(child->RenderFlags() & C3dObject::kRenderLinked);
  EXPECT_TRUE(SameMatrix(child->Transform().WorldMatrix(), world));
  // The child follows its parent.
  parent->Translate(C3dVector(1, 0, 0));
  EXPECT_NEAR(child->Transform().WorldMatrix().m[3][0], world.m[3][0] + 1, 1e-9);
  // Undoes the move first, since unlinking keeps the world matrix of that moment and it is
  // compared with the one recorded before linking.
  parent->Translate(C3dVector(-1, 0, 0));
  ASSERT_EQ(parent->DetachChild(child.get()), 0);
  EXPECT_EQ(child->Parent(), nullptr);
  EXPECT_FALSE(child->RenderFlags() & C3dObject::kRenderLinked);
  EXPECT_TRUE(SameMatrix(child->Transform().WorldMatrix(), world));
}

TEST(Links, ChildOfLockedGroupCannotMove) {
  GroupStandIn group;
  auto child = MakeCube();
  ASSERT_EQ(group.AttachChild(child.get()), 0);
  group.SetFlags(C3dObject::kLocked, true);
  EXPECT_TRUE(child->IsLocked(false));
  const C3dMatrix before = child->Transform().LocalMatrix();
  // Translate answers true although the child stays put, so the result does not show that nothing
  // moved; the matrix comparison does.
  EXPECT_TRUE(child->Translate(C3dVector(5, 0, 0)));
  EXPECT_TRUE(SameMatrix(child->Transform().LocalMatrix(), before));
  group.DetachChild(child.get());
}

TEST(Links, SelectedGroupMembership) {
  GroupStandIn group;
  auto member = MakeCube(), linked = MakeCube();
  ASSERT_EQ(group.AttachChild(member.get()), 0);
  // AttachChild sets kRenderLinked, and this flag separates a link from a member. With it cleared,
  // a selected group counts the child as part of itself; with it set, as on linked, the group is
  // merely a selected ancestor.
  member->SetRenderFlags(C3dObject::kRenderLinked, false);  // a member, not a link
  ASSERT_EQ(group.AttachChild(linked.get()), 0);
  EXPECT_FALSE(member->IsInSelectedGroup());
  group.SetFlags(C3dObject::kSelected, true);
  EXPECT_TRUE(member->IsInSelectedGroup());
  EXPECT_FALSE(linked->IsInSelectedGroup());
  EXPECT_TRUE(linked->HasSelectedAncestor());
  group.DetachChild(member.get());
  group.DetachChild(linked.get());
}

TEST(Links, AdoptIntoParentKeepsTheLocalMatrix) {
  auto parent = MakeCube(), first = MakeCube(), copy = MakeCube();
  parent->Transform().SetLocalMatrix(
      Placement(0.5, C3dVector(0, 0, 1), C3dVector(2, 2, 2), C3dVector(1, 2, 3)));
  ASSERT_EQ(parent->AttachChild(first.get()), 0);
  const C3dMatrix local = Placement(0.2, C3dVector(1, 0, 0), C3dVector(1, 1, 1), C3dVector(0, 4, 0));
  copy->Transform().SetLocalMatrix(local);
  // The copy goes under the parent of first, not under first itself. Its local matrix is taken as
  // already relative to that parent, so its world matrix changes, the reverse of AttachChild.
  EXPECT_EQ(first->AdoptIntoParent(copy.get()), 0);
  EXPECT_EQ(copy->Parent(), parent.get());
  EXPECT_TRUE(SameMatrix(copy->Transform().LocalMatrix(), local));
  parent->DetachChild(first.get());
  parent->DetachChild(copy.get());
}

TEST(Links, PointAtAimsTheChosenAxis) {
  const double r = 1.0 / std::sqrt(2.0);
  const struct {
    const char* what;
    uint32_t axisFlags;
    C3dVector target;
    // The expected axes before scaling. In each case they form a right-handed frame, z being x
    // cross y: for x along +z, (0,0,1) cross (0,1,0) gives (-1,0,0).
    C3dVector x, y, z;
  } cases[] = {
      // clang-format off
      {"z straight up", C3dObject::kTrackAxisZ, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {"z along +x", C3dObject::kTrackAxisZ, {5, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
      {"negative z along +x", C3dObject::kTrackAxisZ | C3dObject::kTrackNegativeAxis, {5, 0, 0}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
      {"x along +z", C3dObject::kTrackAxisX, {0, 0, 2}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
      {"y along a diagonal", C3dObject::kTrackAxisY, {1, 1, 0}, {r, -r, 0}, {r, r, 0}, {0, 0, 1}},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto cube = MakeCube();
    cube->SetFlags(C3dObject::kTrackAxisX | C3dObject::kTrackAxisY | C3dObject::kTrackAxisZ, false);
    cube->SetFlags(c.axisFlags, true);
    cube->Transform().SetLocalMatrix(
        Placement(0, C3dVector(0, 1, 0), C3dVector(2, 3, 4), C3dVector(0, 0, 0)));
    cube->PointAt(c.target, false);
    const C3dMatrix& m = cube->Transform().LocalMatrix();
    // Each row is the unit axis times the scale set above. For z along +x the z row is (4,0,0) and
    // the x row (0,0,-2), although the target is 5 away: distance must not enter the rows.
    const C3dVector rows[3] = {c.x * 2.0, c.y * 3.0, c.z * 4.0};  // scale kept
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(m.m[i][0], rows[i].x, 1e-9) << "row " << i;
      EXPECT_NEAR(m.m[i][1], rows[i].y, 1e-9) << "row " << i;
      EXPECT_NEAR(m.m[i][2], rows[i].z, 1e-9) << "row " << i;
    }
    EXPECT_EQ(m.m[3][0], 0.0) << "the pivot stays";
  }
}

TEST(Links, PointAtTooCloseChangesNothing) {
  auto cube = MakeCube();
  const C3dMatrix m = Placement(0.3, C3dVector(0, 1, 0), C3dVector(1, 1, 1), C3dVector(1, 1, 1));
  cube->Transform().SetLocalMatrix(m);
  // The target is 0.00005 from the pivot, too near to be aimed at. The zero tolerance below
  // demands that not even rounding alters the matrix.
  cube->PointAt(C3dVector(1.00005, 1, 1), false);
  EXPECT_TRUE(SameMatrix(cube->Transform().LocalMatrix(), m, 0));
}

TEST(Links, TrackingAimsWhenTheTargetMoves) {
  auto tracker = MakeCube(), target = MakeCube();
  target->Transform().SetLocalMatrix(
      Placement(0, C3dVector(0, 1, 0), C3dVector(1, 1, 1), C3dVector(0, 0, 5)));
  ASSERT_EQ(tracker->SetTrackTarget(target.get()), 0);
  target->SetWorldPosition(C3dVector(5, 0, 0));  // the notice reaches the tracker, which aims
  const C3dMatrix& m = tracker->Transform().LocalMatrix();
  // The tracker sits at the origin, so the target at x 5 puts its z axis on (1,0,0). No axis flag
  // was set here, so z is the axis a new cube aims with.
  EXPECT_NEAR(m.m[2][0], 1.0, 1e-9);
  EXPECT_NEAR(m.m[2][2], 0.0, 1e-9);
  tracker->ReleaseReferences();
  target->ReleaseReferences();
  EXPECT_FALSE(target->HasTrackers());
}

TEST(Links, CloneCopiesPlacementLinksAndTracking) {
  CElementTable table;
  C3dObject* parent = C3dCube::Create();
  C3dObject* child = C3dCube::Create();
  C3dObject* target = C3dCube::Create();
  ASSERT_EQ(table.Add(parent), 0);
  ASSERT_EQ(table.Add(child), 0);
  ASSERT_EQ(table.Add(target), 0);
  parent->Transform().SetLocalMatrix(
      Placement(0.4, C3dVector(1, 0, 0), C3dVector(1, 2, 1), C3dVector(3, 3, 3)));
  ASSERT_EQ(parent->AttachChild(child), 0);
  ASSERT_EQ(parent->SetTrackTarget(target), 0);
  C3dObject* clone = parent->Clone(&table, true, true, false);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->OwningTable(), &table);
  EXPECT_NE(clone->Material(), nullptr) << "a new material of its own";
  EXPECT_TRUE(SameMatrix(clone->Transform().LocalMatrix(), parent->Transform().LocalMatrix()));
  ASSERT_EQ(clone->ChildCount(), 1u);
  // The child is cloned too, while the target, which lies outside the cloned tree, is shared: the
  // clone tracks the very object that the original tracks.
  EXPECT_NE(clone->Child(0), child);
  EXPECT_TRUE(SameMatrix(clone->Child(0)->Transform().WorldMatrix(), child->Transform().WorldMatrix()));
  EXPECT_EQ(clone->TrackTarget(), target);
  for (C3dObject* o : {parent, clone, target}) o->ReleaseReferences();
  table.RemoveAll(true, true);
}

C3dObject* MakeGroupStandIn() { return new GroupStandIn; }

class CloningGroup : public GroupStandIn {
 public:
  Creator GetCreator() const override { return &MakeGroupStandIn; }
};

TEST(Links, CloneOfAGroupHasNoMaterial) {
  CloningGroup original;
  std::unique_ptr<C3dObject> clone(original.Clone(nullptr, false, false, false));
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(clone->IsGroup());
  EXPECT_EQ(clone->Material(), nullptr);
}

}  // namespace

namespace {

TEST(Links, ConversionTakesOverTheChildrenInPlace) {
  auto oldParent = MakeCube(), newParent = MakeCube(), a = MakeCube(), b = MakeCube();
  oldParent->Transform().SetLocalMatrix(
      Placement(0.5, C3dVector(0, 1, 0), C3dVector(2, 2, 2), C3dVector(1, 0, 0)));
  newParent->Transform().SetLocalMatrix(
      Placement(-0.2, C3dVector(1, 0, 0), C3dVector(1, 3, 1), C3dVector(0, 4, 0)));
  ASSERT_EQ(oldParent->AttachChild(a.get()), 0);
  ASSERT_EQ(oldParent->AttachChild(b.get()), 0);
  const C3dMatrix aWorld = a->Transform().WorldMatrix(), bWorld = b->Transform().WorldMatrix();
  ASSERT_EQ(newParent->Link().TakeChildrenFrom(oldParent->Link()), 0);
  EXPECT_EQ(oldParent->ChildCount(), 0u);
  ASSERT_EQ(newParent->ChildCount(), 2u);
  EXPECT_EQ(a->Parent(), newParent.get());
  // Forces the world matrices to be worked out again from the new parent, so a value kept from
  // before the takeover cannot satisfy the comparison.
  a->Transform().Invalidate();
  b->Transform().Invalidate();
  EXPECT_TRUE(SameMatrix(a->Transform().WorldMatrix(), aWorld));
  EXPECT_TRUE(SameMatrix(b->Transform().WorldMatrix(), bWorld));
  newParent->Link().ReleaseChildren();
  EXPECT_EQ(a->Parent(), nullptr);
  EXPECT_EQ(newParent->ChildCount(), 0u);
  a->Transform().Invalidate();
  EXPECT_TRUE(SameMatrix(a->Transform().WorldMatrix(), aWorld)) << "released into world space";
}

TEST(Links, RefreshTrackingReachesTrackersDownTheTree) {
  auto top = MakeCube(), child = MakeCube(), target = MakeCube();
  ASSERT_EQ(top->AttachChild(child.get()), 0);
  target->Transform().SetLocalMatrix(
      Placement(0, C3dVector(0, 1, 0), C3dVector(1, 1, 1), C3dVector(0, 0, -5)));
  ASSERT_EQ(child->SetTrackTarget(target.get()), 0);
  // top tracks nothing itself; the call has to go down to child, whose z axis then points at
  // (0,0,-5) and so has -1 in its third component.
  top->RefreshTracking();
  EXPECT_NEAR(child->Transform().LocalMatrix().m[2][2], -1.0, 1e-9) << "z aims at the target";
  child->ReleaseReferences();
  top->DetachChild(child.get());
}

}  // namespace
