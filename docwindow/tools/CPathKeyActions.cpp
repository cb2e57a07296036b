/*
 * Edits path keys and knots by dragging, either moving them or changing one spline setting, and
 * applies the change to the other selected keys too. Press fixes the mode, updates the selection
 * on Shift, records the affected keys for undo and starts a tracker; Drag then edits through item
 * locks, shows the read-out and re-evaluates the element. Release keys knots when auto-key is on
 * and hands the undo action to the ring. mode_, lastX_, tracker_ and undo_ hold the gesture
 * between these calls.
 */
#include "docwindow/tools/CPathKeyActions.h"

#include <cstdio>
#include <new>

#include "docwindow/tools/CItemLock.h"
#include "docwindow/tools/CToolHost.h"
#include "docwindow/tools/ViewPlaneTracker.h"
#include "editing/CDragTracker.h"
#include "editing/CPathKeyUndo.h"
#include "editing/CUndoRing.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CAppl.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"
#include "scene/CDocumentModel.h"
#include "scene/CKeyState.h"
#include "scene/CHandle.h"
#include "scene/CPickRaySource.h"
#include "scene/CWireframeViewBase.h"
#include "scene/animation/CSplinePoint.h"
#include "scene/animation/CTimeContext.h"

namespace {

// The letter keys that choose a setting drag.
constexpr int32_t kKeyBias = 'B';
constexpr int32_t kKeyContinuity = 'C';
constexpr int32_t kKeyTension = 'T';
constexpr int32_t kKeyTwist = 'R';
constexpr int32_t kReadOutTitleSize = 16;
constexpr int32_t kReadOutValueSize = 10;

// Falls back to twist for other modes, as Setting does, so the name shown matches the value
// edited.
const char* SettingName(int32_t mode) {
  switch (mode) {
    case CPathKeyActions::kTension:
      return "Tension";
    case CPathKeyActions::kContinuity:
      return "Continuity";
    case CPathKeyActions::kBias:
      return "Bias";
    default:
      return "Twist";
  }
}

bool IsKnot(const CPathKeyHandle& handle) { return handle.itemKind == CPathKeyUndo::kKnotItem; }

}  // namespace

CPathKeyActions::CPathKeyActions(CToolHost& host) : host_(host) {}

CPathKeyActions::~CPathKeyActions() {
  // A key still listed (its object taken out of the document, kept by undo) outlives the list.
  for (uint32_t i = 0; i < selected_.Count(); ++i) selected_.At(i)->Unlist();
}

// Returns a reference into the point record, so it is valid only while the item's lock is open.
// kMove would also land on twist; Drag keeps that mode away from here.
float& CPathKeyActions::Setting(CSplinePoint& point, int32_t mode) {
  switch (mode) {
    case kTension:
      return point.tension;
    case kContinuity:
      return point.continuity;
    case kBias:
      return point.bias;
    default:
      return point.twist;
  }
}

int32_t CPathKeyActions::EnterCursor() const {
  const bool setting = host_.Keys().IsKeyDown(kKeyBias) || host_.Keys().IsKeyDown(kKeyTension) ||
                       host_.Keys().IsKeyDown(kKeyContinuity) || host_.Keys().IsKeyDown(kKeyTwist);
  return setting ? kSettingCursor : kKeyCursor;
}

// Removes the handle from the selection as well as the gesture; for the pressed handle the
// unfinished undo record is dropped too.
void CPathKeyActions::Forget(const CPathKeyHandle& handle) {
  selected_.Remove(&handle);
  if (pressed_ == &handle) {
    pressed_ = nullptr;
    tracker_.reset();
    undo_.reset();
  }
}

bool CPathKeyActions::StartTracker(CWireframeViewBase& view, const C3dVector& start, int32_t x, int32_t y) {
  tracker_ = NewViewPlaneTracker(host_, view, start, x, y);
  return tracker_ != nullptr;
}

// Needs undo_ to exist already. The lock does not commit because the values are only copied into
// the record; if AddKey fails, the lock's destructor closes the item.
int32_t CPathKeyActions::RecordKey(CPathKeyHandle& key, bool withSpline) {
  CItemLock lock(key.element, key.itemKind, key.itemIndex, false);
  if (!lock.Usable()) return kResultNotHandled;
  const uint32_t reference[2] = {uint32_t(key.itemKind), uint32_t(key.itemIndex)};
  if (int32_t err = undo_->AddKey(lock.Element(), reference, *lock.Data(), withSpline)) return err;
  return lock.Release();
}

int32_t CPathKeyActions::Press(CPathKeyHandle& handle, CWireframeViewBase& view, int32_t x, int32_t y) {
  CAppl* appl = CAppl::Appl();
  // The first match wins, so holding B and T together edits bias. The mode stays fixed until the
  // next press, whatever keys change during the drag.
  mode_ = host_.Keys().IsKeyDown(kKeyBias)         ? kBias
          : host_.Keys().IsKeyDown(kKeyContinuity) ? kContinuity
          : host_.Keys().IsKeyDown(kKeyTension)    ? kTension
          : (appl && appl->OptionDown())           ? kTwist
                                                   : kMove;
  lastX_ = x;
  // Shift toggles the handle's membership before the undo records are made, so they reflect the
  // new selection. The list and the selected flag are changed together, and the flag is set only
  // once Add succeeds.
  if (appl && appl->ShiftDown()) {
    if (handle.selected) {
      selected_.Remove(&handle);
      handle.selected = 0;
    } else {
      if (int32_t err = selected_.Add(&handle)) return err;
      handle.selected = 1;
    }
  }
  undo_.reset(new (std::nothrow) CPathKeyUndo(&host_.Document()));
  if (!undo_) return kResultOutOfMemory;
  const bool withSpline = IsKnot(handle);
  // The pressed handle is skipped here and recorded once below, whether or not it is selected;
  // Shift may just have removed it.
  for (uint32_t i = 0; i < selected_.Count(); ++i)
    if (CPathKeyHandle* key = selected_.At(i); key != &handle)
      if (int32_t err = RecordKey(*key, withSpline)) return err;

  CItemLock lock(handle.element, handle.itemKind, handle.itemIndex, false);
  if (!lock.Usable()) return kResultNotHandled;
  const uint32_t reference[2] = {uint32_t(handle.itemKind), uint32_t(handle.itemIndex)};
  if (int32_t err = undo_->AddKey(lock.Element(), reference, *lock.Data(), withSpline)) return err;
  const CSplinePoint& point = *lock.Data();
  C3dVector start(point.x, point.y, point.z);
  // The tracker needs a world start point. A knot is stored in its element's own space, so the
  // element's matrix applies; another key is stored in the parent's space, and without a parent
  // its position is used unchanged.
  if (C3dObject* element = lock.Element(); element && withSpline) {
    element->Transform().WorldMatrix().TransformPoint(C3dVector(point.x, point.y, point.z), start);
  } else if (C3dObject* parent = element ? element->Parent() : nullptr) {
    parent->Transform().WorldMatrix().TransformPoint(C3dVector(point.x, point.y, point.z), start);
  }
  if (!StartTracker(view, start, x, y)) return kResultOutOfMemory;
  pressed_ = &handle;
  return lock.Release();
}

int32_t CPathKeyActions::ChangeSetting(CPathKeyHandle& handle, int32_t x) {
  // Counts travel since the last call: moving x from 100 to 104 gives four times kSettingPerPixel,
  // and going back to 103 then gives minus one times it.
  const float delta = kSettingPerPixel * float(x - lastX_);
  lastX_ = x;
  CItemLock lock(handle.element, handle.itemKind, handle.itemIndex, true);
  if (!lock.Usable()) return kResultNotHandled;
  if (delta == 0.0f) {
    // No change means no commit; the destructor closes the item on return.
    lock.SetCommit(false);
    return kResultOK;
  }
  float& value = Setting(*lock.Data(), mode_);
  value += delta;
  // The size runs straight into the text without a separator: bias at 0.25 gives title "16Bias"
  // and value "100.25".
  std::snprintf(title_, sizeof title_, "%d%s", kReadOutTitleSize, SettingName(mode_));
  std::snprintf(value_, sizeof value_, "%d%2.2f", kReadOutValueSize, double(value));
  // The other keys receive the same delta, not the same value, so differences between them remain.
  // The pressed handle is skipped because it was changed above.
  for (uint32_t i = 0; i < selected_.Count(); ++i) {
    CPathKeyHandle* key = selected_.At(i);
    if (key == &handle) continue;
    CItemLock other(key->element, key->itemKind, key->itemIndex, true);
    if (!other.Usable()) return kResultNotHandled;
    Setting(*other.Data(), mode_) += delta;
    if (int32_t err = other.Release()) return err;
  }
  return lock.Release();
}

int32_t CPathKeyActions::MoveKeys(CPathKeyHandle& handle, int32_t x, int32_t y) {
  // The item is opened before the tracker advances, so a failed lock does not use up pointer
  // travel.
  CItemLock lock(handle.element, handle.itemKind, handle.itemIndex, true);
  if (!lock.Usable()) return kResultNotHandled;
  tracker_->UpdateAxisLock();
  tracker_->Track(x, y);
  const C3dVector step = tracker_->step;
  CSplinePoint& point = *lock.Data();
  // The tracker's step is in world space, while a knot's coordinates are local to its element,
  // hence the inverse matrix.
  C3dVector own = step;
  if (C3dObject* element = lock.Element(); element && IsKnot(handle))
    element->Transform().InverseWorldMatrix().TransformVector(step, own);
  point.x += own.x;
  point.y += own.y;
  point.z += own.z;
  std::snprintf(title_, sizeof title_, "%d%s", kReadOutTitleSize, "Position");
  std::snprintf(value_, sizeof value_, "%dx: %2.2f  y: %2.2f  z: %2.2f", kReadOutValueSize, point.x, point.y,
                point.z);
  for (uint32_t i = 0; i < selected_.Count(); ++i) {
    CPathKeyHandle* key = selected_.At(i);
    if (key == &handle) continue;
    CItemLock other(key->element, key->itemKind, key->itemIndex, true);
    if (!other.Usable()) return kResultNotHandled;
    other.Data()->x += step.x;
    other.Data()->y += step.y;
    other.Data()->z += step.z;
    if (int32_t err = other.Release()) return err;
  }
  return lock.Release();
}

int32_t CPathKeyActions::Drag(CPathKeyHandle& handle, int32_t x, int32_t y) {
  if (pressed_ != &handle || !tracker_) return kResultNotHandled;
  if (mode_ != kMove) {
    // ChangeSetting overwrites lastX_, so the old value is kept here to detect a drag without
    // horizontal travel.
    const int32_t before = lastX_;
    if (int32_t err = ChangeSetting(handle, x)) return err;
    if (x == before) return kResultOK;  // no travel: nothing changed, nothing to show
  } else if (int32_t err = MoveKeys(handle, x, y)) {
    return err;
  }
  host_.ShowReadOut(title_, value_);
  auto* element = dynamic_cast<C3dObject*>(handle.element);
  if (!element) return kResultOK;
  bool changed = false;
  // Evaluating position at the current document time lets the object follow the edited key; the
  // moved notice goes out only if that succeeds.
  const int32_t evaluated = element->Evaluate(host_.Clock().documentTime, changed, kPositionParameter);
  if (evaluated == kResultOK)
    element->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeMoved);
  return evaluated;
}

int32_t CPathKeyActions::Release(CPathKeyHandle& handle) {
  int32_t r = kResultOK;
  auto* element = dynamic_cast<C3dObject*>(handle.element);
  if (element && IsKnot(handle)) {
    CTimeContext& clock = host_.Clock();
    if (clock.autoKey) {
      // Adds the knot bit to whatever is already pending, keys the transform, then keys the shape.
      // An element owning several selected knots passes through here more than once.
      auto keyKnots = [&](C3dObject* owner) {
        if (!owner) return;
        owner->SetPendingTransform(owner->PendingTransform() | kPendingKnots);
        bool changed = false;
        owner->KeyPendingTransform(clock.documentTime, changed, false);
        owner->SetKey(clock.documentTime, changed, kShapeParameter);
      };
      for (uint32_t i = 0; i < selected_.Count(); ++i)
        if (const CPathKeyHandle* key = selected_.At(i); IsKnot(*key))
          keyKnots(dynamic_cast<C3dObject*>(key->element));
      keyKnots(element);
    }
    // The result is kept rather than returned at once, so the undo action is still pushed when
    // unlocking fails.
    if (element->IsGeometryLocked()) r = element->UnlockGeometry();
  }
  if (undo_) {
    if (std::unique_ptr<CUndoAction> refused = host_.UndoRing().Push(std::move(undo_))) {
      // Still ours: the handle keeps it and stays pressed.
      undo_.reset(static_cast<CPathKeyUndo*>(refused.release()));
      return kResultOutOfMemory;
    }
  }
  // If unlocking failed, the handle stays pressed with its tracker, though its undo action is
  // already in the ring.
  if (r == kResultOK && pressed_ == &handle) {
    pressed_ = nullptr;
    tracker_.reset();
  }
  return r;
}
