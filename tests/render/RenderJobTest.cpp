/*
 * Checks the numbers a render job works out around the tracing: samples per pixel, where each
 * sample falls in its pixel, the rays a camera projection builds, and the boxes and view origin of
 * a prepared scene. The sampling tests make a job straight from a mode and a side n, with no scene
 * behind it. The projection test fills in a bare projection, and the last test prepares a whole
 * scene, again after adding objects. Expected values are worked out by hand, so a change to a
 * pattern or a matrix convention shows here directly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TracerScene.h"

using namespace tracer_test;

TEST(RenderJob, SamplesPerPixelOfEachMode) {
  // Indexed by the mode's number, for n = 3, so renumbering the modes means reordering this list.
  const int32_t expected[] = {1, 1, 3, 9, 6, 9, 9, 4, 1, 0};
  for (int32_t mode = 0; mode <= 9; ++mode) {
    CRenderJob job({SamplingMode(mode), 3}, 6, 0);
    EXPECT_EQ(job.SamplesPerPixel(), expected[mode]) << "mode " << mode;
  }
}

TEST(RenderJob, SampleOffsets) {
  CRenderJob grid({SamplingMode::kGrid, 2}, 6, 0);
  // Cell centres, column first: index 1 is column 1 of row 0, (1 + 0.5) / 2 = 0.75 across and 0.25
  // down.
  const double quarters[4][2] = {{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}};
  for (int32_t i = 0; i < 4; ++i) {
    double dx = -1, dy = -1;
    int32_t ring = -1;
    grid.GetSampleOffset(dx, dy, ring, i);
    EXPECT_DOUBLE_EQ(dx, quarters[i][0]);
    EXPECT_DOUBLE_EQ(dy, quarters[i][1]);
    EXPECT_EQ(ring, -1) << "only the ring grid gives a ring index";
  }
  CRenderJob six({SamplingMode::kSixPoints, 1}, 6, 0);
  double dx, dy;
  int32_t ring = -1;
  six.GetSampleOffset(dx, dy, ring, 4);
  // Compared exactly: the offset is this six-digit decimal, and 1.0 / 3 would fail.
  EXPECT_EQ(dx, 0.333333);
  EXPECT_EQ(dy, 0.75);
  CRenderJob passes({SamplingMode::kAccumulated, 1}, 6, 0);
  passes.passGridSide = 2;
  // Here the pass picks the cell while the sample index stays 0: pass 3 on a side of 2 is column
  // 1, row 1.
  passes.accumulationPassIndex = 0;
  passes.GetSampleOffset(dx, dy, ring, 0);
  EXPECT_EQ(dx, 0.25);
  EXPECT_EQ(dy, 0.25);
  passes.accumulationPassIndex = 3;
  passes.GetSampleOffset(dx, dy, ring, 0);
  EXPECT_EQ(dx, 0.75);
  EXPECT_EQ(dy, 0.75);
  // The jittered grid: each point moved by at most an eighth of a cell.
  CRenderJob jittered({SamplingMode::kJitteredGrid, 4}, 6, 0);
  for (int32_t i = 0; i < 16; ++i) {
    jittered.GetSampleOffset(dx, dy, ring, i);
    // Index 6 is column 2, row 1: x lies within 0.03125 of 0.625.
    EXPECT_NEAR(dx, (i % 4 + 0.5) / 4, 0.125 / 4 + 1e-12);
    EXPECT_NEAR(dy, (i / 4 + 0.5) / 4, 0.125 / 4 + 1e-12);
  }
}

TEST(RenderJob, RingPatternAndOrder) {
  CRenderJob one({SamplingMode::kRingGrid, 1}, 6, 0);
  double x, y;
  // A single position sits at the centre; the outer radius used for 16 rings would give 0.825.
  one.RingPosition(0, x, y);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 0.0);
  double dx, dy;
  int32_t ring = -1;
  one.GetSampleOffset(dx, dy, ring, 0);
  EXPECT_EQ(ring, 0);

  CRenderJob sixteen({SamplingMode::kRingGrid, 16}, 6, 0);
  // Outermost ring at 1 - 0.175 / n, innermost at 0.825 / n; odd rings turned half a step.
  sixteen.RingPosition(0, x, y);
  EXPECT_NEAR(x, 1.0 - 0.175 / 16, 1e-6);
  EXPECT_NEAR(y, 0.0, 1e-6);
  sixteen.RingPosition(15 * 16, x, y);
  // Sixteen positions a ring are 22.5 degrees apart; half a step is 11.25 degrees, here in
  // radians.
  const double angle = 180.0 / 16 * 0.01745329251994;
  EXPECT_NEAR(x, 0.825 / 16 * std::cos(angle), 1e-6);
  EXPECT_NEAR(y, 0.825 / 16 * std::sin(angle), 1e-6);
  // Each pixel's order (the worker's, shuffled from the job's) is a permutation of 0..255, and
  // the job's own stays as it was.
  int32_t jobOrder[256];
  std::copy(sixteen.ringOrder, sixteen.ringOrder + 256, jobOrder);
  for (int pixel = 0; pixel < 3; ++pixel) {
    // Counted afresh for each pixel: an order that changed partway through one would repeat some
    // positions and miss others.
    std::vector<int> seen(256, 0);
    for (int32_t i = 0; i < 256; ++i) {
      sixteen.GetSampleOffset(dx, dy, ring, i);
      ASSERT_EQ(ring, sixteen.MainContext().ringOrder[i]);
      ++seen[ring];
    }
    for (int32_t i = 0; i < 256; ++i) EXPECT_EQ(seen[i], 1) << i;
  }
  EXPECT_TRUE(std::equal(jobOrder, jobOrder + 256, sixteen.ringOrder));

  CRenderJob tooMany({SamplingMode::kRingGrid, 17}, 6, 0);
  for (int32_t i = 0; i < 256; ++i) EXPECT_EQ(tooMany.ringOrder[i], 0) << "289 positions: no pattern";
}

TEST(RenderJob, ProjectionKinds) {
  CCameraProjection p;
  p.matrix.SetIdentity();
  p.matrix.m[3][2] = 2.0;
  p.filmWidth = 4.0f;
  p.filmHeight = 2.0f;
  C3dVector origin(0, 0, -1), d;
  // The film point is (0.5 * 4, 0.5 * 2, 2); less the eye at z = -1 that gives (2, 1, 3), which is
  // not made unit length.
  p.GetRayDirection(0.5, 0.5, origin, d);  // perspective: to the film's top-right corner
  EXPECT_DOUBLE_EQ(d.x, 2.0);
  EXPECT_DOUBLE_EQ(d.y, 1.0);
  EXPECT_DOUBLE_EQ(d.z, 3.0);
  EXPECT_EQ(origin.z, -1.0) << "the eye stays";
  p.flags = CCameraProjection::kParallel;
  // A parallel ray's origin is overwritten: x is -0.5 * 4 and z is 2 - 1, while the direction is
  // the matrix's Z row.
  p.GetRayDirection(-0.5, 0.0, origin, d);
  EXPECT_DOUBLE_EQ(origin.x, -2.0);
  EXPECT_DOUBLE_EQ(origin.z, 1.0) << "one Z row behind the film point";
  EXPECT_DOUBLE_EQ(d.z, 1.0);
  p.flags = CCameraProjection::kPanorama;
  // The film's width spans a full turn: 0.5 is half a turn, facing -Z, and 0.25 a quarter, facing
  // +X.
  p.GetRayDirection(0.5, 0.0, origin, d);
  EXPECT_NEAR(d.z, -1.0, 1e-12);
  p.GetRayDirection(0.25, 0.0, origin, d);
  EXPECT_NEAR(d.x, 1.0, 1e-12);
  EXPECT_NEAR(d.z, 0.0, 1e-12);
}

TEST(RenderJob, SceneBoundsAndViewOrigin) {
  TracerScene scene;
  scene.Prepare();
  EXPECT_EQ(scene.job.worldBox.min.x, 0.0) << "an empty table leaves both boxes at the origin";
  EXPECT_EQ(scene.job.worldBox.max.y, 0.0);
  C3dObject* hidden = scene.AddSphere(C3dVector(50, 50, 50), 1.0, Matte(1, 1, 1));
  // With this flag the sphere stays out of the boxes; counted, it would push the maximum to 51.
  hidden->SetRenderFlags(0x1, true);
  scene.AddSphere(C3dVector(3, 2, 1), 1.0, Matte(1, 1, 1));
  scene.Prepare();
  EXPECT_NEAR(scene.job.worldBox.max.x, 4.0, 1e-9);
  EXPECT_NEAR(scene.job.worldBox.max.y, 3.0, 1e-9);
  // The sphere's own lowest y is 1; the box still reaches 0 because it takes in the origin.
  EXPECT_EQ(scene.job.worldBox.min.y, 0.0);
  EXPECT_NEAR(scene.job.cameraBox.max.z, 2.0, 1e-9);
  C3dVector corner, eye;
  scene.job.GetViewOrigin(corner, eye);
  EXPECT_DOUBLE_EQ(eye.z, -9.0);
  EXPECT_DOUBLE_EQ(corner.x, -2.0);
  EXPECT_DOUBLE_EQ(corner.y, 2.5);
}
