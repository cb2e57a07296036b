#include <gtest/gtest.h>

#include "TracerScene.h"

using namespace tracer_test;

namespace {

// A sphere of radius 1 at (0, 1, 0) on the plane y = 0 ... seen through three rays: the sphere's
// front, the ground in front of it, and the sky.
struct Pictures : TracerScene {
  explicit Pictures(uint32_t options) : TracerScene(options) {
    sphere = AddSphere(C3dVector(0, 1, 0), 1.0, Matte(1, 0, 0));
    AddPlane(0.0, Matte(0, 1, 0));
    Prepare();
  }
  C3dObject* sphere;
};

}  // namespace

TEST(SpecialPictures, SelectionMaskHeightAndDistance) {
  const C3dVector front(0, 1, -1), ground(2, 0, -3), sky(0, 8, 20);
  {
    Pictures p(CRenderSettings::kSelectionMask);
    EXPECT_EQ(p.TraceTowards(front).result.r, 0.0f) << "not selected";
    p.sphere->Select();
    EXPECT_EQ(p.TraceTowards(front).result.g, 1.0f);
    EXPECT_EQ(p.TraceTowards(ground).result.b, 0.0f);
    EXPECT_EQ(p.TraceTowards(sky).result.r, 0.0f);
  }
  {
    // The world box runs from y = 0 (the plane's square) to y = 2 (the sphere's top).
    Pictures p(CRenderSettings::kHeightPicture);
    EXPECT_NEAR(p.TraceTowards(front).result.g, 0.5, 1e-6);
    EXPECT_NEAR(p.TraceTowards(ground).result.g, 0.0, 1e-6);
    EXPECT_EQ(p.TraceTowards(sky).result.g, 0.0f);
  }
  {
    Pictures p(CRenderSettings::kDistancePicture);
    const C3dBox& box = p.job.cameraBox;
    EXPECT_NEAR(p.TraceTowards(front).result.r, (-1.0 - box.min.z) / (box.max.z - box.min.z), 1e-6);
    EXPECT_EQ(p.TraceTowards(sky).result.r, 1.0f) << "the sky is white";
  }
}

TEST(SpecialPictures, AChildWithoutATreeNodeMarksTheJob) {
  TracerScene scene(CRenderSettings::kReflections, 6);
  C3dBaseMaterial* mirror = Matte(0, 0, 0);
  mirror->ValueChannel(4).value = 1.0f;
  scene.AddPlane(0.0, mirror);
  scene.Prepare();
  CRay ray(nullptr, C3dVector(0, 1, 0), C3dVector(0, -1, 0), CRGBColor(1, 1, 1), CRGBColor(1, 1, 1), 0.0,
           kInf, nullptr, nullptr, -1);
  ray.job = &scene.job;
  CRayTracer::Trace(ray);  // no tree node: the reflection cannot be traced
  EXPECT_TRUE(scene.job.TreeNodeFailed());
  scene.job.ClearTreeNodeFailed();
  CRay rooted = ray;
  rooted.serial = CRay::NextSerial();
  rooted.treeNode = &scene.job.MainContext().rayTree;
  rooted.hitObject = nullptr;
  rooted.tMax = rooted.nearest = rooted.limit = kInf;
  rooted.result = CRGBColor(0, 0, 0);
  CRayTracer::Trace(rooted);
  EXPECT_FALSE(scene.job.TreeNodeFailed());
}
