/*
 * Keeps a path as a table of knots and computes points, directions and orientations along it for
 * picking, bounds and the children placed on it. A parameter t means segment int(t) plus a
 * fraction; that segment is first prepared as four control points in the object, then evaluated.
 * The prepared segment is reused while its index stays the same, so code that changes knots must
 * set it to -1. The table can be shared, so edits first make it the path's own, and its items are
 * reached while it is held. A pick leaves its parameter behind for the next inserted knot or
 * attached child.
 */
#include "scene/C3dPath.h"

#include <cmath>
#include <cstddef>
#include <algorithm>
#include <cstring>
#include <limits>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "quorl/ByteOrder.h"
#include "quorl/CAppl.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CHolder.h"
#include "quorl/CImVector.h"
#include "quorl/CResRef.h"
#include "quorl/CSpoolMem.h"
#include "quorl/CSpoolSys.h"
#include "math/CRay.h"
#include "math/CRenderStats.h"
#include "scene/animation/CAnimKey.h"
#include "scene/CHandle.h"
#include "scene/animation/CKnotTableLerp.h"
#include "scene/CObjectHandles.h"
#include "scene/animation/CKnotTableTrack.h"
#include "scene/animation/TimeLineDescriptions.h"

namespace {

// The time-line description list that names the path's own parameter.
constexpr int32_t kPathDescriptions = kParamsMotionPath;

// The box is inside out, so the first point added becomes both corners: extending it by (1,2,3)
// gives min = max = (1,2,3).
C3dBox EmptyBox() {
  constexpr double inf = std::numeric_limits<double>::infinity();
  return C3dBox(C3dVector(inf, inf, inf), C3dVector(-inf, -inf, -inf));
}

// Stands for the bounds of a path without knots, so that the infinities of the empty box never
// reach the bounds.
C3dBox ZeroBox() { return C3dBox(C3dVector(0.0, 0.0, 0.0), C3dVector(0.0, 0.0, 0.0)); }

// A zero vector comes back unchanged instead of being divided by its length; GetFrameAt relies on
// this to recognise a segment without direction.
C3dVector UnitOrZero(const C3dVector& v) {
  const double lengthSq = Dot(v, v);
  return lengthSq > 0.0 ? v * CMath::sqrtinv_(lengthSq) : v;
}

// The segment index of t on a path of n >= 2 knots, with t clamped into [0, n - 1].
int32_t ClampToSegment(float& t, int32_t n) {
  // Written as a negation so that a NaN also ends up at the start of the path.
  if (!(t >= 0.0f)) {
    t = 0.0f;
    return 0;
  }
  // The end belongs to the last segment, not to one after it. With 4 knots, t = 3 or t = 7 gives
  // segment 2 with t = 3, hence a fraction of 1, while t = 1.25 gives segment 1.
  if (t >= float(n - 1)) {
    t = float(n - 1);
    return n - 2;
  }
  return int32_t(t);
}

}  // namespace

// BeginPartEdit hands out a knot through a CSplinePoint pointer, which works only while both
// layouts begin alike.
static_assert(offsetof(PathKnot, ribbonRoll) == offsetof(CSplinePoint, rollCarry),
              "a knot begins with the fields of a spline point");

// The path's own frame handle is never shown, and rays of a render never meet the path.
C3dPath::C3dPath() {
  GetObjectHandles().hidden = 1;
  SetRenderFlags(kRenderExcluded, true);
}

C3dPath::~C3dPath() {
  if (editHeld_ || geometryLocked_) {
    if (CKnotTable* table = Knots()) table->Release(false, false);
  }
  knots_.Release();
}

C3dObject* C3dPath::Create() { return NewElementWithDefaults<C3dPath>(); }

bool C3dPath::IsValid() const {
  if (CKnotTable* table = Knots()) {
    if (!table->IsValid()) return false;
  }
  return C3dObject::IsValid();
}

void C3dPath::SetDefaults() {
  C3dObject::SetDefaults();
  GetObjectHandles().hidden = 1;
  SetRenderFlags(kRenderExcluded, true);
  // The value -1 means that no segment is prepared, so the next evaluation computes its control
  // points anew.
  preparedSegment_ = -1;
  hitParameter_ = 0.0;
  hitPending_ = false;
}

uint32_t C3dPath::KnotCount() const {
  const CKnotTable* table = Knots();
  return table ? table->Count() : 0;
}

// The knot is copied while the table is held, so the caller's copy stays usable after the hold has
// ended. False leaves out untouched.
bool C3dPath::GetKnot(uint32_t i, PathKnot& out) const {
  CKnotTable* table = Knots();
  if (!table || i >= table->Count()) return false;
  CHolder hold(table);
  if (!hold.IsHeld()) return false;
  std::memcpy(static_cast<void*>(&out), table->ItemAt(i), sizeof(PathKnot));
  return true;
}

void C3dPath::SetPathFlags(int32_t bits, bool on) {
  pathFlags_ = on ? (pathFlags_ | bits) : (pathFlags_ & ~bits);
}

int32_t C3dPath::CreateKnotTable() {
  CAppl* appl = CAppl::Appl();
  CSpoolSys* system = appl ? appl->SpoolSystem() : nullptr;
  if (!system) return kResultOutOfMemory;
  const CKnotTable::Parms parms(0, CResRef(), CSmRef(), nullptr, &CSpoolSys::SSCFProc, 0x3fffffff);
  CKnotTable* table = new CKnotTable(CKnotTable::Creation(system, 0, kKnotGrowth), parms);
  if (!table) return kResultOutOfMemory;
  if (!table->IsValid()) {
    delete table;
    return kResultOutOfMemory;
  }
  // The former table is given up only now that the new one is known to be valid, so each failure
  // above leaves the path's knots as they were.
  knots_.Release();
  knots_.Share(table);
  return kResultOK;
}

// Gives the path a table of its own before an edit, so that other owners of a shared table do not
// see the change. Pointers to the table or its items obtained before this call may refer to the
// old one afterwards.
int32_t C3dPath::MakeKnotsOwn() {
  CKnotTable* old = Knots();
  if (!old) return kResultOutOfMemory;
  if (knots_.ShareCount() < 2) return kResultOK;
  CHolder holdOld(old);
  if (!holdOld.IsHeld()) return kResultOutOfMemory;
  const uint32_t count = old->Count();
  // The user words and the companion belong to the table being replaced; a new table starts
  // without them, so they are carried over by hand.
  const uint32_t word1 = old->UserData(1);
  const uint32_t word3 = old->UserData(3);
  const uint32_t companion = knots_.Companion();
  // The new table is made before the share is given up, so a failure keeps the old knots.
  CSharedSpool previous;
  // This extra share keeps the old table at hand after CreateKnotTable drops the path's own share;
  // each failure below moves it back.
  previous.ShareFrom(knots_);
  if (CreateKnotTable() != kResultOK) {
    knots_ = std::move(previous);
    return kResultOutOfMemory;
  }
  CKnotTable* own = Knots();
  // A null source only makes room for the items; the copy further down fills them.
  if (!own->Insert(0, nullptr, count)) {
    knots_ = std::move(previous);
    return kResultOutOfMemory;
  }
  CHolder holdOwn(own, true);
  if (!holdOwn.IsHeld()) {
    knots_ = std::move(previous);
    return kResultOutOfMemory;
  }
  std::memcpy(own->Data(), old->Data(), size_t(count) * sizeof(PathKnot));
  own->SetUserData(1, word1);
  own->SetUserData(3, word3);
  knots_.SetCompanion(companion);
  preparedSegment_ = -1;
  return kResultOK;
}

// --- segments ---------------------------------------------------------------------------------

int32_t C3dPath::PrepareSegment(int32_t i) {
  if (i == preparedSegment_) return kResultOK;
  CKnotTable* table = Knots();
  const int32_t n = int32_t(KnotCount());
  // Segment i runs from knot i to knot i + 1, so 4 knots allow the indices 0 to 2.
  if (!table || i < 0 || i > n - 2) return kResultNotHandled;
  CHolder hold(table);
  if (!hold.IsHeld()) return kResultOutOfMemory;
  PrepareSegmentIn(table->Items(), n, i);
  return kResultOK;
}

// The caller holds the table and guarantees 0 <= i <= n - 2. The results stay in the object after
// the hold has ended, which is why a prepared segment can be evaluated without the table.
void C3dPath::PrepareSegmentIn(const PathKnot* k, int32_t n, int32_t i) {
  if (i == preparedSegment_) return;
  preparedSegment_ = i;
  const PathKnot& k0 = k[i];
  const PathKnot& k1 = k[i + 1];
  const C3dVector p0 = k0.Position();
  const C3dVector p1 = k1.Position();
  C3dVector* P = control_;
  P[0] = p0;
  P[3] = p1;
  startRibbonRoll_ = k0.ribbonRoll;
  endRibbonRoll_ = k1.ribbonRoll;
  startRoll_ = k0.roll;
  endRoll_ = k1.roll;
  // One twentieth of the change in roll: from 0 to 40 the step is 2.
  rollStep_ = (k1.roll - k0.roll) * 0.05f;

  const double w = kSegmentWeight;
  if (!k0.IsCurved()) {
    // The evaluation functions read this flag instead of the knot, so it has to be set along with
    // the control points.
    pathFlags_ &= ~kCurvedSegment;
    P[1] = P[0] + (P[3] - P[0]) * w;
    P[2] = P[3] + (P[0] - P[3]) * w;
    return;
  }
  pathFlags_ |= kCurvedSegment;
  const bool closed = IsClosed();
  // On a closed path the last knot is passed over when neighbours are looked up. With n = 5,
  // segment 0 takes knot 3 as the one before it, and segment 2 takes knot 0 as the one after it.
  const int32_t last = closed ? n - 2 : n - 1;
  const double t0 = k0.tension, c0 = k0.continuity, b0 = k0.bias;
  const double t1 = k1.tension, c1 = k1.continuity, b1 = k1.bias;

  if (i > 0 || closed) {
    const C3dVector before = i > 0 ? k[i - 1].Position() : k[n - 2].Position();
    // The outgoing tangent of the Kochanek-Bartels spline. With tension, continuity and bias at 0
    // it is w times the vector from the knot before to p1; a tension of 1 puts the control point
    // on the knot itself.
    P[1] = p0 + ((p0 - before) * ((1.0 + c0) * (1.0 + b0)) + (p1 - p0) * ((1.0 - c0) * (1.0 - b0))) *
                    (w * (1.0 - t0));
  }
  bool haveNext = false;
  C3dVector next;
  if (i + 2 <= last) {
    next = k[i + 2].Position();
    haveNext = true;
  } else if (closed && i + 3 == n) {
    next = k[0].Position();
    haveNext = true;
  }
  if (haveNext) {
    // The incoming tangent at p1, where continuity has the opposite sign to the outgoing one. A
    // continuity other than 0 therefore makes a corner at the knot.
    P[2] = p1 - ((p1 - p0) * ((1.0 - c1) * (1.0 + b1)) + (next - p1) * ((1.0 + c1) * (1.0 - b1))) *
                    (w * (1.0 - t1));
  }
  // The first knot of an open path has no neighbour before it, so its control point is aimed at
  // P[2]. P[2] must already be computed, and it is, because with three knots or more segment 0 has
  // a next knot.
  if (i == 0 && !closed && n >= 3) {
    const C3dVector m = p1 + (P[2] - p1) * (1.0 + c0);
    P[1] = p0 + (m - p0) * (t0 + w);
  } else if (n == 2) {
    // Two knots make a straight line, but not an even pace: with both control points in the
    // middle, u = 0.25 lies at about 0.297 of the length.
    P[1] = P[2] = (p0 + p1) * 0.5;
  } else if (!haveNext) {
    // The mirror of the start: the end has no knot after it, so P[2] is aimed at the P[1] computed
    // above.
    const C3dVector m = p0 + (P[1] - p0) * (1.0 + c1);
    P[2] = p1 + (m - p1) * (t1 + w);
  }
}

// Needs a prepared segment. A curve is found by repeated interpolation between the control points;
// at u = 0.5 they weigh 1/8, 3/8, 3/8 and 1/8.
C3dVector C3dPath::EvaluateSegment(float u) const {
  const C3dVector* P = control_;
  if (!(pathFlags_ & kCurvedSegment)) return P[0] + (P[3] - P[0]) * u;
  const C3dVector a = P[0] + (P[1] - P[0]) * u;
  const C3dVector b = P[1] + (P[2] - P[1]) * u;
  const C3dVector c = P[2] + (P[3] - P[2]) * u;
  const C3dVector d = a + (b - a) * u;
  const C3dVector e = b + (c - b) * u;
  return d + (e - d) * u;
}

C3dVector C3dPath::SegmentDirection(float u) const {
  const C3dVector* P = control_;
  if (!(pathFlags_ & kCurvedSegment)) return UnitOrZero(P[3] - P[0]);
  const C3dVector a = P[0] + (P[1] - P[0]) * u;
  const C3dVector b = P[1] + (P[2] - P[1]) * u;
  const C3dVector c = P[2] + (P[3] - P[2]) * u;
  const C3dVector d = a + (b - a) * u;
  const C3dVector e = b + (c - b) * u;
  // The last two points of the interpolation differ by a third of the derivative. Only the
  // direction is wanted, so the factor does not matter; coinciding points give zero.
  return UnitOrZero(e - d);
}

// The position field of the result carries the unit direction, not a place.
void C3dPath::SegmentTangent(float u, CSplinePoint& out) const {
  out.SetPosition(SegmentDirection(u));
  out.ClearSpline();
}

// Also writes the clamped t back to the caller. The point has the path's origin matrix applied but
// not its placement in the world.
int32_t C3dPath::GetPositionAt(float& t, CSplinePoint& out) {
  CKnotTable* table = Knots();
  const int32_t n = int32_t(KnotCount());
  if (!table || n == 0) return kResultNotHandled;
  CHolder hold(table);
  if (!hold.IsHeld()) return kResultOutOfMemory;
  C3dVector point;
  if (n == 1) {  // a single knot is the whole path
    t = 0.0f;
    point = table->Items()[0].Position();
  } else {
    const int32_t i = ClampToSegment(t, n);
    PrepareSegmentIn(table->Items(), n, i);
    point = EvaluateSegment(t - float(i));
  }
  C3dVector placed;
  Transform().OriginMatrix().TransformPoint(point, placed);
  out.SetPosition(placed);
  out.ClearSpline();
  return kResultOK;
}

// Builds a frame whose z axis follows the path. Unlike GetPositionAt it takes t by value, so the
// caller does not see the clamping, and it needs two knots, as one has no direction.
int32_t C3dPath::GetFrameAt(float t, C3dQuaternion& out, bool withRoll) {
  CKnotTable* table = Knots();
  const int32_t n = int32_t(KnotCount());
  if (!table || n < 2) return kResultNotHandled;
  CHolder hold(table);
  if (!hold.IsHeld()) return kResultOutOfMemory;
  const int32_t i = ClampToSegment(t, n);
  const float u = t - float(i);
  PrepareSegmentIn(table->Items(), n, i);
  const C3dVector d = SegmentDirection(u);
  if (Dot(d, d) == 0.0) {
    out.SetIdentity();  // a segment of zero length has no direction
  } else {
    C3dVector x, y;
    // Along either x axis the cross product with x vanishes: the y axis builds the frame then.
    if (std::fabs(1.0 - d.x) >= 0.00001 && std::fabs(1.0 + d.x) >= 0.00001) {
      // For d = (0,0,1) this gives y = (0,1,0) and x = (1,0,0), which is the identity.
      y = Cross(d, C3dVector(1.0, 0.0, 0.0));
      x = Cross(y, d);
    } else {
      // For d = (1,0,0) this gives x = (0,0,-1) and y = (0,1,0), again a right-handed frame.
      x = Cross(C3dVector(0.0, 1.0, 0.0), d);
      y = Cross(d, x);
    }
    C3dMatrix rows;
    rows.SetIdentity();
    const C3dVector r[3] = {UnitOrZero(x), UnitOrZero(y), d};
    for (int row = 0; row < 3; ++row) {
      rows.m[row][0] = r[row].x;
      rows.m[row][1] = r[row].y;
      rows.m[row][2] = r[row].z;
    }
    rows.GetRotation(out);
  }
  if (withRoll) {
    C3dQuaternion roll;
    // The roll turns about z, the direction of travel, and runs evenly between the values of the
    // two knots.
    roll.SetAxisRotation(2, startRoll_ + (endRoll_ - startRoll_) * u);
    C3dQuaternion framed;
    framed.SetProduct(roll, out);
    // The product goes through a separate quaternion because out is also one of its factors.
    out = framed;
  }
  return kResultOK;
}

// --- bounds -----------------------------------------------------------------------------------

void C3dPath::AddCurveToBox(C3dBox& box, const C3dMatrix* matrix) {
  // Both callers have already checked that there is a table with at least one knot and that it can
  // be held.
  CKnotTable* table = Knots();
  const int32_t n = int32_t(KnotCount());
  CHolder hold(table);
  const PathKnot* k = table->Items();
  // Each point is transformed before it is added. Transforming a finished box instead would give a
  // larger one for a turned path.
  auto add = [&](const C3dVector& p) {
    if (!matrix) {
      box.Extend(p);
      return;
    }
    C3dVector q;
    box.Extend(matrix->TransformPoint(p, q));
  };
  if (n == 1) add(k[0].Position());
  for (int32_t i = 0; i + 1 < n; ++i) {
    PrepareSegmentIn(k, n, i);
    add(k[i].Position());
    for (double u = kSampleStep;; u += kSampleStep) {
      // The step past the end is clamped to 1, so the segment's end point is in the box even if
      // the steps do not meet 1 exactly.
      const bool lastSample = u > 1.0;
      add(EvaluateSegment(lastSample ? 1.0f : float(u)));
      if (lastSample) break;
    }
  }
}

void C3dPath::ComputeLocalBounds() {
  CKnotTable* table = Knots();
  // This hold lasts only for the test; AddCurveToBox takes its own.
  if (!table || table->Count() == 0 || !CHolder(table).IsHeld()) {
    localBounds_ = ZeroBox();
    return;
  }
  localBounds_ = EmptyBox();
  AddCurveToBox(localBounds_, nullptr);
}

void C3dPath::ComputeWorldBounds(C3dBox& box, const C3dMatrix& matrix) {
  CKnotTable* table = Knots();
  if (!table || table->Count() == 0 || !CHolder(table).IsHeld()) {
    box = ZeroBox();
    return;
  }
  box = EmptyBox();
  AddCurveToBox(box, &matrix);
}

int32_t C3dPath::Evaluate(double time, bool& changed, int32_t parameter) {
  const int32_t result = C3dObject::Evaluate(time, changed, parameter);
  // Runs after the base has evaluated the tracks, since the shape track puts its value into the
  // path's knots. The prepared segment and the bounds still describe the old ones. A parameter of
  // -1 includes the shape.
  if ((parameter == -1 || parameter == kShapeParam) && Tracks().GetTrack(kShapeParam) &&
      Tracks().Changed(kShapeParam)) {
    preparedSegment_ = -1;
    ComputeLocalBounds();
  }
  return result;
}

void C3dPath::TransformChanged(int32_t serial, int32_t how) {
  ComputeLocalBounds();
  C3dObject::TransformChanged(serial, how);
}

// --- picking ----------------------------------------------------------------------------------

namespace {

// The closest approach of the ray o + v d to the piece a..b: true when it lies within the pick
// radius of the piece, with the distance s along the piece and the ray parameter v.
bool HitPiece(const C3dVector& o, const C3dVector& d, const C3dVector& a, const C3dVector& b, double& length,
              double& s, double& v) {
  const C3dVector ab = b - a;
  // Set before the first return, because Pick adds the length of missed pieces to the distance
  // walked.
  length = std::sqrt(Dot(ab, ab));
  if (std::fabs(length) <= 1e-10) return false;
  const C3dVector f = ab / length;
  const C3dVector m = Cross(d, f);
  const double mm = Dot(m, m);
  if (std::fabs(mm) <= 1e-10) return false;  // parallel to the piece
  const C3dVector w = o - a;
  // As f has unit length, s is a distance in the units of the knots; Pick divides it by a length
  // to get a fraction.
  s = Dot(Cross(w, d), -m) / mm;
  v = -Dot(Cross(w, f), m) / mm;
  if (s < 0.0 || s > length) return false;
  const C3dVector gap = (o + d * v) - (a + f * s);
  return Dot(gap, gap) <= C3dPath::kPickRadius * C3dPath::kPickRadius;
}

}  // namespace

// Goes through the segments in path order and takes the first piece within the radius. On a hit it
// remembers the path parameter for InsertKnot or AttachChild; a miss leaves an earlier remembered
// pick as it was.
bool C3dPath::Pick(const C3dVector& o, const C3dVector& d, double& rayParameter) {
  CKnotTable* table = Knots();
  if (!table) return false;
  CHolder hold(table);
  if (!hold.IsHeld()) return false;
  preparedSegment_ = -1;
  const int32_t n = int32_t(table->Count());
  const PathKnot* k = table->Items();
  for (int32_t i = 0; i + 1 < n; ++i) {
    PrepareSegmentIn(k, n, i);
    double length = 0.0, s = 0.0, v = 0.0;
    if (!k[i].IsCurved()) {
      if (HitPiece(o, d, k[i].Position(), k[i + 1].Position(), length, s, v)) {
        // A hit 0.5 along segment 2, whose length is 2, gives the parameter 2.25.
        hitParameter_ = i + s / length;
        hitPending_ = true;
        rayParameter = v;
        return true;
      }
      continue;
    }
    double walked = 0.0;  // arc length of the pieces missed so far
    C3dVector from = k[i].Position();
    for (double u = kSampleStep; u < 1.000001; u += kSampleStep) {
      const C3dVector to = EvaluateSegment(float(u));
      if (HitPiece(o, d, from, to, length, s, v)) {
        // The pick's parameter is its share of the whole segment's arc length.
        double total = walked + length;
        C3dVector a = to;
        // Only the pieces after the hit remain to be measured; those before it are in walked and
        // the hit one is in length.
        for (double w = u + kSampleStep; w < 1.000001; w += kSampleStep) {
          const C3dVector b = EvaluateSegment(float(w));
          total += std::sqrt(Dot(b - a, b - a));
          a = b;
        }
        // With 0.6 walked, a hit 0.1 into the piece and a total of 2, segment 1 gives 1 + 0.7 / 2
        // = 1.35.
        hitParameter_ = i + (walked + s) / total;
        hitPending_ = true;
        rayParameter = v;
        return true;
      }
      walked += length;
      from = to;
    }
  }
  return false;
}

// --- knots ------------------------------------------------------------------------------------

bool C3dPath::AppendKnots(const PathKnot& knot, uint32_t n) {
  // The table is made with the first knot, so an empty path may have none.
  if (!Knots() && CreateKnotTable() != kResultOK) return false;
  if (!Knots()->Insert(Knots()->Count(), &knot, n)) return false;
  preparedSegment_ = -1;
  return true;
}

// Without a remembered pick there is nothing to insert, which counts as success.
int32_t C3dPath::InsertKnot() {
  if (!hitPending_) return kResultOK;
  for (uint32_t c = 0; c < ChildCount(); ++c) {
    const CAnimTrack* track = Child(c)->Tracks().GetTrack(1);  // Obj_ePathT
    // Children's path keys are counted in knots, so a new knot would shift them: a key at 2.5
    // would mean another place once a knot was added before it. The path is left alone then.
    if (track && track->KeyCount() > 0) return kResultOK;
  }
  if (!Knots() || KnotCount() < 2) return kResultOutOfMemory;
  if (MakeKnotsOwn() != kResultOK) return kResultOutOfMemory;
  // Fetched after MakeKnotsOwn, which may have replaced the table.
  CKnotTable* table = Knots();
  C3dVector point;
  int32_t i = 0;
  {
    CHolder hold(table);
    if (!hold.IsHeld()) return kResultOutOfMemory;
    const int32_t n = int32_t(table->Count());
    i = int32_t(hitParameter_);
    // A pick at the very end has the parameter n - 1: with 4 knots, 3 becomes segment 2 with a
    // fraction of 1.
    if (i > n - 2) i = n - 2;
    if (i < 0) i = 0;
    PrepareSegmentIn(table->Items(), n, i);
    point = EvaluateSegment(float(hitParameter_ - i));
  }
  PathKnot knot;
  knot.Init(point);
  // The hold ended with the block above, so the table is free to grow here. The new knot goes
  // between knots i and i + 1.
  if (!table->Insert(uint32_t(i) + 1, &knot, 1)) return kResultOutOfMemory;
  preparedSegment_ = -1;
  ComputeLocalBounds();
  // Cleared only after the knot is in, so the pick survives a failed attempt.
  hitPending_ = false;
  return UpdateHandles();
}

void C3dPath::CentreKnots() {
  // Read from the stored bounds, so callers must have recomputed them after the last change to the
  // knots. Bounds from -1 to 3 in x give a centre of 1, and the knots then move by -1.
  const C3dVector c = (localBounds_.min + localBounds_.max) * 0.5;
  CKnotTable* table = Knots();
  {
    CHolder hold(table, true);
    PathKnot* k = table->Items();
    for (uint32_t i = 0; k && i < table->Count(); ++i) k[i].SetPosition(k[i].Position() - c);
  }
  preparedSegment_ = -1;
  C3dMatrix& local = Transform().MutableLocalMatrix();
  local.m[3][0] -= c.x;
  local.m[3][1] -= c.y;
  local.m[3][2] -= c.z;
  ComputeLocalBounds();
}

int32_t C3dPath::BuildDefaultKnots(int32_t count) {
  auto append = [this](const C3dVector& at) {
    PathKnot knot;
    knot.Init(at);
    if (!AppendKnots(knot, 1)) return false;
    ComputeLocalBounds();
    return true;
  };
  CAppl* appl = CAppl::Appl();
  if (appl && appl->ButtonDown()) {
    // With the button down the path is a plain line of three knots at x = -1, 0 and 1.
    for (double x = -1.0; x <= 1.0; x += 1.0)
      if (!append(C3dVector(x, 0.0, 0.0))) return kResultOutOfMemory;
  } else {
    // A zigzag with y going between -1 and 1. For a count of 4, x starts at -2 and the loop runs
    // three times, making six knots at x = -1 to 4.
    double x = -0.5 * count;
    for (int32_t k = 0; k <= count / 2; ++k) {
      x += 1.0;
      if (!append(C3dVector(x, -1.0, 0.0))) return kResultOutOfMemory;
      x += 1.0;
      if (!append(C3dVector(x, 1.0, 0.0))) return kResultOutOfMemory;
    }
  }
  CentreKnots();
  return kResultOK;
}

// Adds one knot for each key to those the path already has, moved by the matrix if there is one,
// and then centres the whole.
int32_t C3dPath::SetKnotsFromTrack(CAnimTrack* track, const C3dMatrix* matrix) {
  if (!track) return kResultNotHandled;
  using PointKey = CValueKey<CSplinePoint>;
  for (int32_t i = 0; i < track->KeyCount(); ++i) {
    const auto* key = static_cast<const PointKey*>(track->Key(i));
    C3dVector at = key->value.Position();
    if (matrix) {
      C3dVector moved;
      at = matrix->TransformPoint(at, moved);
    }
    PathKnot knot;
    knot.Init(at);
    if (!AppendKnots(knot, 1)) return kResultOutOfMemory;
    ComputeLocalBounds();
    // Fetched inside the loop because the first append may have created the table.
    CKnotTable* table = Knots();
    CHolder hold(table, true);
    if (!hold.IsHeld()) return kResultOutOfMemory;
    PathKnot& added = table->Items()[table->Count() - 1];
    added.tension = key->value.tension;
    added.continuity = key->value.continuity;
    added.bias = key->value.bias;
  }
  // Only a track without keys on a path without a table gets here with none.
  if (!Knots()) return kResultNotHandled;
  preparedSegment_ = -1;
  // The bounds taken in the loop predate the last knot's tension, continuity and bias, which bend
  // the curve, and CentreKnots reads the stored bounds.
  ComputeLocalBounds();
  CentreKnots();
  if (track->RepeatMode() == CAnimTrack::kRepeatClosed) SetPathFlags(kClosed, true);
  return kResultOK;
}

// --- part edits and geometry locks ------------------------------------------------------------

int32_t C3dPath::BeginPartEdit(int32_t kind, int32_t index, PartEdit& out) {
  if (kind != kKnotPart) return C3dObject::BeginPartEdit(kind, index, out);
  if (!Knots()) return kResultOutOfMemory;
  if (index < 0 || uint32_t(index) >= KnotCount()) return kResultOutOfRange;
  if (editHeld_) return kResultNotHandled;  // one edit at a time
  // Has to come before the hold and the pointer below, as it may exchange the table.
  if (MakeKnotsOwn() != kResultOK) return kResultOutOfMemory;
  CKnotTable* table = Knots();
  // This hold outlives the call: it keeps the pointer in out usable until EndPartEdit releases it.
  if (!table->Hold()) return kResultOutOfMemory;
  editHeld_ = true;
  preparedSegment_ = -1;
  // A knot begins with the fields of a spline point.
  out = {1, this, kKnotPart, index, reinterpret_cast<CSplinePoint*>(table->Items() + index)};
  return kResultOK;
}

int32_t C3dPath::EndPartEdit(int32_t kind, bool commit) {
  if (kind != kKnotPart) return C3dObject::EndPartEdit(kind, commit);
  CKnotTable* table = Knots();
  if (!editHeld_ || !table) return kResultOK;
  editHeld_ = false;
  // The knot was changed through the bare pointer, without the path being told, so a segment
  // prepared during the edit may be out of date.
  preparedSegment_ = -1;
  if (!table->Release(commit, false)) return kResultOutOfMemory;
  ComputeLocalBounds();
  return kResultOK;
}

int32_t C3dPath::LockGeometry() {
  CKnotTable* table = Knots();
  if (!table || !table->Hold()) return kResultOutOfMemory;
  // Noted so that UnlockGeometry releases only a hold that was taken here.
  geometryLocked_ = true;
  return kResultOK;
}

int32_t C3dPath::UnlockGeometry() {
  CKnotTable* table = Knots();
  if (!table || !geometryLocked_) return kResultOK;
  geometryLocked_ = false;
  return table->Release(true, false) ? kResultOK : kResultOutOfMemory;
}

bool C3dPath::IsGeometryLocked() const {
  const CKnotTable* table = Knots();
  // Asks the table itself, so the answer is also true during a part edit.
  return table && table->IsHeld();
}

// --- copies, parameters and tracks ------------------------------------------------------------

int32_t C3dPath::CopyTo(C3dElement* destination) const {
  auto* dest = static_cast<C3dPath*>(destination);
  if (!dest || dest == this) return kResultNotHandled;
  dest->SetDefaults();
  dest->pathFlags_ = pathFlags_;
  CKnotTable* source = Knots();
  if (!source) return kResultNotHandled;
  // The destination's table is reused only if nobody shares it; otherwise emptying it would empty
  // the other owners' paths as well.
  if (dest->Knots() && dest->knots_.ShareCount() < 2) {
    dest->Knots()->RemoveAll();
  } else if (dest->CreateKnotTable() != kResultOK) {
    return kResultOutOfMemory;
  }
  CKnotTable* own = dest->Knots();
  const uint32_t count = source->Count();
  if (!own->Insert(0, nullptr, count)) return kResultOutOfMemory;
  {
    CHolder from(source);
    CHolder to(own, true);
    if (!from.IsHeld() || !to.IsHeld()) return kResultOutOfMemory;
    std::memcpy(own->Data(), source->Data(), size_t(count) * sizeof(PathKnot));
  }
  own->SetUserData(1, source->UserData(1));
  own->SetUserData(3, source->UserData(3));
  dest->preparedSegment_ = -1;
  dest->ComputeLocalBounds();
  const int32_t copied = C3dObject::CopyTo(destination);
  dest->SetRenderFlags(kRenderExcluded, true);  // the object's flags came with the copy
  return copied;
}

int32_t C3dPath::GetParamName(int32_t parameter, CMemBlock& text) const {
  if (parameter == kShapeParam) return GetParamDescription(kPathDescriptions, 0, text);
  return C3dObject::GetParamName(parameter, text);
}

int32_t C3dPath::CreateTrack(int32_t parameter) {
  if (parameter != kShapeParam) return C3dObject::CreateTrack(parameter);
  int32_t result = C3dObject::CreateTrack(parameter);                      // the table gets its entry
  if (result != kResultOK || Tracks().GetTrack(parameter)) return result;  // keys kept
  auto* track = new CKnotTableTrack;
  if (!track || !track->IsValid()) {
    delete track;
    return kResultOutOfMemory;
  }
  track->SetParameter(kShapeParam);
  track->SetInterpolator(CKnotTableLerp::Shared(), false);
  // The track gets the address of the share, not of the table, so it still follows the path after
  // MakeKnotsOwn has put another table there.
  track->BindLiveValue(&knots_);
  result = Tracks().SetTrack(track);
  // After a success the track belongs to the track list; after a failure it is still ours to
  // delete.
  if (result != kResultOK) delete track;
  return result;
}

void C3dPath::BindTracks() {
  C3dObject::BindTracks();
  if (auto* track = static_cast<CKnotTableTrack*>(Tracks().GetTrack(kShapeParam)))
    track->BindLiveValue(&knots_);
}

// --- the stored record ------------------------------------------------------------------------

uint32_t C3dPath::GetRecordSize() const {
  // Must agree with what WriteRecord puts out. Before the knots that is three 4-byte words and six
  // doubles, 12 + 48 = 60 bytes.
  return C3dObject::GetRecordSize() + kHeaderSize + PathKnot::kStoredSize * KnotCount();
}

int32_t C3dPath::WriteRecord(CSpoolMem* buffer, uint32_t& offset) {
  int32_t result = C3dObject::WriteRecord(buffer, offset);
  if (result != kResultOK) return result;
  CKnotTable* table = Knots();
  const uint32_t n = KnotCount();
  const uint32_t size = kHeaderSize + PathKnot::kStoredSize * n;
  uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  // The offset is compared first, because the unsigned difference would wrap to a huge number if
  // it lay past the end.
  if (!data || offset > length || length - offset < size) return kResultOutOfRange;
  CHolder hold(table);
  if (table && !hold.IsHeld()) return kResultOutOfMemory;
  CByteWriter out(data + offset, size, Endian::Little);
  out.U32(1);  // byte-order word
  out.I32(pathFlags_);
  out.U32(n);
  for (const C3dVector* v : {&localBounds_.min, &localBounds_.max}) {
    out.F64(v->x);
    out.F64(v->y);
    out.F64(v->z);
  }
  for (uint32_t i = 0; i < n; ++i) table->Items()[i].Write(out);
  offset += size;
  return kResultOK;
}

int32_t C3dPath::ReadRecord(CSpoolMem* buffer, uint32_t& offset) {
  int32_t result = C3dObject::ReadRecord(buffer, offset);
  if (result != kResultOK) return result;
  const uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  if (!data || offset > length || length - offset < kHeaderSize) return kResultBadFormat;
  const uint32_t available = length - offset;
  CByteReader in(data + offset, available, Endian::Little);
  // The word was written as 1. Read in the wrong order it appears as 0x01000000, and the rest is
  // then read as big-endian.
  const bool swapped = in.U32() != 1;
  if (swapped) in.SetEndian(Endian::Big);
  const int32_t flags = in.I32();
  const uint32_t n = in.U32();
  // Dividing the space left avoids the product of n and the knot size, which a damaged count could
  // overflow and so pass the test.
  if (n > (available - kHeaderSize) / PathKnot::kStoredSize) return kResultBadFormat;
  C3dBox bounds;
  for (C3dVector* v : {&bounds.min, &bounds.max}) {
    v->x = in.F64();
    v->y = in.F64();
    v->z = in.F64();
  }
  // The stored knots replace any the path had.
  if (Knots()) {
    if (MakeKnotsOwn() != kResultOK) return kResultOutOfMemory;
  } else if (CreateKnotTable() != kResultOK) {
    return kResultOutOfMemory;
  }
  CKnotTable* table = Knots();
  const uint32_t kept = table->Count();
  // The new knots go behind the old ones first, so a failure here leaves the old ones in place.
  // With 3 old and 5 new, items 3 to 7 move to 0 to 4 and the 3 items from index 5 are removed.
  if (!table->Insert(kept, nullptr, n)) return kResultOutOfMemory;
  {
    CHolder hold(table, true);
    if (!hold.IsHeld()) return kResultOutOfMemory;
    PathKnot* k = table->Items();
    for (uint32_t i = 0; i < n; ++i) {
      PathKnot& knot = k[kept + i];
      // The inserted room holds no constructed knot, so each starts from the defaults before its
      // stored fields are read.
      knot = PathKnot();
      knot.Read(in);
    }
    // The two ranges overlap when there are more new knots than old ones, which memcpy does not
    // allow.
    if (kept) std::memmove(static_cast<void*>(k), k + kept, size_t(n) * sizeof(PathKnot));
  }
  table->Remove(n, kept);
  // Flags and bounds are taken over only once the knots are in, so the failures above leave them
  // unchanged.
  pathFlags_ = flags;
  localBounds_ = bounds;
  preparedSegment_ = -1;
  // A path is never rendered, whatever the record says: it would be traced as a thin tube, and
  // its pick keeps what it found in the path itself.
  SetRenderFlags(kRenderExcluded, true);
  offset += kHeaderSize + PathKnot::kStoredSize * n;
  return kResultOK;
}

// --- the ray protocol -------------------------------------------------------------------------

bool C3dPath::FirstHit(CRay& ray) {
  CObjectTransform& transform = Transform();
  ray.ToObjectSpace(transform.InverseWorldMatrix());
  const C3dVector& o = ray.objectOrigin;
  const C3dVector& d = ray.objectDirection;
  double v = 0.0;
  if (!Pick(o, d, v)) return false;
  // A pick is not a surface: its normal faces the ray and it has no surface coordinates.
  ray.hitT = v;
  ray.hitObject = this;
  ray.hitPart = nullptr;
  ray.u = ray.v = 0.0;
  ray.uDirection = ray.vDirection = C3dVector(0.0, 0.0, 0.0);
  ray.objectHitPoint = o + d * v;
  ray.objectNormal = ray.objectShadingNormal = -d;
  transform.WorldMatrix().TransformPoint(ray.objectHitPoint, ray.hitPoint);
  C3dVector n;
  // A normal needs the inverse of the matrix that moves points, or it would tilt under uneven
  // scaling; the length can change too, hence the UnitOrZero below.
  transform.InverseWorldMatrix().TransformNormal(n, -d);
  ray.normal = ray.shadingNormal = UnitOrZero(n);
  if (ray.stats) ++ray.stats->firstHitHits;
  return true;
}

// --- children on the path ---------------------------------------------------------------------

int32_t C3dPath::AttachChild(C3dObject* child) {
  if (!child || !(child->Flags() & kOnPath)) return C3dObject::AttachChild(child);
  // The path places the child: its own position keys would fight it.
  child->Tracks().DeleteTrack(kParamPosition);
  const int32_t result = C3dObject::AttachChild(child);
  if (result != kResultOK) return result;
  CObjectTransform& placement = child->Transform();
  placement.UpdateParams();
  float t = child->PathPosition();
  if (hitPending_) {
    t = float(hitParameter_);
    // The pick is used up, so the next child does not land on the same spot.
    hitPending_ = false;
  } else {
    const float last = KnotCount() > 0 ? float(KnotCount() - 1) : 0.0f;
    // The child's former position may come from a longer path: with 4 knots, 5 becomes 3. Without
    // knots it becomes 0.
    t = std::clamp(t, 0.0f, last);
  }
  child->SetPathPosition(t);
  CSplinePoint at;
  // On a path without knots this fails and the child keeps its position.
  if (GetPositionAt(t, at) == kResultOK) placement.ObjectParams().position.SetPosition(at.Position());
  if (child->Flags() & kAlignToTrajectory) GetFrameAt(t, placement.ObjectParams().orientation, true);
  // Comes last, since the matrix is built from the position and orientation just set.
  placement.UpdateMatrix();
  return kResultOK;
}

int32_t C3dPath::DetachChild(C3dObject* child) {
  if (child && (child->Flags() & kOnPath) && child->Tracks().GetTrack(kParamPathT)) {
    // The keys are parameters of this path and mean nothing once the child has left it.
    child->Tracks().DeleteTrack(kParamPathT);
    child->SetFlags(kOnPath, false);
  }
  return C3dObject::DetachChild(child);
}

// --- knot handles -----------------------------------------------------------------------------

int32_t C3dPath::CreateHandles() {
  // The base makes the key handles of the path's own trajectory; the knot handles go into the
  // separate part group.
  int32_t result = C3dObject::CreateHandles();
  if (result != kResultOK) return result;
  CHandleGroup& parts = GetPartHandles();
  // As the key handles: knot handles that still match the knots keep their selection.
  if (parts.Count() == KnotCount()) return kResultOK;
  CObjectHandles::FreeHandles(parts);
  for (uint32_t i = 0; i < KnotCount(); ++i) {
    auto* handle = new CPathKeyHandle(kKnotPart, int32_t(i), this);
    if (!handle) return kResultOutOfMemory;
    if (!parts.Insert(parts.Count(), handle)) {
      delete handle;
      return kResultOutOfMemory;
    }
  }
  return kResultOK;
}

int32_t C3dPath::DeleteHandles() {
  CObjectHandles::FreeHandles(GetPartHandles());
  return C3dObject::DeleteHandles();
}

// Behind the view x and y are ignored and the old rectangle stays, which does no harm because
// DrawKnotMarkers skips handles that are not shown.
void C3dPath::PlaceKnotHandle(int32_t i, const C3dVector& world, bool inFront, int32_t x, int32_t y) {
  auto* handle = static_cast<CPathKeyHandle*>(GetPartHandles().At(uint32_t(i)));
  if (!handle) return;
  handle->point = world;
  handle->notInFront = inFront ? 0 : 1;
  handle->shown = inFront ? 1 : 0;
  if (inFront) handle->PlaceAt(x, y);
}

bool C3dPath::DrawKnotMarkers(CDeviceContext& dc) {
  if (Flags() & kShowAsBox) return false;
  CKnotTable* table = Knots();
  if (!table) return false;
  CHolder hold(table);
  if (!hold.IsHeld()) return false;
  // Blue in the device's pixel order (the marker colour is given as 0x00BBGGRR).
  const CDeviceContext::Brush blue =
      CDeviceContext::Brush::Solid(CImVector(uint8_t(kKeyMarkerColorRef), uint8_t(kKeyMarkerColorRef >> 8),
                                             uint8_t(kKeyMarkerColorRef >> 16))
                                       .v);
  CHandleGroup& parts = GetPartHandles();
  for (uint32_t i = 0; i < parts.Count(); ++i) {
    auto* handle = static_cast<CPathKeyHandle*>(parts.At(i));
    if (!handle->shown) continue;
    dc.FillRect(QRect{handle->rect.left, handle->rect.top, handle->rect.right + 1, handle->rect.bottom + 1},
                blue);
  }
  return true;
}

// --- baking the placement into the knots ------------------------------------------------------

int32_t C3dPath::BakeTransform() {
  // Each knot is rewritten below, so a shared table has to be separated first.
  if (!Knots() || MakeKnotsOwn() != kResultOK) return kResultOutOfMemory;
  CKnotTable* table = Knots();
  C3dBox bounds = GetWorldBounds();
  // The size given back after the bake is the world extent: the size in the path's own axes
  // would squash a turned path flat once those axes are gone.
  const C3dVector size = bounds.max - bounds.min;
  const double halfHeight = (bounds.max.y - bounds.min.y) * 0.5;
  CObjectTransform& transform = Transform();
  {
    CHolder hold(table, true);
    if (!hold.IsHeld()) return kResultOutOfMemory;
    PathKnot* k = table->Items();
    const uint32_t n = table->Count();
    const C3dMatrix placement = transform.OriginTimesLocal();
    for (uint32_t i = 0; i < n; ++i) {
      C3dVector placed;
      bounds.Extend(placement.TransformPoint(k[i].Position(), placed));
    }
    // The centre must be known before any knot is moved, hence two passes over the knots.
    const C3dVector centre = (bounds.min + bounds.max) * 0.5;
    for (uint32_t i = 0; i < n; ++i) {
      C3dVector placed;
      placement.TransformPoint(k[i].Position(), placed);
      k[i].SetPosition(placed - centre);
    }
  }
  preparedSegment_ = -1;
  // The placement now lives in the knots: the path starts again from the identity.
  transform.Reset();
  transform.UpdateOriginParams();
  transform.UpdateParams();
  // Keys left from before would bring the old placement back at the next evaluation, on top of the
  // one now in the knots.
  Tracks().Clear(true);
  transform.UpdateMatrix();
  TransformChanged(TakeChangeSerial(), kNoticeAim | kNoticeTrackers);
  // The notice above has recomputed the local bounds from the new knots, so the size is set
  // against current bounds.
  SetSize(size);
  TransformChanged(TakeChangeSerial(), kNoticeAim | kNoticeTrackers);
  C3dMatrix& local = transform.MutableLocalMatrix();
  local.m[3][0] = 0.0;
  // Lifts the path by half its former world height: a world box from y = 1 to y = 5 gives 2, so
  // knots centred on zero stand on y = 0.
  local.m[3][1] = halfHeight;
  local.m[3][2] = 0.0;
  TransformChanged(TakeChangeSerial(), kNoticeAim | kNoticeTrackers);
  bool changed = false;
  // Records the new placement at time 0, now that the tracks are empty.
  const int32_t result = SetKey(0.0, changed, -1);
  TransformChanged(TakeChangeSerial(), kNoticeAim | kNoticeTrackers);
  return result == kResultOK ? kResultHandled : result;
}
