#pragma once
// The ray of the ray tracer: one record for camera, reflected, transmitted, straight-through,
// shadow and pick rays. A ray is made on the stack of the call that traces it, traced once and
// dropped; children inherit the job, the worker's context and object scratch, the statistics and
// the kind flags of their parent, and take their serial from that scratch.
//
// The tracer's operations on the record live in render/ (CRayTracer).
#include <cstdint>

#include "math/C3dVector.h"
#include "math/CRGBColor.h"
#include "math/CRayScratch.h"

class C3dMatrix;
class C3dObject;
class CRayTreeNode;
class CRenderContext;
class CRenderJob;
struct CRenderStats;

class CRay {
 public:
  // A root ray with no hit: it takes the next serial of the thread's rays outside a render (a
  // worker's rays take theirs from its scratch) and wants surface parameters.
  CRay() : serial(NextSerial()) {}
  CRay(const C3dVector& from, const C3dVector& along, double minimum, double maximum)
      : origin(from),
        direction(along),
        serial(NextSerial()),
        tMin(minimum),
        tMax(maximum),
        nearest(maximum),
        limit(maximum),
        eyePoint(from) {}
  // A ray of the tracer. With a parent it inherits the job, the context, the object scratch, the
  // statistics and the five kind flags, and lies one level deeper; without one it is an eye ray
  // of depth 0 whose job, context and statistics the caller sets.
  CRay(CRay* parentRay, const C3dVector& from, const C3dVector& along, const CRGBColor& rayWeight,
       const CRGBColor& cumulative, double minimum, double maximum, C3dObject* medium, C3dObject* part,
       int32_t sample);

  // The counter of the rays a thread traces outside a render: incremented first, so the first ray
  // is number 1. Their serials are only compared with the objects' own mailboxes and memos.
  static uint64_t NextSerial();
  // Takes the worker's scratch for this ray and the next serial from it.
  void UseScratch(CRayScratch* worker);

  // For a shadow ray from a shaded hit: the object whose smooth-shaded surface it starts on when
  // the shading normal there turns to the light, and more so than the facet does (both on the
  // side seen). The light such a point gets is the smoothing's, so the facets the normal is
  // smoothed over, which the facet's own slope would put in the way, do not shadow it. Null
  // otherwise.
  const C3dObject* SmoothedTowardsLight() const {
    if (!shadow || !parent || parent->shadow || !parent->smoothHitOf ||
        parent->smoothHitOf != parent->hitObject)
      return nullptr;
    const CRay& from = *parent;
    const double facet = Dot(from.normal, direction);
    const double seenFacet = Dot(from.normal, from.direction) > 0.0 ? -facet : facet;
    const double shading = Dot(from.shadingNormal, direction);
    return shading > 0.0 && shading > seenFacet ? from.smoothHitOf : nullptr;
  }

  // Takes the world ray into an object's space: the origin as a point, the direction as a vector,
  // not normalised, so that a distance along the ray is the same number in both spaces.
  void ToObjectSpace(const C3dMatrix& inverseWorld);

  C3dVector origin;     // start point in world space
  C3dVector direction;  // direction in world space (unit length for the tracer's rays)
  uint64_t serial;      // objects remember the last serial tested against them
  CRenderJob* job = nullptr;
  double tMin = 0.0;     // start of the valid interval along the ray
  double tMax = 0.0;     // end of the valid interval, narrowed as hits are recorded
  double nearest = 0.0;  // distance of the nearest hit recorded so far; set together with tMax
  // The nearest distance still wanted: a boolean group lowers it to a crossing it found beyond
  // tMax and keeps for a later test of the same ray.
  double limit = 0.0;
  double hitT = 0.0;           // distance of the recorded hit
  double lightDistance = 0.0;  // shadow rays: distance to the light (infinite for the sun)
  double pathLength = 0.0;     // from the eye to this ray's origin; a hit adds hitT
  C3dVector eyePoint;          // origin of the first ray of the tree
  C3dObject* hitObject = nullptr;
  C3dObject* hitPart = nullptr;        // the member hit inside a group; null for a direct hit
  C3dObject* shadingObject = nullptr;  // whose material shades the hit when hitPart is set
  CRenderStats* stats = nullptr;       // counters of the job; may be null
  CRenderContext* context = nullptr;   // the scratch of the worker tracing the ray; may be null
  CRayScratch* scratch = nullptr;      // that worker's object scratch; null outside a render
  uint8_t exitFound = 0;               // a straight-through path later left the entered object
  C3dVector exitPoint;                 // where it left
  uint8_t eyeRay = 1;                  // no parent, or inherited from one
  uint8_t shadow = 0;
  uint8_t pick = 0;  // a ray of the editing views looking for the object under the pointer
  uint8_t pickSelectedOnly = 0;
  uint8_t pickUnselectedOnly = 0;
  uint8_t pickIntoGroups = 0;  // Ctrl held at the pick: groups let the ray through to their members
  CRay* parent = nullptr;
  CRGBColor behindColour{0.0f, 0.0f, 0.0f};      // seen through a see-through surface
  CRGBColor weight{1.0f, 1.0f, 1.0f};            // relative to the parent
  CRGBColor cumulativeWeight{1.0f, 1.0f, 1.0f};  // product of the weights from the eye
  int32_t depth = 0;
  C3dVector objectOrigin;              // origin in the space of the object being tested
  C3dVector objectDirection;           // direction in that space, not normalised
  C3dObject* mediumObject = nullptr;   // whose inside the ray travels through; null in the open air
  C3dObject* mediumPart = nullptr;     // the member of mediumObject whose material is the medium
  CRayTreeNode* treeNode = nullptr;    // this ray's node of the job's recursion tree
  int32_t sampleIndex = -1;            // ring position for jitter; -1: no jitter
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
  double sunIntensity = 0.0;      // the sun's light at this hit after shadows
  uint8_t entering = 0;           // the last medium look-up found the ray entering the hit object
  uint8_t leaving = 0;            // ... or leaving it
  CRGBColor result{0.0f, 0.0f, 0.0f};
  double shadowTransmission = 1.0;  // shadow rays: the fraction of light that gets through
  CRGBColor shadowColour{1.0f, 1.0f, 1.0f};
  C3dObject* occluder = nullptr;  // shadow rays: the opaque object that blocked the light
  // The object that smooths its shading normals across the facets the hit lies on, with the
  // facet hit (a mesh's face), written by that object with its hit; valid only while it is the
  // hit object. See SmoothedTowardsLight.
  const C3dObject* smoothHitOf = nullptr;
  uint32_t smoothFacet = 0;
};
