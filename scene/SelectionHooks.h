#pragma once
// The one place where selection code changes an object's selected state or asks whether it is
// shown. Selecting sets the selected flag and lets the object register its handles with the
// document, deselecting clears it and takes them back; an object is shown unless it is inactive
// or hidden by isolate.
#include <cmath>

#include "scene/C3dObject.h"

inline void SelectObject(C3dObject* object) { object->Select(); }
inline void DeselectObject(C3dObject* object) { object->Deselect(); }
inline void ObjectSelected(C3dObject* object) { object->OnSelected(); }
inline void ObjectDeselected(C3dObject* object) { object->OnDeselected(); }
inline bool IsObjectShown(const C3dObject* object) { return object->IsShown(); }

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
