#include "scene/CHandle.h"

#include "scene/C3dObject.h"

namespace {
int32_t gHandleCounter = 0;
}  // namespace

CHandle::CHandle() : id_(gHandleCounter++) {}

bool CHandle::HitTest(int32_t x, int32_t y) const {
  return rect.left - 3 < x && x < rect.right + 3 && rect.top - 3 < y && y < rect.bottom + 3;
}

CObjectHandle::CObjectHandle(C3dObject* object) : object_(object) { element = object; }
