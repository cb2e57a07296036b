/*
 * Casts single shadow rays from a fixed surface point at the world origin and checks how much
 * light arrives, in what colour, and which object is remembered as the occluder. Each test builds
 * a small scene, prepares it, and lets a helper make a fresh surface ray and trace it towards one
 * light. Ray counts and remembered occluders live in the job, not in the ray, so they carry over
 * from one cast to the next in a scene. The last test skips lights and checks the random spread of
 * a direction by itself.
 */
#include <gtest/gtest.h>

#include "TracerScene.h"

using namespace tracer_test;

namespace {

constexpr uint32_t kNoShadowCast = 0x80;

// The surface ray at (0, 0, 0), facing +y, with no object: the shadow ray starts at the point.
CRay SurfaceRay(TracerScene& scene, int32_t sample = -1) {
  CRay ray(nullptr, C3dVector(0, 5, 0), C3dVector(0, -1, 0), CRGBColor(1, 1, 1), CRGBColor(1, 1, 1), 0.0,
           kInf, nullptr, nullptr, sample);
  // The constructor is not given the job, the counters or the tree node. Using the main context's
  // tree lets a test read the occluder entries after the cast.
  ray.job = &scene.job;
  ray.stats = &scene.job.stats;
  ray.treeNode = &scene.job.MainContext().rayTree;
  ray.hitPoint = C3dVector(0, 0, 0);
  ray.normal = C3dVector(0, 1, 0);
  ray.shadingNormal = ray.normal;
  return ray;
}

struct Shadow {
  CRGBColor colour;
  double amount;
};

// The index selects the light's occluder entry, so it must match the order in which the lights
// were added: the second light needs 1.
Shadow CastTowards(TracerScene& scene, C3dLight& light, uint32_t index = 0) {
  CRay ray = SurfaceRay(scene);
  Shadow s;
  CRayTracer::TraceShadowRay(ray, light, index, s.colour, s.amount);
  return s;
}

}  // namespace

TEST(ShadowRay, TransparentRedSphereReddensTheLightOnlyWithTransmission) {
  for (const bool transmission : {true, false}) {
    TracerScene scene(transmission ? CRenderSettings::kDefaultOptions
                                   : CRenderSettings::kDefaultOptions & ~CRenderSettings::kTransmission);
    C3dBaseMaterial* glass = Matte(1, 1, 1);
    glass->ValueChannel(3).value = 0.5f;  // transparency
    // Only green and blue are zeroed, so the filter passes red unchanged and removes the rest.
    glass->ColorChannel(4).value[1] = 0.0f;
    glass->ColorChannel(4).value[2] = 0.0f;
    C3dObject* sphere = scene.AddSphere(C3dVector(0, 2, 0), 0.5, glass);
    C3dLight* light = scene.AddPointLight(C3dVector(0, 4, 0), 1.0, 0);
    scene.Prepare();
    const Shadow s = CastTowards(scene, *light);
    if (transmission) {
      // Half the light at the entry, half of that at the exit, filtered red twice.
      EXPECT_NEAR(s.amount, 0.25, 1e-9);
      EXPECT_FLOAT_EQ(s.colour.r, 1.0f);
      EXPECT_FLOAT_EQ(s.colour.g, 0.0f);
      EXPECT_EQ(scene.job.MainContext().rayTree.Entry(0), nullptr) << "a transparent surface is no occluder";
    } else {
      EXPECT_EQ(s.amount, 0.0);
      EXPECT_FLOAT_EQ(s.colour.r, 0.0f);
      // The light was cast with index 0, so its blocker is found in entry 0.
      EXPECT_EQ(scene.job.MainContext().rayTree.Entry(0), sphere);
    }
  }
}

TEST(ShadowRay, SurfacesThatCastNoShadowsAreNeverOccluders) {
  TracerScene scene;
  C3dBaseMaterial* ghost = Matte(1, 1, 1);
  ghost->SetFlags(kNoShadowCast, true);
  scene.AddSphere(C3dVector(0, 2, 0), 0.5, ghost);
  C3dLight* light = scene.AddPointLight(C3dVector(0, 4, 0), 1.0, 0);
  scene.Prepare();
  const Shadow s = CastTowards(scene, *light);
  EXPECT_EQ(s.amount, 1.0);
  EXPECT_FLOAT_EQ(s.colour.b, 1.0f);
}

TEST(ShadowRay, OccluderCacheAnswersWithoutTracingWhileItStillBlocks) {
  for (const bool cacheOn : {true, false}) {
    TracerScene scene(cacheOn ? CRenderSettings::kDefaultOptions
                              : CRenderSettings::kDefaultOptions & ~CRenderSettings::kOccluderCache);
    scene.AddPointLight(C3dVector(5, 5, 5), 1.0, 0);  // light 0: nothing in the way
    C3dLight* light = scene.AddPointLight(C3dVector(0, 4, 0), 1.0, 0);
    // The sphere spans y from 1.5 to 2.5, across the path from the origin to the light at y = 4.
    C3dObject* wall = scene.AddSphere(C3dVector(0, 2, 0), 0.5, Matte(1, 1, 1));
    scene.Prepare();
    Shadow s = CastTowards(scene, *light, 1);
    EXPECT_EQ(s.amount, 0.0);
    EXPECT_EQ(scene.job.MainContext().rayTree.Entry(1), wall);
    EXPECT_EQ(scene.job.MainContext().rayTree.Entry(0), nullptr);
    // The counter is never reset here: the three casts bring it to 1, 1, 2 with the cache and to
    // 1, 2, 3 without it.
    EXPECT_EQ(scene.job.stats.shadowRays, 1u);
    s = CastTowards(scene, *light, 1);
    EXPECT_EQ(s.amount, 0.0);
    EXPECT_EQ(scene.job.stats.shadowRays, cacheOn ? 1u : 2u) << "the cached occluder is tested first";
    // Moved out of the way, the stale entry costs one test and the ray is traced.
    MoveTo(*wall, C3dVector(10, 2, 0));
    // The accelerator was built with the wall in its old place, so it is rebuilt before the next
    // trace.
    scene.job.BuildAccelerator();
    s = CastTowards(scene, *light, 1);
    EXPECT_EQ(s.amount, 1.0);
    EXPECT_EQ(scene.job.stats.shadowRays, cacheOn ? 2u : 3u);
  }
}

TEST(ShadowRay, PointAtTheLightAndLightWithoutObjects) {
  TracerScene scene;
  C3dLight* light = scene.AddPointLight(C3dVector(0, 0, 0), 1.0, 0);
  scene.AddSphere(C3dVector(0, 2, 0), 0.5, Matte(1, 1, 1));
  scene.Prepare();
  const Shadow s = CastTowards(scene, *light);  // an empty interval: nothing between
  EXPECT_EQ(s.amount, 1.0);
}

TEST(ShadowRay, JitterStaysInsideTheConeAndSampleMinusOneIsSharp) {
  TracerScene scene;
  scene.Prepare();
  const C3dVector directions[] = {{0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, C3dVector(1, 2, 3) / std::sqrt(14.0)};
  for (const C3dVector& d : directions) {
    CRay sharp(nullptr, C3dVector(0, 0, 0), d, CRGBColor(1, 1, 1), CRGBColor(1, 1, 1), 0.0, kInf, nullptr,
               nullptr, -1);
    sharp.job = &scene.job;
    CRayTracer::JitterDirection(sharp, -1, 10.0, 1.0);
    EXPECT_EQ(sharp.direction.x, d.x);
    EXPECT_EQ(sharp.direction.z, d.z);
    for (int i = 0; i < 50; ++i) {
      // Each draw starts from the unjittered ray, so offsets cannot add up over the 50 rounds.
      CRay ray = sharp;
      CRayTracer::JitterDirection(ray, 0, 10.0, 1.0);
      // The dot product below is the cosine of the deviation only if both vectors have unit
      // length. With radius 1 at distance 10 the limit is atan(0.0175), about one degree.
      const double length = std::sqrt(Dot(ray.direction, ray.direction));
      ASSERT_NEAR(length, 1.0, 1e-9);
      // One ring position at the centre: the spread is 0.175 of the radius at most.
      EXPECT_GE(Dot(ray.direction, d), std::cos(std::atan(0.175 / 10.0)) - 1e-12);
    }
  }
}
