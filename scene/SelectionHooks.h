#pragma once
// The one place where selection code changes an object's selected state or asks whether it is
// shown. Selecting sets the selected flag, deselecting clears it; an object is shown unless it is
// inactive or hidden by isolate. (The object's own selection hooks, which register its handles
// with the document, are called from here once the object provides them.)
#include <cmath>

#include "scene/C3dObject.h"

inline void SelectObject(C3dObject* object) { object->SetFlags(C3dObject::kSelected, true); }
inline void DeselectObject(C3dObject* object) { object->SetFlags(C3dObject::kSelected, false); }
inline void ObjectSelected(C3dObject*) {}
inline void ObjectDeselected(C3dObject*) {}
inline bool IsObjectShown(const C3dObject* object) {
  return !(object->Flags() & (C3dObject::kInactive | C3dObject::kHiddenByIsolate));
}

// Locked by its own lock bit, or by a locked group among its ancestors (a locked plain parent
// does not lock its children).
inline bool IsObjectLocked(const C3dObject* object) {
  if (object->Flags() & C3dObject::kLocked) return true;
  for (const C3dObject* p = object->Parent(); p; p = p->Parent())
    if (p->GetKind() == MakeFourCC("grou") && (p->Flags() & C3dObject::kLocked)) return true;
  return false;
}
inline bool IsCamera(const C3dObject* object) { return object->GetFamily() == MakeFourCC("camr"); }
// A member of a group, as opposed to a child linked to it.
inline bool IsGroupMember(const C3dObject* object) {
  const C3dObject* parent = object->Parent();
  return parent && parent->GetKind() == MakeFourCC("grou") && !(object->RenderFlags() & C3dObject::kRenderLinked);
}

// The direction of the object's own x, y or z axis (0, 1, 2) in world space: that row of its
// world matrix, normalised.
inline C3dVector ObjectAxis(C3dObject* object, int axis) {
  const C3dMatrix& world = object->Transform().WorldMatrix();
  C3dVector a(world.m[axis][0], world.m[axis][1], world.m[axis][2]);
  const double length = std::sqrt(a.LengthSq());
  return length > 0.0 ? a / length : a;
}
