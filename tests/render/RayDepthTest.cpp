/*
 * Traces single rays through small scenes and checks how far the ray tree grows and which object
 * is hit. Reflected children hang on the left links and transmitted ones on the right, so a test
 * reads the depth by walking one side after the trace has returned. The tree lives in the job's
 * main context rather than in the ray. Each scene is therefore prepared first, then shot, then
 * inspected. The last test checks which member of a boolean group shapes and shades each hit.
 */
#include <gtest/gtest.h>

#include "TracerScene.h"
#include "objects/C3dCube.h"
#include "objects/C3dGroupType.h"
#include "objects/GroupOperations.h"
#include "quorl/CImage.h"

using namespace tracer_test;

namespace {

C3dBaseMaterial* Mirror(float reflection) {
  C3dBaseMaterial* m = Matte(0, 0, 0);
  m->ValueChannel(0).value = 0.0f;
  m->ValueChannel(4).value = reflection;
  return m;
}

C3dBaseMaterial* ClearPane() {
  C3dBaseMaterial* m = Matte(0, 0, 0);
  m->ValueChannel(0).value = 0.0f;
  m->ValueChannel(3).value = 1.0f;  // transparency, white filter, refraction index 1
  return m;
}

// The depth of the deepest node of the ray tree along one side.
int Reached(const CRayTreeNode& root, bool left) {
  // The root itself is not counted, so a ray without children gives 0. A path that switches sides
  // is followed only up to the switch.
  int depth = 0;
  for (const CRayTreeNode* n = left ? root.Left() : root.Right(); n; n = left ? n->Left() : n->Right())
    ++depth;
  return depth;
}

CRay Shoot(TracerScene& scene, const C3dVector& from, const C3dVector& along) {
  CRay ray(nullptr, from, along / std::sqrt(Dot(along, along)), CRGBColor(1, 1, 1), CRGBColor(1, 1, 1), 0.0,
           kInf, nullptr, nullptr, -1);
  // These links must be set before the trace: the root node given here is the one the tests walk
  // afterwards.
  ray.job = &scene.job;
  ray.stats = &scene.job.stats;
  ray.treeNode = &scene.job.MainContext().rayTree;
  CRayTracer::SetEnclosingObjects(scene.job, ray);
  CRayTracer::Trace(ray);
  return ray;
}

}  // namespace

TEST(RayDepth, ReflectionsBetweenTwoMirrorsStopAtTheMaximumDepth) {
  for (const int32_t maximum : {0, 1, 3, 6}) {
    TracerScene scene(CRenderSettings::kReflections, maximum);
    // The ray starts at height 1 between the mirrors and could bounce forever. After six bounces
    // its weight is still about 0.9^6 = 0.53, so the depth limit is what ends it.
    scene.AddPlane(0.0, Mirror(0.9f));
    scene.AddPlane(2.0, Mirror(0.9f));
    scene.Prepare();
    Shoot(scene, C3dVector(0, 1, 0), C3dVector(1, -1, 0));
    EXPECT_EQ(Reached(scene.job.MainContext().rayTree, true), maximum);
    EXPECT_EQ(Reached(scene.job.MainContext().rayTree, false), 0);
    EXPECT_FALSE(scene.job.TreeNodeFailed());
  }
}

TEST(RayDepth, TransmissionThroughPanesStopsAtTheMaximumDepth) {
  for (const int32_t maximum : {0, 2, 4}) {
    TracerScene scene(CRenderSettings::kTransmission, maximum);
    // Six panes are more than the largest maximum of 4, so the ray cannot run out of surfaces
    // before it meets the limit.
    for (int i = 1; i <= 6; ++i) scene.AddPlane(-i, ClearPane());
    scene.Prepare();
    Shoot(scene, C3dVector(0, 0, 0), C3dVector(0.2, -1, 0));
    EXPECT_EQ(Reached(scene.job.MainContext().rayTree, false), maximum);
    EXPECT_EQ(Reached(scene.job.MainContext().rayTree, true), 0);
  }
}

TEST(RayDepth, ChildrenBelowTheWeightCutOffAreNotTraced) {
  const struct {
    float reflection;
    int reached;
  } cases[] = {{0.0009f, 0}, {0.002f, 1}};
  for (const auto& c : cases) {
    // A maximum of 1 leaves room for the child, so only its weight can keep it from being traced.
    TracerScene scene(CRenderSettings::kReflections, 1);
    scene.AddPlane(0.0, Mirror(c.reflection));
    scene.Prepare();
    Shoot(scene, C3dVector(0, 1, 0), C3dVector(1, -1, 0));
    EXPECT_EQ(Reached(scene.job.MainContext().rayTree, true), c.reached) << c.reflection;
  }
}

TEST(RayDepth, WithoutOptionsOnlyLocalLight) {
  TracerScene scene(0, 6);
  scene.AddPlane(0.0, Mirror(0.9f));
  scene.AddSun(C3dVector(0, 1, 0));
  scene.Prepare();
  Shoot(scene, C3dVector(0, 1, 0), C3dVector(1, -1, 0));
  EXPECT_EQ(scene.job.MainContext().rayTree.Left(), nullptr);
  EXPECT_EQ(scene.job.stats.shadowRays, 0u) << "shadows are an option too";
}

TEST(BooleanRender, GroupRendersAsItsSolid) {
  TracerScene scene;
  auto* group = static_cast<C3dGroupType*>(scene.Add(C3dGroupType::Create(), nullptr));
  C3dObject* ball = scene.AddSphere(C3dVector(0, 1, 0), 1.0, Matte(1, 0, 0));
  C3dObject* cutter = scene.Add(C3dCube::Create(), Matte(0, 1, 0));
  PlaceObject(*cutter, C3dVector(-0.5, 0.5, -2), C3dVector(0.5, 1.5, 0), 1.0);  // a pit in the front
  ball->SetRenderFlags(C3dObject::kRenderBoolPositive, true);
  cutter->SetRenderFlags(C3dObject::kRenderBoolNegative, true);
  ASSERT_EQ(group->Link().AttachChild(ball), 0);
  ASSERT_EQ(group->Link().AttachChild(cutter), 0);
  C3dObject* back = scene.AddPlane(0.0, Matte(0, 0, 1));
  scene.AddSun(C3dVector(0, 0.2, -1));
  ASSERT_TRUE(PrepareGroupsForRender(scene.objects));
  scene.Prepare();

  // Into the pit the ray meets its floor, the cut face, halfway through the sphere: neither the
  // cube's own front face nor the sphere's surface shows.
  CRay hole = scene.TraceTowards(C3dVector(0, 1, 0));
  ASSERT_NE(hole.hitObject, nullptr);
  EXPECT_EQ(hole.hitObject, group);
  EXPECT_NEAR(hole.hitPoint.z, 0.0, 1e-9);
  EXPECT_GT(hole.result.g, 0.0f) << "the cut face takes the negative member's material";
  // The target is inside the ball (0.8² + 0.5² = 0.89, below 1) but beyond the cutter's side at x
  // = 0.5, so the uncut surface is met first.
  CRay body = scene.TraceTowards(C3dVector(0.8, 1, -0.5));
  EXPECT_EQ(body.hitObject, group);
  EXPECT_LT(body.hitPoint.z, 0.0);
  EXPECT_GT(body.result.r, 0.0f);
  EXPECT_EQ(body.result.g, 0.0f) << "the positive member shades the outside";
  CRay ground = scene.TraceTowards(C3dVector(3, 0, 0));
  EXPECT_EQ(ground.hitObject, back);
}
