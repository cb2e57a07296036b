#pragma once
// The one place where selection code changes an object's selected state or asks whether it is
// shown. Selecting sets the selected flag, deselecting clears it; an object is shown unless it is
// inactive or hidden by isolate. (The object's own selection hooks, which register its handles
// with the document, are called from here once the object provides them.)
#include "scene/C3dObject.h"

inline void SelectObject(C3dObject* object) { object->SetFlags(C3dObject::kSelected, true); }
inline void DeselectObject(C3dObject* object) { object->SetFlags(C3dObject::kSelected, false); }
inline void ObjectSelected(C3dObject*) {}
inline void ObjectDeselected(C3dObject*) {}
inline bool IsObjectShown(const C3dObject* object) {
  return !(object->Flags() & (C3dObject::kInactive | C3dObject::kHiddenByIsolate));
}
