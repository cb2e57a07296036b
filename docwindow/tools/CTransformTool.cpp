/*
 * Selects objects and moves, resizes or turns them, with handles on the selection's box and
 * chiclets beside it. Draw projects the handles, and the mouse methods hit-test the places it
 * left. MouseDown offers the press to a handle, else picks objects and may create a move tracker;
 * BeginEdit then saves start matrices and opens an undo record. MouseDrag feeds the pressed handle
 * or the tracker, or tracks hovering when no drag runs. EndEdit, the common end, pushes the undo
 * record and keys if something changed, then clears the edit's state.
 */
#include "docwindow/tools/CTransformTool.h"

#include <algorithm>
#include <new>

#include "docwindow/CWireframeView.h"
#include "docwindow/tools/CToolHost.h"
#include "editing/CAxisMoveOp.h"
#include "editing/CDragTracker.h"
#include "editing/CMatrixOp.h"
#include "editing/CResizeOp.h"
#include "editing/CSelection.h"
#include "editing/CTransformUndo.h"
#include "editing/CUndoRing.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CAppl.h"
#include "quorl/CElement.h"
#include "quorl/CEvent.h"
#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"
#include "render/CRenderJob.h"
#include "scene/C3dLight.h"
#include "scene/C3dObject.h"
#include "scene/C3dPath.h"
#include "scene/CDocumentModel.h"
#include "scene/CKeyState.h"
#include "scene/animation/CTimeContext.h"

namespace {

constexpr FourCC kCameraFamily = MakeFourCC("camr");
constexpr FourCC kPathKind = MakeFourCC("path");

bool Empty(const QRect& r) { return !(r.left < r.right && r.top < r.bottom); }

// Saves the view's current matrix and pen colour and puts them back.
class ViewState {
 public:
  explicit ViewState(CWireframeViewBase& view)
      : view_(view), matrix_(view.CurrentMatrix()), colour_(view.PenColor()) {}
  ~ViewState() {
    view_.CurrentMatrix() = matrix_;
    view_.SetPenColor(colour_);
  }
  ViewState(const ViewState&) = delete;
  ViewState& operator=(const ViewState&) = delete;

 private:
  CWireframeViewBase& view_;
  // A copy, because CurrentMatrix() gives a reference that Draw writes through.
  C3dMatrix matrix_;
  uint32_t colour_;
};

}  // namespace

CTransformTool::CTransformTool(CToolHost& host, CHandleGroupList& list, CSelection& selection,
                               CDynArray<C3dObject*>& selected, CRenderJob& job)
    : CViewTool(selected),
      host_(host),
      list_(list),
      selection_(selection),
      job_(job),
      startMatrices_(CDynParms(0, CHandleGroup::kGrowth)) {
  for (int32_t kind = 0; kind < kHandleCount; ++kind) {
    handles_[size_t(kind)].reset(new (std::nothrow) CToolHandle(*this, kind));
    // Stops at the first failure and leaves the remaining handles null, so loops over handles_
    // test each one. IsComplete then reports the short count.
    if (!handles_[size_t(kind)] || !group_.Append(handles_[size_t(kind)].get())) break;
  }
  list_.Add(&group_);
}

CTransformTool::~CTransformTool() {
  // The group was given plain pointers to handles that handles_ owns, so the list and group let go
  // of them before the members are destroyed.
  hovered_.reset();
  for (auto& handle : handles_)
    if (handle) list_.Forget(handle.get());
  group_.Unregister();
}

bool CTransformTool::IsComplete() const {
  return group_.Count() == uint32_t(kHandleCount) && group_.IsRegistered() && startMatrices_.IsValid();
}

C3dVector CTransformTool::ViewAxis() {
  C3dBaseCamera* camera = host_.ViewCamera();
  if (!camera) return C3dVector(0.0);
  // Row 2 of the camera's world matrix serves as the normal of the plane in which a drag moves.
  // Without a camera the result is the zero vector.
  const double* axis = camera->Transform().WorldMatrix().m[2];
  return C3dVector(axis[0], axis[1], axis[2]);
}

// --- drawing and placement ----------------------------------------------------------------------

int32_t CTransformTool::Draw(CWireframeView& view) {
  CDynArray<C3dObject*>& selected = Selection();
  if (selected.Count() == 0) {
    host_.HideChiclets();
    return kResultOK;
  }
  QPoint anchor;
  int32_t count = 0;
  uint32_t mask = 0;
  if (view.SelectionCount() > 0) {
    group_.disabled = 0;
    ViewState kept(view);
    view.SetPenColor(kBoxColor);
    C3dMatrix frame;
    C3dBox box = view.SelectionBox();
    // In object space the box keeps its own frame, which becomes the current matrix. Otherwise the
    // box itself is carried through the frame and drawn under the identity, so the frame is not
    // applied twice.
    if (host_.EditSpace() == 1) {
      frame = view.SelectionFrame();
      view.CurrentMatrix() = frame;
    } else {
      C3dBox::Transform(box, view.SelectionBox(), view.SelectionFrame());
      frame.SetIdentity();
      view.CurrentMatrix().SetIdentity();
    }
    view.DrawBox(box);
    PlaceHandles(view, box, frame, anchor, count, mask);
  } else {
    // The view has no selection box, so the handles are disabled. They are still placed, on the
    // first object's world bounds, because the chiclet anchor is taken from them.
    group_.disabled = 1;
    C3dMatrix identity;
    identity.SetIdentity();
    PlaceHandles(view, selected[0]->GetWorldBounds(), identity, anchor, count, mask);
  }
  host_.PlaceChiclets(anchor, count, mask);
  return list_.Draw(view);
}

int32_t CTransformTool::ComputeHandleLayout(CWireframeView& view, const C3dMatrix& frame, QPoint& anchor,
                                            int32_t& count, uint32_t& mask) {
  PlaceHandles(view, view.SelectionBox(), frame, anchor, count, mask);
  return kResultOK;
}

void CTransformTool::PlaceHandles(CWireframeView& view, const C3dBox& box, const C3dMatrix& frame,
                                  QPoint& anchor, int32_t& count, uint32_t& mask) {
  const CImage* destination = view.Destination();
  // The size of the image being drawn into goes before the view's own, so the anchor's limits fit
  // that image.
  const int32_t width = destination ? destination->Width() : view.Width();
  const int32_t height = destination ? destination->Height() : view.Height();
  for (auto& handle : handles_) {
    if (!handle) continue;
    frame.TransformPoint(CToolHandle::BoxPoint(handle->Kind(), box.min, box.max), handle->point);
    // Must follow the line above, since it projects the world point just written.
    handle->Project(view);
  }
  // Reads the handles' rectangles, so it comes after all of them are projected.
  anchor = ChicletAnchor(width, height);
  mask = ChicletMask(count);
}

QPoint CTransformTool::ChicletAnchor(int32_t width, int32_t height) const {
  const CToolHandle* rightmost = nullptr;
  for (const auto& handle : handles_)
    if (handle && !handle->disabled && (!rightmost || handle->rect.right >= rightmost->rect.right))
      rightmost = handle.get();
  // No handle is in front of the camera: the column goes to the top right.
  if (!rightmost) return {width - kAnchorRightRoom, kAnchorMin};
  // The upper limit is applied last, so in a view too small for both limits the room at the right
  // and bottom wins over kAnchorMin.
  return {std::min(std::max(rightmost->rect.right + kAnchorGap, kAnchorMin), width - kAnchorRightRoom),
          std::min(std::max(rightmost->rect.bottom, kAnchorMin), height - kAnchorBottomRoom)};
}

uint32_t CTransformTool::ChicletMask(int32_t& count) {
  CDynArray<C3dObject*>& selected = Selection();
  count = kBaseChicletCount;
  uint32_t mask = kAlwaysShown;
  const uint32_t n = selected.Count();
  if (n == 0) return mask;
  C3dObject* first = selected[0];
  if (first->GetFamily() != kCameraFamily) mask |= kMatChiclet;
  if (n <= 1) {
    // Only a single group without a parent offers ungrouping; several objects offer grouping only
    // if none of them has a parent.
    if (first->IsGroup() && !first->GetParent()) {
      mask |= kUngroupChiclet;
      ++count;
    }
  } else {
    bool free = true;
    for (uint32_t i = 0; i < n && free; ++i) free = selected[i]->GetParent() == nullptr;
    if (free) {
      mask |= kGroupChiclet;
      ++count;
    }
  }
  // Only the first object's lowest point decides. Within kLandMargin of height 0 neither landing
  // chiclet is shown.
  const double bottom = first->GetWorldBounds().min.y;
  if (bottom < -kLandMargin) {
    mask |= kLandUpChiclet;
    ++count;
  } else if (bottom > kLandMargin) {
    mask |= kLandDownChiclet;
    ++count;
  }
  if (HasCommonEditor()) {
    mask |= kEditChiclet;
    ++count;
  }
  return mask;
}

bool CTransformTool::HasCommonEditor() {
  CDynArray<C3dObject*>& selected = Selection();
  if (selected.Count() == 0 || !selected[0]->HasEditor()) return false;
  const C3dObject* first = selected[0];
  // Lights of different kinds share an editor, so they are compared by family; other objects must
  // match the first one's kind.
  const bool lights = first->GetFamily() == C3dLight::kLightFamily;
  for (uint32_t i = 1; i < selected.Count(); ++i) {
    const bool same = lights ? selected[i]->GetFamily() == C3dLight::kLightFamily
                             : selected[i]->GetKind() == first->GetKind();
    if (!same) return false;
  }
  return true;
}

// --- the mouse ----------------------------------------------------------------------------------

int32_t CTransformTool::MouseDown(CWireframeView& view, int32_t x, int32_t y) {
  // Any result but 0, including "not handled", ends here with no edit opened.
  const int32_t r = Press(view, x, y);
  if (r != kResultOK) return r;
  dragging_ = true;
  changed_ = false;
  // Comes after Press because Press can change the selection, and the matrices are saved in the
  // order of the final selection.
  if (const int32_t err = BeginEdit()) {
    // An edit that could not save its start matrices must not run: no drag starts.
    dragging_ = false;
    tracker_.reset();
    undo_.reset();
    list_.ReleasePressed(view, x, y);
    return err;
  }
  return kResultOK;
}

int32_t CTransformTool::Press(CWireframeView& view, int32_t x, int32_t y) {
  CAppl* appl = CAppl::Appl();
  const bool control = appl && appl->ControlDown();
  const bool shift = appl && appl->ShiftDown();
  const bool intoGroups = host_.Keys().IsKeyDown(kVkControl);
  int32_t r = kResultNotHandled;
  if (Selection().Count() > 0) {
    // Handles go before objects, so a handle drawn over an object takes the press. Anything but
    // "not handled" from it, errors included, ends the search.
    r = list_.PressAt(view, x, y);
    if (r != kResultNotHandled) return r;
  }
  bool moveWanted = false;
  C3dVector hit(0.0);
  if (shift) {
    CDynArray<C3dObject*> hits(CDynParms(0, CHandleGroup::kGrowth));
    if (view.PickAllObjects(job_, x, y, hit, hits, intoGroups)) {
      for (uint32_t i = 0; i < hits.Count(); ++i) {
        C3dObject* object = hits[i];
        // Members of a group are passed over, so Shift toggles only objects that are not directly
        // inside one.
        if (object->GetParent() && object->GetParent()->IsGroup()) continue;
        // One press can add some of the objects under the pointer and take out others. A move
        // starts if at least one was added; if all were taken out, the press is accepted without a
        // tracker.
        if (!object->IsSelected()) {
          selection_.Add(object, false);
          moveWanted = true;
        } else {
          selection_.Remove(object);
          r = kResultOK;
        }
      }
    }
  } else if (C3dObject* object =
                 view.PickObject(job_, x, y, hit, intoGroups,
                                 host_.ShowsFilledSurfaces() ? CWireframeView::PickOrder::kFrontmost
                                                             : CWireframeView::PickOrder::kSelectedFirst)) {
    if (object->IsSelected()) {
      // Control on an already selected path inserts a knot and starts no move.
      if (control && object->GetKind() == kPathKind) {
        r = static_cast<C3dPath*>(object)->InsertKnot();
      } else {
        r = kResultOK;
        moveWanted = true;
      }
    } else {
      selection_.Add(object, true);
      moveWanted = true;
    }
  }
  if (moveWanted) {
    // The tracker gets the address of startMatrices_, which BeginEdit fills only after Press
    // returns, so it must not be applied before then.
    tracker_.reset(new (std::nothrow)
                       CDragTracker(&startMatrices_, host_.OpContext(), &view, ViewAxis(), hit, x, y));
    r = tracker_ ? kResultOK : kResultOutOfMemory;
    // The tracker was just built with the current view axis, so an older request to turn its plane
    // no longer counts.
    host_.Document().SetTransformToolReAim(false);
  }
  return r;
}

int32_t CTransformTool::MouseDrag(CWireframeView& view, int32_t x, int32_t y) {
  if (!dragging_) return Hover(view, x, y);
  // A pressed handle that returns 0 has used the movement; the tracker must not move the objects
  // as well.
  if (list_.DragPressed(view, x, y) == kResultOK) return kResultOK;
  if (!tracker_) return kResultNotHandled;
  tracker_->UpdateAxisLock();
  tracker_->Track(x, y);
  CTimeContext& clock = host_.Clock();
  if (clock.autoKey) clock.ExtendDuration();
  tracker_->Apply(Selection());
  // The view camera moved (it follows the selection, or tracks it): the plane turns with it.
  if (CDocumentModel& document = host_.Document(); document.TransformToolReAim()) {
    tracker_->SetPlaneNormal(ViewAxis());
    document.SetTransformToolReAim(false);
  }
  // EndEdit pushes and keys only when this is set, so a plain click that selects an object leaves
  // no undo step.
  changed_ = true;
  return kResultOK;
}

int32_t CTransformTool::MouseUp(CWireframeView& view, int32_t x, int32_t y) {
  // The handle drops its operations before EndEdit closes the edit. Its result is ignored, since a
  // release that goes well may still return 1.
  list_.ReleasePressed(view, x, y);
  return EndEdit();
}

uint32_t CTransformTool::ModifierState() const {
  const CAppl* appl = CAppl::Appl();
  if (!appl) return 0;
  return (appl->CommandDown() ? kCommandHeld : 0u) | (appl->ControlDown() ? kControlHeld : 0u) |
         (appl->OptionDown() ? kOptionHeld : 0u);
}

int32_t CTransformTool::LeaveHovered(CWireframeView& view, int32_t x, int32_t y) {
  if (!hovered_) return kResultNotHandled;
  // Called before the reset, as the handle takes its own highlight off.
  const int32_t r = hovered_->PointerLeave(view, x, y);
  hovered_.reset();
  return r;
}

int32_t CTransformTool::Hover(CWireframeView& view, int32_t x, int32_t y) {
  if (Selection().Count() == 0) return kResultNotHandled;
  // Chiclets go before handles: while the pointer is on one, the hovered handle is left.
  if (TrackChiclets(x, y)) return LeaveHovered(view, x, y);
  CHandle* handle = list_.FindHandleAt(x, y);
  if (!handle) return LeaveHovered(view, x, y);
  // hovered_ is a clone, so the two are compared by Id and not by address.
  if (hovered_ && hovered_->Id() == handle->Id()) {
    // The same handle: entered again (with the new keys' pointer) only after the keys change.
    if (ModifierState() == modifiers_) return kResultOK;
    // Leaving clears hovered_, so the next movement enters the handle again and picks the pointer
    // for the new keys.
    return LeaveHovered(view, x, y);
  }
  LeaveHovered(view, x, y);
  const int32_t r = handle->PointerEnter(view, x, y);
  hovered_ = handle->Clone();
  if (!hovered_) return kResultOutOfMemory;
  modifiers_ = ModifierState();
  return r;
}

void CTransformTool::EraseChicletHighlight() {
  // An empty rectangle means that no chiclet is framed.
  if (Empty(chicletHighlight_)) return;
  const QRect& h = chicletHighlight_;
  host_.EraseChicletFrame({h.left - 1, h.top - 1, h.right + 1, h.bottom + 1});
  chicletHighlight_ = QRect{};
}

bool CTransformTool::TrackChiclets(int32_t x, int32_t y) {
  const CElement* hit = nullptr;
  for (int32_t i = 0; i < kChicletCount && !hit; ++i) {
    const CElement* chiclet = host_.Chiclet(i);
    if (!chiclet || !chiclet->IsShown()) continue;
    const QRect r = chiclet->Location();
    // Both edges count as inside, and the test is in view pixels; the view's origin is added only
    // for drawing in the window.
    if (r.left <= x && x <= r.right && r.top <= y && y <= r.bottom) hit = chiclet;
  }
  if (!hit) {
    EraseChicletHighlight();
    return false;
  }
  const QPoint origin = host_.ViewOrigin();
  const QRect r = hit->Location();
  const QRect at{r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
  const QRect highlight{at.left + 2, at.top + 2, at.right - 2, at.bottom - 2};
  // Still on the same chiclet: the frame stays as it is and is not drawn again.
  if (!Empty(chicletHighlight_)) {
    if (highlight.left == chicletHighlight_.left && highlight.top == chicletHighlight_.top &&
        highlight.right == chicletHighlight_.right && highlight.bottom == chicletHighlight_.bottom)
      return true;
    EraseChicletHighlight();
  }
  // The drawn frame is smaller than the remembered rectangle. For a chiclet from 10 to 50 across
  // at origin 0, the frame spans 12 to 45, the remembered rectangle 12 to 48, and erasing covers
  // 11 to 49.
  host_.FrameChiclet({at.left + 2, at.top + 2, at.right - 5, at.bottom - 3});
  chicletHighlight_ = highlight;
  return true;
}

// --- opening and closing an edit ----------------------------------------------------------------

int32_t CTransformTool::BeginEdit() {
  startMatrices_.Remove(0, startMatrices_.Count());
  undo_.reset();
  CDynArray<C3dObject*>& selected = Selection();
  for (uint32_t i = 0; i < selected.Count(); ++i) {
    CObjectTransform& transform = selected[i]->Transform();
    transform.Invalidate();
    const C3dMatrix start = transform.LocalMatrix();
    // Running out of memory leaves fewer matrices than objects, which EditIsWhole detects.
    if (!startMatrices_.Append(&start, 1)) return kResultOutOfMemory;
  }
  undo_.reset(new (std::nothrow) CTransformUndo(&host_.Clock()));
  if (!undo_) return kResultOutOfMemory;
  for (uint32_t i = 0; i < selected.Count(); ++i)
    if (undo_->AddObject(selected[i]) == kResultOutOfMemory) {
      undo_.reset();
      return kResultOutOfMemory;
    }
  return kResultOK;
}

// Steps that pair matrices with selected objects ask this first, so that no object lacks its start
// matrix. An empty selection counts as whole.
bool CTransformTool::EditIsWhole() { return startMatrices_.Count() >= Selection().Count(); }

int32_t CTransformTool::EndEdit() {
  if (undo_) {
    if (changed_) {
      // A refused push keeps the edit; only its undo is lost.
      host_.UndoRing().Push(std::move(undo_));
    }
    // Reached with or without a push; an edit that changed nothing drops its record here.
    undo_.reset();
  }
  // The operations belong to this edit's start matrices, so none may live on into the next edit.
  resize_.reset();
  move_.reset();
  rotate_.reset();
  tracker_.reset();
  int32_t first = kResultOK;
  if (changed_) {
    first = host_.KeySelectedTransforms();
    C3dBaseCamera* main = host_.MainCamera();
    if (main && main->IsSelected() && !main->RibbonHit()) {
      const int32_t keyed = host_.KeyMainCamera();
      // The first error is kept, yet the remaining steps still run.
      if (first == kResultOK) first = keyed;
    }
    host_.AddedKey();
  }
  changed_ = false;
  dragging_ = false;
  if (hovered_) host_.Highlight().Hilite(hovered_->rect, false, host_.HighlightTarget());
  hovered_.reset();
  // Runs at the end of every edit, changed or not, with a new serial for the notice.
  if (C3dBaseCamera* camera = host_.ViewCamera())
    camera->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeAll);
  return first;
}
