// The placement and naming operations of the scene object base: reading and setting the world
// position, rotation and size, moving the object or its origin, snapping, resets, re-expressing
// it in a changed frame, copying placement, and unique names.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "math/C3dMatrix.h"
#include "math/C3dQuaternion.h"
#include "scene/CSceneMaterial.h"
#include "scene/C3dObject.h"
#include "scene/CElementTable.h"
#include "scene/animation/COrientTrack.h"
#include "scene/animation/CPointTrack.h"
#include "scene/animation/CVectorTrack.h"
#include "scene/ObjectPlacement.h"

namespace {

// Edits the two matrices that place an object: the local matrix puts the pivot in the parent's
// space, and the origin matrix puts the geometry relative to the pivot. The world matrix is origin
// x local x parent part; vectors are rows, so the right-hand factor acts last and row 3 holds the
// translation. Some edits change the matrices directly, while others change the parameters between
// UpdateParams, which derives them from the matrices, and UpdateMatrix, which rebuilds the
// matrices. The edits end in TransformChanged with a fresh serial, but FoldLocalIntoOrigin,
// TransformBy and CopyTo send no notice.
void AddTranslation(C3dMatrix& m, const C3dVector& v) {
  m.m[3][0] += v.x;
  m.m[3][1] += v.y;
  m.m[3][2] += v.z;
}

// A zero vector comes back unchanged, which avoids a division by zero.
C3dVector Normalised(const C3dVector& v) {
  const double l = std::sqrt(v.LengthSq());
  return l > 0.0 ? v * (1.0 / l) : v;
}

// A vector through the linear part of the matrix only.
C3dVector AsDirection(const C3dVector& v, const C3dMatrix& m) {
  C3dVector out;
  m.TransformVector(v, out);
  return out;
}

}  // namespace

void BoxExtent(const C3dBox& box, C3dVector& out) { out = box.max - box.min; }

void C3dObject::GetPosition(C3dVector& out) { out = transform_.WorldMatrix().Translation(); }

// LocalToWorld leaves out the origin matrix that WorldMatrix includes, so this agrees with
// GetPosition only while the origin matrix has no translation.
void C3dObject::GetWorldPosition(C3dVector& out) { out = transform_.LocalToWorld().Translation(); }

// The orientation is the pivot's: a rotation folded into the origin matrix does not show here,
// though it does in GetAxisX, GetAxisY and GetAxisZ.
void C3dObject::GetWorldRotation(C3dVector& angles) {
  C3dQuaternion::GetEuler(transform_.DecomposedLocalToWorld().orientation, angles);
}

// The scale is taken from the whole world matrix, so the origin matrix and the parents count: a
// local extent of 2 under a world scale of 1.5 reads as 3.
void C3dObject::GetSize(C3dVector& out) {
  CTransformParams d;
  d.Reset();
  DecomposeMatrix(transform_.WorldMatrix(), d);
  BoxExtent(GetLocalBounds(), out);
  out = C3dVector(out.x * d.scale.x, out.y * d.scale.y, out.z * d.scale.z);
}

// The position is the pivot, the same point that SetTransform sets, so the three values can be
// handed back to it.
void C3dObject::GetTransform(C3dVector& angles, C3dVector& size, C3dVector& position) {
  GetWorldRotation(angles);
  GetSize(size);
  GetWorldPosition(position);
}

void C3dObject::GetAxisX(C3dVector& out) { out = Normalised(transform_.WorldMatrix().Row(0)); }
void C3dObject::GetAxisY(C3dVector& out) { out = Normalised(transform_.WorldMatrix().Row(1)); }
void C3dObject::GetAxisZ(C3dVector& out) { out = Normalised(transform_.WorldMatrix().Row(2)); }

void C3dObject::SetWorldPosition(const C3dVector& point) {
  C3dVector pivot;
  GetWorldPosition(pivot);
  C3dVector d = point - pivot;
  // The difference is a direction, so only the linear part of the parent's inverse applies. Under
  // a parent scaled by 2, a world move of 4 adds 2 to the local translation.
  if (C3dObject* parent = Parent()) d = AsDirection(d, parent->transform_.InverseLocalToWorld());
  AddTranslation(transform_.MutableLocalMatrix(), d);
  TransformChanged(TakeChangeSerial(), kNoticeAim | kNoticeTrackers);
}

void C3dObject::SetWorldRotation(const C3dVector& angles) {
  C3dQuaternion wanted, current, turn;
  C3dQuaternion::FromEuler(angles, wanted);
  current = transform_.DecomposedLocalToWorld().orientation;
  current.Invert();
  // The turn undoes the current orientation and then applies the wanted one: current x
  // inverse(current) x wanted leaves wanted.
  turn.SetProduct(current, wanted);
  C3dMatrix rotation, turned;
  turn.GetMatrix(rotation);
  rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0.0;
  C3dMatrix::Multiply(transform_.LocalMatrix(), rotation, turned);
  transform_.SetLocalMatrix(turned);
  TransformChanged(TakeChangeSerial(), kNoticeAim | kNoticeTrackers);
}

void C3dObject::SetSize(const C3dVector& size) {
  CTransformParams d;
  d.Reset();
  DecomposeMatrix(transform_.WorldMatrix(), d);
  C3dVector extent;
  BoxExtent(GetLocalBounds(), extent);
  double factor[3];
  for (int i = 0; i < 3; ++i) {
    // The factor is relative to the present size: extent 2 at scale 1.5 is 3, so a wanted size of
    // 6 gives 2. A flat axis has no size to divide by and keeps the factor 1.
    const double c = extent[i] * d.scale[i];
    double f = std::fabs(c) > 1e-10 ? size[i] / c : 1.0;
    // A wanted size of 0 is raised to 0.01 here, so that the matrix does not collapse and can
    // still be inverted and scaled up again.
    if (std::fabs(c * f) < 0.01 && c != 0.0) f = 0.01 / c;
    if (std::fabs(c * f) > 9999.0) f = 9999.0 / c;
    factor[i] = f;
  }
  const C3dBox& box = GetWorldBounds();
  // Taken once before the loop, so that all three scales use the same point although each of them
  // changes the matrix.
  const C3dVector centre = (box.min + box.max) * 0.5;
  for (int i = 0; i < 3; ++i) {
    if (factor[i] == 0.0) continue;
    C3dVector axis;
    if (i == 0)
      GetAxisX(axis);
    else if (i == 1)
      GetAxisY(axis);
    else
      GetAxisZ(axis);
    C3dMatrix scale, scaled;
    C3dMatrix::DirectionalScale(centre, axis, factor[i], scale);
    C3dMatrix::Multiply(transform_.LocalMatrix(), scale, scaled);
    transform_.SetLocalMatrix(scaled);
  }
  TransformChanged(TakeChangeSerial(), kNoticeForce | kNoticeAim | kNoticeTrackers);
}

void C3dObject::FoldPlacementIntoBasis() {
  // Each child's pivot in world space, which its inheritance filter decides, is kept.
  std::vector<C3dMatrix> childPlacements;
  // These must be read before the fold: it strips rotation, scale and shear from the local matrix,
  // on which the children's placement rests.
  for (uint32_t i = 0; i < ChildCount(); ++i) childPlacements.push_back(Child(i)->transform_.LocalToWorld());
  FoldLocalIntoOrigin();
  transform_.UpdateParams();
  transform_.UpdateOriginParams();
  for (uint32_t i = 0; i < ChildCount() && i < childPlacements.size(); ++i) {
    CObjectTransform& child = Child(i)->transform_;
    // The child's derived matrices still reflect the parent before the fold, so they are dropped
    // before LocalToWorld is read again. If the parent's scale of 2 was folded away, a child at
    // local x = 3 stood at 6 and now gets local x = 6.
    child.Invalidate();
    // local' = wanted x inverse(parent part), parent part = inverse(local) x local-to-world.
    C3dMatrix localInverse, parentPart, parentInverse, placed;
    child.LocalMatrix().Inverse(localInverse);
    C3dMatrix::Multiply(localInverse, child.LocalToWorld(), parentPart);
    parentPart.Inverse(parentInverse);
    C3dMatrix::Multiply(childPlacements[i], parentInverse, placed);
    child.SetLocalMatrix(placed);
    child.UpdateParams();
  }
  TransformChanged(TakeChangeSerial(), kNoticeAim | kNoticeTrackers | kNoticeForce);
}

void C3dObject::MoveOriginTo(const C3dVector& point) {
  C3dVector p;
  // The point in pivot space has to be found before the local matrix changes. Taking it off the
  // origin matrix offsets the pivot's move: with p.x = 2, an origin offset of 5 becomes 3.
  transform_.InverseLocalToWorld().TransformPoint(point, p);
  C3dMatrix& origin = transform_.MutableOriginMatrix();
  AddTranslation(origin, -p);
  C3dVector local = point;
  if (C3dObject* parent = Parent()) parent->transform_.InverseLocalToWorld().TransformPoint(point, local);
  C3dMatrix& m = transform_.MutableLocalMatrix();
  m.m[3][0] = local.x;
  m.m[3][1] = local.y;
  m.m[3][2] = local.z;
  TransformChanged(TakeChangeSerial(), kNoticeAim | kNoticeTrackers);
}

void C3dObject::SetOriginPoint(const C3dVector& point) {
  C3dVector p;
  transform_.InverseLocalToWorld().TransformPoint(point, p);
  C3dMatrix& origin = transform_.MutableOriginMatrix();
  // Only the translation row is replaced, so rotation and scale held in the origin matrix stay.
  origin.m[3][0] = p.x;
  origin.m[3][1] = p.y;
  origin.m[3][2] = p.z;
  TransformChanged(TakeChangeSerial(), kNoticeAim | kNoticeTrackers);
}

int32_t C3dObject::MoveOrigin(const C3dVector& vector, double now) {
  C3dVector v = vector;
  if (C3dObject* parent = Parent()) v = AsDirection(v, parent->transform_.InverseLocalToWorld());
  C3dMatrix linearInverse;
  C3dMatrix linear = transform_.LocalMatrix();
  linear.m[3][0] = linear.m[3][1] = linear.m[3][2] = 0.0;
  linear.Inverse(linearInverse);
  AddTranslation(transform_.MutableLocalMatrix(), v);
  // The origin offset passes through the local matrix, so the opposite move is first divided by
  // its linear part. With a local scale of 2 and v.x = 4, the offset changes by -2, which the
  // scale turns into -4 and so cancels the pivot's move.
  AddTranslation(transform_.MutableOriginMatrix(), -AsDirection(v, linearInverse));
  // The bits must be set before keyPending runs, because KeyPendingTransform keys what is marked
  // as pending.
  pendingTransform_ |= 0x4 | 0x40;
  TransformChanged(TakeChangeSerial(), kNoticeAim | kNoticeTrackers);
  bool changed = false;
  // Keying answers 1 when the object has no tracks to key: nothing failed then.
  auto keyPending = [&](C3dObject* object) {
    const int32_t keyed = object->KeyPendingTransform(now, changed, false);
    return keyed == kResultNotHandled ? kResultOK : keyed;
  };
  int32_t result = keyPending(this);
  if (IsGroup()) return result;  // a group's members are its children and move with it
  // A child's local translation is measured in this object's pivot space, so the world vector is
  // brought there before it is taken off each child.
  const C3dVector inPivotSpace = AsDirection(vector, transform_.InverseLocalToWorld());
  for (uint32_t i = 0; i < ChildCount(); ++i) {
    C3dObject* child = Child(i);
    AddTranslation(child->transform_.MutableLocalMatrix(), -inPivotSpace);
    child->pendingTransform_ |= 0x4;
    child->TransformChanged(TakeChangeSerial(), kNoticeAim | kNoticeTrackers);
    const int32_t keyed = keyPending(child);
    // The first failure is kept as the answer, but the remaining children are still moved back, so
    // that none drifts with the pivot.
    if (result == kResultOK) result = keyed;
  }
  return result;
}

bool C3dObject::Translate(const C3dVector& vector) {
  if (IsLocked(false)) return true;
  C3dVector v = vector;
  // The inverse world matrix followed by origin x local leaves just the inverse of the parent
  // part, which turns the world vector into one in the parent's space. Without a parent the two
  // spaces are the same.
  if (Parent())
    v = AsDirection(AsDirection(v, transform_.InverseWorldMatrix()), transform_.OriginTimesLocal());
  AddTranslation(transform_.MutableLocalMatrix(), v);
  TransformChanged(TakeChangeSerial(), kNoticeAim | kNoticeTrackers);
  return true;
}

bool C3dObject::Rotate(const C3dQuaternion& rotation) {
  if (IsLocked(false)) return true;
  // The parameters are refreshed first, because UpdateMatrix rebuilds the matrix from all of them
  // and stale ones would undo earlier matrix edits.
  transform_.UpdateParams();
  C3dQuaternion& q = transform_.ObjectParams().orientation;
  const C3dQuaternion before = q;
  q.SetProduct(before, rotation);
  transform_.UpdateMatrix();
  TransformChanged(TakeChangeSerial(), kNoticeAim | kNoticeTrackers);
  return true;
}

bool C3dObject::ScaleAlong(const C3dVector& point, const C3dVector& direction, double factor) {
  if (IsLocked(false)) return true;
  C3dMatrix scale, scaled;
  C3dMatrix::DirectionalScale(point, direction, factor, scale);
  // The scale acts after the local matrix, so the pivot moves as well: at x = 3, doubling along x
  // about x = 1 takes it to 5.
  C3dMatrix::Multiply(transform_.LocalMatrix(), scale, scaled);
  transform_.SetLocalMatrix(scaled);
  TransformChanged(TakeChangeSerial(), kNoticeAim | kNoticeTrackers);
  return true;
}

bool C3dObject::SnapToGrid(const C3dVector& steps) {
  const C3dBox& box = GetWorldBounds();
  const C3dVector centre = (box.min + box.max) * 0.5;
  C3dVector snapped = centre;
  // With a step of 2, a centre at 3 has remainder 1 and goes to 4, -3 goes to -4, and 2.5 goes
  // back to 2. A remainder under 0.0001 counts as already on the grid.
  for (int i = 0; i < 3; ++i) {
    const double m = centre[i], step = steps[i];
    const double r = std::fmod(m, step);
    if (std::fabs(r) < 0.0001) continue;
    if (r >= 0.0)
      snapped[i] = r >= step / 2 ? m + (step - std::fabs(r)) : m - r;
    else
      snapped[i] = r <= -step / 2 ? m - (r + step) : m - r;
  }
  return Translate(snapped - centre);
}

bool C3dObject::ResetTransform() {
  if (IsLocked(false)) return true;
  SetSize(C3dVector(2.0));
  SetWorldRotation(C3dVector(0.0));
  transform_.UpdateParams();
  transform_.ObjectParams().shear = C3dVector(0.0);
  transform_.UpdateMatrix();
  // SnapToGrid ends in Translate even when nothing has to move, and the notice sent there also
  // announces the shear cleared above.
  return SnapToGrid(C3dVector(2.0));
}

bool C3dObject::ResetPosition() {
  if (IsLocked(false)) return true;
  transform_.UpdateParams();
  // This is the local position, so under a parent the object goes to (0, 1, 0) in the parent's
  // space.
  transform_.ObjectParams().position.SetPosition(C3dVector(0.0, 1.0, 0.0));
  transform_.UpdateMatrix();
  TransformChanged(TakeChangeSerial(), kNoticeAim | kNoticeTrackers);
  return true;
}

bool C3dObject::ResetRotation() {
  if (IsLocked(false)) return true;
  SetWorldRotation(C3dVector(0.0));
  // SetWorldRotation works on the matrix, so the parameters are refreshed before the shear is
  // cleared; otherwise UpdateMatrix would bring the old rotation back.
  transform_.UpdateParams();
  transform_.ObjectParams().shear = C3dVector(0.0);
  transform_.UpdateMatrix();
  TransformChanged(TakeChangeSerial(), kNoticeAim | kNoticeTrackers);
  return true;
}

bool C3dObject::ResetSize() {
  if (IsLocked(false)) return true;
  SetSize(C3dVector(2.0));
  return true;
}

// The position comes last because both earlier steps can move the pivot: the rotation multiplies
// the whole local matrix, translation included, and the size scales about the box's centre.
void C3dObject::SetTransform(const C3dVector& angles, const C3dVector& size, const C3dVector& position) {
  SetWorldRotation(angles);
  SetSize(size);
  SetWorldPosition(position);
}

void C3dObject::FoldLocalIntoOrigin() {
  C3dMatrix linear = transform_.LocalMatrix(), folded;
  const C3dVector t = linear.Translation();
  linear.m[3][0] = linear.m[3][1] = linear.m[3][2] = 0.0;
  // Origin x local keeps its value, so the geometry stays put: with scale 2, translation 5 and an
  // origin offset of 1, the point lies at 1 x 2 + 5 = 7 before, and at 2 + 5 = 7 after. The
  // children hang from the local matrix alone and do move; FoldPlacementIntoBasis puts them back.
  C3dMatrix::Multiply(transform_.OriginMatrix(), linear, folded);
  transform_.SetOriginMatrix(folded);
  C3dMatrix local;
  local.SetIdentity();
  AddTranslation(local, t);
  transform_.SetLocalMatrix(local);
}

int32_t C3dObject::TransformBy(const C3dMatrix& m) {
  transform_.UpdateParams();
  C3dMatrix moved;
  C3dMatrix::Multiply(transform_.LocalMatrix(), m, moved);
  transform_.SetLocalMatrix(moved);

  // A missing track, or one of another type, fails the cast and is skipped; the type test is also
  // what permits the static casts of its keys below.
  if (auto* positions = dynamic_cast<CPointTrack*>(Tracks().GetTrack(kParamPosition))) {
    for (int32_t i = 0; i < positions->KeyCount(); ++i) {
      CSplinePoint& p = static_cast<CPointKey*>(positions->Key(i))->value;
      C3dVector q;
      m.TransformPoint(p.Position(), q);
      p.SetPosition(q);
      // The spline data was worked out for the points in the old frame, so it is dropped with
      // them.
      p.ClearSpline();
    }
  }
  bool decomposed = false;
  CTransformParams d;
  // The frame is decomposed at the first key that needs it and then reused, so an object without
  // such keys does not pay for it.
  auto frame = [&]() -> const CTransformParams& {
    if (!decomposed) {
      d.Reset();
      DecomposeMatrix(m, d);
      decomposed = true;
    }
    return d;
  };
  if (auto* scales = dynamic_cast<CVectorTrack*>(Tracks().GetTrack(kParamScale))) {
    for (int32_t i = 0; i < scales->KeyCount(); ++i) {
      C3dVector& s = static_cast<CVectorKey*>(scales->Key(i))->value;
      const C3dVector& f = frame().scale;
      // Scales combine per axis: a key of (1, 2, 1) in a frame scaled by 2 becomes (2, 4, 2).
      s = C3dVector(s.x * f.x, s.y * f.y, s.z * f.z);
    }
  }
  if (auto* shears = dynamic_cast<CVectorTrack*>(Tracks().GetTrack(kParamShear))) {
    // The frame's own shear adds to each key's: exact for a frame without shear, and a first
    // order follow for a small one.
    for (int32_t i = 0; i < shears->KeyCount(); ++i) {
      C3dVector& s = static_cast<CVectorKey*>(shears->Key(i))->value;
      s = s + frame().shear;
    }
  }
  if (auto* turns = dynamic_cast<COrientTrack*>(Tracks().GetTrack(kParamOrient))) {
    for (int32_t i = 0; i < turns->KeyCount(); ++i) {
      C3dQuaternion& q = static_cast<COrientKey*>(turns->Key(i))->value;
      // The key is copied because q is both an operand and the result. The key's turn comes first
      // and the frame's second, as in local x m above.
      const C3dQuaternion before = q;
      q.SetProduct(before, frame().orientation);
    }
  }
  return kResultOK;
}

int32_t C3dObject::CopyTo(C3dElement* destination) const {
  const int32_t result = C3dAnimElement::CopyTo(destination);
  if (result != kResultOK) return result;
  // A destination that is no scene object keeps just what the base class copied, and that counts
  // as success.
  auto* other = dynamic_cast<C3dObject*>(destination);
  if (!other) return kResultOK;
  other->transform_.SetOriginMatrix(transform_.OriginMatrix());
  other->transform_.SetLocalMatrix(transform_.LocalMatrix());
  transform_.LastStep().CopyTo(other->transform_.LastStep());  // a copy can repeat the step
  // The flags carry kWorldBoxDirty along with the box copied below, so a stale box is still marked
  // as stale in the copy.
  other->flags_ = flags_;
  other->renderFlags_ = renderFlags_;
  other->namingKind_ = namingKind_;
  other->wireColor_ = wireColor_;
  other->worldBox_ = worldBox_;
  // The copy's material becomes an independent copy: its own texture clones, its own tracks.
  if (!material_ || !other->material_ || other->material_ == material_) return kResultOK;
  const int32_t copied = other->material_->CopyFrom(*material_);
  return copied != kResultOK ? copied : material_->CopyTo(other->material_);  // the name too
}

int32_t C3dObject::MakeUniqueName(const char* base) {
  constexpr size_t kMaxName = C3dElement::kNameSize - 1;
  char text[C3dElement::kNameSize];
  std::snprintf(text, sizeof text, "%s", base ? base : "Untitled 0");
  size_t length = std::strlen(text);
  // The scan for trailing digits stops before the first character, so the base keeps at least one:
  // "42" is read as "4" and 2, and the first candidate is "43".
  size_t digitsFrom = length;
  while (digitsFrom > 1 && text[digitsFrom - 1] >= '0' && text[digitsFrom - 1] <= '9') --digitsFrom;
  long n = 1;
  // Counting goes on from the base's own number: "Sphere 3" starts at "Sphere 4" and "Box3" at
  // "Box4", while "Box" gets a space and starts at "Box 1".
  if (digitsFrom < length) {
    n = std::strtol(text + digitsFrom, nullptr, 10) + 1;
    text[digitsFrom] = '\0';
    length = digitsFrom;
  } else if (length == 0 || text[length - 1] != ' ') {
    // The space is added only while there is room for it and the closing zero; a base that fills
    // the buffer goes without.
    if (length < kMaxName) text[length++] = ' ';
    text[length] = '\0';
  }
  // An object outside an element table has no names to clash with, so the loop below takes its
  // first candidate.
  auto* table = dynamic_cast<CElementTable*>(OwningTable());
  char candidate[C3dElement::kNameSize];
  for (;; ++n) {
    char number[24];
    const int digits = std::snprintf(number, sizeof number, "%ld", n);
    // The number always fits: a long base gives way to it, so that every candidate differs.
    const size_t keep = std::min(length, kMaxName - size_t(digits));
    std::snprintf(candidate, sizeof candidate, "%.*s%s", int(keep), text, number);
    C3dElement* found = nullptr;
    if (!table || table->FindNameFrom(candidate, found, false) != kResultOK) break;
  }
  SetName(candidate);
  return kResultOK;
}
