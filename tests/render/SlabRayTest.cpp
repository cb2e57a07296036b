// The accelerators' prepared box test must give the box's own quick test's answer on every ray:
// both decide which objects a ray skips and which it marks as missed, so any disagreement
// changes pictures or the objects tested.
#include <gtest/gtest.h>

#include "math/C3dBox.h"
#include "math/CRay.h"
#include "math/Random.h"
#include "render/CSlabRay.h"

namespace {

double UniformIn(double lo, double hi) { return lo + (hi - lo) * QRand() / double(QRAND_MAX); }

// A component drawn from a few exact values (zero, axis-parallel rays, equal magnitudes) or
// uniformly, so that the parallel and tie cases come up often.
double Component(double lo, double hi) {
  switch (QRand() % 6) {
    case 0:
      return 0.0;
    case 1:
      return -0.0;
    case 2:
      return QRand() % 2 ? 1.0 : -1.0;
    default:
      return UniformIn(lo, hi);
  }
}

C3dVector RandomVector(double lo, double hi) {
  return C3dVector(Component(lo, hi), Component(lo, hi), Component(lo, hi));
}

TEST(SlabRay, AgreesWithTheBoxTestOnRandomRaysAndBoxes) {
  QSrand(1234);
  int hits = 0, misses = 0;
  for (int i = 0; i < 20000; ++i) {
    C3dBox box(C3dVector(UniformIn(-2, 1), UniformIn(-2, 1), UniformIn(-2, 1)), C3dVector(0.0));
    box.max = box.min + C3dVector(UniformIn(0, 2), UniformIn(0, 2), UniformIn(0, 2));
    if (QRand() % 8 == 0) box.max.y = box.min.y;  // flat, as a plane's box
    CRay ray;
    ray.origin = RandomVector(-4, 4);
    ray.direction = RandomVector(-1, 1);
    if (QRand() % 2) {  // aimed at a point near the box, so that hits are common
      const C3dVector target(UniformIn(box.min.x - 0.5, box.max.x + 0.5),
                             UniformIn(box.min.y - 0.5, box.max.y + 0.5),
                             UniformIn(box.min.z - 0.5, box.max.z + 0.5));
      ray.direction = target - ray.origin;
    }
    ray.tMin = QRand() % 2 ? 0.0 : UniformIn(0, 5);
    ray.tMax = ray.tMin + UniformIn(0, 3);
    ray.nearest = QRand() % 3 ? 1e30 : ray.tMin + UniformIn(0, 6);
    const CSlabRay slabs(ray);
    const bool expected = box.HitByRay(ray);
    ASSERT_EQ(slabs.Hits(box, ray), expected)
        << "ray " << i << " from (" << ray.origin.x << ", " << ray.origin.y << ", " << ray.origin.z
        << ") along (" << ray.direction.x << ", " << ray.direction.y << ", " << ray.direction.z << ")";
    (expected ? hits : misses)++;
  }
  // Both answers must be well represented for the comparison to mean anything.
  EXPECT_GT(hits, 2000);
  EXPECT_GT(misses, 2000);
}

// One prepared ray serves many boxes and follows the ray's interval as the search narrows it.
TEST(SlabRay, FollowsTheNarrowingInterval) {
  CRay ray;
  ray.origin = C3dVector(-5.0, 0.0, 0.0);
  ray.direction = C3dVector(1.0, 0.0, 0.0);
  ray.tMin = 0.0;
  ray.tMax = ray.nearest = 1e30;
  const CSlabRay slabs(ray);
  const C3dBox nearBox(C3dVector(-1.0), C3dVector(1.0));
  const C3dBox farBox(C3dVector(9.0, -1.0, -1.0), C3dVector(11.0, 1.0, 1.0));
  EXPECT_TRUE(slabs.Hits(nearBox, ray));
  EXPECT_TRUE(slabs.Hits(farBox, ray));
  ray.nearest = 5.0;  // a hit at the near box's centre
  EXPECT_TRUE(slabs.Hits(nearBox, ray));
  EXPECT_FALSE(slabs.Hits(farBox, ray));
  ray.tMin = 6.5;  // past the near box
  EXPECT_FALSE(slabs.Hits(nearBox, ray));
}

}  // namespace
