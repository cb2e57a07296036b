/*
 * Keeps the registered handle groups and routes drawing and pointer input to their handles.
 * Registration has two sides, the group's list_ pointer and the list's entry for it. Drawing runs
 * through the groups forwards and picking runs backwards, so groups drawn later are found first. A
 * handle that accepts a press receives the drags and the release wherever the pointer goes, unless
 * Forget drops it.
 */
#include "scene/CHandleGroup.h"

#include "quorl/QuorlTypes.h"
#include "scene/CHandle.h"

CHandleGroup::~CHandleGroup() {
  // A list is registered with itself, and its groups_ array is already destroyed when this base
  // destructor runs, so it must not be searched.
  if (list_ && list_ != this) Unregister();
}

bool CHandleGroup::Insert(uint32_t index, CPointHandle* handle) {
  handle->SetGroup(this);
  CHandle* item = handle;
  return handles_.Insert(index, &item, 1);
}

int32_t CHandleGroup::Unregister() {
  if (!list_) return kResultOK;
  return list_->Remove(this);
}

// Being the first group, the list's own handles are drawn before the others and picked after them.
CHandleGroupList::CHandleGroupList() : groups_(CDynParms(0, kGrowth)) { Add(this); }

CHandleGroupList::~CHandleGroupList() {
  // The groups still registered forget the list, so that their owners, which may outlive it,
  // never reach back into it.
  for (uint32_t i = 0; i < groups_.Count(); ++i) groups_[i]->list_ = nullptr;
  list_ = nullptr;
}

bool CHandleGroupList::IsValid() const { return handles_.IsValid() && groups_.IsValid(); }

int32_t CHandleGroupList::Add(CHandleGroup* group) {
  group->list_ = this;
  return groups_.Append(&group, 1) ? kResultOK : kResultOutOfMemory;
}

int32_t CHandleGroupList::Remove(CHandleGroup* group) {
  group->list_ = nullptr;
  for (uint32_t i = 0; i < groups_.Count(); ++i)
    if (groups_[i] == group) {
      groups_.Remove(i, 1);
      return kResultOK;
    }
  return kResultNotHandled;
}

CHandle* CHandleGroupList::FindHandleAt(int32_t x, int32_t y) const {
  for (uint32_t g = groups_.Count(); g-- > 0;) {
    const CHandleGroup* group = groups_[g];
    if (group->disabled) continue;
    // Within a group the lowest index wins, unlike the order of the groups.
    for (uint32_t i = 0; i < group->Count(); ++i) {
      CHandle* handle = group->At(i);
      if (!handle->disabled && handle->HitTest(x, y)) return handle;
    }
  }
  return nullptr;
}

int32_t CHandleGroupList::Draw(CWireframeViewBase& view) {
  for (uint32_t g = 0; g < groups_.Count(); ++g) {
    const CHandleGroup* group = groups_[g];
    if (group->hidden || group->disabled) continue;
    for (uint32_t i = 0; i < group->Count(); ++i) {
      CHandle* handle = group->At(i);
      if (handle->hidden || handle->disabled) continue;
      if (int32_t result = handle->Draw(view)) return result;
    }
  }
  return kResultOK;
}

int32_t CHandleGroupList::PressAt(CWireframeViewBase& view, int32_t x, int32_t y) {
  CHandle* handle = FindHandleAt(x, y);
  if (!handle) return kResultNotHandled;
  const int32_t result = handle->Press(view, x, y);
  // A refused press also drops a handle still held from an earlier one.
  pressed_ = result == kResultOK ? handle : nullptr;
  return result;
}

int32_t CHandleGroupList::DragPressed(CWireframeViewBase& view, int32_t x, int32_t y) {
  if (!pressed_) return kResultNotHandled;
  // The handle's own answer is dropped; OK means only that one was pressed.
  pressed_->Drag(view, x, y);
  return kResultOK;
}

int32_t CHandleGroupList::ReleasePressed(CWireframeViewBase& view, int32_t x, int32_t y) {
  if (CHandle* handle = pressed_) {
    // Cleared before the call, so Pressed() is already null while the handle deals with its
    // release.
    pressed_ = nullptr;
    handle->Release(view, x, y);
  }
  return kResultOK;
}
