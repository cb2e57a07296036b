#pragma once
// The ray of the ray tracer. The fields stand in the order of the ray record; those that the
// tracer alone uses join them in their places as the renderer grows.
#include <cstdint>

#include "math/C3dVector.h"

class C3dMatrix;
class C3dObject;
struct CRenderStats;

class CRay {
 public:
  // A root ray with no hit: it takes the next serial and wants surface parameters.
  CRay() : serial(NextSerial()) {}
  CRay(const C3dVector& from, const C3dVector& along, double minimum, double maximum)
      : origin(from),
        direction(along),
        serial(NextSerial()),
        tMin(minimum),
        tMax(maximum),
        nearest(maximum),
        limit(maximum) {}

  // The process-wide ray counter: incremented first, so the first ray is number 1.
  static uint64_t NextSerial();

  // Takes the world ray into an object's space: the origin as a point, the direction as a vector,
  // not normalised, so that a distance along the ray is the same number in both spaces.
  void ToObjectSpace(const C3dMatrix& inverseWorld);

  C3dVector origin;      // start point in world space
  C3dVector direction;   // direction in world space
  uint64_t serial;       // objects remember the last serial tested against them
  double tMin = 0.0;     // start of the valid interval along the ray
  double tMax = 0.0;     // end of the valid interval, narrowed as hits are recorded
  double nearest = 0.0;  // distance of the nearest hit recorded so far; set together with tMax
  // The nearest distance still wanted: a boolean group lowers it to a crossing it found beyond
  // tMax and keeps for a later test of the same ray.
  double limit = 0.0;
  double hitT = 0.0;  // distance of the recorded hit
  C3dObject* hitObject = nullptr;
  C3dObject* hitPart = nullptr;        // the member hit inside a group; null for a direct hit
  C3dObject* shadingObject = nullptr;  // whose material shades the hit when hitPart is set
  CRenderStats* stats = nullptr;       // counters of the job; may be null
  uint8_t pick = 0;                    // a ray of the editing views looking for the object under the pointer
  C3dVector objectOrigin;              // origin in the space of the object being tested
  C3dVector objectDirection;           // direction in that space, not normalised
  C3dVector hitPoint;                  // world point of the hit
  C3dVector normal;                    // geometric normal at the hit, world space, unit length
  C3dVector shadingNormal;             // normal for shading; the objects write the geometric one again
  uint8_t wantsSurfaceParameters = 1;  // 0: u, v and their directions are left alone
  // The surface parameters: u, v and their two direction vectors in object space.
  double u = 0.0;
  double v = 0.0;
  C3dVector uDirection;
  C3dVector vDirection;
  C3dVector objectHitPoint;       // the hit in object space
  C3dVector objectNormal;         // geometric normal in object space
  C3dVector objectShadingNormal;  // shading normal in object space
};
