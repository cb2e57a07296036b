/*
 * Pairs BeginPartEdit with EndPartEdit on a scene object, either for a scope or through the static
 * Open and Close. An element that is not a C3dObject yields an unheld lock.
 */
#include "docwindow/tools/CItemLock.h"

#include "scene/C3dObject.h"

CItemLock::CItemLock(C3dElement* element, int32_t kind, int32_t index, bool commit)
    : commit_(commit), kind_(kind) {
  auto* object = dynamic_cast<C3dObject*>(element);
  if (!object) return;
  C3dObject::PartEdit edit{};
  if (object->BeginPartEdit(kind, index, edit) != 0 || !edit.locked) return;
  held_ = true;
  // The edit may name another element, which then receives the closing call. data_ can be null
  // while held, so Usable fails but Release still closes.
  element_ = edit.element ? edit.element : object;
  data_ = edit.point;
}

int32_t CItemLock::Release() {
  if (!held_) return 0;
  // Cleared first, so the destructor does not close twice.
  held_ = false;
  return element_->EndPartEdit(kind_, commit_);
}

CSplinePoint* CItemLock::Open(C3dObject* element, const uint32_t reference[2], int32_t& kind) {
  kind = 0;
  if (!element) return nullptr;
  C3dObject::PartEdit edit{};
  if (element->BeginPartEdit(int32_t(reference[0]), int32_t(reference[1]), edit) != 0 || !edit.locked)
    return nullptr;
  if (!edit.point) {
    element->EndPartEdit(int32_t(reference[0]), false);
    return nullptr;
  }
  kind = edit.kind;
  return edit.point;
}

int32_t CItemLock::Close(C3dObject* element, const uint32_t reference[2], bool commit) {
  return element ? element->EndPartEdit(int32_t(reference[0]), commit) : 0;
}
