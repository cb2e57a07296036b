#pragma once
// Small questions that the selection, its operations and the edit buffer ask of objects.
#include "scene/C3dObject.h"

inline bool IsCamera(const C3dObject* object) { return object && object->GetFamily() == MakeFourCC("camr"); }
// A member of a group, as opposed to a child linked to it.
inline bool IsGroupMember(const C3dObject* object) {
  const C3dObject* parent = object->Parent();
  return parent && parent->IsGroup() && !(object->RenderFlags() & C3dObject::kRenderLinked);
}
// The direction of the object's own x, y or z axis (0, 1, 2) in world space.
inline C3dVector ObjectAxis(C3dObject* object, int axis) {
  C3dVector out;
  if (axis == 0)
    object->GetAxisX(out);
  else if (axis == 1)
    object->GetAxisY(out);
  else
    object->GetAxisZ(out);
  return out;
}
