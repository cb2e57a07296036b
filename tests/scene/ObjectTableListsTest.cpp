/*
 * Exercises the object table as a list of raw pointers: searching it for selected objects, filling
 * it from an attached tree, and merging the bounds of what it lists. The cubes belong to the
 * tests, through unique_ptr or on the stack, and must outlive the table's use of them. Links made
 * with AttachChild are undone with DetachChild before the objects go out of scope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "objects/C3dCube.h"
#include "scene/CObjectTable.h"

namespace {

class ListGroupStandIn : public C3dCube {
 public:
  FourCC GetKind() const override { return kGroupKind; }
};

std::unique_ptr<C3dObject> MakeListCube() { return std::unique_ptr<C3dObject>(C3dCube::Create()); }

TEST(ObjectTableLists, SelectedTopAndNextSelected) {
  auto top = MakeListCube(), child = MakeListCube(), other = MakeListCube();
  ASSERT_EQ(top->AttachChild(child.get()), 0);
  CObjectTable table;
  ASSERT_TRUE(table.Append(child.get(), 1));
  ASSERT_TRUE(table.Append(other.get(), 1));
  C3dObject* found = nullptr;
  // 6 is the answer for nothing found; here neither a listed cube nor the parent of one is
  // selected yet.
  EXPECT_EQ(table.FindSelectedTop(found), 6);
  top->SetFlags(C3dObject::kSelected, true);
  EXPECT_EQ(table.FindSelectedTop(found), 0);
  EXPECT_EQ(found, top.get()) << "the listed child leads to its selected top";

  other->SetFlags(C3dObject::kSelected, true);
  // NextSelected looks at the listed objects themselves, so index 0 is skipped although its top is
  // selected. The cursor comes back one past the hit: other sits at index 1, which gives 2, and
  // the next search from there runs out of entries.
  uint32_t cursor = 0;
  ASSERT_EQ(table.NextSelected(found, cursor), 0);
  EXPECT_EQ(found, other.get());
  EXPECT_EQ(cursor, 2u);
  EXPECT_EQ(table.NextSelected(found, cursor), 6);
  CObjectTable empty;
  EXPECT_EQ(empty.FindSelectedTop(found), 6);
  top->DetachChild(child.get());
}

TEST(ObjectTableLists, AppendTreePutsMembersFirst) {
  ListGroupStandIn outer, inner;
  auto a = MakeListCube(), b = MakeListCube();
  ASSERT_EQ(inner.AttachChild(a.get()), 0);
  ASSERT_EQ(outer.AttachChild(&inner), 0);
  ASSERT_EQ(outer.AttachChild(b.get()), 0);
  CObjectTable table;
  // Each group follows its own members, so inner comes after a but before its sibling b, and the
  // root is last. With false only the root is entered.
  ASSERT_EQ(table.AppendTree(&outer, true), 0);
  ASSERT_EQ(table.Count(), 4u);
  EXPECT_EQ(table.At(0), a.get());
  EXPECT_EQ(table.At(1), &inner);
  EXPECT_EQ(table.At(2), b.get());
  EXPECT_EQ(table.At(3), &outer);
  CObjectTable flat;
  ASSERT_EQ(flat.AppendTree(&outer, false), 0);
  EXPECT_EQ(flat.Count(), 1u);
  inner.DetachChild(a.get());
  outer.DetachChild(b.get());
  outer.DetachChild(&inner);
}

TEST(ObjectTableLists, BoundsOfTheListedObjects) {
  CObjectTable table;
  // An empty table yields an inverted box, min at +infinity and max at -infinity, which any real
  // extent can be merged into without a special case.
  C3dBox box;
  table.GetBounds(box);
  EXPECT_TRUE(std::isinf(box.min.x) && box.min.x > 0);
  EXPECT_TRUE(std::isinf(box.max.x) && box.max.x < 0);
  auto a = MakeListCube(), b = MakeListCube();
  C3dMatrix m;
  m.SetIdentity();
  m.Scale(2, 2, 2);
  m.m[3][0] = 10;
  // Row 3 holds the translation, so b spans 10 - 1 to 10 + 1 in x and -1 to 1 in y and z. Merged
  // with a, which spans -0.5 to 0.5, x runs from -0.5 to 11.
  b->Transform().SetLocalMatrix(m);
  ASSERT_TRUE(table.Append(a.get(), 1));
  ASSERT_TRUE(table.Append(b.get(), 1));
  table.GetBounds(box);
  EXPECT_EQ(box.min.x, -0.5);
  EXPECT_EQ(box.max.x, 11.0);
  EXPECT_EQ(box.min.y, -1.0);
  EXPECT_EQ(box.max.z, 1.0);
  table.UpdateInverseMatrices();
  EXPECT_TRUE(b->Transform().CacheBits() & CObjectTransform::kInverseWorld);
}

}  // namespace
