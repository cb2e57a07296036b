/*
 * Checks what constructing a ray sets up. Without a parent it gets root defaults; with one it
 * takes over the kind flags, job and statistics pointers and lies one level deeper, while path
 * length, eye point and serial are its own.
 */
#include <gtest/gtest.h>

#include <limits>

#include "math/CRay.h"

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
}

TEST(CRay, RootRayIsAnEyeRayOfDepthZeroWithFreshSerial) {
  // Exists to reveal the current serial. No other ray may be constructed between these two, or the
  // difference would not be 1.
  const CRay before;
  CRay root(nullptr, C3dVector(1, 2, 3), C3dVector(0, 0, 1), CRGBColor(0.5f, 0.5f, 0.5f),
            CRGBColor(0.25f, 0.25f, 0.25f), 0.001, kInf, nullptr, nullptr, 7);
  EXPECT_EQ(root.serial, before.serial + 1);
  EXPECT_EQ(root.eyeRay, 1);
  EXPECT_EQ(root.shadow, 0);
  EXPECT_EQ(root.depth, 0);
  EXPECT_EQ(root.job, nullptr);
  EXPECT_EQ(root.nearest, kInf);
  EXPECT_EQ(root.sampleIndex, 7);
  EXPECT_EQ(root.eyePoint.z, 3.0);
  EXPECT_EQ(root.shadowTransmission, 1.0);
  EXPECT_EQ(root.shadowColour.g, 1.0f);
  EXPECT_EQ(root.result.r, 0.0f);
  EXPECT_EQ(root.weight.r, 0.5f);
  EXPECT_EQ(root.cumulativeWeight.b, 0.25f);
  EXPECT_EQ(root.wantsSurfaceParameters, 1);
}

TEST(CRay, ChildInheritsKindFlagsJobAndStatisticsButNotPathOrEye) {
  CRay root(nullptr, C3dVector(0, 0, 0), C3dVector(0, 0, 1), CRGBColor(1, 1, 1), CRGBColor(1, 1, 1), 0.0,
            kInf, nullptr, nullptr, -1);
  // These values differ from what a root starts with, so inheriting them cannot be mistaken for
  // fresh defaults.
  root.eyeRay = 0;
  root.shadow = 1;
  root.pick = 1;
  root.pickSelectedOnly = 1;
  root.depth = 4;
  root.pathLength = 9.0;
  // The test compares these pointers and never follows them, so any distinct address will do.
  root.job = reinterpret_cast<CRenderJob*>(&root);
  root.stats = reinterpret_cast<CRenderStats*>(&root);
  CRay child(&root, C3dVector(0, 0, 5), C3dVector(1, 0, 0), CRGBColor(1, 1, 1), CRGBColor(1, 1, 1), 0.0001,
             3.0, nullptr, nullptr, -1);
  EXPECT_EQ(child.parent, &root);
  EXPECT_EQ(child.depth, 5);
  EXPECT_EQ(child.eyeRay, 0);
  EXPECT_EQ(child.shadow, 1);
  EXPECT_EQ(child.pick, 1);
  EXPECT_EQ(child.pickSelectedOnly, 1);
  EXPECT_EQ(child.pickUnselectedOnly, 0);
  EXPECT_EQ(child.job, root.job);
  EXPECT_EQ(child.stats, root.stats);
  EXPECT_EQ(child.pathLength, 0.0);
  EXPECT_EQ(child.eyePoint.z, 5.0);
  EXPECT_GT(child.serial, root.serial);
  EXPECT_EQ(child.treeNode, nullptr);
}
