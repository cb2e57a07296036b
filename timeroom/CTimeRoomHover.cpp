// The time room's heartbeat and the pointer procedures of its elements: highlights and cursors
// follow the pointer, key markers light up under it.
#include "app/ButtonBehaviours.h"
#include "app/Cursors.h"
#include "quorl/CCanvas.h"
#include "quorl/CCmFunction.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlResults.h"
#include "timeroom/CTimeRoom.h"

namespace {
// Drives hovering from the heartbeat: it advances playback, refreshes stale key rows, then passes
// the pointer to the elements' procedures. HoveredElement_ and HoveredMarker_ remember what is
// lit, so a procedure acts on entering and leaving rather than on each beat. Buttons, arrows and
// the scale indicator flash: the lit look is set, ShowHoverNow updates the console at once, and
// the resting look is put back without a redraw. The lit pixels then stay until leaving
// invalidates the element. Key markers instead keep their highlighted picture until they are left.
void ShowHoverNow(const CElement* e) {
  if (CConsole* c = ElementConsole(e)) c->Update();
}

void RoomInvalidate(CElement* e) {
  if (e) e->Invalidated();
}

// The pointer (canvas coordinates) in the element's own coordinates lies on it.
bool RoomInsideElement(const CElement* e, QPoint canvas) {
  const QRect r = e->PhLocation();
  const int32_t x = canvas.x - r.left, y = canvas.y - r.top;
  return x >= 0 && x < r.Width() && y >= 0 && y < r.Height();
}

// Edges included.
bool RoomOnOrInside(const QRect& r, QPoint p) {
  // Because edges count, two adjoining strips can both contain the same point; TrackMarkerHover
  // therefore goes on to the next strip until a marker answers.
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

bool RoomSpaceHeld(const CElement* e) {
  CConsole* c = ElementConsole(e);
  return c && c->IsKeyDown(kVkSpace);
}
}  // namespace

int32_t CTimeRoom::RoomHeartbeat(void* room, CCFEntryParms* parms) {
  auto* self = static_cast<CTimeRoom*>(room);
  if (!self || !self->IsSetUp() || self->IgnoresHeartbeat(parms)) return 0;
  return self->Heartbeat();
}

int32_t CTimeRoom::Heartbeat() {
  CConsole* console = Console();
  if (!console || !Root()) return 0;
  const QPoint pointer = console->PointerLoc();
  if (Playing_)
    if (int32_t err = PlaybackTick()) return err;
  // Done before any hover work, because the refresh clears the hover pointers and replaces
  // markers. While the room is hidden the flag simply stays set.
  if (KeyRowsStale_ && Visible())
    if (int32_t err = RefreshStaleKeyRows()) return err;
  UpdateCurveCursor(pointer);
  TrackMarkerHover(pointer);
  const QPoint local = QuorlDesktopToLocal(pointer);
  // Another canvas lying over this one leaves hit null, so whatever was hovered still gets its
  // leaving call below.
  CElement* hit = QContains(Location(), pointer) && console->CanvasAt(pointer) == this
                      ? Root()->HitTest(local, CElement::kWithPointer)
                      : nullptr;
  // The elements the pointer left hear of it before the one it is on now.
  for (CElement* left : {HoveredElement_, HoveredMemoryDot_})
    if (left && left != hit) RunPointerProc(left, pointer, local);
  if (hit) RunPointerProc(hit, pointer, local);
  return 0;
}

int32_t CTimeRoom::TrackMarkerHover(QPoint desktop) {
  if (!TimelineArea_) return 0;
  const QPoint local = QuorlDesktopToLocal(desktop);
  if (!RoomOnOrInside(TimelineArea_->PhLocation(), local)) return 0;
  // With Space held a press pans the timeline, so the cursor announces that and markers are not
  // lit.
  if (RoomSpaceHeld(TimelineArea_)) {
    SetCursorKind(kCursorRuler, false);
    return 0;
  }
  bool answered = false;
  for (CElement* row : TimelineArea_->Descendency()) {
    if (answered) break;
    if (row->Descendency().empty()) continue;
    CElement* strip = row->Descendency().front();
    if (!RoomOnOrInside(strip->PhLocation(), local)) continue;
    for (CElement* marker : strip->Descendency()) {
      // A strip can hold other children; the pointer procedure is what identifies a key marker.
      if (marker->PointerProc() != &CTimeRoom::HoverKeyMarkerPointer) continue;
      CElement* out = marker;
      CEvent e;
      e.kind = CEvent::kPointerMove;
      e.where = desktop;
      // Nonzero means the pointer is on this marker. A marker it has just left resets itself in
      // the same call and returns 0, so the search goes on.
      if (HoverKeyMarkerPointer(marker, &out, local, e) != 0) {
        answered = true;
        break;
      }
    }
  }
  if (!answered && HoveredMarker_) {
    if (auto* marker = dynamic_cast<CImElement*>(HoveredMarker_)) {
      const int32_t kind = marker->Parent() ? int32_t(marker->Parent()->UserData(2)) : 0;
      // Pictures come in pairs for each kind, unselected then selected: kind 1 uses index 2, or 3
      // when selected.
      marker->SetIndex(2 * kind + (marker->UserData(0) != 0 ? 1 : 0));
    }
    // HoveredElement_ may already be something else, which must keep its own hover state.
    if (HoveredElement_ == HoveredMarker_) HoveredElement_ = nullptr;
    HoveredMarker_ = nullptr;
    SetCursorKind(::kCursorArrow, false);
  }
  return 0;
}

int32_t CTimeRoom::HoverCursorPointer(CElement* element, CElement**, QPoint where, const CEvent&) {
  CTimeRoom* room = Of(element);
  if (!room) return 0;
  if (RoomInsideElement(element, where)) {
    // This cursor applies only while Space is held; without it, entering the element changes
    // nothing.
    if (!RoomSpaceHeld(element)) return 0;
    if (room->HoveredElement_ != element) RoomInvalidate(room->HoveredElement_);
    SetCursorKind(int32_t(element->UserData(2)), false);
    room->HoveredElement_ = element;
  } else if (room->HoveredElement_ == element) {
    SetCursorKind(::kCursorArrow, false);
    RoomInvalidate(element);
    room->HoveredElement_ = nullptr;
  }
  return 0;
}

int32_t CTimeRoom::HoverButtonPointer(CElement* element, CElement**, QPoint where, const CEvent&) {
  CTimeRoom* room = Of(element);
  auto* im = dynamic_cast<CImElement*>(element);
  if (!room || !im) return 0;
  if (RoomInsideElement(element, where)) {
    // Already lit: returning here keeps the flash to one per entry.
    if (room->HoveredElement_ == element) return 0;
    RoomInvalidate(room->HoveredElement_);
    // The highlight is drawn now and stays until the element is drawn again; it rests unlit.
    im->SetImOpacity(element->UserData(1) != 0 ? 0.5 : 1.0);
    ShowHoverNow(im);
    im->SetImOpacity(0.0, false);
    SetCursorKind(int32_t(element->UserData(2)), false);
    room->HoveredElement_ = element;
  } else if (room->HoveredElement_ == element) {
    SetCursorKind(::kCursorArrow, false);
    RoomInvalidate(element);
    room->HoveredElement_ = nullptr;
  }
  return 0;
}

int32_t CTimeRoom::HoverArrowPointer(CElement* element, CElement**, QPoint where, const CEvent&) {
  CTimeRoom* room = Of(element);
  auto* im = dynamic_cast<CImElement*>(element);
  if (!room || !im) return 0;
  // A point inside the rectangle that fails the opacity test counts as outside, so it also ends an
  // existing hover below.
  if (RoomInsideElement(element, where) && im->TestOpacity(where, 255)) {
    if (room->HoveredElement_ != element) {
      RoomInvalidate(room->HoveredElement_);
      // Read before the flash raises the opacity to 1.0, since it is the value to go back to.
      const double resting = im->ImOpacity();
      im->SetIndex(1, false);
      im->SetImOpacity(1.0);
      ShowHoverNow(im);
      im->SetIndex(0, false);
      // An arrow keeps its resting look after the flash, so that hovering never hides it.
      im->SetImOpacity(element->UserData(1) != 0 ? 0.5 : resting, false);
      SetCursorKind(int32_t(element->UserData(2)), false);
      room->HoveredElement_ = element;
    }
    return kResultHandled;
  }
  if (room->HoveredElement_ == element) {
    SetCursorKind(::kCursorArrow, false);
    RoomInvalidate(element);
    room->HoveredElement_ = nullptr;
  }
  return 0;
}

int32_t CTimeRoom::HoverScaleIndicatorPointer(CElement* element, CElement**, QPoint where, const CEvent&) {
  CTimeRoom* room = Of(element);
  auto* indicator = dynamic_cast<CImElement*>(element);
  if (!room || !indicator) return 0;
  CImElement* arrow = room->ScaleIndicatorArrow_;
  if (RoomInsideElement(element, where)) {
    if (room->HoveredElement_ == element) return 0;
    RoomInvalidate(room->HoveredElement_);
    indicator->SetIndex(1);
    // The indicator and its arrow light as a pair. The arrow is prepared first so that the single
    // update below shows both.
    if (arrow) {
      arrow->SetIndex(1, false);
      arrow->SetImOpacity(0.5);
    }
    ShowHoverNow(indicator);
    if (arrow) {
      arrow->SetImOpacity(1.0, false);
      arrow->SetIndex(0, false);
    }
    indicator->SetIndex(0, false);
    room->HoveredElement_ = element;
  } else if (room->HoveredElement_ == element) {
    RoomInvalidate(element);
    // The arrow was drawn lit as well, so it needs its own redraw on leaving.
    RoomInvalidate(arrow);
    room->HoveredElement_ = nullptr;
  }
  return 0;
}

int32_t CTimeRoom::HoverKeyMarkerPointer(CElement* element, CElement**, QPoint where, const CEvent&) {
  CTimeRoom* room = Of(element);
  auto* marker = dynamic_cast<CImElement*>(element);
  if (!room || !marker) return 0;
  const int32_t kind = marker->Parent() ? int32_t(marker->Parent()->UserData(2)) : 0;
  const int32_t resting = 2 * kind + (marker->UserData(0) != 0 ? 1 : 0);
  // Equal to the resting index of a selected marker, so hovering changes the picture of unselected
  // markers only: kind 2 goes from 4 to 5, or stays at 5.
  const int32_t highlighted = 2 * kind + 1;
  if (RoomInsideElement(element, where)) {
    // Both pointers are compared because another element's procedure may have taken
    // HoveredElement_ while HoveredMarker_ still names this marker.
    if (room->HoveredMarker_ != element || room->HoveredElement_ != element) {
      RoomInvalidate(room->HoveredElement_);
      if (auto* previous = dynamic_cast<CImElement*>(room->HoveredMarker_); previous && previous != marker) {
        const int32_t previousKind = previous->Parent() ? int32_t(previous->Parent()->UserData(2)) : 0;
        previous->SetIndex(2 * previousKind + (previous->UserData(0) != 0 ? 1 : 0));
      }
      SetCursorKind(kCursorMarker, false);
      marker->SetIndex(highlighted);
      room->HoveredElement_ = element;
    }
    room->HoveredMarker_ = element;
    return kResultHandled;
  }
  // If HoveredElement_ has moved on, nothing is reset here; TrackMarkerHover restores the marker
  // once no marker answers.
  if (room->HoveredElement_ == element) {
    marker->SetIndex(resting);
    room->HoveredElement_ = nullptr;
    room->HoveredMarker_ = nullptr;
    SetCursorKind(::kCursorArrow, false);
  }
  return 0;
}
