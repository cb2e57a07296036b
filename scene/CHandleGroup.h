#pragma once
// Handle groups and the document's list of the groups that are live. An element keeps its
// handles in its own groups (a scene object has three) and registers a group with the list while
// the group's handles are to be shown and picked. A group does not own its handles.
#include <cstdint>

#include "math/CDynArray.h"

class CHandle;
class CHandleGroupList;
class CPointHandle;
class CWireframeViewBase;

class CHandleGroup {
 public:
  static constexpr uint32_t kGrowth = 32;

  CHandleGroup() : handles_(CDynParms(0, kGrowth)) {}
  // Leaves its list first when registered.
  virtual ~CHandleGroup();
  CHandleGroup(const CHandleGroup&) = delete;
  CHandleGroup& operator=(const CHandleGroup&) = delete;

  uint32_t Count() const { return handles_.Count(); }
  CHandle* At(uint32_t i) const { return i < Count() ? handles_[i] : nullptr; }
  // Inserts at the index (appends at or past the end) and makes this the handle's group, also
  // when the insertion fails. False when the array cannot grow.
  bool Insert(uint32_t index, CPointHandle* handle);
  // Appends a handle that keeps no group of its own (a view tool's); false when the array cannot
  // grow.
  bool Append(CHandle* handle) { return handles_.Append(&handle, 1); }
  void RemoveAll() { handles_.Remove(0, handles_.Count()); }
  void SetGrowthStep(uint32_t step) { handles_.SetGrowthStep(step); }

  CHandleGroupList* List() const { return list_; }
  bool IsRegistered() const { return list_ != nullptr; }
  // Leaves the list: 0 when it was registered there or not registered at all, 1 when the list
  // did not hold it. Not registered afterwards in every case.
  int32_t Unregister();

  uint8_t hidden = 0;    // handles not drawn, still found
  uint8_t disabled = 0;  // handles neither drawn nor found

 private:
  friend class CHandleGroupList;
  CDynArray<CHandle*> handles_;
  CHandleGroupList* list_ = nullptr;
};

class CHandleGroupList : public CHandleGroup {
 public:
  // Registers itself as its own first group.
  CHandleGroupList();
  // The groups still registered are let go (they are not registered anywhere afterwards).
  ~CHandleGroupList() override;

  bool IsValid() const;
  uint32_t GroupCount() const { return groups_.Count(); }
  CHandleGroup* GroupAt(uint32_t i) const { return i < GroupCount() ? groups_[i] : nullptr; }
  // Appends the group and points it at this list (also when appending fails); 9 when the array
  // cannot grow.
  int32_t Add(CHandleGroup* group);
  // Removes the group's first entry; 1 when it is not held. The group is unregistered in both
  // cases.
  int32_t Remove(CHandleGroup* group);
  // The first handle under the point, searching the groups from the last registered, skipping
  // disabled groups and handles.
  CHandle* FindHandleAt(int32_t x, int32_t y) const;
  // Draws the handles of the groups in registration order, skipping hidden and disabled groups
  // and handles; stops at the first failure.
  int32_t Draw(CWireframeViewBase& view);
  // Presses the handle under the point: 1 when there is none, else its answer; an accepted press
  // (0) makes it the pressed handle, which receives the drags and the release.
  int32_t PressAt(CWireframeViewBase& view, int32_t x, int32_t y);
  // 1 when no handle is pressed.
  int32_t DragPressed(CWireframeViewBase& view, int32_t x, int32_t y);
  int32_t ReleasePressed(CWireframeViewBase& view, int32_t x, int32_t y);
  CHandle* Pressed() const { return pressed_; }
  // A handle about to be destroyed stops being the pressed one.
  void Forget(const CHandle* handle) {
    if (pressed_ == handle) pressed_ = nullptr;
  }
  void SetGroupGrowthStep(uint32_t step) { groups_.SetGrowthStep(step); }

 private:
  CDynArray<CHandleGroup*> groups_;
  CHandle* pressed_ = nullptr;
};
