// The ray questions of the height field: the nearest hit with the pending-hit cache, every
// crossing for boolean groups, and the inside test. Each holds the height map once for the whole
// question and allocates nothing per ray.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "math/CRay.h"
#include "math/CRenderStats.h"
#include "quorl/CSpoolMem.h"
#include "quorl/QuorlError.h"
#include "terrain/C3dHeightField.h"

namespace {

constexpr double kNoHit = std::numeric_limits<double>::infinity();
constexpr double kCapInset = 0.0000001;  // caps of the rendered body lie just inside the clip heights
constexpr double kCapOutset = 10.0;      // boolean caps lie well outside them
constexpr double kAcross = 1e-6;         // smaller direction components never reach a face

C3dVector FieldWorldNormal(const C3dMatrix& inverseWorld, const C3dVector& local) {
  // Normals go through the inverse world matrix, not the world matrix, so they stay perpendicular
  // under uneven scaling; the result is brought back to unit length because scaling alters it.
  C3dVector n;
  inverseWorld.TransformNormal(n, local);
  return n * CMath::sqrtinv_(n.x * n.x + n.y * n.y + n.z * n.z);
}

inline void CountTest(CRay& ray, bool hit) {
  if (ray.stats) ++(hit ? ray.stats->firstHitHits : ray.stats->firstHitMisses);
}

}  // namespace

// Inside a render the map is already held, so a test takes no hold of its own. After success call
// ReleaseAfterTest, which makes the same choice from renderHolds_.
bool C3dHeightField::HoldForTest() { return renderHolds_ != 0 || HoldMap(); }

bool C3dHeightField::HoldForRender() {
  // A grid left stale by playback is rebuilt before the passes, or every ray walks cell by cell.
  // A failed rebuild leaves the slower walk, which still hits right.
  if (gridStale_ && renderHolds_ == 0) BuildGrid();
  if (!HoldMap()) return false;
  // Counted only once the hold has succeeded, so a false return leaves nothing to release.
  ++renderHolds_;
  HoldGradientForRender();  // without one, shading holds its own
  return true;
}

// Gives back what one successful HoldForRender took. The count drops by one per call, so calls
// must pair up.
void C3dHeightField::ReleaseAfterRender() {
  ReleaseGradientAfterRender();
  --renderHolds_;
  ReleaseSamples(false);
}

bool C3dHeightField::HoldMap() {
  const int32_t n = Side();
  CSpoolMem* block = heightMap_.Block();
  // Two bytes a sample: a side of 257 needs 132098 bytes. The 64-bit product cannot overflow for
  // large sides, and n < 2 is ruled out first because a single cell needs two samples each way.
  if (!block || n < 2 || uint64_t(block->Length()) < 2ull * uint64_t(n) * uint64_t(n)) return false;
  if (!block->Hold()) {
    QuorlError_(block->Error());
    return false;
  }
  // Written only when they change, so that a test while the map is held already leaves the
  // object as it was.
  const auto* samples = reinterpret_cast<const uint16_t*>(block->Data());
  if (samples_ != samples) samples_ = samples;
  if (grid_.Side() != n) {
    // The levels belong to another map: walk cell by cell until the grid is rebuilt.
    grid_.Reset(n);
    gridStale_ = true;
  }
  if (grid_.Samples() != samples_) grid_.SetSamples(samples_);
  if (grid_.IsSymmetric() != symmetric_) grid_.SetSymmetric(symmetric_);
  // The clip heights are fractions of the full sample range: 0.25 becomes 16383.75.
  const double lo = clipMin_ * 65535.0, hi = clipMax_ * 65535.0;
  if (grid_.SlabMin() != lo || grid_.SlabMax() != hi) grid_.SetSlab(lo, hi);
  return true;
}

void C3dHeightField::ReleaseAfterTest() {
  if (renderHolds_ == 0) ReleaseSamples(false);
}

// Keeps a memo that is already of this type and otherwise replaces whatever was there. If
// allocation fails the pointer ends up empty, and the tests then use ownMemo_. FirstHit and
// AllHits cast the memo without checking, so it must come from here.
bool C3dHeightField::NewTraceMemo(std::unique_ptr<CTraceMemo>& memo) const {
  if (dynamic_cast<Memo*>(memo.get())) return true;
  auto* made = new (std::nothrow) Memo;
  memo.reset(made);
  return made && made->crossings.IsValid();
}

// Finds the nearest of surface and side faces in object space. A hit inside the ray's current
// segment is reported; one beyond it is stored under the ray's serial, and later calls for the
// same ray answer from that store without walking the grid again.
bool C3dHeightField::FirstHit(CRay& ray) {
  CObjectScratch& scratch = Scratch(ray);
  Memo& memo = scratch.memo ? static_cast<Memo&>(*scratch.memo) : ownMemo_;
  if (ray.serial == memo.pendingSerial) {
    // Both ends are exclusive, as in the first test. With 7 stored, the segment 5 to 9 reports it,
    // while 3 to 5 counts a miss and keeps it stored.
    const bool inside = ray.tMin < memo.cachedDistance && memo.cachedDistance < ray.tMax;
    if (inside) {
      ReportHit(ray, memo.cachedDistance, memo.cachedPoint, memo.cachedNormal, memo.cachedShadingNormal);
      return true;
    }
    CountTest(ray, false);
    return false;
  }
  ray.ToObjectSpace(Transform().InverseWorldMatrix());
  C3dBox box;
  SurfaceBox(box);
  double near = 0.0, far = 0.0;
  if (!box.IntersectRay(ray, near, far, 1) || far < ray.tMin || near > ray.limit) {
    Mailbox(ray) = ray.serial;
    CountTest(ray, false);
    return false;
  }
  if (near <= ray.tMin) {
    near = ray.tMin;
    if (ray.tMin >= far) far = ray.tMin;
  }
  // Nothing at or beyond the nearest-hit bound counts, so the walk need not go there.
  if (far > ray.limit) far = ray.limit;
  // Only the surface walk starts late; HitSides below still accepts faces from ray.tMin on. The
  // start may be infinite, and the walk is then skipped.
  const double surfaceNear = std::max(near, OwnShadowStart(ray));
  if (!HoldForTest()) {
    CountTest(ray, false);
    return false;
  }
  CHeightGridWalk walk;
  // The levels are usable only while they match the samples; a pick ray walks cell by cell in any
  // case.
  const bool hierarchical = !ray.pick && !gridStale_;
  bool found = surfaceNear <= far &&
               grid_.Trace(ray.objectOrigin, ray.objectDirection, surfaceNear, far, walk, hierarchical);
  HitSides(ray, found, walk);
  const double t = walk.best;
  // walk.best means something only when found is set, hence the order of the tests.
  if (!found || t <= ray.tMin || t >= ray.limit) {
    Mailbox(ray) = ray.serial;
    CountTest(ray, false);
    ReleaseAfterTest();
    return false;
  }
  if (t >= ray.tMax) {
    // Beyond the accelerator's segment: kept for the test of this ray that reaches it.
    memo.cachedDistance = t;
    memo.cachedShadingNormal = walk.shadingNormal;
    memo.cachedNormal = walk.normal;
    memo.cachedPoint = walk.point;
    memo.pendingSerial = ray.serial;
    // Nothing farther than this stored hit can be nearest, so the bound shrinks to it. The mailbox
    // is left unwritten on this path, unlike on the misses above.
    ray.limit = t;
    CountTest(ray, false);
    ReleaseAfterTest();
    return false;
  }
  ReleaseAfterTest();
  ReportHit(ray, t, walk.point, walk.normal, walk.shadingNormal);
  return true;
}

// Returns the ray distance at which the surface starts to count: 0 for ordinary rays, otherwise
// where the ray leaves the three by three cells around its starting cell.
double C3dHeightField::OwnShadowStart(const CRay& ray) const {
  if (ray.SmoothedTowardsLight() != this) return 0.0;
  // The cells around the one the ray starts in are those the shading normal there is smoothed
  // from: their facets count from where the ray leaves that block.
  const C3dVector& o = ray.parent->objectHitPoint;
  const C3dVector& d = ray.objectDirection;
  const double h = double(Side() / 2);
  const double x0 = std::floor(o.x + h) - h, z0 = std::floor(o.z + h) - h;  // the start cell's corner
  // The block runs from low - 1 to low + 2. With low 4, a start at 4.5 and a direction of 0.5, the
  // exit is (6 - 4.5) / 0.5 = 3. A ray that does not move along this axis never leaves through it.
  const auto leave = [](double at, double along, double low) {
    if (along > 0.0) return (low + 2.0 - at) / along;
    if (along < 0.0) return (low - 1.0 - at) / along;
    return kNoHit;
  };
  // The first axis to leave decides; a vertical ray gets infinity from both and so skips the
  // surface altogether.
  return std::min(leave(ray.objectOrigin.x, d.x, x0), leave(ray.objectOrigin.z, d.z, z0));
}

void C3dHeightField::ReportHit(CRay& ray, double t, const C3dVector& point, const C3dVector& normal,
                               const C3dVector& shading) {
  CObjectTransform& transform = Transform();
  const C3dMatrix& inverse = transform.InverseWorldMatrix();
  ray.hitT = t;
  ray.hitObject = this;
  ray.hitPart = nullptr;
  ray.objectNormal = normal;
  ray.objectShadingNormal = smoothNormals_ ? shading : normal;
  ray.normal = FieldWorldNormal(inverse, normal);
  ray.shadingNormal = smoothNormals_ ? FieldWorldNormal(inverse, shading) : ray.normal;
  if (ray.wantsSurfaceParameters == 1) {
    const int32_t n = Side();
    const double h = double(n / 2);
    // Grid coordinates over the side, so u and v stay below 1: with n = 257 the columns run from
    // -128 to 128 and u from 0 to 256/257.
    ray.u = (h + point.x) / n;
    ray.v = (h + point.z) / n;
    ray.uDirection = C3dVector(1.0, 0.0, 0.0);
    ray.vDirection = C3dVector(0.0, 0.0, 1.0);
  }
  ray.objectHitPoint = point;
  transform.WorldMatrix().TransformPoint(point, ray.hitPoint);
  ray.smoothHitOf = smoothNormals_ ? this : nullptr;
  CountTest(ray, true);
}

// Intersects the ray with one face's plane, then keeps the point only if it lies within the face
// and below the terrain there. It does not compare t with the ray's range; callers do that where
// they need it.
bool C3dHeightField::FaceCrossing(const CRay& ray, uint32_t face, bool widenCaps, double& t, C3dVector& point,
                                  C3dVector& normal) const {
  const C3dVector& o = ray.objectOrigin;
  const C3dVector& d = ray.objectDirection;
  const int32_t n = Side();
  const double h = double(n / 2);
  // Sample 0 lies at -h. An even side is off centre: n = 256 spans -128 to 127.
  const double first = -h, last = double(n - 1) - h;
  const double offset = symmetric_ ? 0.0 : 32767.5;
  const double lo = std::clamp(clipMin_ * 65535.0, 0.0, 65535.0);
  const double hi = std::clamp(clipMax_ * 65535.0, 0.0, 65535.0);
  // The mirror image reflects about the lower clip height, so the top lands at 2 * lo - hi: with
  // lo 1000 and hi 5000 the bottom is -3000.
  const double bottom = symmetric_ ? 2.0 * lo - hi : lo;
  double plane, testY = 0.0;
  int axis;  // 0 x, 1 y, 2 z
  switch (face) {
    case kTopCap:
      axis = 1;
      // plane is in object y, testY in sample heights. A widened cap moves 10 units out, but the
      // terrain is still tested at the clip height itself; testing at the moved plane would ask
      // about a height above the clipped body.
      plane = widenCaps ? hi - offset + kCapOutset : hi - offset - kCapInset;
      testY = widenCaps ? hi : hi - kCapInset;
      normal = C3dVector(0.0, 1.0, 0.0);
      break;
    case kBottomCap:
      axis = 1;
      plane = widenCaps ? bottom - offset - kCapOutset : bottom - offset + kCapInset;
      testY = widenCaps ? bottom : bottom + kCapInset;
      normal = C3dVector(0.0, -1.0, 0.0);
      break;
    case kWallLeft:
      axis = 0;
      plane = first;
      normal = C3dVector(-1.0, 0.0, 0.0);
      break;
    case kWallRight:
      axis = 0;
      plane = last;
      normal = C3dVector(1.0, 0.0, 0.0);
      break;
    case kWallFront:
      axis = 2;
      plane = first;
      normal = C3dVector(0.0, 0.0, -1.0);
      break;
    default:
      axis = 2;
      plane = last;
      normal = C3dVector(0.0, 0.0, 1.0);
      break;
  }
  const double oa = axis == 0 ? o.x : axis == 1 ? o.y : o.z;
  const double da = axis == 0 ? d.x : axis == 1 ? d.y : d.z;
  // Written as a negated comparison so that a direction that is not a number is refused too,
  // before the division.
  if (!(std::fabs(da) > kAcross)) return false;
  t = (plane - oa) / da;
  point = C3dVector(o.x + t * d.x, o.y + t * d.y, o.z + t * d.z);
  // On the face exactly: a rounding step past an outer column must not put it outside the body.
  (axis == 0 ? point.x : axis == 1 ? point.y : point.z) = plane;
  if (axis == 1) {
    if (point.x < first || point.x > last || point.z < first || point.z > last) return false;
  } else {
    const double across = axis == 0 ? point.z : point.x;
    const double reach = symmetric_ ? 65535.0 : 32767.5;
    if (across < first || across > last || point.y < -reach || point.y > reach) return false;
    // Back from object y to sample height, the unit IsBelowSurface is given.
    testY = point.y + offset;
  }
  return grid_.IsBelowSurface(point.x + h, testY, point.z + h, true);
}

namespace {

// The faces in the order they are tried.
constexpr uint32_t kFaceOrder[6] = {C3dHeightField::kTopCap,    C3dHeightField::kBottomCap,
                                    C3dHeightField::kWallLeft,  C3dHeightField::kWallRight,
                                    C3dHeightField::kWallFront, C3dHeightField::kWallBack};

}  // namespace

// Lets the solid faces compete with the surface hit already in walk. Each nearer face overwrites
// walk, so the caller reads one winner whether or not the surface was hit.
void C3dHeightField::HitSides(const CRay& ray, bool& found, CHeightGridWalk& walk) const {
  if (!solidSides_) return;
  double best = found ? walk.best : kNoHit;
  for (const uint32_t face : kFaceOrder) {
    if (!(solidSides_ & face)) continue;
    double t;
    C3dVector point, normal;
    if (!FaceCrossing(ray, face, false, t, point, normal)) continue;
    // On equal distances the earlier candidate stays: the surface before any face, then the order
    // of kFaceOrder.
    if (!(t > ray.tMin && t < best)) continue;
    best = t;
    walk.best = t;
    walk.normal = normal;
    walk.shadingNormal = normal;
    walk.point = point;
    found = true;
  }
}

// Adds a record for every boolean face crossed, with no check against the ray's range, so
// crossings behind the origin are listed as well.
void C3dHeightField::HitSidesAll(const CRay& ray, CHeightGridWalk& walk) const {
  if (!booleanFaces_ || !walk.list || !walk.record) return;
  const int32_t n = Side();
  const double h = double(n / 2);
  for (const uint32_t face : kFaceOrder) {
    if (!(booleanFaces_ & face)) continue;
    double t;
    C3dVector p, normal;
    if (!FaceCrossing(ray, face, true, t, p, normal)) continue;
    CHitRecord& r = *walk.record;
    r.distance = t;
    r.localPoint = p;
    r.localNormal = normal;
    r.localShadingNormal = normal;
    // Boolean faces close the body for the group even where no side is drawn; this flag marks
    // those that are also solid sides.
    r.realSurface = (solidSides_ & face) ? 1 : 0;
    if (face == kTopCap || face == kBottomCap) {
      r.u = (p.x + h) / n;
      r.v = (p.z + h) / n;
      r.uDirection = C3dVector(1.0, 0.0, 0.0);
      r.vDirection = C3dVector(0.0, 0.0, 1.0);
    } else {
      r.u = ((face == kWallLeft || face == kWallRight) ? p.z + h : p.x + h) / n;
      r.v = (p.y + h) / n;
      r.uDirection =
          (face == kWallLeft || face == kWallRight) ? C3dVector(0.0, 0.0, 1.0) : C3dVector(1.0, 0.0, 0.0);
      r.vDirection = C3dVector(0.0, 1.0, 0.0);
    }
    walk.list->Append(&r, 1);
  }
}

// Collects crossings in the memo's list, completes them with world-space data and passes them to
// scratch.hits in order of distance. Missing the box is a success with nothing added; false means
// the map could not be held or a list failed.
bool C3dHeightField::AllHits(CRay& ray, bool) {
  ray.ToObjectSpace(Transform().InverseWorldMatrix());
  C3dBox box;
  SurfaceBox(box);
  double near = 0.0, far = 0.0;
  if (!box.IntersectRay(ray, near, far, 1)) return true;
  CObjectScratch& scratch = Scratch(ray);
  Memo& memo = scratch.memo ? static_cast<Memo&>(*scratch.memo) : ownMemo_;
  CHitArray& crossings = memo.crossings;
  crossings.Clear();
  if (!crossings.IsValid() || !HoldForTest()) return false;
  CHeightGridWalk walk;
  walk.everyCrossing = true;
  walk.list = &crossings;
  walk.record = &memo.record;
  grid_.Trace(ray.objectOrigin, ray.objectDirection, near, far, walk, !gridStale_);
  HitSidesAll(ray, walk);
  bool kept = true;
  const uint32_t count = crossings.Count();
  // A lone crossing bounds no stretch inside the body, so it is dropped.
  if (count >= 2) {
    CObjectTransform& transform = Transform();
    const C3dMatrix& world = transform.WorldMatrix();
    const C3dMatrix& inverse = transform.InverseWorldMatrix();
    CHitArray& hits = scratch.hits;
    for (uint32_t i = 0; i < count; ++i) {
      CHitRecord& r = crossings[i];
      world.TransformPoint(r.localPoint, r.worldPoint);
      if (!smoothNormals_) r.localShadingNormal = r.localNormal;
      r.worldNormal = FieldWorldNormal(inverse, r.localNormal);
      r.worldShadingNormal = FieldWorldNormal(inverse, r.localShadingNormal);
      r.object = this;
      r.source = this;
      r.resolvedBy = this;
      // A crossing on a cell border is found by both cells beside it.
      if (i > 0 && r.distance == crossings[i - 1].distance) continue;
      // Append stands first so that it still runs for later crossings after one has failed.
      kept = hits.Append(&r, 1) && kept;
    }
    // Face crossings were appended after the surface ones, so the list is not yet in ray order.
    // The sort covers everything in scratch.hits, including entries present before this call.
    std::sort(hits.Items(), hits.Items() + hits.Count(),
              [](const CHitRecord& a, const CHitRecord& b) { return a.distance < b.distance; });
  }
  crossings.Clear();
  ReleaseAfterTest();
  return kept;
}

bool C3dHeightField::IsInside(const C3dVector& point) {
  // Without solid sides the field is an open sheet with no inside.
  if (!solidSides_) return false;
  C3dVector local;
  Transform().InverseWorldMatrix().TransformPoint(point, local);
  if (!HoldForTest()) return false;
  const double h = double(Side() / 2);
  // The point is shifted from object space to grid columns and sample height, the coordinates the
  // grid works in.
  const bool inside = grid_.IsBelowSurface(local.x + h, local.y + grid_.HeightOffset(), local.z + h, true);
  ReleaseAfterTest();
  return inside;
}
