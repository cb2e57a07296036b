// Selection, handles and the trajectory of the scene object base: the path along which the
// position track moves the object, drawn in the views with its key handles, tangents and ribbon,
// and picked by rays of the views.
#include <cmath>

#include "math/C3dMatrix.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CImVector.h"
#include "math/CRay.h"
#include "scene/C3dObject.h"
#include "scene/C3dPath.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CPointTrack.h"
#include "scene/CWireframeViewBase.h"

namespace {

constexpr int32_t kParamPosition = 2;
// Tied to the step of 0.05 in HitTrajectory: 20 pieces of 0.05 end exactly at the segment's end,
// so the two must change together.
constexpr int kPiecesPerSpline = 20;
// Measured in the space in which the ray is tested, which is the parent's space when the object
// has a parent.
constexpr double kPickDistance = 0.05;
// The ribbon's edges lie this far to either side of the curve, so it is 0.3 wide.
constexpr double kRibbonHalfWidth = 0.15;

CHandleGroupList* DocumentHandleGroups(const C3dObject& object) {
  CDocumentModel* document = object.Document();
  return document ? &document->HandleGroups() : nullptr;
}

// The low byte is red and the third byte blue, so 0x00FF0000 yields red 0, green 0, blue 255.
uint32_t ColorRefToPixel(uint32_t colorRef) {
  return CImVector(uint8_t(colorRef), uint8_t(colorRef >> 8), uint8_t(colorRef >> 16)).v;
}

// The segments of a position track: key a to key a + 1, and in repeat mode 1 (the last key
// closes the loop) the closing segment from key k - 2 back to key 0.
struct Trajectory {
  CSplineTrack* track = nullptr;
  int32_t keys = 0;
  bool closed = false;

  // A null track leaves keys at 0, so Exists() is false and callers need no separate null test.
  explicit Trajectory(CSplineTrack* t) : track(t) {
    if (!track) return;
    keys = track->KeyCount();
    closed = track->RepeatMode() == CAnimTrack::kRepeatClosed;
  }
  bool Exists() const { return track && keys > 1; }
  // The closing key of a loop has no handle of its own. Five keys give 5 handles and 4 segments
  // when open; when closed they give 4 handles, the 3 ordinary segments 0-1, 1-2 and 2-3, and the
  // closing one 3-0.
  int32_t HandleCount() const { return closed ? keys - 1 : keys; }
  int32_t OrdinarySegments() const { return closed ? keys - 2 : keys - 1; }
  C3dVector Position(int32_t i) const { return track->TypedKey(i).value.Position(); }
  // The key at the start of a segment alone decides its form: it is straight if marked linear, or
  // if not marked smooth.
  bool Straight(int32_t i) const {
    const uint32_t flags = track->TypedKey(i).flags;
    return (flags & CAnimKey::kLinear) || !(flags & CAnimKey::kSmooth);
  }
  // Prepares the spline of the segment starting at key a and ending at key b.
  CSplineInterpolator& Prepare(int32_t a, int32_t b) const {
    CInterpArgs args;
    args.k0 = &track->TypedKey(a);
    args.k1 = &track->TypedKey(b);
    args.time = args.k0->time;
    args.track = track;
    args.i0 = a;
    args.i1 = b;
    // The spline belongs to the track, so the next Prepare sets up the same object again. Finish
    // evaluating one segment before preparing another.
    CSplineInterpolator& spline = track->Spline();
    spline.SetupSegment(args);
    return spline;
  }
};

// Null both when the object has no position track and when that track is not a spline track.
CSplineTrack* PositionTrack(C3dObject& object) {
  return dynamic_cast<CSplineTrack*>(object.Tracks().GetTrack(kParamPosition));
}

// The position keys are in the parent's space; this matrix takes them to the world, and without a
// parent they are world positions already.
C3dMatrix ParentPlacement(C3dObject& object) {
  if (C3dObject* parent = object.Parent()) return parent->Transform().LocalToWorld();
  C3dMatrix identity;
  identity.SetIdentity();
  return identity;
}

}  // namespace

// The flag is set before the hook runs, because UpdateHandles tests it to decide whether a
// trajectory shown on selection needs handles.
void C3dObject::Select() {
  flags_ |= kSelected;
  OnSelected();
}

void C3dObject::Deselect() {
  flags_ &= ~kSelected;
  OnDeselected();
}

// UpdateHandles takes care of the key group; the object's own group and the part group are added
// here. The registration tests keep a repeated call from adding a group twice.
void C3dObject::OnSelected() {
  UpdateHandles();
  CHandleGroupList* list = DocumentHandleGroups(*this);
  if (!list) return;
  if ((flags_ & kShowOrigin) && !handles_.own.IsRegistered()) list->Add(&handles_.own);
  if (!handles_.parts.IsRegistered()) list->Add(&handles_.parts);
}

void C3dObject::OnDeselected() {
  if (handles_.own.IsRegistered()) handles_.own.Unregister();
  if (handles_.parts.IsRegistered()) handles_.parts.Unregister();
  DeleteHandles();
}

bool C3dObject::IsShown() const { return !(flags_ & (kHiddenByIsolate | kInactive)); }

// Needs at least two keys. A child of a path shows no trajectory of its own, whatever its flags
// say.
bool C3dObject::IsTrajectoryShown() {
  const Trajectory path(PositionTrack(*this));
  if (!path.Exists()) return false;
  if (Parent() && Parent()->GetKind() == C3dPath::kKind) return false;
  return (flags_ & kTrajectoryAlways) || ((flags_ & kTrajectoryWhenSelected) && (flags_ & kSelected));
}

// When no trajectory is wanted the result is that of DeleteHandles, so it can be kResultNotHandled
// although nothing failed. Otherwise the key group is registered once its handles exist.
int32_t C3dObject::UpdateHandles() {
  if (!((flags_ & kTrajectoryAlways) || ((flags_ & kTrajectoryWhenSelected) && (flags_ & kSelected))))
    return DeleteHandles();
  const int32_t result = CreateHandles();
  if (result != kResultOK) return result;
  if (!handles_.keys.IsRegistered())
    if (CHandleGroupList* list = DocumentHandleGroups(*this)) return list->Add(&handles_.keys);
  return kResultOK;
}

int32_t C3dObject::CreateHandles() {
  const Trajectory path(PositionTrack(*this));
  // Handles that still match the keys stay, and with them the keys the user selected; a refresh
  // of the views must not empty that selection.
  if (path.Exists() && handles_.keys.Count() == uint32_t(path.HandleCount())) return kResultOK;
  // Named with its class so that the version in C3dPath does not run: that one also frees the knot
  // handles, and the selection in them would be lost whenever the keys change.
  C3dObject::DeleteHandles();
  if (!path.Exists()) return kResultOK;
  for (int32_t i = 0; i < path.HandleCount(); ++i) {
    auto* handle = new CPathKeyHandle(1, i, this);
    if (!handle) return kResultOutOfMemory;
    // A handle the group did not take is still owned here. Those inserted before it stay in the
    // group; as the count no longer matches, the next call frees them and starts over.
    if (!handles_.keys.Insert(handles_.keys.Count(), handle)) {
      delete handle;
      return kResultOutOfMemory;
    }
  }
  return kResultOK;
}

int32_t C3dObject::DeleteHandles() {
  // Decided by whether the group was registered; handles left in an unregistered group are
  // freed all the same, so that a rebuild never keeps stale ones.
  const bool wasRegistered = handles_.keys.IsRegistered();
  // The group leaves the document's list before its handles are freed, so the list does not reach
  // freed handles through it.
  handles_.keys.Unregister();
  CObjectHandles::FreeHandles(handles_.keys);
  return wasRegistered ? kResultOK : kResultNotHandled;
}

void C3dObject::UnregisterHandleGroups() {
  handles_.keys.Unregister();
  handles_.own.Unregister();
  handles_.parts.Unregister();
}

// Kind 0 is the object as a whole and carries no value; kind 1 gives a pointer straight to the
// key's value in the track. The index may go up to the last key, so the closing key of a loop can
// be edited although it has no handle.
int32_t C3dObject::BeginPartEdit(int32_t kind, int32_t index, PartEdit& out) {
  if (kind == 0) {
    out = {1, this, 0, index, nullptr};
    return kResultOK;
  }
  if (kind != 1) return kResultNotHandled;
  const Trajectory path(PositionTrack(*this));
  if (!path.Exists() || index < 0 || index >= path.keys) return kResultNotHandled;
  out = {1, this, 1, index, &path.track->TypedKey(index).value};
  return kResultOK;
}

// Nothing has to be given back, since the edit wrote directly into the track and took no hold.
int32_t C3dObject::EndPartEdit(int32_t kind, bool) {
  return kind == 0 || kind == 1 ? kResultOK : kResultNotHandled;
}

bool C3dObject::DrawTrajectory(CWireframeViewBase& view, bool drawKeyHandles) {
  const Trajectory path(PositionTrack(*this));
  if (!path.Exists()) return true;
  const C3dMatrix placement = ParentPlacement(*this);
  const int32_t segments = path.OrdinarySegments();
  bool rung = false;  // every other ribbon piece draws a rung, across segments

  // Works in world space, unlike the lines. A key that is not in front keeps its old rectangle but
  // is marked as not shown, and a key below y = 0 gets a hollow handle.
  auto placeHandle = [&](int32_t key) {
    auto* handle = static_cast<CPathKeyHandle*>(handles_.keys.At(uint32_t(key)));
    if (!handle) return;
    C3dVector world;
    placement.TransformPoint(path.Position(key), world);
    handle->point = world;
    handle->notInFront = !view.IsInFront(world);
    handle->shown = !handle->notInFront;
    if (handle->shown) {
      int32_t x, y;
      view.ProjectPoint(world, x, y);
      handle->hollow = world.y < 0.0;
      handle->PlaceAt(x, y);
    }
    handle->disabled = (flags_ & kKeyHandlesDisabled) ? 1 : 0;
    handle->Draw(view);
  };

  // One segment's lines in the parent's space; the spline's position fails only without a
  // prepared segment.
  auto drawSegment = [&](int32_t a, int32_t b, bool endRungs) -> bool {
    // With the parent's placement as the view's matrix, the lines below can be given in key
    // coordinates.
    view.CurrentMatrix() = placement;
    const C3dVector pa = path.Position(a), pb = path.Position(b);
    // A straight segment ends here, so it has neither tangents nor a ribbon and does not advance
    // the rung pattern.
    if (path.Straight(a)) {
      view.DrawLine(pa, pb, false);
      return true;
    }
    CSplineInterpolator& spline = path.Prepare(a, b);
    if (flags_ & kTrajectoryTangents) {
      const uint32_t pen = view.PenColor();
      view.SetPenColor(kTangentPenColor);
      C3dVector out, in;
      spline.EndTangent(false, out);
      spline.EndTangent(true, in);
      view.DrawLine(pa, pa + out, false);
      // The incoming tangent is drawn so that it ends at key b, while the outgoing one starts at
      // key a.
      view.DrawLine(pb - in, pb, false);
      view.SetPenColor(pen);
    }
    const bool ribbon = (flags_ & kTrajectoryRibbon) != 0;
    C3dVector previous = pa, side(0.0);
    C3dQuaternion frame;
    if (ribbon) {
      C3dVector s;
      // If no frame can be had, side stays zero and both ribbon edges start on the curve itself.
      if (spline.RibbonFrame(0.0, frame, &s)) side = s * kRibbonHalfWidth;
    }
    // Adding 0.05 twenty times need not give exactly 1, so the small margin makes sure that the
    // twentieth piece, which reaches key b, is drawn.
    for (double u = 0.05; u < 1.000001; u += 0.05) {
      C3dVector p;
      if (!spline.EvalPosition(u, p)) return false;
      if (!ribbon) {
        view.DrawLine(previous, p, false);
      } else {
        C3dVector s, next = side;
        if (spline.RibbonFrame(u, frame, &s)) next = s * kRibbonHalfWidth;
        view.DrawLine(previous + side, p + next, false);
        view.DrawLine(previous - side, p - next, false);
        // The rung lies at the start of the piece. Beginning with false, the first segment has
        // rungs at u = 0.05, 0.15 and so on to 0.95; twenty pieces flip the flag an even number of
        // times, so the next curved segment begins the same way.
        if (rung) view.DrawLine(previous - side, previous + side, false);
        rung = !rung;
        if (endRungs) view.DrawLine(p - next, p + next, false);
        side = next;
      }
      previous = p;
    }
    return true;
  };

  const bool handlesWanted = drawKeyHandles && view.DrawsHandles();
  for (int32_t s = 0; s < segments; ++s) {
    if (handlesWanted) {
      // Keys may have been added or removed since the handles were made. The count is tested again
      // afterwards, because UpdateHandles can also succeed by deleting the handles.
      if (handles_.keys.Count() != uint32_t(path.HandleCount()) && UpdateHandles() != kResultOK) return false;
      if (handles_.keys.Count() == uint32_t(path.HandleCount())) {
        placeHandle(s);
        // Each segment places the handle at its start, so the last one also places the handle at
        // its end. In a closed path of 5 keys, s = 2 places handles 2 and 3.
        if (s == segments - 1 && s + 1 < path.HandleCount()) placeHandle(s + 1);
      }
    }
    drawSegment(s, s + 1, !path.closed && s == segments - 1);
  }
  if (path.closed && !drawSegment(path.keys - 2, 0, false)) return false;
  return true;
}

// Relies on the shown flags and rectangles left by DrawTrajectory or DrawTrajectoryRealtime, so it
// has to run after one of them for the same view.
bool C3dObject::DrawKeyMarkers(CWireframeViewBase&, CDeviceContext& dc) {
  const Trajectory path(PositionTrack(*this));
  if (!path.Exists()) return true;
  const CDeviceContext::Brush blue = CDeviceContext::Brush::Solid(ColorRefToPixel(kKeyMarkerColorRef));
  for (uint32_t i = 0; i < handles_.keys.Count(); ++i) {
    auto* handle = static_cast<CPathKeyHandle*>(handles_.keys.At(i));
    if (!handle->shown) continue;
    const QRect r{handle->rect.left, handle->rect.top, handle->rect.right + 1, handle->rect.bottom + 1};
    dc.FillRect(r, blue);
  }
  return true;
}

// Draws a line from zero to the translation in the origin matrix, then places the origin handle at
// the object's world position if the view draws handles. Groups are passed over.
int32_t C3dObject::ProjectOrigin(CWireframeViewBase& view) {
  if (IsGroup()) return kResultOK;
  const C3dMatrix& origin = transform_.OriginMatrix();
  view.DrawLine(C3dVector(0.0), C3dVector(origin.m[3][0], origin.m[3][1], origin.m[3][2]), false);
  if (!view.DrawsHandles()) return kResultOK;
  C3dVector pivot;
  GetWorldPosition(pivot);
  int32_t x, y;
  view.ProjectPoint(pivot, x, y);
  handles_.origin.hollow = pivot.y < 0.0;
  handles_.origin.notInFront = !view.IsInFront(pivot);
  handles_.origin.PlaceAt(x, y);
  return kResultOK;
}

bool C3dObject::IntersectRibbon(CRay& ray) { return IsTrajectoryShown() && HitTrajectory(ray); }

// Segments are tested in path order and the search stops at the first piece within reach, the
// closing segment coming last. The ray is written only on a hit, apart from its object-space part.
bool C3dObject::HitTrajectory(CRay& ray) {
  if (!IsTrajectoryShown()) return false;
  const Trajectory path(PositionTrack(*this));
  C3dObject* parent = Parent();
  // The keys are in the parent's space, so the ray is brought there; without a parent its world
  // values are used and the object-space ones are not filled in.
  if (parent) ray.ToObjectSpace(parent->transform_.InverseLocalToWorld());
  const C3dVector o = parent ? ray.objectOrigin : ray.origin;
  const C3dVector d = parent ? ray.objectDirection : ray.direction;

  // The nearest approach of the ray's line to the piece A-B; a hit within the pick distance
  // ahead of the ray's start.
  auto testPiece = [&](const C3dVector& A, const C3dVector& B, double& t) -> bool {
    const C3dVector e = B - A;
    const double L = std::sqrt(e.LengthSq());
    // Two keys at the same place make a piece without a direction, which would divide by zero
    // below.
    if (std::fabs(L) <= 1e-10) return false;
    const C3dVector u = e * (1.0 / L);
    const C3dVector n = Cross(d, u);
    const double m = n.LengthSq();
    if (std::fabs(m) <= 1e-10) return false;  // parallel
    const C3dVector w = o - A;
    // Here s is the distance along the piece and t the ray parameter. For a piece from (0,0,0) to
    // (2,0,0) and a ray from (1,0.03,-5) along z, n is (0,1,0), s is 1 and t is 5; the gap of 0.03
    // is within 0.05, so it is a hit.
    const double s = -Dot(n, Cross(w, d)) / m;
    if (s < 0.0 || s > L) return false;
    t = -Dot(n, Cross(w, u)) / m;
    if (t < 0.0) return false;  // behind the ray's start
    const C3dVector Q = o + d * t, P = A + u * s;
    return (P - Q).LengthSq() <= kPickDistance * kPickDistance;
  };
  auto testSegment = [&](int32_t a, int32_t b, double& t) -> bool {
    const C3dVector pa = path.Position(a);
    if (path.Straight(a)) return testPiece(pa, path.Position(b), t);
    CSplineInterpolator& spline = path.Prepare(a, b);
    C3dVector previous = pa;
    for (int piece = 1; piece <= kPiecesPerSpline; ++piece) {
      C3dVector p;
      if (!spline.EvalPosition(piece * 0.05, p)) return false;
      if (testPiece(previous, p, t)) return true;
      previous = p;
    }
    return false;
  };

  double t = 0.0;
  bool hit = false;
  for (int32_t s = 0; s < path.OrdinarySegments() && !hit; ++s) hit = testSegment(s, s + 1, t);
  if (!hit && path.closed) hit = testSegment(path.keys - 2, 0, t);
  if (!hit) return false;

  C3dVector Q = o + d * t;
  if (parent) {
    C3dVector world;
    parent->transform_.LocalToWorld().TransformPoint(Q, world);
    Q = world;
  }
  ray.hitT = t;
  ray.hitObject = this;
  // There is no surface at the hit, so the part and the surface coordinates are cleared and
  // nothing of an earlier hit remains.
  ray.hitPart = nullptr;
  ray.u = ray.v = 0.0;
  ray.uDirection = ray.vDirection = C3dVector(0.0);
  ray.hitPoint = Q;
  ray.normal = ray.shadingNormal = -d;
  return true;
}
