// Pressing and dragging the time room's key markers: a press selects (Shift toggles), a drag moves
// every selected key in time (Control first duplicates them, Option stretches them), and a press
// beside the markers draws a rubber band. Each drag is one undoable key edit.
#include <algorithm>
#include <memory>

#include "app/ButtonBehaviours.h"
#include "docwindow/CEditedDocument.h"
#include "docwindow/CHiddenPointer.h"
#include "editing/CKeyUndo.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CElement.h"
#include "quorl/CEvent.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dAnimElement.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CAnimKey.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"
#include "timeroom/CKeyDragMath.h"
#include "timeroom/CTimeRoom.h"

namespace {
// Turns presses in the timeline into selection and key edits. PressRow chooses the curve row and
// looks for a marker under the pointer: a hit goes to DragKeyMarker, anything else to
// PressBesideMarkers, which deselects and may track a box. Both run their own loop until the
// button is released. During a drag SelectedMarkers_ holds the markers being moved, and
// KeyedTracks_ names the tracks whose selected keys go into the undo record.
constexpr uint32_t kKeyBandColor = 0xFFFFFF;

// Markers are placed at the pixel of their clock time.
int32_t MarkerPixel(float clockTime, float secondsPerPixel) {
  // Adding a half before truncating rounds to the nearest pixel for times of zero or more: 1.26 s
  // at 0.1 s per pixel is 12.6 + 0.5, so pixel 13.
  return int32_t(clockTime / secondsPerPixel + 0.5f);
}

void PlaceMarker(CElement* marker, float clockTime, float secondsPerPixel, bool redraw) {
  const QRect r = marker->Location();
  const int32_t x = MarkerPixel(clockTime, secondsPerPixel);
  marker->SetLocation({x, 0, x + r.Width(), r.Height()}, redraw);
}
}  // namespace

int32_t CTimeRoom::TimelineAreaButtonDown(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CTimeRoom* room = Of(element);
  return room ? room->PressBesideMarkers(where, true) : kResultOK;
}

int32_t CTimeRoom::RowButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event) {
  if (out) *out = element;
  CTimeRoom* room = Of(element);
  return room ? room->PressRow(element, where, event) : kResultOK;
}

bool CTimeRoom::ClickDelayReleased() {
  CConsole* console = Console();
  const uint32_t start = QuorlClock::Ticks();
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFFE to 3 is 5 ticks.
  // True means a short click, false that the button is still held.
  while (QuorlClock::Ticks() - start < kRepeatTicks)
    if (!ButtonStillHeld(console)) return true;
  return false;
}

int32_t CTimeRoom::PressBesideMarkers(QPoint where, bool timelineArea) {
  CConsole* console = Console();
  if (console && console->IsKeyDown(kVkSpace)) return PanTimeline();
  CAppl* appl = CAppl::Appl();
  // Shift keeps the present selection and goes straight to the box, so the keys in it are added.
  if (!(appl && appl->ShiftDown())) {
    if (int32_t err = DeselectAllKeys()) return err;
    if (TimelineArea_) TimelineArea_->Invalidated();
    if (ClickDelayReleased()) return timelineArea ? kResultOK : kResultHandled;
  }
  QRect box;
  if (TrackSelectionBox(where, box))
    if (int32_t err = SelectKeysInBox(box.top, box.left, box.bottom, box.right)) return err;
  return kResultHandled;
}

int32_t CTimeRoom::PressRow(CElement* rowElement, QPoint where, const CEvent& event) {
  CConsole* console = Console();
  if (console && console->IsKeyDown(kVkSpace)) return PanTimeline();
  auto* row = reinterpret_cast<TrackRow*>(rowElement->UserData(0));
  if (row && row->track) {
    if (auto* text = dynamic_cast<CTxElement*>(RowPart(rowElement, kRowText))) SelectCurveRow(text);
    if (int32_t err = DrawCurveArea()) return err;
    if (CElement* strip = KeyStripOf(rowElement)) {
      const QRect s = strip->PhLocation();
      // Adding the origin turns a canvas point into the strip's scrolled coordinates: x = 300 with
      // the strip at 100 and an origin of 40 is 240.
      const QPoint inStrip{where.x - s.left + strip->Origin().x, where.y - s.top + strip->Origin().y};
      for (CElement* marker : strip->Descendency()) {
        const QRect m = marker->Location();
        if (!marker->IsShown() || inStrip.x < m.left || inStrip.x > m.right || inStrip.y < m.top ||
            inStrip.y > m.bottom)
          continue;
        CAppl* appl = CAppl::Appl();
        if (!appl) return kResultOK;
        // Lives until DragKeyMarker has returned, so it spans the whole drag.
        CHiddenPointer hidden(*appl);
        return DragKeyMarker(marker, {inStrip.x - m.left, inStrip.y - m.top}, event);
      }
    }
  }
  return PressBesideMarkers(where, false);
}

bool CTimeRoom::TrackSelectionBox(QPoint start, QRect& out) {
  out = {start.x, start.y, start.x, start.y};
  CConsole* console = Console();
  if (!console) return false;
  // Finishes pending drawing before the first outline; painting over an outline would make the
  // second XOR leave traces instead of erasing it.
  console->Update();
  auto outline = [&](const QRect& r) {
    CDeviceContext dc(static_cast<CCanvas*>(this));
    dc.SetPen(kKeyBandColor, CDeviceContext::kDotPen, 1);
    // XOR with white inverts the pixels, so drawing the same rectangle twice restores them.
    dc.SetRasterOp(CDeviceContext::kXor);
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.right, r.top);
    dc.LineTo(r.right, r.bottom);
    dc.LineTo(r.left, r.bottom);
    dc.LineTo(r.left, r.top);
  };
  QPoint last = start;
  bool drawn = false;
  while (ButtonStillHeld(console)) {
    const QPoint p = QuorlDesktopToLocal(console->PointerLoc());
    if (p.x != last.x || p.y != last.y) {
      // Erases with the old rectangle, so it has to come before out is changed.
      if (drawn) outline(out);
      // Keeps left and top the smaller values whichever way the drag goes: from (50, 40) to (30,
      // 60) gives left 30, top 40, right 50, bottom 60.
      out = {std::min(start.x, p.x), std::min(start.y, p.y), std::max(start.x, p.x), std::max(start.y, p.y)};
      outline(out);
      drawn = true;
      last = p;
      console->Update();
    }
    QuorlClock::SleepMilliseconds(kBandPollMs);
  }
  if (drawn) outline(out);
  Invalidate();
  // A box without width or height is no selection, so a press that never moved returns false.
  return out.right > out.left && out.bottom > out.top;
}

int32_t CTimeRoom::DragKeyMarker(CElement* marker, QPoint pressInMarker, const CEvent&) {
  TrackRow* row = RowOfMarker(marker);
  CConsole* console = Console();
  CAppl* appl = CAppl::Appl();
  if (!row || !row->track || !Clock_ || !console || !appl) return kResultOK;
  CAnimTrack* track = row->track;
  const int32_t keyIndex = int32_t(marker->UserData(1));
  if (keyIndex < 0 || keyIndex >= track->KeyCount()) return kResultOK;
  // Key times divided by the time scale give clock times; a scale of zero is taken as 1 to avoid
  // the division.
  const double timeScale = Clock_->timeScale != 0.0 ? Clock_->timeScale : 1.0;
  ShowTimeInSmpte(track->Key(keyIndex)->time / timeScale);

  const bool shift = appl->ShiftDown(), control = appl->ControlDown(), option = appl->OptionDown();
  const bool proportional = option && SelectedMarkers_.size() > 1;
  const bool selected = track->Key(keyIndex)->IsSelected();
  if (selected && shift) return DeselectMarker(marker, true);
  // Pressing an unselected key without Shift replaces the selection. Pressing a selected one keeps
  // it, so the whole group can be dragged.
  if (!shift && !selected)
    if (int32_t err = DeselectAllKeys()) return err;
  if (int32_t err = SelectMarker(marker, true)) return err;

  std::stable_sort(SelectedMarkers_.begin(), SelectedMarkers_.end(),
                   [](const CElement* a, const CElement* b) { return CompareMarkerTimes(a, b) < 0; });
  size_t pressed =
      size_t(std::find(SelectedMarkers_.begin(), SelectedMarkers_.end(), marker) - SelectedMarkers_.begin());
  if (proportional) {
    if (int32_t err = BuildSelectedKeyList()) return err;
    // From here pressed indexes the list that the drag will use: SelectedKeyList_ when stretching,
    // SelectedMarkers_ when moving.
    for (size_t i = 0; i < SelectedKeyList_.size(); ++i)
      if (SelectedKeyList_[i].marker == marker) pressed = int32_t(i);
  }

  CEditedDocument* document = Document();
  const QPoint anchor = console->PointerLoc();
  std::unique_ptr<CKeyUndo> undo;
  bool started = false;
  int32_t draggedBy = 0;
  while (ButtonStillHeld(console)) {
    const QPoint now = console->PointerLoc();
    if (now.x != anchor.x) {
      // The pointer returns to the anchor after each step, so dx is the movement since the last
      // one and the screen edge does not stop the drag. Steps of 3 and -2 leave draggedBy at 1.
      console->MoveCursorTo(anchor);
      // The undo record begins with the first sideways movement; a press that only selects leaves
      // the existing undo alone.
      if (!started) {
        started = true;
        if (document) document->ForgetUndo();
        undo = std::make_unique<CKeyUndo>(document ? document->Model().EditServices() : nullptr);
        if (control) {
          undo->SetKeyFlags(CKeyUndo::kAddedKeys);
          if (int32_t err = DuplicateSelectedMarkers(marker, proportional)) return err;
        } else {
          undo->SetKeyFlags(CKeyUndo::kMovedKeys);
          // Moved keys are recorded before they move, while their old indices hold; the new
          // indices are filled in after the drag.
          RecordSelectedKeys(*undo, false);
        }
      }
      const int32_t dx = now.x - anchor.x;
      draggedBy += dx;
      const int32_t err = proportional ? StretchSelectedKeys(dx, pressed) : MoveSelectedKeys(dx, pressed);
      if (err) return err;
      UpdateIfVisible();
    }
    // Runs on each pass, even with the pointer at rest, so playback goes on during the drag.
    if (LivePreview_) {
      if (int32_t err = PlaybackTick()) return err;
      if (!Playing_) {
        DrawCurveArea();
        if (int32_t err = RefreshPreview(true, true)) return err;
      }
    }
  }
  ShowCurrentTimeInSmpte();
  // The marker is needed before KeepDraggedKeysApart, whose refresh may release it. After a
  // duplicating drag it is the copy, since DuplicateSelectedMarkers changes the pointer by
  // reference.
  const QRect m = marker->PhLocation();
  console->MoveCursorTo(LocalToQuorlDesktop({m.left + pressInMarker.x, m.top + pressInMarker.y}));
  ResortStripMarkers();
  if (proportional) SelectedKeyList_.clear();
  if (started)
    if (int32_t err = KeepDraggedKeysApart(draggedBy > 0 ? -1 : 1)) return err;

  if (undo) {
    if (undo->KeyFlags() & CKeyUndo::kMovedKeys) {
      uint32_t record = 0;
      for (const auto& [element, keyed] : KeyedTracks_)
        for (int32_t j = 0; keyed && j < keyed->KeyCount(); ++j)
          if (keyed->Key(j)->IsSelected()) undo->SetNewIndex(record++, j);
    } else {
      // Duplicates are recorded only now, at their final indices and with copies.
      RecordSelectedKeys(*undo, true);
    }
    MarkDocumentChanged();
    if (document)
      if (int32_t err = document->PushUndo(std::move(undo))) return err;
  }
  if (!Playing_ && !LivePreview_) {
    ShowCurrentTimeInSmpte();
    DrawCurveArea();
  }
  if (int32_t err = RefreshPreview(true, false)) return err;
  if (int32_t err = UpdateAnimationExtent()) return err;
  return kResultHandled;
}

int32_t CTimeRoom::KeepDraggedKeysApart(int back) {
  if (!Clock_ || !(Clock_->framesPerSecond > 0.0)) return kResultOK;
  // A frame apart: the nearest two keys can be and still both be seen in a movie.
  const double scale = Clock_->timeScale != 0.0 ? Clock_->timeScale : 1.0;
  // The gap is in key time: at 30 frames per second it is 1/30 with a scale of 1, and 2/30 with a
  // scale of 2.
  const double gap = scale / Clock_->framesPerSecond;
  bool moved = false;
  for (const KeyedTrack& keyed : KeyedTracks_)
    if (keyed.track && CKeyDragMath::KeepSelectedKeysApart(*keyed.track, gap, back)) moved = true;
  return moved ? RefreshKeyedRows(true) : kResultOK;
}

void CTimeRoom::RecordSelectedKeys(CKeyUndo& undo, bool withCopies) {
  for (const auto& [element, track] : KeyedTracks_)
    for (int32_t j = 0; track && j < track->KeyCount(); ++j)
      if (track->Key(j)->IsSelected()) undo.AddKey(element, track->Parameter(), j, withCopies);
}

int32_t CTimeRoom::DuplicateSelectedMarkers(CElement*& pressedMarker, bool proportional) {
  for (const KeyedTrack& keyed : KeyedTracks_)
    if (int32_t err = keyed.track->DuplicateSelectedKeys()) return err;
  for (size_t i = SelectedMarkers_.size(); i-- > 0;) {
    CElement* old = SelectedMarkers_[i];
    CElement* copy = nullptr;
    if (int32_t err = AcquireMarker(old->Parent(), copy, true)) return err;
    copy->SetUserData(0, 1);
    // No key index is known yet for the copy; DragKeyMarker turns away a marker with a negative
    // index.
    copy->SetUserData(1, -1);
    const float time = std::max(MarkerTime(old), 0.0f);
    SetMarkerTime(copy, time);
    PlaceMarker(copy, time, SecondsPerPixel_, true);
    // The copy takes the old marker's place; the old one stays behind, unselected.
    SelectedMarkers_[i] = copy;
    ShowMarkerSelected(old, false);
    UnselectedMarkers_.push_back(old);
    if (old == pressedMarker) pressedMarker = copy;
    if (proportional)
      for (SelectedKeyRecord& r : SelectedKeyList_)
        if (r.marker == old) r.marker = copy;
  }
  RestyleShownTrackRows();
  return kResultOK;
}

void CTimeRoom::RestyleShownTrackRows() {
  if (!TimelineArea_) return;
  for (CElement* row : TimelineArea_->Descendency()) {
    const auto* r = row && row->IsShown() ? reinterpret_cast<const TrackRow*>(row->UserData(0)) : nullptr;
    if (!r || !r->track) continue;
    SetTrackRowStyle(r->track, dynamic_cast<CTxElement*>(RowPart(row, kRowText)), true);
  }
}
