/*
 * Implements hit testing, cloning and pen drawing for the handles, and forwards pointer events to
 * the document's CHandleActions. The actions are looked up through the element at each event, so a
 * handle whose element has no document falls back to a fixed answer. A path key handle also
 * remembers the actions that its press went to, which lets its destructor take it off their list
 * of selected keys.
 */
#include "scene/CHandle.h"

#include <new>
#include <utility>

#include "math/CLinePen.h"
#include "scene/C3dObject.h"
#include "scene/CDocumentModel.h"
#include "scene/CHandleActions.h"
#include "scene/CWireframeViewBase.h"

namespace {

// The next id to give out. A clone uses one up as well before CopyTo replaces it with its source's
// id, so gaps are normal.
int32_t gHandleCounter = 0;

void DrawSegment(CLinePen& pen, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // ClipLine receives the ends by address and can move them; the segment is drawn only when it
  // answers true.
  float fx0 = float(x0), fy0 = float(y0), fx1 = float(x1), fy1 = float(y1);
  if (pen.ClipLine(&fx0, &fy0, &fx1, &fy1)) pen.DrawLine(fx0, fy0, fx1, fy1);
}

// The actions of the document that holds the handle's element.
CHandleActions* DocumentActions(const CPointHandle& handle) {
  CDocumentModel* document = handle.element ? handle.element->Document() : nullptr;
  return document ? document->HandleActions() : nullptr;
}

// Draws with the pen in the handle's colour and gives the pen its colour back.
int32_t DrawInColor(CHandle& handle, CWireframeViewBase& view, uint32_t color) {
  CLinePen* pen = view.LinePen();
  if (!pen) return kResultOK;
  const uint32_t saved = pen->colour;
  pen->colour = color;
  // The qualified call bypasses virtual dispatch; a plain Draw would re-enter the override that
  // called this helper and recurse without end.
  const int32_t result = handle.CHandle::Draw(view);
  pen->colour = saved;
  return result;
}

}  // namespace

CHandle::CHandle() : id_(gHandleCounter++) {}

bool CHandle::HitTest(int32_t x, int32_t y) const {
  // A marker placed at x = 10 has left 10 and right 12, so x from 8 to 14 hits.
  return rect.left - 3 < x && x < rect.right + 3 && rect.top - 3 < y && y < rect.bottom + 3;
}

void CHandle::CopyTo(CHandle& clone) const {
  clone.rect = rect;
  clone.hidden = hidden;
  clone.disabled = disabled;
  clone.id_ = id_;
}

int32_t CHandle::Draw(CWireframeViewBase& view) {
  CLinePen* pen = view.LinePen();
  // The hidden flag is not tested here; CHandleGroupList::Draw skips hidden handles before
  // calling.
  if (disabled || !pen) return kResultOK;
  int32_t top = rect.top, bottom = rect.bottom;
  // The fill loop counts upwards, so an inverted rectangle is put in order first, on local copies
  // that leave rect alone.
  if (top > bottom) std::swap(top, bottom);
  const int32_t left = rect.left, right = rect.right;
  if (hollow) {
    DrawSegment(*pen, left, top, right, top);
    DrawSegment(*pen, right, top, right, bottom);
    DrawSegment(*pen, right, bottom, left, bottom);
    DrawSegment(*pen, left, bottom, left, top);
  } else {
    // The bottom row is included: top 10 and bottom 12 give three rows.
    for (int32_t y = top; y <= bottom; ++y) DrawSegment(*pen, left, y, right, y);
  }
  return kResultOK;
}

std::unique_ptr<CHandle> CPointHandle::Clone() const {
  std::unique_ptr<CPointHandle> clone(new (std::nothrow) CPointHandle);
  if (clone) CopyTo(*clone);
  return clone;
}

void CPointHandle::CopyTo(CPointHandle& clone) const {
  CHandle::CopyTo(clone);
  // The clone names the same group, but it is not entered in that group's array.
  clone.group_ = group_;
  clone.itemKind = itemKind;
  clone.itemIndex = itemIndex;
  clone.element = element;
  clone.point = point;
  clone.notInFront = notInFront;
}

int32_t CPointHandle::Press(CWireframeViewBase& view, int32_t x, int32_t y) {
  CHandleActions* actions = DocumentActions(*this);
  return actions ? actions->Press(*this, view, x, y) : kResultNotHandled;
}

int32_t CPointHandle::Drag(CWireframeViewBase& view, int32_t x, int32_t y) {
  CHandleActions* actions = DocumentActions(*this);
  return actions ? actions->Drag(*this, view, x, y) : kResultNotHandled;
}

int32_t CPointHandle::Release(CWireframeViewBase& view, int32_t x, int32_t y) {
  CHandleActions* actions = DocumentActions(*this);
  // Without actions a release still succeeds, whereas a press or drag is answered as not handled.
  return actions ? actions->Release(*this, view, x, y) : kResultOK;
}

int32_t CPointHandle::PointerEnter(CWireframeViewBase&, int32_t, int32_t) {
  if (CHandleActions* actions = DocumentActions(*this)) actions->Hilite(*this, true);
  return kResultOK;
}

int32_t CPointHandle::PointerLeave(CWireframeViewBase&, int32_t, int32_t) {
  if (CHandleActions* actions = DocumentActions(*this)) actions->Hilite(*this, false);
  return kResultOK;
}

// The base class finds the document through element, so it must be set along with object_.
CObjectHandle::CObjectHandle(C3dObject* object) : object_(object) { element = object; }

std::unique_ptr<CHandle> CObjectHandle::Clone() const {
  std::unique_ptr<CObjectHandle> clone(new (std::nothrow) CObjectHandle(object_));
  if (clone) CopyTo(*clone);
  return clone;
}

int32_t CObjectHandle::Draw(CWireframeViewBase& view) {
  // A handle that is not to be shown answers OK, so the list's drawing loop carries on with the
  // next one.
  if (!object_ || object_->IsGroup() || !object_->IsSelected() ||
      !(object_->Flags() & C3dObject::kShowOrigin))
    return kResultOK;
  return DrawInColor(*this, view, kColor);
}

CPathKeyHandle::~CPathKeyHandle() {
  if (selected && lister_) lister_->Forget(*this);
}

int32_t CPathKeyHandle::Press(CWireframeViewBase& view, int32_t x, int32_t y) {
  // Fetched before the press runs, so the pointer kept below does not depend on what the press
  // does to the document.
  CHandleActions* actions = DocumentActions(*this);
  const int32_t result = CPointHandle::Press(view, x, y);
  // A press (with Shift) is what lists a key: the actions it went to are told when it goes, even
  // after its object has left the document.
  lister_ = selected ? actions : nullptr;
  return result;
}

std::unique_ptr<CHandle> CPathKeyHandle::Clone() const {
  std::unique_ptr<CPathKeyHandle> clone(new (std::nothrow) CPathKeyHandle(itemKind, itemIndex, element));
  if (!clone) return nullptr;
  CopyTo(*clone);
  clone->shown = shown;
  // The selected flag is copied but lister_ is not, so destroying a clone that was never pressed
  // does not call Forget.
  clone->selected = selected;
  return clone;
}

int32_t CPathKeyHandle::Draw(CWireframeViewBase& view) {
  return DrawInColor(*this, view, selected ? kSelectedColor : kColor);
}
