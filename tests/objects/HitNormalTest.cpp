// A first hit's world normal is the local normal through the transposed inverse, scaled to unit
// length. Normals that come out as unit axes skip the scaling; every placement must still give
// the very bits of the full computation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "math/CRay.h"
#include "objects/C3dCube.h"
#include "objects/C3dPlane.h"
#include "objects/C3dSphere.h"

namespace {

// Byte comparison leaves no tolerance: it even tells -0.0 from 0.0, which == would call equal, so
// a shortcut that flips the sign of a zero component fails too.
bool SameBits(const C3dVector& a, const C3dVector& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The reference result: the local normal goes through the inverse world matrix and is multiplied
// by the reciprocal root even when its length is already 1. With a y scale of 0.5, for example,
// (0, 1, 0) becomes (0, 2, 0), LengthSq is 4 and the factor is one half.
C3dVector FullWorldNormal(C3dObject& object, const C3dVector& local) {
  C3dVector n;
  object.Transform().InverseWorldMatrix().TransformNormal(n, local);
  return n * CMath::sqrtinv_(n.LengthSq());
}

TEST(HitNormal, EqualsTheFullComputationForEveryPlacement) {
  enum Shape { kPlane, kCube, kSphere };
  struct Case {
    const char* what;
    Shape shape;
    C3dVector scale;
    double turn;  // radians about an oblique axis
    C3dVector from, along;
    C3dVector expectedNormal;  // the face hit, up to its sign
  };
  const C3dVector down(0.05, -1.0, 0.1), up(0.05, 1.0, 0.1);
  const Case cases[] = {
      {"ground plane", kPlane, C3dVector(1.0), 0.0, C3dVector(0, 5, 0), down, C3dVector(0, 1, 0)},
      {"plane seen from below", kPlane, C3dVector(1.0), 0.0, C3dVector(0, -5, 0), up, C3dVector(0, 1, 0)},
      {"stretched plane", kPlane, C3dVector(2.0, 3.0, 4.0), 0.0, C3dVector(0, 5, 0), down,
       C3dVector(0, 1, 0)},
      {"plane upside down", kPlane, C3dVector(1.0, -1.0, 1.0), 0.0, C3dVector(0, 5, 0), down,
       C3dVector(0, -1, 0)},
      {"halved plane", kPlane, C3dVector(1.0, 0.5, 1.0), 0.0, C3dVector(0, 5, 0), down, C3dVector(0, 1, 0)},
      {"turned plane", kPlane, C3dVector(1.0), 0.3, C3dVector(0, 5, 0), down, C3dVector(0, 1, 0)},
      {"cube top", kCube, C3dVector(1.0), 0.0, C3dVector(0, 5, 0), down, C3dVector(0, 1, 0)},
      {"cube side", kCube, C3dVector(1.0), 0.0, C3dVector(-5, 0.1, 0), C3dVector(1, 0, 0.01),
       C3dVector(-1, 0, 0)},
      {"scaled cube", kCube, C3dVector(3.0, 0.25, 2.0), 0.0, C3dVector(0, 5, 0), down, C3dVector(0, 1, 0)},
      {"sphere", kSphere, C3dVector(0.4), 0.0, C3dVector(0, 5, 0), C3dVector(0, -1, 0), C3dVector(0, 1, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<C3dObject> object(c.shape == kPlane  ? C3dPlane::Create()
                                      : c.shape == kCube ? C3dCube::Create()
                                                         : C3dSphere::Create());
    ASSERT_NE(object, nullptr);
    C3dMatrix m, turn;
    m.SetIdentity();
    m.Scale(c.scale.x, c.scale.y, c.scale.z);
    if (c.turn != 0.0) {
      // The axis has unit length (0.36 + 0.64 = 1) and lies across y, so a horizontal plane's
      // normal tilts by the full angle. The turn is multiplied in after the scale, so stretching
      // follows the shape's own axes.
      C3dMatrix::AxisRotation(C3dVector(0.6, 0.0, 0.8), c.turn, turn);
      m *= turn;
    }
    m.Translate(0.0, 0.0, 0.0);
    object->Transform().SetLocalMatrix(m);
    object->Transform().UpdateParams();
    const double len = std::sqrt(Dot(c.along, c.along));
    CRay ray(c.from, C3dVector(c.along.x / len, c.along.y / len, c.along.z / len), 0.0, 1e30);
    ASSERT_TRUE(object->FirstHit(ray));
    // Starting from the objectNormal that FirstHit itself stored confines the check to the step
    // from local to world space.
    EXPECT_TRUE(SameBits(ray.normal, FullWorldNormal(*object, ray.objectNormal)))
        << ray.normal.x << " " << ray.normal.y << " " << ray.normal.z;
    EXPECT_TRUE(SameBits(ray.shadingNormal, ray.normal));
    // The sign is dropped because only the face matters here. The tolerance makes room for the
    // turned plane: a tilt of 0.3 radians gives a dot product of cos 0.3, about 0.955.
    EXPECT_NEAR(std::fabs(Dot(ray.normal, c.expectedNormal)), 1.0, 0.1);
  }
}

}  // namespace
