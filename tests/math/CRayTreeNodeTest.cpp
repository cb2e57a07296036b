/*
 * Checks a binary tree whose nodes each carry a block of pointer entries. Children are made on
 * request and take the parent's entry count and its depth plus one, while a reset drops both
 * subtrees and gives the node new empty entries. Allocation failures are forced at successive
 * points to show that no half-made child stays attached.
 */
#include <gtest/gtest.h>

#include <memory>

#include "math/CRayTreeNode.h"
#include "quorl/CMemPool.h"

namespace {

void ExpectEmptyEntries(CRayTreeNode& node, uint32_t count, const char* what) {
  // Stops on a wrong count, so the loop cannot index beyond the node's entries.
  ASSERT_EQ(node.EntryCount(), count) << what;
  for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(node.Entry(i), nullptr) << what << " entry " << i;
}

TEST(CRayTreeNode, ResetToNothingIsAValidLeaf) {
  CRayTreeNode root(0, 3);
  ASSERT_TRUE(root.IsValid());
  ASSERT_TRUE(root.LeftChild());
  EXPECT_TRUE(root.Reset(0, 0));
  EXPECT_TRUE(root.IsValid());
  EXPECT_EQ(root.EntryCount(), 0u);
  EXPECT_EQ(root.Left(), nullptr);
  EXPECT_EQ(root.Right(), nullptr);
}

TEST(CRayTreeNode, ChildrenAreMadeOnceWithTheParentsEntryCount) {
  int marker = 0;
  CRayTreeNode root(0, 5);
  ASSERT_TRUE(root.IsValid());
  ExpectEmptyEntries(root, 5, "root");
  root.Entry(2) = &marker;

  ASSERT_TRUE(root.LeftChild());
  CRayTreeNode* left = root.Left();
  ASSERT_NE(left, nullptr);
  // Marks the last entry so that a child made anew by the second call would be noticed.
  left->Entry(4) = &marker;
  ASSERT_TRUE(root.LeftChild());
  EXPECT_EQ(root.Left(), left);  // the second call keeps the child and its entries
  EXPECT_EQ(left->Entry(4), &marker);
  EXPECT_EQ(left->Depth(), 1);
  EXPECT_EQ(left->EntryCount(), 5u);
  EXPECT_EQ(root.Right(), nullptr);

  ASSERT_TRUE(root.RightChild());
  ASSERT_TRUE(root.Right()->RightChild());
  CRayTreeNode* deep = root.Right()->Right();
  EXPECT_EQ(deep->Depth(), 2);
  ExpectEmptyEntries(*deep, 5, "grandchild");
  EXPECT_NE(root.Right(), left);
}

TEST(CRayTreeNode, ResetDeletesEverySubtreeAndClearsTheEntries) {
  int marker = 0;
  CRayTreeNode root(0, 4);
  ASSERT_TRUE(root.LeftChild() && root.RightChild());
  ASSERT_TRUE(root.Left()->LeftChild() && root.Left()->RightChild());
  root.Entry(0) = &marker;
  root.Entry(3) = &marker;

  struct Case {
    uint32_t objects;
  } cases[] = {{4}, {2}, {9}, {1}};
  // The counts go 4, 2, 9, 1, so the block both shrinks and grows. The marker set at the end of
  // each round must be gone after the next reset.
  for (auto c : cases) {
    ASSERT_TRUE(root.Reset(0, c.objects)) << c.objects;
    EXPECT_EQ(root.Left(), nullptr);
    EXPECT_EQ(root.Right(), nullptr);
    ExpectEmptyEntries(root, c.objects, "after reset");
    ASSERT_TRUE(root.LeftChild());
    EXPECT_EQ(root.Left()->EntryCount(), c.objects);
    root.Entry(0) = &marker;
  }
  // The depth is the reset's, and children count on from it.
  ASSERT_TRUE(root.Reset(3, 6));
  EXPECT_EQ(root.Depth(), 3);
  ASSERT_TRUE(root.LeftChild());
  EXPECT_EQ(root.Left()->Depth(), 4);
}

TEST(CRayTreeNode, OutOfMemoryStopsTheRecursionAtThatLevel) {
  CRayTreeNode root(0, 0);
  CMemPool::FailAllocationsAfter(0);
  EXPECT_FALSE(root.Reset(0, 4));
  CMemPool::StopFailing();
  EXPECT_FALSE(root.IsValid());
  // Memory is available again here, yet a node whose reset failed refuses children until a later
  // reset succeeds.
  EXPECT_FALSE(root.LeftChild());
  EXPECT_FALSE(root.RightChild());
  EXPECT_EQ(root.Left(), nullptr);

  ASSERT_TRUE(root.Reset(0, 4));
  // The child node, its entry block or its entries in turn find no memory: no child is kept,
  // and a later call with memory makes it.
  for (int64_t after : {0, 1, 2}) {
    CMemPool::FailAllocationsAfter(after);
    EXPECT_FALSE(root.LeftChild()) << after;
    CMemPool::StopFailing();
    EXPECT_EQ(root.Left(), nullptr) << after;
  }
  ASSERT_TRUE(root.LeftChild());
  ExpectEmptyEntries(*root.Left(), 4, "child made after memory returned");

  CMemPool::FailAllocationsAfter(0);
  // With no memory for the node itself, new yields null here instead of throwing.
  std::unique_ptr<CRayTreeNode> none(new CRayTreeNode(0, 2));
  CMemPool::StopFailing();
  EXPECT_EQ(none, nullptr);
}

}  // namespace
