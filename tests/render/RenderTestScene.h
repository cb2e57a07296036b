#pragma once
// A small scene for the renderer's tests: owned objects placed as boxes, spheres and planes, and
// rays built like the tracer's.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "math/C3dMatrix.h"
#include "math/CRay.h"
#include "objects/C3dCube.h"
#include "objects/C3dPlane.h"
#include "objects/C3dSphere.h"
#include "scene/C3dObject.h"

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Places an object by scale and translation; unit is the object-space size of the shape.
inline void PlaceObject(C3dObject& object, const C3dVector& lo, const C3dVector& hi, double unit) {
  C3dMatrix m;
  m.SetIdentity();
  m.Scale((hi.x - lo.x) / unit, (hi.y - lo.y) / unit, (hi.z - lo.z) / unit);
  m.Translate((lo.x + hi.x) * 0.5, (lo.y + hi.y) * 0.5, (lo.z + hi.z) * 0.5);
  object.Transform().SetLocalMatrix(m);
  object.Transform().UpdateParams();
  object.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
}

// A render ray (not pick, not shadow) over [tMin, tMax], its direction made unit.
inline CRay MakeRenderRay(const C3dVector& from, const C3dVector& along, double tMin = 0.0,
                          double tMax = kInfinity) {
  const double len = std::sqrt(along.LengthSq());
  return CRay(from, C3dVector(along.x / len, along.y / len, along.z / len), tMin, tMax);
}

class RenderTestScene {
 public:
  template <class T = C3dObject>
  T* Adopt(C3dObject* object) {
    EXPECT_NE(object, nullptr);
    objects.emplace_back(object);
    return static_cast<T*>(object);
  }
  C3dObject* AddCube(const C3dVector& lo, const C3dVector& hi) {
    C3dObject* cube = Adopt(C3dCube::Create());
    PlaceObject(*cube, lo, hi, 1.0);
    return cube;
  }
  C3dObject* AddSphere(const C3dVector& centre, double radius) {
    return Place(Adopt(C3dSphere::Create()), centre, radius);
  }
  template <class T>
  T* Place(T* sphere, const C3dVector& centre, double radius) {
    const C3dVector r(radius, radius, radius);
    PlaceObject(*sphere, centre - r, centre + r, 2.0);
    return sphere;
  }
  // The plane y = height, facing up.
  C3dObject* AddPlane(double height) {
    C3dObject* plane = Adopt(C3dPlane::Create());
    C3dMatrix m;
    m.SetIdentity();
    m.Translate(0.0, height, 0.0);
    plane->Transform().SetLocalMatrix(m);
    plane->Transform().UpdateParams();
    plane->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
    return plane;
  }

  std::vector<std::unique_ptr<C3dObject>> objects;
};
