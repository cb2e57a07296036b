#pragma once
// What the point handles of the scene do for the document window: a press starts a drag across
// a plane facing the view camera (through the handle's point), each drag step moves the handle's
// item (a key or a knot, through an item lock) or, for an object's origin handle, the object's
// pivot by the step of that plane, with the held modifier keys locking the step to one axis. An
// origin drag that moved is one undo action and ends with "added key"; Shift+press on an origin
// handle puts the pivot back on the object's position at once, undoably and keyed.
//
// Only one handle is pressed at a time; its drag state lives here between press and release.
#include <cstdint>
#include <memory>

#include "docwindow/tools/CPathKeyActions.h"
#include "math/C3dVector.h"
#include "scene/CHandleActions.h"

class CDragTracker;
class CObjectHandle;
class CToolHost;
class CTransformUndo;

class CDocHandleActions final : public CHandleActions {
 public:
  static constexpr int32_t kPointCursor = 116;

  explicit CDocHandleActions(CToolHost& host);
  ~CDocHandleActions();
  CDocHandleActions(const CDocHandleActions&) = delete;
  CDocHandleActions& operator=(const CDocHandleActions&) = delete;

  int32_t Press(CPointHandle& handle, CWireframeViewBase& view, int32_t x, int32_t y) override;
  int32_t Drag(CPointHandle& handle, CWireframeViewBase& view, int32_t x, int32_t y) override;
  int32_t Release(CPointHandle& handle, CWireframeViewBase& view, int32_t x, int32_t y) override;
  // On also sets the pointer's shape for a handle.
  int32_t Hilite(CPointHandle& handle, bool on) override;
  void Forget(CPointHandle& handle) override;

  // The point handle's own press, drag and release (a key or a knot through its item lock);
  // handles that edit an item in another way build on them.
  int32_t PressPoint(CPointHandle& handle, CWireframeViewBase& view, int32_t x, int32_t y);
  int32_t DragPoint(CPointHandle& handle, int32_t x, int32_t y);
  int32_t ReleasePoint(CPointHandle& handle);

  // The handle between an accepted press and its release, or null.
  const CPointHandle* Pressed() const { return pressed_; }
  const CDragTracker* Tracker() const { return tracker_.get(); }
  CToolHost& Host() { return host_; }
  // The path keys' behaviour and their list of selected keys.
  CPathKeyActions& PathKeys() { return pathKeys_; }

 private:
  int32_t PressObject(CObjectHandle& handle, CWireframeViewBase& view, int32_t x, int32_t y);
  int32_t DragObject(CObjectHandle& handle, int32_t x, int32_t y);
  int32_t ReleaseObject();
  // The tracker of a drag from a world point on the plane facing the view camera; false without
  // a camera, a ray source or memory.
  bool StartTracker(CWireframeViewBase& view, const C3dVector& start, int32_t x, int32_t y);
  // Pushes the action; 9 (and the action deleted) when the ring refuses it.
  int32_t PushUndo(std::unique_ptr<CTransformUndo> action);

  CToolHost& host_;
  const CPointHandle* pressed_ = nullptr;
  std::unique_ptr<CDragTracker> tracker_;
  std::unique_ptr<CTransformUndo> undo_;
  bool moved_ = false;
  CPathKeyActions pathKeys_{host_};
};
