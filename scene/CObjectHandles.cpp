#include "scene/CObjectHandles.h"

CObjectHandles::CObjectHandles(C3dObject* owner) : origin(owner) {
  keys.hidden = 1;
  own.Insert(0, &origin);
}

CObjectHandles::~CObjectHandles() {
  keys.Unregister();
  FreeHandles(keys);
  FreeHandles(parts);
  parts.Unregister();
  own.Unregister();
  own.RemoveAll();  // the origin handle is a member, not freed
}

void CObjectHandles::FreeHandles(CHandleGroup& group) {
  for (uint32_t i = 0; i < group.Count(); ++i) delete group.At(i);
  group.RemoveAll();
}
