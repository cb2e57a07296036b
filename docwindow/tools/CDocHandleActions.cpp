/*
 * Handles presses, drags, releases and highlighting for scene handles, choosing the behaviour by
 * the handle's dynamic type. Path keys go to pathKeys_, which keeps its own pressed handle and
 * tracker; object handles and remaining point handles share pressed_ and tracker_ here. Press sets
 * up the tracker, Drag applies its step to the item or object, and Release clears the state. A
 * drag is accepted only for the handle in pressed_ and only while a tracker exists. Object drags
 * also carry undo_ from press to release, while point drags record no undo here.
 */
#include "docwindow/tools/CDocHandleActions.h"

#include <new>

#include "docwindow/tools/CItemLock.h"
#include "docwindow/tools/CToolHost.h"
#include "docwindow/tools/ViewPlaneTracker.h"
#include "editing/CDragTracker.h"
#include "editing/CTransformUndo.h"
#include "editing/CUndoRing.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CAppl.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"
#include "scene/CHandle.h"
#include "scene/CPickRaySource.h"
#include "scene/CWireframeViewBase.h"
#include "scene/animation/CSplinePoint.h"
#include "scene/animation/CTimeContext.h"

CDocHandleActions::CDocHandleActions(CToolHost& host) : host_(host) {}

// Defined here because the header only forward-declares CDragTracker and CTransformUndo, and
// unique_ptr needs their complete types to delete them.
CDocHandleActions::~CDocHandleActions() = default;

bool CDocHandleActions::StartTracker(CWireframeViewBase& view, const C3dVector& start, int32_t x, int32_t y) {
  tracker_ = NewViewPlaneTracker(host_, view, start, x, y);
  return tracker_ != nullptr;
}

// Push hands back a refused action, so a non-null answer means failure; that temporary then
// deletes the action at the end of the statement.
int32_t CDocHandleActions::PushUndo(std::unique_ptr<CTransformUndo> action) {
  return host_.UndoRing().Push(std::move(action)) ? kResultOutOfMemory : kResultOK;
}

// The specific handle types are tested before the general point case. Drag and Release test in the
// same order, so one handle reaches the same code for the whole gesture.
int32_t CDocHandleActions::Press(CPointHandle& handle, CWireframeViewBase& view, int32_t x, int32_t y) {
  if (auto* key = dynamic_cast<CPathKeyHandle*>(&handle)) return pathKeys_.Press(*key, view, x, y);
  if (auto* origin = dynamic_cast<CObjectHandle*>(&handle)) return PressObject(*origin, view, x, y);
  return PressPoint(handle, view, x, y);
}

int32_t CDocHandleActions::Drag(CPointHandle& handle, CWireframeViewBase&, int32_t x, int32_t y) {
  if (auto* key = dynamic_cast<CPathKeyHandle*>(&handle)) return pathKeys_.Drag(*key, x, y);
  if (auto* origin = dynamic_cast<CObjectHandle*>(&handle)) return DragObject(*origin, x, y);
  return DragPoint(handle, x, y);
}

int32_t CDocHandleActions::Release(CPointHandle& handle, CWireframeViewBase&, int32_t, int32_t) {
  if (auto* key = dynamic_cast<CPathKeyHandle*>(&handle)) return pathKeys_.Release(*key);
  if (dynamic_cast<CObjectHandle*>(&handle)) {
    // A Shift+press completes its work without setting pressed_, so its release normally ends here
    // and leaves the undo state alone.
    if (pressed_ != &handle) return kResultOK;
    return ReleaseObject();
  }
  return ReleasePoint(handle);
}

// The cursor is set only on entry; switching the highlight off leaves its shape to others.
int32_t CDocHandleActions::Hilite(CPointHandle& handle, bool on) {
  const bool key = dynamic_cast<CPathKeyHandle*>(&handle) != nullptr;
  if (on) host_.SetCursor(key ? pathKeys_.EnterCursor() : kPointCursor);
  return host_.Highlight().Hilite(handle.rect, on, host_.HighlightTarget());
}

// pressed_ is a plain pointer compared by address, so it must be cleared before the handle goes
// away.
void CDocHandleActions::Forget(CPointHandle& handle) {
  if (auto* key = dynamic_cast<CPathKeyHandle*>(&handle)) pathKeys_.Forget(*key);
  if (pressed_ == &handle) {
    pressed_ = nullptr;
    tracker_.reset();
  }
}

// Opens the item without commit, since a press only reads the position. pressed_ is set after the
// tracker exists, so a failed start does not make this handle draggable.
int32_t CDocHandleActions::PressPoint(CPointHandle& handle, CWireframeViewBase& view, int32_t x, int32_t y) {
  CItemLock lock(handle.element, handle.itemKind, handle.itemIndex, false);
  if (!lock.Usable()) return kResultNotHandled;
  const CSplinePoint& point = *lock.Data();
  if (!StartTracker(view, C3dVector(point.x, point.y, point.z), x, y)) {
    lock.Release();
    return kResultOutOfMemory;
  }
  pressed_ = &handle;
  return lock.Release();
}

int32_t CDocHandleActions::DragPoint(CPointHandle& handle, int32_t x, int32_t y) {
  if (pressed_ != &handle || !tracker_) return kResultNotHandled;
  tracker_->UpdateAxisLock();
  tracker_->Track(x, y);
  CItemLock lock(handle.element, handle.itemKind, handle.itemIndex, true);
  if (!lock.Usable()) return kResultNotHandled;
  CSplinePoint& point = *lock.Data();
  // The step is added to the current value, so it must be the travel since the previous Track
  // call, not since the press.
  point.x += tracker_->step.x;
  point.y += tracker_->step.y;
  point.z += tracker_->step.z;
  return lock.Release();
}

int32_t CDocHandleActions::ReleasePoint(CPointHandle& handle) {
  if (pressed_ == &handle) {
    pressed_ = nullptr;
    tracker_.reset();
  }
  return kResultOK;
}

int32_t CDocHandleActions::PressObject(CObjectHandle& handle, CWireframeViewBase& view, int32_t x,
                                       int32_t y) {
  C3dObject* object = handle.Object();
  if (!object) return kResultNotHandled;
  CAppl* appl = CAppl::Appl();
  const bool shift = appl && appl->ShiftDown();
  undo_.reset(new (std::nothrow) CTransformUndo(&host_.Clock()));
  // The object is recorded before anything changes it. Only an out-of-memory answer stops the
  // press; other results carry on.
  if (!undo_ || undo_->AddObject(object) == kResultOutOfMemory) {
    undo_.reset();
    return kResultOutOfMemory;
  }
  // The Shift case finishes inside the press: it moves undo_ into the ring and starts no tracker.
  if (shift) {
    C3dVector position;
    object->GetPosition(position);
    object->MoveOriginTo(position);
    object->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeMoved);
    const int32_t pushed = PushUndo(std::move(undo_));
    CTimeContext& clock = host_.Clock();
    if (!clock.autoKey) return pushed;
    // The origin bit is OR-ed in, so other pending transform changes are kept when the key is set.
    object->SetPendingTransform(object->PendingTransform() | CMoveOp::kPendingOrigin);
    bool changed = false;
    return object->KeyPendingTransform(clock.documentTime, changed, true);
  }
  C3dVector origin;
  // The object's pivot is its local zero point, taken to world space as the drag's start.
  object->Transform().LocalToWorld().TransformPoint(C3dVector(0.0), origin);
  if (!StartTracker(view, origin, x, y)) {
    undo_.reset();
    return kResultOutOfMemory;
  }
  pressed_ = &handle;
  moved_ = false;
  return kResultOK;
}

int32_t CDocHandleActions::DragObject(CObjectHandle& handle, int32_t x, int32_t y) {
  if (pressed_ != &handle || !tracker_ || !handle.Object()) return kResultNotHandled;
  // Any accepted drag call counts as movement, even if the tracked step is zero.
  moved_ = true;
  tracker_->UpdateAxisLock();
  tracker_->Track(x, y);
  return handle.Object()->MoveOrigin(tracker_->step, host_.Clock().documentTime);
}

int32_t CDocHandleActions::ReleaseObject() {
  pressed_ = nullptr;
  tracker_.reset();
  if (!undo_) return kResultOK;
  // A click without a drag leaves moved_ false, so the recorded action is discarded and no key is
  // announced.
  if (moved_) {
    PushUndo(std::move(undo_));
    host_.Clock().ExtendDuration();
    host_.AddedKey();
  }
  undo_.reset();
  moved_ = false;
  return kResultOK;
}
