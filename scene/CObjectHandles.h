#pragma once
// The handles every scene object carries: the group of its trajectory key handles (created
// hidden: the list picks them, the key markers show them), the group of its own handles with the
// origin handle at its pivot, and the group of its parts' handles (a path's knots).
#include <cstdint>

#include "scene/CHandle.h"
#include "scene/CHandleGroup.h"

class C3dObject;

class CObjectHandles {
 public:
  explicit CObjectHandles(C3dObject* owner);
  // Leaves the document's list and frees the key and part handles, whether or not their groups
  // were registered.
  ~CObjectHandles();
  CObjectHandles(const CObjectHandles&) = delete;
  CObjectHandles& operator=(const CObjectHandles&) = delete;

  // Frees every handle of the group and empties it.
  static void FreeHandles(CHandleGroup& group);

  CObjectHandle origin;
  CHandleGroup keys;
  CHandleGroup own;
  CHandleGroup parts;
};
