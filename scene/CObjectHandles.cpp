#include "scene/CObjectHandles.h"

CObjectHandles::CObjectHandles(C3dObject* owner) : origin(owner) {
  keys.hidden = 1;
  own.Insert(0, &origin);
}

CObjectHandles::~CObjectHandles() {
  // Freed while still registered, so that the list lets go of a pressed one.
  FreeHandles(keys);
  keys.Unregister();
  FreeHandles(parts);
  parts.Unregister();
  if (CHandleGroupList* list = own.List()) list->Forget(&origin);
  own.Unregister();
  own.RemoveAll();  // the origin handle is a member, not freed
}

void CObjectHandles::FreeHandles(CHandleGroup& group) {
  CHandleGroupList* list = group.List();
  for (uint32_t i = 0; i < group.Count(); ++i) {
    if (list) list->Forget(group.At(i));
    delete group.At(i);
  }
  group.RemoveAll();
}
